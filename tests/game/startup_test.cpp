// The game's second start-up step run by the program itself on the headless
// host, from a copy of the game's data directory: the system world comes in
// through the start-up with no message to wait on, the start values hold,
// and a quit request stops the start-up at its next checkpoint.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/startup_tempdir.h"
#include "support/startup_state.h"
#include "ui/pilot.h"
#include "world/menu3d.h"
#include "world/objects.h"
#include "world/slots.h"
#include "support/log_file.h"

namespace {

struct GameStartup : ::testing::Test {
  TempWorkDir work;
  void SetUp() override {
    copy_game_data_here();
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    host_headless_fail_sound(1);
    clear_startup_flags();
    Program_Is_Game = 0;
    Net_Game_State = 0;   // as the program starts: no mission flown
  }
  void TearDown() override { end_startup_run(); }
  // WinMain with a second thread playing the timer; the quit is posted once
  // the main loop's set-up has enabled the tick handler (or, should the
  // start-up stop at a message, after a long while, so the test ends).
  // With quit_on_report, the quit also comes once the log names that file
  // (its report waits for a key).
  static i32 run_game(const char *quit_on_report = nullptr) {
    // A report left by an earlier run must not post this run's quit before
    // the program has emptied the log itself.
    empty_log_file();
    std::atomic<bool> done{false};
    std::thread timer([&done, quit_on_report] {
      bool posted = false;
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!done) {
        host_headless_timer_fire(1);
        bool reported = quit_on_report && log().find(quit_on_report) != std::string::npos;
        if (!posted && (Timer_Handler_Enabled == 1 || reported || std::chrono::steady_clock::now() > give_up)) {
          host_post_quit(0);
          posted = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    i32 code = WinMain(nullptr, nullptr, "", 1);
    done = true;
    timer.join();
    return code;
  }
  static std::string log() { return read_log_file(); }
  // Each line in the log, in this order.
  static void expect_in_order(const std::vector<std::string> &lines) {
    std::string text = log();
    size_t at = 0;
    for (const std::string &line : lines) {
      size_t found = text.find(line + "\n", at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
      at = found + 1;
    }
  }
};

TEST_F(GameStartup, TheSystemWorldLoadsWithoutAMessage) {
  EXPECT_EQ(run_game(), 0) << log();
  EXPECT_EQ(Startup_Failure, 0);
  // The start-up reached the main loop: no message stopped it for a key.
  expect_in_order({"init_program2()...", "init_program() done...", "background_loop()..."});
  // File reports name their file: none of the start-up's files is named.
  std::string text = log();
  for (const char *file : {"SWEAPON", "kvgame.cfg", "KVSPLASH", "stars.3b"})
    EXPECT_EQ(text.find(file), std::string::npos) << file << "\n" << text;

  // The system world is in: its dirt model among the objects, its images
  // and those loaded after it below the mark.
  EXPECT_GT(Nof_Universe_Object, 2u);
  EXPECT_GE(First_System_Object, 2u);
  bool model = false;
  for (u32 o = 2; o < Nof_Universe_Object; o++) model |= strcasecmp(Object_Name[o], "SPACDIR0") == 0;
  EXPECT_TRUE(model);
  EXPECT_GT(Weap_Img, 0);

  // Start values.
  EXPECT_EQ(Program_Is_Game, 1u);
  EXPECT_EQ(Story_Flag, 1);
  EXPECT_EQ(Hud_Message, 30);
  EXPECT_EQ(Show_Target_Brackets, 1);
  EXPECT_EQ(Show_Target_Info, 1);
  EXPECT_EQ(Camera_Ring_Length, 10);
  EXPECT_STREQ(Default_Pointer_Name, "arrow");
  // The quit may come before or after the start menu's choice has begun
  // RING: then the mission's values stand.
  if (Net_Game_State == 3) {
    EXPECT_EQ(View_Logic, 5);
    EXPECT_STREQ(Object_Name[Player_Object], "scout");
  } else {
    EXPECT_EQ(View_Logic, 1);
    EXPECT_EQ(Player_Object, 0u);
  }
  for (i32 k = 0; k < CAMERA_RING_SIZE; k++) {
    EXPECT_EQ(memcmp(Camera_Steer_Ring[k], Identity_Matrix, sizeof Identity_Matrix), 0) << k;
    EXPECT_EQ(memcmp(Camera_Matrix_Ring[k], Identity_Matrix, sizeof Identity_Matrix), 0) << k;
  }
  for (const Player_Record &p : Player) {
    EXPECT_EQ(p.Current, 16);
    EXPECT_EQ(p.Place, 0);
    EXPECT_EQ(p.Valid, 0);
    EXPECT_EQ(p.Score_Block[42], 99u);
    EXPECT_EQ(p.Score_Block[43], 59u);
  }
  EXPECT_STREQ(Saved_Pilot_Name, Pilot.Name);
}

TEST_F(GameStartup, ARunLeftInTheMenuSceneDoesNotCutTheNextWorldBack) {
  // As an earlier run in this process that ended with the menu scene open
  // leaves it: the next start-up's first dialog closes that scene.
  Menu3d_Active = 1;
  Menu3d_Saved_Nof_Object = 2;
  Menu3d_Saved_Nof_Coordinate = 0;
  Menu3d_Saved_Nof_Face = 0;
  EXPECT_EQ(run_game(), 0) << log();
  bool model = false;
  for (u32 o = 2; o < Nof_Universe_Object; o++) model |= strcasecmp(Object_Name[o], "SPACDIR0") == 0;
  EXPECT_TRUE(model);
  EXPECT_GE(First_System_Object, 3u);
}

TEST_F(GameStartup, ModulesStartAndEndInTheirOrder) {
  EXPECT_EQ(run_game(), 0) << log();
  // Module start hooks, the mission records, the pilot, the system world,
  // then the last pilot before its options are put into force.
  expect_in_order({"get_list_of_mission", "load_last_pilot: the default pilot", "background_loop()..."});
}

TEST_F(GameStartup, AMissingSystemArchiveOrWorldEndsWithItsOwnCode) {
  struct {
    const char *file;
    i32 want;
  } cases[] = {{"SWEAPON.AIM", EXIT_NO_IMAGE_ARCHIVE}, {"SWEAPON.WOR", EXIT_NO_SYSTEM_WORLD},
               {"l0.BIN", EXIT_NO_GAME_MESSAGES}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::rename(c.file, "kept");
    Quit_Flag = 0;
    Startup_Failure = 0;
    EXPECT_EQ(run_game("SWEAPON"), c.want) << log();
    std::string text = log();
    // The start-up stopped at its checkpoint: no last pilot, no main loop.
    EXPECT_EQ(text.find("load_last_pilot"), std::string::npos);
    EXPECT_EQ(text.find("background_loop()..."), std::string::npos);
    std::filesystem::rename("kept", c.file);
    TearDown();
    SetUp();
  }
}

TEST_F(GameStartup, AQuitRequestStopsAtTheNextCheckpoint) {
  // Taken by the pump of the first start-up step; the second step then stops
  // after its module start hooks.
  host_post_quit(0);
  EXPECT_EQ(run_game(), 0) << log();
  std::string text = log();
  EXPECT_NE(text.find("init_program2()..."), std::string::npos) << text;
  EXPECT_EQ(text.find("get_list_of_mission"), std::string::npos) << text;
  EXPECT_EQ(text.find("background_loop()..."), std::string::npos);
  EXPECT_EQ(Program_Is_Game, 0u);
}

}  // namespace
