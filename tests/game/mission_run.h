// A mission world started in this process as `kvtool sim` starts it: the
// program's start-up without its timer thread in a private folder linked to
// the built data directory, the start menu's choice of the world, the step
// into play, then simulation steps of six ticks through the game frame's
// four stages.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/fixed.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/scratch_dir.h"
#include "support/startup_state.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "ui/startmission.h"
#include "world/objects.h"
#include "support/log_file.h"

class Mission_Run : public ::testing::Test {
 protected:
  // The run's window, display and flags go with it: a later test's error
  // message would otherwise wait for a key on that window.
  void TearDown() override {
    end_startup_run();
    dir.leave();
  }

  // Starts WORLD (no ".WOR"); the player's ship is handed to the computer.
  void start(const char *world, u32 seed) {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvmission"));
    for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.path().filename() != "error.out")
        std::filesystem::create_symlink(e.path(), std::filesystem::path(dir.path()) / e.path().filename());
    // A mission started earlier in this process leaves its window.
    host_shutdown();
    Main_Window = 0;
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    empty_log_file();
    split_command_line("");
    ASSERT_TRUE(create_main_window(nullptr, 1));
    ASSERT_EQ(start_up_program(0), 1);
    random_seed(seed);
    Pilot.Mission_No = 0;
    Mission[0].Defined = 1;
    Pilot.Control_Device = 0;
    Pilot_Control_Device.store(0);
    Pilot.View_Logic[0] = Pilot.View_Logic[1] = 5;
    Window_Ready = 0;
    ASSERT_TRUE(prepare_mission_world(world)) << read_log_file();
    Mission[0].Type = 0;
    begin_prepared_mission();
    Window_Ready = 1;
    background_loop();
    leave_player_ship();
  }

  // One simulation step as the sim runs it; false when the frame quit.
  bool step() {
    if (!tick_and_simulate()) return false;
    game_after_steps();
    draw_game_frame(0);
    return true;
  }

  // The first half of a step: six ticks, the frame's prologue and its
  // simulation steps; false when the frame quit.
  bool tick_and_simulate() {
    Pending_Steps = 0;
    for (i32 t = 0; t < 6; t++) {
      Game_Time.fetch_add(1);
      timer_tick();
    }
    for (i32 steps = game_frame_prologue(); steps > 0; steps--)
      if (!game_step(steps == 1)) return false;
    return true;
  }

  ScratchDir dir;
};
