/*
 * Keeps the pointer position and button states that window messages report, and turns the position
 * into steering. Mouse_State is the shared record: mouse_message updates it, and the steering read
 * and the release waits read it. Steering looks the position up in a 100-entry response table with
 * its dead zone around index 50, which must be built beforehand because a reset leaves it all
 * zero.
 */
#include "platform/mouse.h"

#include <cmath>
#include <cstring>

#include "host/host.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"

Mouse_State_Record Mouse_State;
i32 Mouse_Present = 0;
i32 Speed_Table[SPEED_TABLE_SIZE];
i32 Steer_X = 0;
i32 Steer_Y = 0;

void reset_mouse_state() {
  memset(Speed_Table, 0, sizeof Speed_Table);
  Steer_X = Steer_Y = 0;
  memset(&Mouse_State, 0, sizeof Mouse_State);
  Mouse_Present = 0;
}

i32 mouse_present() { return host_mouse_buttons() > 0 ? 1 : 0; }

// The range and ratio calls have no effect here, though init_mouse still makes them.
void set_mouse_x_range(i32, i32) {}
void set_mouse_y_range(i32, i32) {}
void set_mouse_ratio(i32, i32) {}
void mouse_noop(i32) {}
void mouse_noop2(i32) {}
void end_mouse() {}

void set_cursor_position(i32 x, i32 y) {
  host_warp_pointer(x, y);
  // Stored at once, so the position is right even before a move message arrives.
  Mouse_State.X = x;
  Mouse_State.Y = y;
}

void init_mouse() {
  if (!mouse_present()) {
    Mouse_Present = 0;
    return;
  }
  Mouse_Present = 1;
  i32 width = (i32)Current_Video_Mode.Width;
  i32 height = (i32)Current_Video_Mode.Height;
  set_mouse_ratio(2, 2);
  set_mouse_x_range(0, width - 1);
  set_mouse_y_range(0, height - 1);
  // A stored position that still fits the current video mode is kept; otherwise the pointer goes
  // to the centre, 319, 239 at 640 by 480.
  if (Mouse_State.X >= 0 && Mouse_State.X <= width - 1 && Mouse_State.Y >= 0 && Mouse_State.Y <= height - 1)
    set_cursor_position(Mouse_State.X, Mouse_State.Y);
  else
    set_cursor_position((width - 1) / 2, (height - 1) / 2);
}

void mouse_message(uint32_t message, uintptr_t, intptr_t lparam) {
  u32 packed = (u32)lparam;
  switch (message) {
  case HOST_WM_MOUSEMOVE:
    Mouse_State.X = (i32)(packed & 0xFFFF);
    Mouse_State.Y = (i32)(packed >> 16);
    return;
  case HOST_WM_LBUTTONDOWN: Mouse_State.Left = 1; Mouse_State.Press_Button = 0; break;
  case HOST_WM_RBUTTONDOWN: Mouse_State.Right = 1; Mouse_State.Press_Button = 1; break;
  case HOST_WM_MBUTTONDOWN: Mouse_State.Middle = 1; Mouse_State.Press_Button = 2; break;
  case HOST_WM_LBUTTONUP: Mouse_State.Left = 0; break;
  case HOST_WM_RBUTTONUP: Mouse_State.Right = 0; break;
  case HOST_WM_MBUTTONUP: Mouse_State.Middle = 0; break;
  default: return;
  }
  // The press and release take the position of the last move message.
  if (message == HOST_WM_LBUTTONDOWN || message == HOST_WM_RBUTTONDOWN || message == HOST_WM_MBUTTONDOWN) {
    Mouse_State.Press_Time = (i32)Game_Time;
    Mouse_State.Press_X = Mouse_State.X;
    Mouse_State.Press_Y = Mouse_State.Y;
  } else {
    Mouse_State.Release_Time = (i32)Game_Time;
    Mouse_State.Release_X = Mouse_State.X;
    Mouse_State.Release_Y = Mouse_State.Y;
  }
}

void clear_mouse_clicks() {
  // A time of 0 means no click. The positions and the button states stay as they were.
  Mouse_State.Press_Time = 0;
  Mouse_State.Release_Time = 0;
}

