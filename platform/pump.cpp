/*
 * Gives the host its regular turn at messages, runs up to five registered routines after it and
 * builds waits on a millisecond clock. process_windows is the centre: it lets go of the screen
 * buffer, pumps, takes the buffer back, then runs the background tasks and any work that
 * reactivation or a settings reread left behind. In_Process_Windows and In_Background_Tasks stop
 * nested runs, so a task may itself call the pump. Long waits in delay_ms go through the same pump
 * and end early on a quit.
 */
#include "platform/pump.h"

#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"

Background_Routine Background_Task[NOF_BACKGROUND_TASKS];
i32 In_Process_Windows = 0;
i32 In_Background_Tasks = 0;
u32 Last_Process_Windows_Time = 0;

void process_windows() {
  if (Window_Ready == 0 || In_Process_Windows == 1) return;
  u32 now = Game_Time.load(std::memory_order_relaxed);
  // Unsigned subtraction keeps the two-tick throttle working after Game_Time is set back: with 0
  // now and 500 stored the difference is huge, and the pump runs.
  if (now - Last_Process_Windows_Time < 2) return;
  In_Process_Windows = 1;
  Last_Process_Windows_Time = now;
  unlock_screen_buffer();
  for (;;) {
    if (Quit_Flag == 1) break;
    if (!pump_messages()) {
      push_key(-1);
      break;
    }
    if (App_Active == 1) break;
    // Inactive: nothing but pumping; wait for the next message rather than
    // spin. A network game goes on meanwhile (two windows on one desktop).
    if (Network_Mode != 0 && Background_Task[0] && In_Background_Tasks == 0) {
      In_Background_Tasks = 1;
      Background_Task[0]();
      In_Background_Tasks = 0;
    }
    host_wait_message(20);
  }
  // After a quit the buffer stays unlocked, and the return below skips the tasks and the resume
  // work.
  if (Quit_Flag != 1) lock_screen_buffer();
  In_Process_Windows = 0;
  if (Quit_Flag == 1) return;
  run_background_tasks();
  if (Reactivated == 1) {
    Reactivated = 0;
    resume_after_activation();
  }
  if (Setup_Reread_Pending == 1 && Quit_Flag != 1) {
    Setup_Reread_Pending = 0;
    read_setup_cfg();
  }
}

void resume_after_activation() {
  stop_sound_buffer();
  direct_sound_play();
  Redraw_All = 1;
  host_show_cursor(0);
  Pending_Steps = 0;
  Face_Sequence_Steps = 0;
  Color_Cycle_Steps = 0;
  refresh_command_panels();
}

void run_background_tasks() {
  if (In_Background_Tasks == 1) return;
  In_Background_Tasks = 1;
  for (i32 i = 0; i < NOF_BACKGROUND_TASKS; i++)
    if (Background_Task[i]) Background_Task[i]();
  In_Background_Tasks = 0;
}

void add_background_task(i32 slot, Background_Routine routine) {
  if (slot < 0 || slot >= NOF_BACKGROUND_TASKS) {
    status_error_message("Invalid background task number %ld...", (long)slot);
    return;
  }
  if (Background_Task[slot]) {
    status_error_message("Background task replacement not allowed...");
    return;
  }
  Background_Task[slot] = routine;
}

void remove_background_task(i32 slot) {
  if (slot < 0 || slot >= NOF_BACKGROUND_TASKS) {
    status_error_message("Invalid background task number %ld...", (long)slot);
    return;
  }
  Background_Task[slot] = nullptr;
}

void clear_background_tasks() {
  for (i32 i = 0; i < NOF_BACKGROUND_TASKS; i++) Background_Task[i] = nullptr;
}

void end_background_tasks() { clear_background_tasks(); }

i32 clock_ms() { return (i32)(host_clock_ms() & 0x7FFFFFFFu); }

i32 elapsed_ms(i32 start) {
  i64 now = clock_ms();
  if (now >= start) return (i32)(now - start);
  // The 31-bit clock has wrapped: start 2147483600 and now 100 give 2147483648 - 2147483600 + 100
  // = 148 ms. The i64 keeps the sum from overflowing.
  return (i32)(((i64)1 << 31) - start + now);
}

void delay_ms(i32 ms) {
  if (Timer_Running.load() != 1 || Window_Ready == 0) return;
  i32 start = clock_ms();
  while (elapsed_ms(start) < ms) {
    // Waits of 50 ms or less just sleep, so they neither pump messages nor notice a quit.
    if (ms > 50) {
      process_windows();
      if (Quit_Flag == 1) return;
    }
    host_sleep_ms(1);
  }
}
