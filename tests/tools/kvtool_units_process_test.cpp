// kvtool units: the units file's tables as the game reads them, one item a
// line; the game's own file and a small one written for the test.
#include <gtest/gtest.h>

#include "command_lines.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Tool_Run {
  int status;
  std::vector<std::string> lines;
};

Tool_Run units(const std::string &args) {
  Tool_Run r{-1, {}};
  int status = read_command_lines(std::string(KV_KVTOOL) + " units " + args + " 2>&1", &r.lines);
  r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool has(const Tool_Run &r, const std::string &line) {
  for (const std::string &l : r.lines)
    if (l == line) return true;
  return false;
}

struct UnitsTool : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvunits-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string write(const std::string &name, const std::string &text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

TEST_F(UnitsTool, PrintsTheTablesAsRead) {
  std::string file = write("small.cfg",
                           "9712\n1.0 1.0 1.0 2.0 1.0 1.0 1.0 1.0 1.0 1.0\n"
                           "UPGRADE 2 3 1  300 600 900  20 30 40  10 20 30\n"
                           "WEAPON 3 150 120 2000 200 100 600 60 800 0 0 2 1800 300 0\n"
                           "TYPE 9 0  5000 60 15 400 10  700 40  0 2100 0  1 0 0 0 0 0 0 0  48 40  2.0\n"
                           "  lights= 1  3 250 0 50 0  thrusters= 1  200 0 0 -150\n"
                           "  SHAFT ammo= 50 energy= 1 2 3 speed= 900 1000 1100 delay= 1000 1000 1000\n"
                           "    range= 12000 14000 16000 styles= 2 -1 points= 1 at= 0 0 300\n  -1\n");
  Tool_Run r = units(file);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(has(r, "factor 3 2"));
  EXPECT_TRUE(has(r, "upgrade 2 steps 3 counted 1"));
  // 40 seconds are 40 x 91 ticks.
  EXPECT_TRUE(has(r, "upgrade 2 level 2 cost 900 delay 3640 improvement 30"));
  // The parameter held to 100, the energy times the weapon factor, field 9
  // as the hit's light.
  EXPECT_TRUE(has(r, "weapon 3 param 100 energy 240 blast 2000 cone 1000 hit_light 800"));
  EXPECT_TRUE(has(r, "type 9 cost 700 build_ticks 3640 scale 2 light_floor 48 ambient 40 effects 1 0 0 0 0 0 0 0 0 0"));
  // 1000 ms are 91 ticks, for each of the slot's launch points.
  EXPECT_TRUE(has(r, "type 9 weapon 0 kind 12 ammo 50 energy 1 2 3 speed 900 1000 1100 delay 91 91 91 "
                     "range 12000 14000 16000 styles 2 launch 1"));
  EXPECT_TRUE(has(r, "type 9 launch 0 0 at 0 0 300"));
  EXPECT_TRUE(has(r, "type 9 light 0 template 3 radius 250 at 0 50 0"));
  EXPECT_TRUE(has(r, "type 9 thruster 0 size 200 at 0 0 -150"));
}

TEST_F(UnitsTool, RefusesWhatIsNotAUnitsFile) {
  Tool_Run wrong = units(write("old.cfg", "9711\n"));
  EXPECT_EQ(wrong.status, 1);
  ASSERT_FALSE(wrong.lines.empty());
  EXPECT_NE(wrong.lines[0].find("Wrong version for units"), std::string::npos);
  EXPECT_EQ(units((dir / "none.cfg").string()).status, 1);
}

// The game's own file: the four races' ten unit types, each with lights.
TEST_F(UnitsTool, TheGamesFile) {
  Tool_Run r = units(std::string(KV_BUILD_DATA_DIR) + "/kvgame.cfg");
  ASSERT_EQ(r.status, 0);
  for (int t = 0; t < 40; t++) {
    std::string prefix = "type " + std::to_string(t) + " light 1 ";
    bool found = false;
    for (const std::string &l : r.lines) found |= l.rfind(prefix, 0) == 0;
    EXPECT_TRUE(found) << t;
  }
  EXPECT_TRUE(has(r, "upgrade 0 level 3 cost 400 delay 4550 improvement 6"));
}

}  // namespace
