// The joystick calibration screen and the response curves built from it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/joystick.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "ui/dialog.h"
#include "ui/menus.h"
#include "ui/pilot.h"
#include "ui/services.h"

namespace {

constexpr i32 ESCAPE = 27;

// The instruction (or refusal) lines on text rows 14 to 16.
void show_lines(i32 first, i32 count) {
  for (i32 row = 14; row <= 16; row++) clear_text_row(row);
  for (i32 i = 0; i < count; i++) print_centered_at_row(14 + i, Game_Message(first + i));
  update_screen();
}

bool cancelled() { return Quit_Flag == 1 || get_key() == ESCAPE; }

bool any_button() { return joystick_button1() == 1 || joystick_button2() == 1; }

// Both buttons released, then one pressed: the stick's position then.
// False when Escape or the quit came first.
bool wait_for_press(i32 *x, i32 *y) {
  while (any_button()) {
    if (cancelled()) return false;
    game_menu_idle();
  }
  for (;;) {
    read_joystick_position(0);
    char text[64];
    snprintf(text, sizeof text, "X= %7ld, Y= %7ld", static_cast<long>(Joystick_X / 3),
             static_cast<long>(Joystick_Y / 3));
    clear_text_row(12);
    print_centered_at_row(12, text);
    update_screen();
    if (any_button()) {
      *x = Joystick_X;
      *y = Joystick_Y;
      return true;
    }
    if (cancelled()) return false;
    game_menu_idle();
  }
}

struct Calibration_Step {
  i32 message, nof_messages;   // the instruction
  i32 refusal;                 // its three lines when a press does not count; 0 none
  i32 x, y;                    // where the position goes
  i32 side;                    // -1 up and left of the centre, 1 down and right, 0 anywhere
};

const Calibration_Step Steps[4] = {
    {1221, 2, 0, 4, 5, 0},
    {1223, 3, 1226, 2, 3, -1},
    {1229, 3, 1232, 8, 9, 1},
    {1221, 2, 0, 6, 7, 0},
};

bool run_step(const Calibration_Step &s, i32 *c) {
  show_lines(s.message, s.nof_messages);
  for (;;) {
    i32 x, y;
    if (!wait_for_press(&x, &y)) return false;
    bool counts = s.side == 0 || (s.side < 0 && x <= c[4] && y <= c[5]) || (s.side > 0 && x >= c[4] && y >= c[5]);
    if (counts) {
      c[s.x] = x;
      c[s.y] = y;
      return true;
    }
    show_lines(s.refusal, 3);
  }
}

// The margins, the order of the centre readings and the shift that brings
// the extremes within 0..98.
void finish_calibration(i32 *c) {
  c[2] += 5;
  c[3] += 5;
  c[8] -= 5;
  c[9] -= 5;
  if (c[6] < c[4]) std::swap(c[6], c[4]);
  if (c[5] < c[7]) std::swap(c[5], c[7]);
  i32 s = 0;
  while (s < 31 && ((c[8] >> s) > 98 || (c[9] >> s) > 98)) s++;
  c[1] = s;
  if (s > 0)
    for (i32 i = 2; i <= 9; i++) c[i] >>= s;
  Pilot.Control_Device = 1;
  Pilot_Control_Device.store(1, std::memory_order_relaxed);
}

void calibration_screen() {
  build_brightness_tables(10);
  begin_dialog(nullptr);
  draw_menu_title(Game_Message(1218));
  show_race_emblem();
  set_normal_font();
  set_dim_text_colors();
}

}  // namespace

i32 calibrate_joystick() {
  set_dim_text_colors();
  init_joysticks();
  if (Joystick_Present != 1) {
    if (Pilot.Control_Device == 1) {
      status_error_message("%s", Game_Message(1219));
      set_control_defaults(2);
      save_last_pilot();
    } else {
      status_error_message("%s", Game_Message(1220));
    }
    // Without a joystick no calibration is in force, or the save would
    // take the input layer's back into the pilot.
    Pilot.Joystick_Calibration[0] = 0;
    Joystick_Calibration[0] = 0;
    save_last_pilot();
    return -1;
  }
  show_mouse_pointer(0);
  calibration_screen();
  i32 *c = Pilot.Joystick_Calibration;
  bool done = true;
  for (i32 k = 0; k < 4 && done; k++) {
    done = run_step(Steps[k], c);
    if (done && k < 3) delay_ms(200);
  }
  if (done) finish_calibration(c);
  c[0] = done ? 1 : 0;
  save_last_pilot();
  memcpy(Joystick_Calibration, Pilot.Joystick_Calibration, sizeof Joystick_Calibration);
  // The curves from the calibration just taken.
  if (done) apply_control_sensitivity();
  show_mouse_pointer(1);
  return done ? 1 : 0;
}

void apply_joystick_sensitivity(i32 range) {
  build_joystick_curves(range, static_cast<i32>(std::min<u32>(Pilot.Control_Dead_Zone, 25)),
                        static_cast<f32>(std::min<u32>(Pilot.Control_Curve, 10)) * 3.0f);
}

void apply_mouse_sensitivity(i32 range) {
  u32 curve = std::min<u32>(Pilot.Control_Curve, 10);
  bool linear = curve == 0 || (GamLogic == 1 && View_Logic == 3);
  build_mouse_speed_table(range, static_cast<i32>(std::min<u32>(Pilot.Control_Dead_Zone, 25)),
                          linear ? 0.0f : static_cast<f32>(curve) * 3.0f);
}
