// A headless screen with the fonts and message files for the menus' tests,
// and a driver for the waits: a background task of the pump that moves the
// clock on and runs the next scripted action at each pass.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/tokens.h"
#include "support/trig_tables.h"
#include "support/world_builder.h"
#include "game/gameloop.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "world/menu3d.h"
#include "world/objbutton.h"
#include "world/objfile.h"
#include "pilot_fixture.h"
#include "ui/dialog.h"

namespace ui_test {

// One action per pass of the pump; passes after the last do nothing. With
// the gate set, an action waits for a pass where the gate holds (a dialog
// on screen, say), so that waits inside the screen's set-up take none.
inline std::vector<std::function<void()>> Pump_Script;
inline std::function<bool()> Pump_Gate;
inline size_t Pump_Step = 0;
inline size_t Pump_Passes = 0;

inline void pump_driver() {
  Pump_Passes++;
  Game_Time.fetch_add(2);
  if (Pump_Gate && !Pump_Gate()) return;
  if (Pump_Step < Pump_Script.size()) Pump_Script[Pump_Step++]();
}

inline void script_pumps(std::vector<std::function<void()>> actions, std::function<bool()> gate = nullptr) {
  Pump_Script = std::move(actions);
  Pump_Gate = std::move(gate);
  Pump_Step = 0;
  Pump_Passes = 0;
}

}  // namespace ui_test

struct MenuScreen : PilotFiles {
  i32 saved_net_state = 0;
  void SetUp() override {
    PilotFiles::SetUp();
    for (const char *f : {"font57.fon", "fnt8d.fon", "font810.fon", "font812.fon", "font1012.fon", "font1014.fon",
                          "font1616.fon", "button1.3do", "MENULIT2.3do", "stars.3b", "arrow.bmp"})
      std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/" + f, f);
    // A race's menu model for the emblem in the corner.
    std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/cube.3do", "KV.3do");
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    if (!Library_Ready) init_library();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    build_real_trig_tables();
    wb_reset_world();
    ASSERT_EQ(init_direct_draw(), 1);
    init_display(2);
    lock_screen_buffer();
    ASSERT_EQ(Screen_Locked, 1);
    Init_language();
    ASSERT_EQ(Quit_Flag, 0) << "the message files";
    // The menus as between games: no game runs behind them.
    saved_net_state = Net_Game_State;
    Net_Game_State = 0;
    reset_key_ring();
    clear_background_tasks();
    add_background_task(4, ui_test::pump_driver);
    ui_test::script_pumps({});
    Window_Ready = 1;
    App_Active = 1;
    Game_Time = Last_Process_Windows_Time + 2;
    // The model readers pump only after 91 ticks: none while a screen is
    // built, so each scripted pass reaches the screen's own waits.
    Object_Load_Check_Time = Game_Time.load();
  }
  void TearDown() override {
    clear_background_tasks();
    ui_test::script_pumps({});
    Window_Ready = 0;
    reset_key_ring();
    unlock_screen_buffer();
    release_direct_draw();
    host_headless_set_joysticks(0, nullptr);
    init_joysticks();
    end_menu3d();
    wb_reset_world();
    // The last object image made, which the next field would take.
    Object_Image_Object_No = Object_Image_Face_No = Object_Image_No = 0;
    Object_Image_Offset_X = Object_Image_Offset_Y = 0;
    Nof_Field = 0;
    Net_Game_State = saved_net_state;
    PilotFiles::TearDown();
  }
};
