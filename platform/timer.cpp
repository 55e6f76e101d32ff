/*
 * Counts time on the timer's side and hands work to the main thread through capped atomic
 * counters. The host calls timer_callback with the periods passed; it advances Game_Time and, if
 * the handler is enabled, runs it once. timer_tick, meant as that handler, does sound and joystick
 * work directly and uses the dividers to turn ticks into pending steps, colour cycles and face
 * steps. In_Timer marks a callback under way, so a nested one counts time but runs no handler.
 */
#include "platform/timer.h"

#include "graphics/messages.h"
#include "host/host.h"
#include "platform/joystick.h"
#include "platform/neighbours.h"

std::atomic<u32> Game_Time{0};
std::atomic<u8> Timer_Running{0};
std::atomic<u32> Timer_Id{0};
std::atomic<Timer_Handler_Routine> Timer_Handler{timer_noop_handler};
std::atomic<u8> Timer_Handler_Enabled{0};
std::atomic<i32> In_Timer{0};
thread_local constinit i32 On_Timer_Thread = 0;
std::atomic<u8> Timer_Missed{0};

std::atomic<i32> Step_Divider{0};
std::atomic<i32> Color_Cycle_Divider{0};
std::atomic<i32> Joystick_Divider{0};
std::atomic<i32> Face_Sequence_Divider{0};

std::atomic<i32> Pending_Steps{0};
std::atomic<i32> Color_Cycle_Steps{0};
std::atomic<i32> Face_Sequence_Steps{0};

void timer_noop_handler() {}
void timer_noop_value(i32) {}
void init_timer_module() {}
void end_timer_module() {}
void end_timer_hooks() {}

void reset_timer() {
  Timer_Running = 0;
  Timer_Missed = 0;
  In_Timer = 0;
  Timer_Handler_Enabled = 0;
  Timer_Handler = timer_noop_handler;
  restart_clock();
}

void restart_clock() {
  Game_Time = 0;
  // Dividers and counts left by the ticks before would shift the first
  // steps, colour cycles and face sequences after it.
  Step_Divider = Color_Cycle_Divider = Joystick_Divider = Face_Sequence_Divider = 0;
  Pending_Steps = Color_Cycle_Steps = Face_Sequence_Steps = 0;
}

void enable_timer_handler() { Timer_Handler_Enabled = 1; }
void disable_timer_handler() { Timer_Handler_Enabled = 0; }
void mark_timer_reentry() { Timer_Missed = 1; }
void reset_timer_statistics() { Timer_Missed = 0; }

void timer_callback(uint32_t timer_id, uint32_t ticks) {
  // Drops ticks of a timer already stopped or replaced, and those that come before start_timer has
  // stored the new id.
  if (timer_id != Timer_Id.load()) return;
  if (ticks < 1) ticks = 1;
  i32 was_on_timer = On_Timer_Thread;
  On_Timer_Thread = 1;
  i32 old = In_Timer.exchange(1);
  Game_Time.fetch_add(ticks);
  if (old == 0) {
    // A late wake counts every period it slept through; the handler runs
    // once and the runs it skipped count as missed.
    if (ticks > 1) Timer_Missed = 1;
    // With ticks at 3, Game_Time rises by 3 but this runs once, so the dividers in timer_tick
    // advance by one.
    if (Timer_Handler_Enabled.load() == 1) Timer_Handler.load()();
  } else {
    Timer_Missed = 1;
  }
  // Puts back the old value, not 0: a nested call must leave the outer call's flag set.
  In_Timer = old;
  On_Timer_Thread = was_on_timer;
}

static void host_timer_proc(uint32_t timer_id, uint32_t ticks) { timer_callback(timer_id, ticks); }

i32 start_timer(Timer_Handler_Routine handler, u16 ticks_per_second) {
  if (Timer_Running.load() == 1) return -2;
  if (ticks_per_second < 1 || ticks_per_second > 500) return -1;
  // Whole milliseconds: 1001 / 91 is exactly 11, where 1000 would round down to 10. The top rate
  // of 500 gives 2.
  u32 period = 1001u / ticks_per_second;
  Timer_Handler = handler ? handler : timer_noop_handler;
  Timer_Running = 1;
  Timer_Id = host_timer_start(period, host_timer_proc);
  // A refused timer is only noted: the ticks never come.
  if (Timer_Id == 0) debug_log("Timer could not be started: period %ld ms", (long)period);
  return 0;
}

i32 stop_timer() {
  if (Timer_Running.load() != 1) return -1;
  u32 id = Timer_Id.load();
  if (id != 0) host_timer_kill(id);
  Timer_Id = 0;
  Timer_Running = 0;
  return 0;
}

// Raises a counter by one unless it already holds the cap.
static void raise_capped(std::atomic<i32> &counter) {
  i32 n = counter.load(std::memory_order_relaxed);
  // A failed exchange reloads n, so a counter set to 0 meanwhile rises from 0 and the reset isn't
  // lost.
  while (n < MAX_PENDING_STEPS && !counter.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) {
  }
}

static bool divider_step(std::atomic<i32> &divider, i32 period) {
  i32 n = divider.load(std::memory_order_relaxed) + 1;
  if (n >= period) {
    divider.store(0, std::memory_order_relaxed);
    return true;
  }
  divider.store(n, std::memory_order_relaxed);
  return false;
}

void timer_tick() {
  if (Background_Loop_State.load(std::memory_order_relaxed) == STATE_PLAY_MISSION) ramp_sound_channels();
  sound_tick();
  // At 91 ticks a second, 6 gives about 15 steps a second, 9 about 10 colour cycles, 3 about 30
  // joystick polls and 7 exactly 13 face steps. The cap leaves a stalled main thread at most five
  // of each to catch up on.
  if (divider_step(Step_Divider, 6)) raise_capped(Pending_Steps);
  if (divider_step(Color_Cycle_Divider, 9)) raise_capped(Color_Cycle_Steps);
  if (divider_step(Joystick_Divider, 3)) poll_joystick_buttons();
  if (divider_step(Face_Sequence_Divider, 7)) raise_capped(Face_Sequence_Steps);
}
