/*
 * Turns the joystick into steering values and fire requests. Steering takes the raw position of
 * device 0, brings it into the calibrated range, smooths it and looks it up in one response table
 * per axis. Those tables must have been built from Joystick_Calibration first, or they give no
 * steering. Joystick_X and Joystick_Y hold either raw positions or finished steering values,
 * depending on which read ran last. The button poll runs on the timer thread and shares only
 * atomics with the rest.
 */
#include "platform/joystick.h"

#include <cstring>

#include "graphics/draw2d.h"
#include "graphics/text.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"

i32 Nof_Joystick_Devices = 0;
u8 Joystick_Device_Present[MAX_JOYSTICKS];
i32 Joystick_Present = 0;
Joystick_Info_Record Joystick_Info[MAX_JOYSTICKS];
HostJoyCaps Joystick_Caps[MAX_JOYSTICKS];
i32 Joystick_Calibration[10];
i32 Joystick_X = 0;
i32 Joystick_Y = 0;
i32 Joystick_Curve[2][JOYSTICK_CURVE_SIZE];
i32 Joystick_Smooth_X = 0;
i32 Joystick_Smooth_Y = 0;
std::atomic<i32> Fire_Held{0};
std::atomic<i32> Fire_Repeat_Count{0};
std::atomic<i32> Joystick_Button2{0};

enum { CONTROL_DEVICE_JOYSTICK = 1, MAX_FIRE_REQUESTS = 3 };

void reset_joysticks() {
  Joystick_Calibration[0] = 0;
  Nof_Joystick_Devices = 0;
  memset(Joystick_Device_Present, 0, sizeof Joystick_Device_Present);
  memset(Joystick_Caps, 0, sizeof Joystick_Caps);
  memset(Joystick_Info, 0, sizeof Joystick_Info);
  Joystick_Button2 = 0;
  Fire_Held = 0;
  Fire_Repeat_Count = 0;
}

static void store_position(i32 n, const HostJoyState &state) {
  Joystick_Info[n].X = (u32)state.x;
  Joystick_Info[n].Y = (u32)state.y;
  Joystick_Info[n].Z = (u32)state.z;
  Joystick_Info[n].Buttons = state.buttons & 3u;
}

// Presence marks are only set here, so reset_joysticks must run first for a vanished device to
// lose its mark. Nof_Joystick_Devices keeps the host's full count and may exceed MAX_JOYSTICKS;
// the loop uses the bounded count.
void init_joysticks() {
  Joystick_Present = 0;
  Nof_Joystick_Devices = host_joystick_count();
  i32 count = Nof_Joystick_Devices < MAX_JOYSTICKS ? Nof_Joystick_Devices : MAX_JOYSTICKS;
  for (i32 n = 0; n < count; n++) {
    HostJoyState state;
    if (!host_joystick_state(n, &state)) continue;
    store_position(n, state);
    Joystick_Present = 1;
    Joystick_Device_Present[n] = 1;
    host_joystick_caps(n, &Joystick_Caps[n]);
  }
}

void read_joystick_position(u8 device) {
  // Zeroed first, so an absent or failing device reads as 0, 0 and not as its last position.
  Joystick_X = Joystick_Y = 0;
  if (device >= MAX_JOYSTICKS || !Joystick_Device_Present[device]) return;
  HostJoyState state;
  if (!host_joystick_state(device, &state)) return;
  store_position(device, state);
  Joystick_X = (i32)Joystick_Info[device].X;
  Joystick_Y = (i32)Joystick_Info[device].Y;
}

static u32 joystick0_buttons() {
  HostJoyState state;
  if (!host_joystick_state(0, &state)) return 0;
  return state.buttons;
}

i32 joystick_button1() { return (joystick0_buttons() & 1u) ? 1 : 0; }
i32 joystick_button2() { return (joystick0_buttons() & 2u) ? 1 : 0; }

static i32 clamp_index(i32 v) {
  if (v < 0) return 0;
  if (v > JOYSTICK_CURVE_SIZE - 1) return JOYSTICK_CURVE_SIZE - 1;
  return v;
}

