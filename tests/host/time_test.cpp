// Manual clock, timer tick counting, the headless and the real timer.
#include "host/host.h"
#include "host/host_util.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// The tests mostly use the headless back end, where clock, timers, joysticks and sound are set by
// the test itself; one switches to the SDL back end to see a timer run unaided. The fixture resets
// the headless state before and after each test, so a clock step or forced failure does not leak
// into the next. Timer callbacks report through shared atomic counters, which the test thread can
// read while a timer runs. The tick arithmetic depends only on its arguments and needs no fixture.
class HostTime : public ::testing::Test {
protected:
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
  }
  void TearDown() override {
    host_headless_reset();
    host_select_backend(HOST_BACKEND_HEADLESS);
  }
};

// Ticks adds up what each call reports, so it passes Calls when one call covers several periods.
std::atomic<uint32_t> Calls{0}, Ticks{0}, Last_Id{0};
void counting_proc(uint32_t id, uint32_t ticks) {
  Calls++;
  Ticks += ticks;
  Last_Id = id;
}
}

TEST_F(HostTime, ManualClockMovesOnEveryRead) {
  EXPECT_EQ(host_clock_ms(), 0u);
  EXPECT_EQ(host_clock_ms(), 1u);
  host_headless_set_clock(1000);
  EXPECT_EQ(host_clock_ms(), 1000u);
  // The new step applies from the next read on; 1001 was already set by the old step of 1.
  host_headless_set_clock_step(10);
  EXPECT_EQ(host_clock_ms(), 1001u);
  EXPECT_EQ(host_clock_ms(), 1011u);
  // Sleeping moves the clock instead of waiting: it stood at 1021 after the last read, and 100
  // more makes 1121.
  host_sleep_ms(100);
  EXPECT_EQ(host_clock_ms(), 1121u);
  // A busy wait on the clock ends.
  uint32_t start = host_clock_ms();
  int reads = 0;
  while (host_clock_ms() - start < 50) reads++;
  // start is 1131; the reads give differences of 10, 20, 30 and 40, and the fifth, 50, ends the
  // loop.
  EXPECT_EQ(reads, 4);
  host_headless_reset();
  EXPECT_EQ(host_clock_ms(), 0u);
}

TEST(HostTimerTicks, LateWakesCountEveryMissedPeriodOnce) {
  // Once due, the ticks are (now - deadline) / period + 1 and the deadline moves on by that many
  // periods: at 55, 44 / 11 + 1 = 5, next 66.
  struct Case { uint64_t deadline, now; uint32_t period, ticks; uint64_t next; } cases[] = {
    {11, 5, 11, 0, 11},      // early: nothing
    {11, 11, 11, 1, 22},     // on time
    {11, 21, 11, 1, 22},     // late inside the period
    {11, 22, 11, 2, 33},     // a whole period missed
    {11, 55, 11, 5, 66},     // four missed: one call counting five
    {11, 1000, 0, 0, 11},    // no period
  };
  for (const Case &c : cases) {
    // The function advances the deadline through the pointer, so each case works on a copy.
    uint64_t d = c.deadline;
    EXPECT_EQ(host_timer_ticks_due(&d, c.now, c.period), c.ticks) << c.now;
    EXPECT_EQ(d, c.next) << c.now;
  }
  // Waking each 13 ms for 1001 ms gives 91 ticks at 11 ms.
  uint64_t d = 11;
  uint32_t total = 0, calls = 0;
  // 78 wakes, the first at 0 before anything is due. Later ones are 13 ms apart, longer than the
  // period, so each of those 77 has at least one tick.
  for (uint64_t t = 0; t <= 1001; t += 13) {
    uint32_t n = host_timer_ticks_due(&d, t, 11);
    total += n;
    calls += n ? 1 : 0;
  }
  EXPECT_EQ(total, 91u);
  EXPECT_EQ(calls, 77u);          // late wakes were folded into one call
  // One very late wake: a single call for all of them.
  d = 11;
  EXPECT_EQ(host_timer_ticks_due(&d, 1001, 11), 91u);
  EXPECT_EQ(d, 1012u);
}

