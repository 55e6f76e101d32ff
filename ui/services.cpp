#include "ui/services.h"

#include <algorithm>

#include "fleet/neighbours.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "world/neighbours.h"
#include "world/objects.h"

i32 Joystick_Range = 0;

// The game's message table is not loaded yet.
void Init_language() { log_placeholder_once("Init_language"); }

// Until the menus define their colour scheme the normal pair is the
// default text pair.
void set_normal_text_colors() {
  log_placeholder_once("set_normal_text_colors");
  set_default_colors();
}

void init_dialog_system() { log_placeholder_once("init_dialog_system"); }

void end_dialog_system() {}

// No pilot record yet: no control device is chosen until one sets it.
// Called on the timer thread, so it logs nothing.
std::atomic<i32> Pilot_Control_Device{0};
i32 pilot_control_device() { return Pilot_Control_Device.load(std::memory_order_relaxed); }

// The dialog colour pairs are not defined yet.
void set_menu_colors() { log_placeholder_once("set_menu_colors"); }

// The ship weapon choice is not built yet: nothing is loaded into the ship.
void load_ship_weapon(i32) { log_placeholder_once("load_ship_weapon"); }

// The pilot's default until a pilot record sets it.
i32 Object_Textures = 1;

// The dialog system is not built yet: no field is made.
i32 create_field_area(i32, i32, i32, i32, const char *, i32, i32, void *, i32, i32, i32, const char *const *, i32,
                      Field_Show_Function, Field_Function, Field_In_Area_Function, i32) {
  log_placeholder_once("create_field_area");
  return -1;
}

// The control tables, the interface colours and the options come with the
// menus and the cockpit: nothing is set up yet.
void init_player_controls() { log_placeholder_once("init_player_controls"); }

void end_player_controls() {}

void init_interface_colors() { log_placeholder_once("init_interface_colors"); }

void apply_options(i32) { log_placeholder_once("apply_options"); }

// ---- flight services: the speed changes alone, without the HUD's alert
// or the voice message.
namespace {

i32 next_lower_speed(i32 obj, i32 desired) {
  i32 max = Object_Max_Speed[obj];
  for (i32 k = 3; k >= 1; k--)
    if (desired >= Object_Speed_Step[obj][k] && Object_Speed_Step[obj][k] > Object_Speed_Step[obj][k - 1])
      return Object_Speed_Step[obj][k - 1];
  if (desired > max) return max;
  if (desired >= 0) return desired > 50 ? desired - 50 : 0;
  return desired < -max + 50 ? desired + 50 : (desired > -max ? desired : -max);
}

}  // namespace

void slow_down_for_low_energy(i32 obj) {
  log_placeholder_once("slow_down_for_low_energy");
  Object_Desired_Speed[obj] = next_lower_speed(obj, Object_Desired_Speed[obj]);
}

void increase_ship_speed(i32 obj, i32 step, i32 allow_turbo) {
  log_placeholder_once("increase_ship_speed");
  i32 &desired = Object_Desired_Speed[obj];
  i32 max = Object_Max_Speed[obj];
  if (desired < max) {
    desired = static_cast<i32>(std::min<i64>(i64{desired} + step, max));
    return;
  }
  if (allow_turbo != 1) return;
  for (i32 k = 0; k < 4; k++)
    if (Object_Speed_Step[obj][k] > desired) {
      desired = Object_Speed_Step[obj][k];
      return;
    }
}

// Dimmer text on black: the default pair until the menus' colours exist.
void set_dim_text_colors() {
  log_placeholder_once("set_dim_text_colors");
  set_default_colors();
}

// The game's message table is not loaded yet: every text is empty.
const char *Game_Message(i32) {
  log_placeholder_once("Game_Message");
  return "";
}
