// The periodic timer: start and stop results, tick counting, the handler's
// re-entry skip and the capped step counters of the tick handler.
#include <gtest/gtest.h>

#include "host/host.h"
#include "platform/neighbours.h"
#include "platform/timer.h"

namespace {

struct Timer : ::testing::Test {
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    reset_timer();
    // The dividers carry the part of a period already counted. A remainder from an earlier test
    // would shift the ticks at which the step tests expect a change.
    Step_Divider = Color_Cycle_Divider = Joystick_Divider = Face_Sequence_Divider = 0;
    Pending_Steps = Color_Cycle_Steps = Face_Sequence_Steps = 0;
    Background_Loop_State = 0;
  }
  void TearDown() override {
    // Stopping when no timer runs just returns -1, so tests that stopped theirs, or never started
    // one, can end here too.
    stop_timer();
    reset_timer();
    host_headless_reset();
  }
  // Delivers n separate periods, each in its own wake. A failed assertion leaves only this
  // function, and the calling test goes on.
  static void fire(int n) {
    for (int i = 0; i < n; i++) ASSERT_EQ(host_headless_timer_fire(1), 1);
  }
};

int Handler_Calls = 0;
void counting_handler() { Handler_Calls++; }

TEST_F(Timer, StartAndStopResults) {
  EXPECT_EQ(stop_timer(), -1);
  // The second argument must be from 1 to 500. The values just outside are refused with -1, and
  // both ends are accepted further down.
  EXPECT_EQ(start_timer(counting_handler, 0), -1);
  EXPECT_EQ(start_timer(counting_handler, 501), -1);
  EXPECT_EQ(Timer_Running, 0);
  EXPECT_EQ(host_headless_timer_fire(1), 0);   // no timer was made

  EXPECT_EQ(start_timer(counting_handler, 500), 0);
  EXPECT_EQ(Timer_Running, 1);
  Timer_Handler_Routine before = Timer_Handler;
  // A start while the timer runs returns -2 and must leave the running handler in place.
  EXPECT_EQ(start_timer(timer_noop_handler, 91), -2);
  EXPECT_EQ(Timer_Handler.load(), before);
  EXPECT_EQ(stop_timer(), 0);
  EXPECT_EQ(Timer_Running, 0);
  EXPECT_EQ(host_headless_timer_fire(1), 0);   // killed
  EXPECT_EQ(start_timer(counting_handler, 1), 0);
}

TEST_F(Timer, TicksAreCountedButTheHandlerWaitsToBeEnabled) {
  Handler_Calls = 0;
  ASSERT_EQ(start_timer(counting_handler, 91), 0);
  fire(10);
  EXPECT_EQ(Game_Time, 10u);
  EXPECT_EQ(Handler_Calls, 0);
  enable_timer_handler();
  fire(4);
  EXPECT_EQ(Game_Time, 14u);
  // Game_Time counts all 14 ticks, but the 10 that came before the handler was enabled are not
  // made up for.
  EXPECT_EQ(Handler_Calls, 4);
  disable_timer_handler();
  fire(1);
  EXPECT_EQ(Handler_Calls, 4);
  EXPECT_EQ(In_Timer, 0);
  EXPECT_EQ(Timer_Missed, 0);
}

TEST_F(Timer, TickHandlerBeforeEnableAddsNoSteps) {
  ASSERT_EQ(start_timer(timer_tick, 91), 0);
  // With the handler enabled, sixty ticks would fill the counter to its limit of 5.
  fire(60);
  EXPECT_EQ(Game_Time, 60u);
  EXPECT_EQ(Pending_Steps, 0);
}

