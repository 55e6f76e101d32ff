// A scratch folder with the message files, pilot files switched on, and the
// pilot, the language, the settings in force, the calibration and the shared
// generator put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/atomic_file.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "graphics/dispatch.h"
#include "platform/joystick.h"
#include "platform/startup.h"
#include "support/scratch_dir.h"
#include "ui/language.h"
#include "ui/pilot.h"
#include "ui/pilot_file.h"
#include "ui/services.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/neighbours.h"

struct PilotFiles : ::testing::Test {
  ScratchDir dir;
  Pilot_Record saved_pilot;
  u32 saved_settings[13];
  i32 saved_calibration[10];
  i32 saved_language, saved_lighting, saved_textures, saved_background;
  u32 saved_state, saved_carry;
  char saved_file_name[sizeof Pilot_File_Name];

  void SetUp() override {
    saved_pilot = Pilot;
    memcpy(saved_settings, Current_Settings, sizeof saved_settings);
    memcpy(saved_calibration, Joystick_Calibration, sizeof saved_calibration);
    memcpy(saved_file_name, Pilot_File_Name, sizeof saved_file_name);
    saved_language = Language;
    saved_lighting = Lighting_Mode;
    saved_textures = Object_Textures;
    saved_background = Fake_Background;
    saved_state = Random_State;
    saved_carry = Random_Carry;
    ASSERT_NO_FATAL_FAILURE(dir.enter("kv_pilot_"));
    for (const char *f : {"l0.BIN", "l1.BIN", "lib0.BIN", "lib1.BIN"})
      std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/" + f, f);
    // A pilot's reset starts each race's campaign from the missions found:
    // the map files are read with the definition words.
    std::filesystem::create_directory_symlink(std::string(KV_BUILD_DATA_DIR) + "/MAPS", "MAPS");
    init_definition_reader();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    Pilot_Files_On = 1;
    reset_pilot();
    // The progress reset lists the missions, and with no mission folder
    // here that list asks to quit.
    Quit_Flag = 0;
  }
  void TearDown() override {
    set_atomic_write_hook(-1, ATOMIC_WRITE_FAIL);
    Pilot_Files_On = 0;
    Quit_Flag = 0;
    dir.leave();
    Pilot = saved_pilot;
    memcpy(Current_Settings, saved_settings, sizeof saved_settings);
    memcpy(Joystick_Calibration, saved_calibration, sizeof saved_calibration);
    memcpy(Pilot_File_Name, saved_file_name, sizeof saved_file_name);
    Language = saved_language;
    Lighting_Mode = saved_lighting;
    Object_Textures = saved_textures;
    Fake_Background = saved_background;
    Random_State = saved_state;
    Random_Carry = saved_carry;
    Pilot_Control_Device.store(static_cast<i32>(Pilot.Control_Device));
  }
};
