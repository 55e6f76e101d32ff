// Joystick: detection, raw positions, the calibrated response curves, the
// steering read and the fire button's auto-repeat on the timer thread.
#pragma once
#include <atomic>
#include "core/types.h"
#include "host/host.h"

enum { MAX_JOYSTICKS = 16, JOYSTICK_CURVE_SIZE = 100 };

struct Joystick_Info_Record {
  u32 X, Y, Z;
  u32 Buttons;     // bit 0 button 1, bit 1 button 2
};

extern i32 Nof_Joystick_Devices;
extern u8 Joystick_Device_Present[MAX_JOYSTICKS];
extern i32 Joystick_Present;
extern Joystick_Info_Record Joystick_Info[MAX_JOYSTICKS];
extern HostJoyCaps Joystick_Caps[MAX_JOYSTICKS];
// [0] calibrated, [1] shift, [2] x min, [3] y min, [4] x centre 1,
// [5] y centre 1, [6] x centre 2, [7] y centre 2, [8] x max, [9] y max.
extern i32 Joystick_Calibration[10];
extern i32 Joystick_X;
extern i32 Joystick_Y;
extern i32 Joystick_Curve[2][JOYSTICK_CURVE_SIZE];
extern i32 Joystick_Smooth_X;
extern i32 Joystick_Smooth_Y;
// Fire button state, written by the timer thread.
extern std::atomic<i32> Fire_Held;
extern std::atomic<i32> Fire_Repeat_Count;
extern std::atomic<i32> Joystick_Button2;

void reset_joysticks();
void init_joysticks();
void read_joystick_position(u8 device);
i32 joystick_button1();
i32 joystick_button2();
void build_joystick_curve(i32 axis, i32 max, f32 k, i32 lo, i32 hi, i32 c, i32 dead);
void build_joystick_curves(i32 max, i32 dead, f32 k);
void read_joystick_steering();
i32 joystick_centred();
void poll_joystick_buttons();
void end_joysticks();
