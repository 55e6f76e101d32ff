// The game binary headless from its start: the notice, the logo, the
// races' ships under the title, each passed by Space, then the intro; the
// message line a purchase key writes over the cockpit, and its end. The
// pictures come from the script's shots.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/log_file.h"

namespace fs = std::filesystem;

namespace {

using game_run::Picture;
using game_run::read_file;

bool reddish(int r, int g, int b) { return r > 100 && g < 40 && b < 40; }

struct StartupScreens : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = game_run::linked_data_folder("kvstartup");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  int run(const std::string &script, const std::string &env = "") { return game_run::run_game(dir, script, env); }
  static std::string space(int ms) {
    return std::to_string(ms) + " key down 32\n" + std::to_string(ms + 10) + " key up 32\n";
  }
  static std::string alt_f4(int ms) {
    return std::to_string(ms) + " key down 18\n" + std::to_string(ms + 10) + " key down 115\n" +
           std::to_string(ms + 20) + " key up 115\n" + std::to_string(ms + 30) + " key up 18\n";
  }
};

TEST_F(StartupScreens, TheScreensOneAfterAnother) {
  std::string script = "1000 shot notice.bmp\n" + space(1500) + "3500 shot logo.bmp\n" + space(4000) +
                       "6000 shot ships.bmp\n" + space(6500) + "8500 shot play.bmp\n" + alt_f4(9000);
  ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
  Picture notice, logo, ships, play;
  ASSERT_TRUE(notice.load(dir / "notice.bmp"));
  ASSERT_TRUE(logo.load(dir / "logo.bmp"));
  ASSERT_TRUE(ships.load(dir / "ships.bmp"));
  ASSERT_TRUE(play.load(dir / "play.bmp"));
  // The notice: red text on rows 10 and 11 (10 x 14 cells), nothing on row 12.
  EXPECT_GT(notice.count(0, 140, 639, 167, reddish), 100);
  EXPECT_EQ(notice.lit(0, 168, 639, 181), 0);
  // The logo: a gold ring around the middle of the screen.
  auto gold = [](int r, int g, int b) { return r > 180 && g > 100 && b < 80; };
  EXPECT_GT(logo.count(100, 70, 540, 410, gold), 5000);
  // The ships under the title: the title's warm letters across the middle.
  auto warm = [](int r, int g, int b) { return r > 200 && g > 40 && b < 60; };
  EXPECT_GT(ships.count(0, 150, 639, 320, warm), 5000);
  EXPECT_EQ(play.count(100, 70, 540, 410, gold) > 5000, false) << "the logo is gone";
  // Then the start menu, not a mission.
  std::string log = read_log_file((dir / "error.out").string());
  EXPECT_EQ(log.find("start_mission: world"), std::string::npos);
}

TEST_F(StartupScreens, EscapeAtTheNoticeSkipsTheRest) {
  std::string script = "1000 key down 27\n1010 key up 27\n3000 shot after.bmp\n" + alt_f4(3500);
  ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
  std::string log = read_log_file((dir / "error.out").string());
  EXPECT_EQ(log.find("start_mission: world"), std::string::npos) << "the start menu, not a mission";
  EXPECT_EQ(log.find("KVLOGO4"), std::string::npos) << "no logo was loaded";
}

// Ctrl+F1 in the cockpit asks for a unit: its message line stands on text
// row 18 (font 2: pixel rows 144 to 151) and is gone five seconds later.
TEST_F(StartupScreens, AMessageLineOverTheCockpit) {
  std::string script = "500 key down 27\n510 key up 27\n3000 key down 17\n3010 key down 112\n3020 key up 112\n"
                       "3030 key up 17\n4000 shot line.bmp\n9000 shot gone.bmp\n" +
                       alt_f4(9500);
  ASSERT_EQ(run(script, "KORVANE_WORLD=RING"), 0) << read_file(dir / "stderr.txt");
  Picture line, gone;
  ASSERT_TRUE(line.load(dir / "line.bmp"));
  ASSERT_TRUE(gone.load(dir / "gone.bmp"));
  EXPECT_GT(line.count(0, 144, 260, 151, reddish), 40);
  EXPECT_EQ(gone.count(0, 144, 260, 151, reddish), 0);
  std::string log = read_log_file((dir / "error.out").string());
  EXPECT_TRUE(log.find("This unit is not available.") != std::string::npos ||
              log.find("Not enough credits.") != std::string::npos);
}

}  // namespace
