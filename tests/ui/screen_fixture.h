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
#include "pilot_fixture.h"

namespace ui_test {

// One action per pass of the pump; passes after the last do nothing.
inline std::vector<std::function<void()>> Pump_Script;
inline size_t Pump_Step = 0;
inline size_t Pump_Passes = 0;

inline void pump_driver() {
  Pump_Passes++;
  Game_Time.fetch_add(2);
  if (Pump_Step < Pump_Script.size()) Pump_Script[Pump_Step++]();
}

inline void script_pumps(std::vector<std::function<void()>> actions) {
  Pump_Script = std::move(actions);
  Pump_Step = 0;
  Pump_Passes = 0;
}

}  // namespace ui_test

struct MenuScreen : PilotFiles {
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
    reset_key_ring();
    clear_background_tasks();
    add_background_task(4, ui_test::pump_driver);
    ui_test::script_pumps({});
    Window_Ready = 1;
    App_Active = 1;
    Game_Time = Last_Process_Windows_Time + 2;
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
    PilotFiles::TearDown();
  }
};