TEST_F(Timer, StepCountersAndTheirDividers) {
  ASSERT_EQ(start_timer(timer_tick, 91), 0);
  enable_timer_handler();
  // A step is due every 6 ticks, a colour step every 9 and a face step every 7. The rows sit on
  // and around those ticks: by tick 18 there were steps at 6, 12 and 18, colours at 9 and 18, and
  // faces at 7 and 14.
  struct Expect { int tick; i32 steps, colors, faces; } expect[] = {
    {5, 0, 0, 0}, {6, 1, 0, 0}, {7, 1, 0, 1}, {8, 1, 0, 1}, {9, 1, 1, 1}, {11, 1, 1, 1},
    {12, 2, 1, 1}, {14, 2, 1, 2}, {18, 3, 2, 2},
  };
  // Again after a restart of the clock part way through every period: the
  // periods start over with it.
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round == 0 ? "from the start" : "after a restart");
    if (round == 1) {
      // After 18 + 4 ticks the next step is only 2 ticks away. The table expects none before tick
      // 6, and counters back at 0, so restart_clock() has to clear both the dividers and the
      // counters.
      fire(4);
      restart_clock();
      EXPECT_EQ(Game_Time, 0u);
    }
    int tick = 0;
    for (const Expect &e : expect) {
      fire(e.tick - tick);
      tick = e.tick;
      EXPECT_EQ(Pending_Steps, e.steps) << "tick " << tick;
      EXPECT_EQ(Color_Cycle_Steps, e.colors) << "tick " << tick;
      EXPECT_EQ(Face_Sequence_Steps, e.faces) << "tick " << tick;
    }
  }
}

TEST_F(Timer, CountersStopAtFive) {
  ASSERT_EQ(start_timer(timer_tick, 91), 0);
  enable_timer_handler();
  // Uncapped, 60 ticks would give 10 steps, 6 colour steps and 8 face steps, so all three run into
  // the limit.
  fire(60);
  EXPECT_EQ(Pending_Steps, 5);
  EXPECT_EQ(Color_Cycle_Steps, 5);
  EXPECT_EQ(Face_Sequence_Steps, 5);
  // A consumer takes one; the next step tick gives it back, no more.
  Pending_Steps--;
  fire(6);
  EXPECT_EQ(Pending_Steps, 5);
}

int Nested_Fired = 0;
// Fires the timer from inside its own handler. If the nested tick were not skipped, the handler
// would call itself without end.
void slow_handler() {
  Handler_Calls++;
  // The next period arrives while this handler still runs.
  Nested_Fired = host_headless_timer_fire(1);
}

TEST_F(Timer, ATickDuringTheHandlerIsCountedAndSkipped) {
  Handler_Calls = 0;
  ASSERT_EQ(start_timer(slow_handler, 91), 0);
  enable_timer_handler();
  fire(1);
  EXPECT_EQ(Nested_Fired, 1);
  // Both ticks count towards the time, but the nested one adds to Timer_Missed instead of running
  // the handler again.
  EXPECT_EQ(Game_Time, 2u);
  EXPECT_EQ(Handler_Calls, 1);
  EXPECT_EQ(Timer_Missed, 1);
  EXPECT_EQ(In_Timer, 0);
  reset_timer_statistics();
  EXPECT_EQ(Timer_Missed, 0);
  mark_timer_reentry();
  EXPECT_EQ(Timer_Missed, 1);
  reset_timer();
  EXPECT_EQ(Timer_Missed, 0);
  EXPECT_EQ(Game_Time, 0u);
}

TEST_F(Timer, ALateWakeCountsEveryPeriodAndRunsTheHandlerOnce) {
  Handler_Calls = 0;
  ASSERT_EQ(start_timer(counting_handler, 91), 0);
  enable_timer_handler();
  ASSERT_EQ(host_headless_timer_fire(3), 1);
  EXPECT_EQ(Game_Time, 3u);
  EXPECT_EQ(Handler_Calls, 1);
  // Three periods arrive in one wake and the handler runs once. The late wake counts as one miss,
  // not as one for each of the two periods without a handler call.
  EXPECT_EQ(Timer_Missed, 1);
}

TEST_F(Timer, CallsOfAnotherTimerAreIgnored) {
  ASSERT_EQ(start_timer(counting_handler, 91), 0);
  timer_callback(Timer_Id + 1, 1);
  EXPECT_EQ(Game_Time, 0u);
}

// Starts at -1, a value the flag is not expected to have, so a handler that never ran cannot pass
// for one that saw 0 or 1.
int Thread_Flag_Seen = -1;
void flag_handler() { Thread_Flag_Seen = On_Timer_Thread; }

TEST_F(Timer, TheHandlerKnowsItRunsAsTheTimer) {
  ASSERT_EQ(start_timer(flag_handler, 91), 0);
  enable_timer_handler();
  EXPECT_EQ(On_Timer_Thread, 0);
  fire(1);
  EXPECT_EQ(Thread_Flag_Seen, 1);
  EXPECT_EQ(On_Timer_Thread, 0);
}

}  // namespace