// Computed in double, rounded to single precision, truncated toward zero;
// saturated so a huge maximum cannot overflow the conversion.
i32 response_ramp_value(i32 max, f64 t, f32 k) {
  // The curve runs from 0 at t = 0 to max at t = 1, and a positive k flattens its start: max 100,
  // t 0.5 and k 3 give 33 where the linear form gives 50. Zero k has its own branch because the
  // formula divides by k.
  f64 v;
  if (k == 0.0f) v = (f64)max * t;
  else v = (f64)max * (std::pow((f64)k + 1.0, t) - 1.0) / (f64)k;
  f32 f = (f32)v;
  // Only a NaN differs from itself; a k below -1 can produce one, as the power then has a negative
  // base.
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return 2147483647;
  // Stops one short of INT32_MIN, because the table builders negate the result.
  if (f <= -2147483520.0f) return -2147483647;
  return (i32)f;
}

// With dead 5, entries 0..3 hold -max, 4..44 rise to zero, 45..55 are zero, 56..95 rise to max and
// 96..99 hold max.
void build_mouse_speed_table(i32 max, i32 dead, f32 k) {
  // The dead zone comes from the pilot file: keep it in the range that
  // keeps every index inside the table.
  if (dead < 0) dead = 0;
  if (dead > MAX_MOUSE_DEAD_ZONE) dead = MAX_MOUSE_DEAD_ZONE;
  i32 a = 50 - dead, b = 50 + dead;
  i32 lo = a / 10;
  i32 hi = 99 - (99 - b) / 10;
  if (lo >= a - 1) lo -= 2;
  if (hi <= b + 1) hi += 2;
  i32 neg = max == INT32_MIN ? INT32_MAX : -max;
  for (i32 i = 0; i < lo; i++) Speed_Table[i] = neg;
  for (i32 i = lo; i < a; i++) {
    // The ramp falls away from full at the outer end to 0 beside the dead zone, hence 1.0 - t. The
    // bounded dead zone keeps the divisor at 22 or more, so it needs no zero test.
    f64 t = (f64)(i - lo) / (f64)(a - 1 - lo);
    Speed_Table[i] = -response_ramp_value(max, 1.0 - t, k);
  }
  for (i32 i = a; i <= b; i++) Speed_Table[i] = 0;
  for (i32 i = b + 1; i <= hi; i++) {
    f64 t = (f64)(i - (b + 1)) / (f64)(hi - (b + 1));
    Speed_Table[i] = response_ramp_value(max, t, k);
  }
  for (i32 i = hi + 1; i < SPEED_TABLE_SIZE; i++) Speed_Table[i] = max;
}

static i32 steering_index(i32 v) {
  if (v > 99) v = 99;
  if (v < 0) v = 0;
  return v;
}

void read_mouse_steering() {
  // Scales window pixels to table indices. Index 50 lies at X 150, Y 100, or at X 300, Y 200 in
  // modes 1 and 2, where both are halved; positions further out are held at 99.
  i32 x = Mouse_State.X / 3;
  i32 y = Mouse_State.Y / 2;
  if (Video_Mode_No == 1 || Video_Mode_No == 2) {
    x >>= 1;
    y >>= 1;
  }
  Steer_X = Speed_Table[steering_index(x)];
  Steer_Y = Speed_Table[steering_index(y)];
}

void mouse_process_windows() { process_windows(); }

void wait_mouse_release() {
  // The button state changes only through messages, so the loop must keep processing them. It also
  // ends on quit or when no input can come, so a button may still be marked down on return.
  while ((Mouse_State.Left || Mouse_State.Middle || Mouse_State.Right) && Quit_Flag != 1 && input_can_come())
    mouse_process_windows();
}

void wait_left_release() {
  while (Mouse_State.Left && Quit_Flag != 1 && input_can_come()) mouse_process_windows();
}

void wait_middle_release() {
  while (Mouse_State.Middle && Quit_Flag != 1 && input_can_come()) mouse_process_windows();
}

void wait_right_release() {
  while (Mouse_State.Right && Quit_Flag != 1 && input_can_come()) mouse_process_windows();
}