// Fills one axis: full negative, rising ramp, zero dead zone, rising ramp, full positive. The ends
// move a tenth of the way inward, so full deflection comes before the calibrated limit. With lo
// 10, hi 90, c 50 and dead 5, a is 45 and b is 55, lo becomes 13 and hi 87: entries 0..12 hold
// -max, 45..55 hold 0 and 88..99 hold max.
void build_joystick_curve(i32 axis, i32 max, f32 k, i32 lo, i32 hi, i32 c, i32 dead) {
  if (axis < 0 || axis > 1) return;
  i32 *curve = Joystick_Curve[axis];
  // Calibration values come from the pilot file: bound everything so the
  // arithmetic stays small and every index stays in the table.
  lo = clamp_index(lo);
  hi = clamp_index(hi);
  c = clamp_index(c);
  if (dead < 0) dead = 0;
  if (dead > JOYSTICK_CURVE_SIZE) dead = JOYSTICK_CURVE_SIZE;
  i32 a = c - dead, b = c + dead;
  lo = lo + (a - lo) / 10;
  hi = hi - (hi - b) / 10;
  // Widens a ramp that has nearly collapsed: with lo and a both 50, lo becomes 48 and the ramp
  // gets entries 48 and 49.
  if (lo >= a - 1) lo -= 2;
  if (hi <= b + 1) hi += 2;
  lo = clamp_index(lo);
  a = clamp_index(a);
  b = clamp_index(b);
  hi = clamp_index(hi);
  // Negating INT32_MIN would overflow, so it is replaced by the largest positive value.
  i32 neg = max == INT32_MIN ? INT32_MAX : -max;
  for (i32 i = 0; i < JOYSTICK_CURVE_SIZE; i++) curve[i] = 0;
  for (i32 i = 0; i < lo; i++) curve[i] = neg;
  for (i32 i = lo; i < a; i++) {
    // A ramp of one entry takes its outer end.
    f64 t = (a - 1 - lo) > 0 ? (f64)(i - lo) / (f64)(a - 1 - lo) : 0.0;
    curve[i] = -response_ramp_value(max, 1.0 - t, k);
  }
  for (i32 i = a; i <= b; i++) curve[i] = 0;
  for (i32 i = b + 1; i <= hi; i++) {
    f64 t = (hi - (b + 1)) > 0 ? (f64)(i - (b + 1)) / (f64)(hi - (b + 1)) : 1.0;
    curve[i] = response_ramp_value(max, t, k);
  }
  for (i32 i = hi + 1; i < JOYSTICK_CURVE_SIZE; i++) curve[i] = max;
}

void build_joystick_curves(i32 max, i32 dead, f32 k) {
  set_default_colors();
  const i32 *cal = Joystick_Calibration;
  // The centre is the midpoint of the two calibrated centres, summed in 64 bits so that large
  // values cannot overflow.
  build_joystick_curve(0, max, k, cal[2], cal[8], (i32)(((i64)cal[4] + cal[6]) / 2), dead);
  build_joystick_curve(1, max, k, cal[3], cal[9], (i32)(((i64)cal[5] + cal[7]) / 2), dead);
  Joystick_X = Joystick_Y = 0;
  clear_output();
}

static i32 limit(i32 v, i32 minimum, i32 maximum) {
  if (v < minimum) return minimum;
  if (v > maximum) return maximum;
  return v;
}

void read_joystick_steering() {
  read_joystick_position(0);
  // A shift outside 0..31 is undefined for a 32-bit value, so the calibrated shift is bounded
  // before use.
  i32 shift = Joystick_Calibration[1];
  if (shift < 0) shift = 0;
  if (shift > 31) shift = 31;
  i32 x = Joystick_X >> shift;
  i32 y = Joystick_Y >> shift;
  x = limit(x, Joystick_Calibration[2], Joystick_Calibration[8]);
  y = limit(y, Joystick_Calibration[3], Joystick_Calibration[9]);
  // Keeps about a quarter of the old value and three quarters of the new. From 40 with a steady
  // input of 80 it goes 70, 77, 79 and stays at 79, because the shifts drop fractions.
  Joystick_Smooth_X = (Joystick_Smooth_X >> 2) + x - (x >> 2);
  Joystick_Smooth_Y = (Joystick_Smooth_Y >> 2) + y - (y >> 2);
  Joystick_X = Joystick_Curve[0][clamp_index(Joystick_Smooth_X)];
  Joystick_Y = Joystick_Curve[1][clamp_index(Joystick_Smooth_Y)];
}

i32 joystick_centred() {
  if (!Joystick_Present) return 1;
  // Four reads leave the earlier smoothed value about 1/256 of its weight, so the answer reflects
  // the stick's present position.
  for (i32 i = 0; i < 4; i++) read_joystick_steering();
  i64 third = (i64)Joystick_Range / 3;
  if (third < 0) third = -third;
  return (Joystick_X >= -third && Joystick_X <= third && Joystick_Y >= -third && Joystick_Y <= third) ? 1 : 0;
}

static void add_joystick_shot() {
  if (pilot_control_device() != CONTROL_DEVICE_JOYSTICK) return;
  i32 n = Fire_Counter.load(std::memory_order_relaxed);
  // A failed exchange reloads n, so the limit is tested again before each attempt and a concurrent
  // change cannot push the counter past MAX_FIRE_REQUESTS.
  while (n < MAX_FIRE_REQUESTS && !Fire_Counter.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) {
  }
}

// Timer thread. It reads the buttons into its own record, so the main
// thread's position reads never share memory with it.
void poll_joystick_buttons() {
  // The press fires at once and restarts the count. While the button is held, the ninth later call
  // fires again and sets the count to 5, so further shots follow every fourth call.
  u32 buttons = joystick0_buttons();
  i32 count = Fire_Repeat_Count.load(std::memory_order_relaxed) + 1;
  if (!(buttons & 1u)) {
    if (Fire_Held.load(std::memory_order_relaxed) == 1) {
      Fire_Held.store(0, std::memory_order_relaxed);
      count = 0;
    } else if (count >= 3) {
      count = 0;
    }
  } else if (Fire_Held.load(std::memory_order_relaxed) == 0) {
    count = 0;
    Fire_Held.store(1, std::memory_order_relaxed);
    add_joystick_shot();
  } else if (count >= 9) {
    count = 5;
    add_joystick_shot();
  }
  Fire_Repeat_Count.store(count, std::memory_order_relaxed);
  Joystick_Button2.store((buttons & 2u) ? 1 : 0, std::memory_order_relaxed);
}

void end_joysticks() {}
