// Mouse: pointer position and buttons from the window messages, the
// steering response table and the waits for a button release.
#pragma once
#include <cstdint>
#include "core/types.h"

struct Mouse_State_Record {
  i32 X, Y;                  // window pixels
  i32 Left, Middle, Right;   // 1 while down
  i32 Press_Button;          // 0 left, 1 right, 2 middle
  i32 Press_Time;            // Game_Time of the last press, 0 none
  i32 Press_X, Press_Y;
  i32 Release_Time;          // 0 none
  i32 Release_X, Release_Y;
};

enum { SPEED_TABLE_SIZE = 100, MAX_MOUSE_DEAD_ZONE = 25 };

extern Mouse_State_Record Mouse_State;
extern i32 Mouse_Present;
// The universe reset's name for the same flag.
inline constexpr i32 &Mouse_Available = Mouse_Present;
extern i32 Speed_Table[SPEED_TABLE_SIZE];
extern i32 Steer_X;
extern i32 Steer_Y;

void reset_mouse_state();
void init_mouse();
i32 mouse_present();
void mouse_message(uint32_t message, uintptr_t wparam, intptr_t lparam);
void clear_mouse_clicks();
void set_cursor_position(i32 x, i32 y);
void build_mouse_speed_table(i32 max, i32 dead, f32 k);
void read_mouse_steering();
void wait_mouse_release();
void wait_left_release();
void wait_middle_release();
void wait_right_release();
void mouse_process_windows();
void set_mouse_x_range(i32 minimum, i32 maximum);
void set_mouse_y_range(i32 minimum, i32 maximum);
void set_mouse_ratio(i32 x, i32 y);
void mouse_noop(i32 value);
void mouse_noop2(i32 value);
void end_mouse();

// One ramp value of a response curve: t in 0..1 along the ramp, k the
// exponent (0 linear). Shared with the joystick curves.
i32 response_ramp_value(i32 max, f64 t, f32 k);
