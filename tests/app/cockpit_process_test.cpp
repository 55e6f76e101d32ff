// The cockpit in the game itself: "BATTLE" flown headless from a script
// (Escape to the cockpit, Y for the nearest target, E four times, Q), with
// a picture in views 3, 4 (F3), 7 (F6) and 2 (Space), then back and Ctrl+S
// three times with a picture after each.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/game_run.h"
#include "support/scratch_dir.h"
#include "support/log_file.h"

namespace fs = std::filesystem;

namespace {

using game_run::Picture;
using game_run::read_file;

const char *kScript =
    "300 key down 27\n320 key up 27\n"
    "700 key down 89\n720 key up 89\n"
    "800 key down 69\n820 key up 69\n900 key down 69\n920 key up 69\n"
    "1000 key down 69\n1020 key up 69\n1100 key down 69\n1120 key up 69\n"
    "1300 key down 81\n1320 key up 81\n"
    "2200 shot view3.bmp\n"
    "2300 key down 114\n2320 key up 114\n2900 shot view4.bmp\n"
    "3000 key down 117\n3020 key up 117\n3600 shot view7.bmp\n"
    "3700 key down 32\n3720 key up 32\n4300 shot view2.bmp\n"
    "4400 key down 32\n4420 key up 32\n"
    "4700 key down 17\n4710 key down 83\n4720 key up 83\n4730 key up 17\n5000 shot full.bmp\n"
    "5100 key down 17\n5110 key down 83\n5120 key up 83\n5130 key up 17\n5400 shot none.bmp\n"
    "5500 key down 17\n5510 key down 83\n5520 key up 83\n5530 key up 17\n5800 shot simple.bmp\n";

struct CockpitRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = game_run::linked_data_folder("kvcockpit");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(CockpitRun, TheViewsShowTheirCockpitAndTheOverlayItsModes) {
  std::ofstream(dir / "run.script") << kScript;
  std::string command = "cd '" + dir.string() +
                        "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KORVANE_WORLD=BATTLE KORVANE_SCRIPT=run.script '" +
                        std::string(KV_GAME) + "' > stdout.txt 2> stderr.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << read_file(dir / "stderr.txt");
  const std::string log = read_log_file((dir / "error.out").string());
  for (const char *line : {"Cockpit CPR0U0F1 = 1 (1, 1, 1)", "Cockpit CPR0U0F0 = 1 (1, 0, 1)",
                           "Cockpit CPR0U0F2 = 1 (1, 2, 1)"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(log.find("Wrong version for cockpit"), std::string::npos);
  EXPECT_EQ(log.find("not found..."), std::string::npos);

  Picture v3, v4, v7, v2, full, none, simple;
  for (auto [p, name] : {std::pair{&v3, "view3.bmp"}, {&v4, "view4.bmp"}, {&v7, "view7.bmp"}, {&v2, "view2.bmp"},
                         {&full, "full.bmp"}, {&none, "none.bmp"}, {&simple, "simple.bmp"}}) {
    ASSERT_TRUE(p->load(dir / name)) << name;
    ASSERT_EQ(p->width, 640) << name;
    ASSERT_EQ(p->height, 480) << name;
  }
  // Left of the target's window the dashboard of view 3 shows; views 4 and
  // 7 have the windows alone.
  EXPECT_EQ(v3.lit(0, 320, 6, 470), 7 * 151);
  EXPECT_LT(v4.lit(0, 320, 6, 470), 50) << "some stars at most";
  EXPECT_LT(v7.lit(0, 320, 6, 470), 50) << "some stars at most";
  // The windows themselves: the target window's frame and the radar's.
  for (const Picture *p : {&v3, &v4, &v7}) {
    EXPECT_GT(p->lit(8, 312, 167, 471), 100);
    EXPECT_GT(p->lit(496, 344, 623, 471), 100);
  }
  // The binocular mask (black where the lighting is per face) hides every
  // star at both sides.
  EXPECT_EQ(v2.lit(0, 100, 20, 400), 0);
  EXPECT_EQ(v2.lit(620, 100, 639, 400), 0);
  // The overlay: full has the unit lines at row 6 (y 48), none shows no
  // text, simplified its three lines from row 4.
  EXPECT_GT(full.lit(8, 48, 300, 55), 50);
  EXPECT_LT(none.lit(8, 32, 300, 39), 5) << "a star at most";
  EXPECT_GT(simple.lit(8, 32, 300, 39), 50);
  EXPECT_GT(simple.lit(8, 48, 300, 55), 50);
}

}  // namespace