TEST_F(HostTime, HeadlessTimerFiresOnlyByHand) {
  Calls = Ticks = 0;
  EXPECT_EQ(host_headless_timer_fire(1), 0);
  // A zero period or a missing procedure is refused with id 0, so real ids start at 1.
  EXPECT_EQ(host_timer_start(0, counting_proc), 0u);
  EXPECT_EQ(host_timer_start(11, nullptr), 0u);
  uint32_t id = host_timer_start(11, counting_proc);
  ASSERT_GE(id, 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(Calls.load(), 0u);             // no thread in headless mode
  EXPECT_EQ(host_headless_timer_fire(1), 1);
  // The argument is the tick count for one call, not a number of calls: 1 + 3 makes 4 ticks in 2
  // calls.
  EXPECT_EQ(host_headless_timer_fire(3), 1);
  EXPECT_EQ(Calls.load(), 2u);
  EXPECT_EQ(Ticks.load(), 4u);
  EXPECT_EQ(Last_Id.load(), id);
  host_timer_kill(id);
  EXPECT_EQ(host_headless_timer_fire(1), 0);
  EXPECT_EQ(host_timer_resolution_ok(11), 1);
  EXPECT_EQ(host_timer_resolution_ok(0), 0);
}

TEST_F(HostTime, RealTimerCallsItsProcUntilKilled) {
  host_select_backend(HOST_BACKEND_SDL);
  Calls = Ticks = 0;
  uint32_t id = host_timer_start(11, counting_proc);
  ASSERT_GE(id, 1u);
  // Polls for up to 5 seconds instead of sleeping a fixed time, so a busy machine does not fail
  // the test.
  for (int i = 0; i < 500 && Calls.load() < 3; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(Calls.load(), 3u);
  EXPECT_GE(Ticks.load(), Calls.load());
  EXPECT_EQ(Last_Id.load(), id);
  host_timer_kill(id);
  uint32_t after = Calls.load();
  // 40 ms spans three periods of 11 ms, enough for a surviving timer to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(Calls.load(), after);          // kill waited; nothing runs after it
  host_timer_kill(id);                      // unknown id: nothing happens
}

TEST_F(HostTime, JoysticksVirtual) {
  HostJoyState s;
  HostJoyCaps c;
  EXPECT_EQ(host_joystick_count(), 0);
  EXPECT_EQ(host_joystick_state(0, &s), 0);
  host_headless_set_joysticks(2, nullptr);
  EXPECT_EQ(host_joystick_count(), 2);
  ASSERT_EQ(host_joystick_caps(1, &c), 1);
  EXPECT_GE(c.axes, 2);
  ASSERT_EQ(host_joystick_state(1, &s), 1);
  EXPECT_EQ(s.x, 50);
  EXPECT_EQ(s.y, 50);
  EXPECT_EQ(s.pov, -1);
  // Starting from the state just read keeps the fields this test does not change.
  HostJoyState moved = s;
  moved.x = 0;
  moved.buttons = 3;
  host_headless_set_joystick_state(1, &moved);
  ASSERT_EQ(host_joystick_state(1, &s), 1);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.buttons, 3u);
  // With two sticks the valid indexes are 0 and 1; the count itself and negatives are refused.
  EXPECT_EQ(host_joystick_state(2, &s), 0);
  EXPECT_EQ(host_joystick_state(-1, &s), 0);
}

TEST_F(HostTime, SoundLoopBuffer) {
  host_headless_fail_sound(1);
  EXPECT_EQ(host_sound_open(2, 22050, 16, 8192), HOST_ERR_NO_SOUND_DEVICE);
  EXPECT_EQ(host_sound_is_open(), 0);
  host_headless_fail_sound(0);
  EXPECT_EQ(host_sound_open(3, 22050, 16, 8192), HOST_ERR_BAD_FORMAT);
  EXPECT_EQ(host_sound_open(2, 22050, 12, 8192), HOST_ERR_BAD_FORMAT);
  // A stereo 16-bit frame is 4 bytes; 8192 is 2048 frames, while 8191 leaves 3 bytes over.
  EXPECT_EQ(host_sound_open(2, 22050, 16, 8191), HOST_ERR_INVALID_PARAMS);   // not whole frames
  void *p1, *p2;
  uint32_t n1, n2;
  EXPECT_EQ(host_sound_lock(0, 16, &p1, &n1, &p2, &n2), HOST_ERR_NOT_INITIALIZED);
  ASSERT_EQ(host_sound_open(2, 22050, 16, 8192), HOST_OK);
  // A lock across the end wraps to the start.
  ASSERT_EQ(host_sound_lock(8000, 400, &p1, &n1, &p2, &n2), HOST_OK);
  // 8192 - 8000 = 192 bytes fit before the end, and the other 208 come from the start of the
  // buffer, which p2 points to.
  EXPECT_EQ(n1, 192u);
  EXPECT_EQ(n2, 208u);
  EXPECT_EQ((char *)p1 - (char *)p2, 8000);
  EXPECT_EQ(host_sound_lock(0, 4, &p1, &n1, &p2, &n2), HOST_ERR_LOCKED);
  EXPECT_EQ(host_sound_unlock(), HOST_OK);
  EXPECT_EQ(host_sound_unlock(), HOST_ERR_NOT_LOCKED);
  // An offset must lie below the size, and a length may equal it but not pass it.
  EXPECT_EQ(host_sound_lock(8192, 4, &p1, &n1, &p2, &n2), HOST_ERR_INVALID_PARAMS);
  EXPECT_EQ(host_sound_lock(0, 8193, &p1, &n1, &p2, &n2), HOST_ERR_INVALID_PARAMS);
  ASSERT_EQ(host_sound_lock(0, 8192, &p1, &n1, &p2, &n2), HOST_OK);
  EXPECT_EQ(n1, 8192u);
  EXPECT_EQ(n2, 0u);
  // Without a wrap the second part is null and empty, so a writer must check before using it.
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(host_sound_unlock(), HOST_OK);
  host_headless_set_sound_position(8200);
  // The position wraps at the buffer size: 8200 - 8192 = 8.
  EXPECT_EQ(host_sound_position(), 8u);
  EXPECT_EQ(host_sound_play(), HOST_OK);
  EXPECT_EQ(host_sound_stop(), HOST_OK);
  host_sound_close();
  EXPECT_EQ(host_sound_is_open(), 0);
  EXPECT_EQ(host_sound_play(), HOST_ERR_NOT_INITIALIZED);
}
