// The throttled pump, the background task slots, reactivation and the waits.
#include <gtest/gtest.h>

#include <thread>

#include "display_fixture.h"
#include "graphics/messages.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "platform/timer.h"
#include "startup_tempdir.h"
#include "support/log_file.h"

namespace {

// Run counters indexed by the number in the task's name, not by its slot: SlotRules puts task1
// into slot 3.
int Task_Runs[5];
void task0() { Task_Runs[0]++; }
void task1() { Task_Runs[1]++; }
void task3() { Task_Runs[3]++; }

// Starts each test with no tasks and an open throttle: the last pump is at 0 and the game time at
// 100, so the first process_windows call pumps. The log is emptied so that messages found in it
// come from the test itself.
struct Pump : HeadlessDisplay {
  TempWorkDir work;
  void SetUp() override {
    HeadlessDisplay::SetUp();
    reset_input();
    ASSERT_EQ(create_main_window(nullptr, 1), 1);
    clear_background_tasks();
    for (int &n : Task_Runs) n = 0;
    Window_Ready = 1;
    Quit_Flag = 0;
    Exit_Code = 0;
    App_Active = 1;
    Reactivated = 0;
    Library_Ready = 1;
    In_Process_Windows = 0;
    In_Background_Tasks = 0;
    Last_Process_Windows_Time = 0;
    Game_Time = 100;
    Setup_Reread_Pending = 0;
    empty_log_file();
  }
  void TearDown() override {
    clear_background_tasks();
    Window_Ready = 0;
    Quit_Flag = 0;
    Game_Time = 0;
    HeadlessDisplay::TearDown();
  }
  // Posts to the host's message queue, not to the key ring, so the key becomes available only
  // after a pump.
  static void post_key(int vk) { host_post_message(HOST_WM_KEYDOWN, (uintptr_t)vk, host_key_lparam(1, 0x10, false, false, false)); }
};

// The key posted at tick 100 waits in the host queue through tick 101 and arrives at 102, when 102
// - 100 reaches the two ticks required. Tasks share that throttle.
TEST_F(Pump, PumpsAtMostOnceEveryTwoTicks) {
  add_background_task(0, task0);
  process_windows();
  EXPECT_EQ(Task_Runs[0], 1);
  EXPECT_EQ(Last_Process_Windows_Time, 100u);

  post_key('K');
  process_windows();   // same tick: neither pumps nor runs the tasks
  Game_Time = 101;
  process_windows();
  EXPECT_EQ(Task_Runs[0], 1);
  EXPECT_EQ(key_available(), 0);

  Game_Time = 102;
  process_windows();
  EXPECT_EQ(Task_Runs[0], 2);
  EXPECT_EQ(get_key(), 'k');
}

// The throttle is open here, so only Window_Ready can hold the task back.
TEST_F(Pump, NothingBeforeTheWindowIsReady) {
  Window_Ready = 0;
  add_background_task(0, task0);
  process_windows();
  EXPECT_EQ(Task_Runs[0], 0);
}

TEST_F(Pump, TasksRunInSlotOrder) {
  // Static so that the lambdas can reach it without a capture; it therefore survives a repeated
  // run and must be cleared.
  static std::string order;
  order.clear();
  add_background_task(3, [] { order += '3'; });
  add_background_task(0, [] { order += '0'; });
  add_background_task(4, [] { order += '4'; });
  process_windows();
  EXPECT_EQ(order, "034");
  remove_background_task(0);
  // Called directly because process_windows would be throttled, as the game time has not moved
  // since the last call.
  run_background_tasks();
  EXPECT_EQ(order, "03434");
}

int Inner_Key = 0;
void waiting_task() {
  Task_Runs[2]++;
  Game_Time += 2;   // let the inner pump through its throttle
  Inner_Key = wait_key();
}

// The task waits for a key while it is itself being run by the pump. If that inner wait started
// the tasks again, waiting_task would keep calling itself; instead slots 2 and 3 each run once.
TEST_F(Pump, ATaskThatWaitsForAKeyDoesNotRunTheTasksAgain) {
  add_background_task(2, waiting_task);
  add_background_task(3, task3);
  post_key('W');
  process_windows();
  EXPECT_EQ(Inner_Key, 'w');
  EXPECT_EQ(Task_Runs[2], 1);
  EXPECT_EQ(Task_Runs[3], 1);
}

// A slot has to be emptied before it takes another task. Numbers outside 0 to 4 are refused with a
// log line and change nothing, both when adding and when removing.
TEST_F(Pump, SlotRules) {
  add_background_task(3, task3);
  add_background_task(3, task1);   // occupied: the old task stays
  add_background_task(5, task1);
  add_background_task(-1, task1);
  remove_background_task(7);
  run_background_tasks();
  EXPECT_EQ(Task_Runs[3], 1);
  EXPECT_EQ(Task_Runs[1], 0);
  std::string log = read_log_file();
  EXPECT_NE(log.find("Background task replacement not allowed..."), std::string::npos);
  EXPECT_NE(log.find("Invalid background task number 5..."), std::string::npos);
  EXPECT_NE(log.find("Invalid background task number -1..."), std::string::npos);
  EXPECT_NE(log.find("Invalid background task number 7..."), std::string::npos);

  remove_background_task(3);
  add_background_task(3, task1);
  run_background_tasks();
  EXPECT_EQ(Task_Runs[1], 1);
  end_background_tasks();
  run_background_tasks();
  EXPECT_EQ(Task_Runs[1], 1);
}

// A quit gives up the screen lock and skips the tasks, and the queued -1 gives a waiting reader
// something to return. Later waits see Quit_Flag and answer 27 without needing a key.
TEST_F(Pump, QuitDuringThePumpQueuesMinusOneAndRunsNoTask) {
  open_display();
  lock_screen_buffer();
  ASSERT_EQ(Screen_Locked, 1);
  add_background_task(0, task0);
  host_post_quit(0);
  process_windows();
  EXPECT_EQ(Quit_Flag, 1);
  EXPECT_EQ(Screen_Locked, 0);
  EXPECT_EQ(Task_Runs[0], 0);
  ASSERT_EQ(key_available(), 1);
  EXPECT_EQ(pop_key(), -1);
  // A wait that starts now ends at once with Escape.
  EXPECT_EQ(wait_key(), 27);
}

// The quit is still unseen when the first wait starts, so that wait pumps it in and takes the
// queued -1.
TEST_F(Pump, QuitArrivingDuringAWaitGivesMinusOneThenEscape) {
  host_post_quit(0);
  EXPECT_EQ(wait_key(), -1);
  EXPECT_EQ(wait_key(), 27);
}

// No window to type into, nothing queued and no timer to open the pump's
// throttle: a wait ends at once as Escape, and is counted.
TEST_F(Pump, AWaitThatNoInputCanAnswerEndsAsEscape) {
  struct Case { const char *what; bool queued, throttle_open; i32 key; u32 unanswered; } cases[] = {
    {"nothing queued", false, true, 27, 1},
    {"a key queued", true, true, 'k', 0},
    {"a key queued behind a shut throttle", true, false, 27, 1},
  };
  for (const Case &c : cases) {
    reset_input();
    Game_Time += 10;
    // Setting the last pump to the current time shuts the throttle. With no timer to advance
    // Game_Time it stays shut, so the posted key can never reach the ring.
    Last_Process_Windows_Time = c.throttle_open ? 0 : Game_Time.load();
    if (c.queued) post_key('K');
    EXPECT_EQ(wait_key(), c.key) << c.what;
    EXPECT_EQ(Unanswered_Waits, c.unanswered) << c.what;
  }
  // A button held that nothing will ever release.
  reset_input();
  Mouse_State.Left = 1;
  // Returning at all is the result checked here, since Left stays 1 until the test clears it.
  wait_left_release();
  Mouse_State.Left = 0;
  host_headless_reset();
}

// Without a quit, a lock held before the pump is held again afterwards.
TEST_F(Pump, BackBufferRelockedAfterAPump) {
  open_display();
  lock_screen_buffer();
  process_windows();
  EXPECT_EQ(Screen_Locked, 1);
}

// Steps counted while away are thrown away so the game does not rush to catch up, and one full
// redraw is requested. Reactivated is back at 0 because the pump has dealt with it.
TEST_F(Pump, ReactivationDropsTheStepsCountedWhileAway) {
  add_background_task(0, task0);
  Pending_Steps = 4;
  Color_Cycle_Steps = 3;
  Face_Sequence_Steps = 5;
  Redraw_All = 0;
  host_post_message(HOST_WM_ACTIVATEAPP, 0, 0);
  // While inactive the pump keeps pumping and returns only once the program
  // is active again.
  std::thread back([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    host_post_message(HOST_WM_ACTIVATEAPP, 1, 0);
  });
  // Blocks until the other thread posts the activation. Joining first would queue both messages
  // beforehand and leave out the stretch of waiting while inactive.
  process_windows();
  back.join();
  EXPECT_EQ(App_Active, 1);
  EXPECT_EQ(Reactivated, 0);
  EXPECT_EQ(Redraw_All, 1u);
  EXPECT_EQ(Pending_Steps, 0);
  EXPECT_EQ(Color_Cycle_Steps, 0);
  EXPECT_EQ(Face_Sequence_Steps, 0);
  EXPECT_EQ(Task_Runs[0], 1);
}

TEST_F(Pump, AltVRereadsTheSettingsAfterThePump) {
  // The reader's words as the start-up registers them, once: registered
  // again (a repeated run) they would overflow its table.
  init_definition_reader();
  register_definition_keywords();
  TempWorkDir::write("SETUP.CFG", "= 11 22 33\n");
  // The :: is needed because the test base class has a member named Setup that would hide the
  // global array.
  for (i32 &v : ::Setup) v = 0;
  host_headless_key(HOST_VK_MENU, 1);
  host_post_message(HOST_WM_SYSKEYDOWN, 'V', host_key_lparam(1, 0x2F, false, true, false));
  // One call does it all: translating the key raises the flag, then the file is read after the
  // pump and the flag is cleared. The file has three values, so entry 3 stays 0.
  process_windows();
  EXPECT_EQ(get_key(), 533);
  EXPECT_EQ(Setup_Reread_Pending, 0);
  EXPECT_EQ(::Setup[0], 11);
  EXPECT_EQ(::Setup[2], 33);
  EXPECT_EQ(::Setup[3], 0);
}

TEST_F(Pump, ElapsedTimeAcrossTheWrap) {
  // A step of 0 keeps the clock still between reads, so exact differences can be checked. From
  // 0x7FFFFFF0 there are 0x10 ms to the wrap and 0x10 after it, together 0x20.
  host_headless_set_clock_step(0);
  host_headless_set_clock(0x10);
  EXPECT_EQ(elapsed_ms(0x7FFFFFF0), 0x20);
  EXPECT_EQ(elapsed_ms(0x8), 0x8);
  EXPECT_EQ(elapsed_ms(0x10), 0);
  host_headless_set_clock(0x80000005u);   // the clock counts in 31 bits
  EXPECT_EQ(clock_ms(), 5);
}

// A 30 ms delay leaves the posted key in the host queue, while a 60 ms delay pumps and delivers
// it.
TEST_F(Pump, ShortDelaysDoNotPumpLongOnesDo) {
  Timer_Running = 1;
  add_background_task(0, task0);
  post_key('D');
  delay_ms(30);
  EXPECT_EQ(Task_Runs[0], 0);
  EXPECT_EQ(key_available(), 0);
  delay_ms(60);
  EXPECT_GE(Task_Runs[0], 1);
  EXPECT_EQ(get_key(), 'd');
  // Without the timer the wait returns at once.
  Timer_Running = 0;
  // The clock now stands still, so a wait that watched it would never end.
  host_headless_set_clock_step(0);
  delay_ms(1000000);
  Timer_Running = 0;
}

// The timer must count as running, or the delay would return at once without pumping. Quit_Flag
// shows that the quit was really taken in, and the clock shows that the full delay was not served.
TEST_F(Pump, LongDelayEndsOnQuit) {
  Timer_Running = 1;
  host_post_quit(0);
  u32 before = host_clock_ms();
  delay_ms(100000);
  EXPECT_LT(host_clock_ms() - before, 100000u);
  EXPECT_EQ(Quit_Flag, 1);
  Timer_Running = 0;
}

}  // namespace
