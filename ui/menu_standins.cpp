// Stand-ins for the campaign screens: the campaign button plays the chosen
// world (RING unless KORVANE_WORLD names another) at once; the extras menu
// leads to the options.
#include "ui/menu_standins.h"

#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/joystick.h"
#include "platform/startup.h"
#include "ui/dialog.h"
#include "ui/menus.h"
#include "ui/pilot.h"
#include "ui/presentation.h"
#include "ui/services.h"
#include "ui/startmission.h"
#include "world/objbutton.h"

// No dialog is opened: the world start is set up and 1 is returned at once.
i32 campaign_menu() {
  log_placeholder_once("campaign_menu");
  choose_world_start();
  return 1;
}

void choose_world_start() {
  choose_world_from_environment();
  World_Start_Chosen = true;
  Pilot.View_Logic[0] = Pilot.View_Logic[1] = 5;
  Pilot.Control_Device = Joystick_Present == 1 ? 1 : 0;
  // The device is kept in the pilot record and in this atomic copy; both must change together or
  // their readers would disagree.
  Pilot_Control_Device.store(static_cast<i32>(Pilot.Control_Device));
  Background_Loop_State = 25;
}

void extras_menu() {
  log_placeholder_once("extras_menu");
  // Messages and Actions are paired by index, so an entry added to one needs its partner in the
  // other. The last three buttons have no action.
  static const i32 Messages[5] = {15, 14, 1368, 1369, 1370};
  static const Field_Function Actions[5] = {[](i32) { options_menu(); }, [](i32) { main_menu(); }, nullptr, nullptr,
                                            nullptr};
  i32 result = 0;
  // The dialog is built afresh on each round, since an action may have opened another menu in its
  // place. Result 1 or the quit flag ends the loop.
  while (result != 1 && Quit_Flag != 1) {
    begin_dialog(nullptr);
    set_font(7);
    for (i32 k = 0; k < 5; k++)
      create_object_button("button1", 5, 0, 90, 80 + 60 * k, 550, 120 + 60 * k, 0, Game_Message(Messages[k]),
                           Actions[k], field_highlight, 0, 1);
    // Continues the spacing of the loop above as a sixth row: 80 + 60 * 5 = 380.
    create_object_button("button1", 5, 0, 90, 380, 550, 420, 1, Game_Message(382), nullptr, field_highlight, 0, 1);
    add_chat_button();
    menu_transition();
    result = run_dialog(menu_idle);
  }
}
