// Putting the pilot's options into force.
#include <cstring>

#include "game/gameloop.h"
#include "game/gamestart.h"
#include "game/neighbours.h"
#include "graphics/dispatch.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/joystick.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/video.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/neighbours.h"

// The three variables set after the copy are separate from Current_Settings, so a change to
// Pilot.Settings needs this function to reach them; settings_into_force in the pilot's load and
// save copies the array alone.
void apply_display_settings() {
  memcpy(Current_Settings, Pilot.Settings, sizeof Pilot.Settings);
  // The detail settings the renderer reads under their own names.
  Lighting_Mode = static_cast<i32>(Pilot.Settings[8]);
  Object_Textures = static_cast<i32>(Pilot.Settings[10]);
  Fake_Background = static_cast<i32>(Pilot.Settings[11]);
}

void apply_options(i32 with_display) {
  debug_stub_address(reinterpret_cast<const void *>(&apply_options));
  // Comes before the calibration test further down: a calibration the input layer already holds is
  // taken into the pilot here, so the player is not asked for another.
  exchange_joystick_calibration();
  apply_display_settings();
  if (with_display == 1) {
    i32 choice = static_cast<i32>(Pilot.Settings[1]);
    // The setting counts devices from one and Selected_Direct_Draw_Device from zero: a choice of 3
    // is compared with device 2. Choices 0 and 1 select nothing here.
    if (Nof_Direct_Draw_Devices > 1 && choice > 1 && Selected_Direct_Draw_Device != choice - 1)
      select_rendering_device(choice);
    // Only a display in use changes its mode.
    if (Video_Mode_No >= 0 && static_cast<i32>(Pilot.Video_Mode) != Video_Mode_No) {
      clear_screen();
      update_screen();
      // The pilot follows the mode reached; with none at all it keeps its own.
      for (i32 mode : {static_cast<i32>(Pilot.Video_Mode), 1, 0})
        if (init_display(mode) == 1) {
          Pilot.Video_Mode = static_cast<u32>(Video_Mode_No);
          break;
        }
      set_field_of_view(Field_Of_View);
    }
  }
  Library_Display_Flag = Pilot.Display_Flag;
  if (Pilot.Control_Device == 1 && Joystick_Present != 1) {
    init_joysticks();
    if (Joystick_Present != 1) {
      log_message("apply_options: no joystick, the mouse's controls");
      status_line_message("%s", Game_Message(595));
      delay_ms(3000);
      // This sets Control_Device to 2, so the mouse block below runs in the same call and can fall
      // back again, to the keyboard. Keep the order joystick, calibration, mouse.
      set_control_defaults(2);
      save_last_pilot();
    }
  }
  if (Pilot.Control_Device == 1 && Pilot.Joystick_Calibration[0] == 0) {
    calibrate_joystick();
    save_last_pilot();
  }
  if (Pilot.Control_Device == 2) {
    init_mouse();
    if (!Mouse_Present) {
      log_message("apply_options: no mouse, the keyboard's controls");
      status_line_message("%s", Game_Message(596));
      wait_any_input();
      set_control_defaults(0);
      save_last_pilot();
    }
  }
  // Left until the fallbacks are over, so that it works with the device finally settled on.
  apply_control_sensitivity();
  if (Net_Game_State == 3) {
    get_view_logic();
    if (Network_Mode != 0) prepare_in_game_object_update(static_cast<i32>(Player_Object));
  }
  apply_sound_options();
}
