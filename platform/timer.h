// The 91 Hz periodic timer and its tick handler, and the counters the
// handler fills for the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include "core/types.h"

enum { TICKS_PER_SECOND = 91, MAX_PENDING_STEPS = 5 };

typedef void (*Timer_Handler_Routine)();

extern std::atomic<u32> Game_Time;
extern std::atomic<u8> Timer_Running;
extern std::atomic<u32> Timer_Id;
extern std::atomic<Timer_Handler_Routine> Timer_Handler;
extern std::atomic<u8> Timer_Handler_Enabled;
// The handler's re-entry flag: 1 while the timer procedure runs.
extern std::atomic<i32> In_Timer;
// 1 on the timer's own thread (and while a tick is fired by hand); text and
// message routines do nothing while it is set.
extern thread_local constinit i32 On_Timer_Thread;
extern std::atomic<u8> Timer_Missed;

extern std::atomic<i32> Step_Divider;
extern std::atomic<i32> Color_Cycle_Divider;
extern std::atomic<i32> Joystick_Divider;
extern std::atomic<i32> Face_Sequence_Divider;

extern std::atomic<i32> Pending_Steps;
extern std::atomic<i32> Color_Cycle_Steps;
extern std::atomic<i32> Face_Sequence_Steps;

void reset_timer();
// The clock back at 0 with its dividers and the counts they fill: the ticks
// after it step, cycle and animate exactly as after a program start.
void restart_clock();
i32 start_timer(Timer_Handler_Routine handler, u16 ticks_per_second);
i32 stop_timer();
void enable_timer_handler();
void disable_timer_handler();
void timer_noop_handler();
void mark_timer_reentry();
void reset_timer_statistics();
void init_timer_module();
void end_timer_module();
void end_timer_hooks();
void timer_noop_value(i32 value);
// The timer procedure; ticks is how many periods passed since its last call.
void timer_callback(uint32_t timer_id, uint32_t ticks);
void timer_tick();
