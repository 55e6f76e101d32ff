// The game itself, headless in real time under a key script, flies the
// figure that kvtool sim flies with the same script (not bit for bit: the
// game's steps follow the real clock).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "graphics/messages.h"

namespace fs = std::filesystem;

namespace {

// F7 for the chase view; Right four times and End three seconds later; Up
// three times and End, which stops the ship.
const char *kFigure =
    "500 key down 118\n520 key up 118\n"
    "1000 key down 39\n1020 key up 39\n1100 key down 39\n1120 key up 39\n"
    "1200 key down 39\n1220 key up 39\n1300 key down 39\n1320 key up 39\n"
    "4300 key down 35\n4320 key up 35\n"
    "5000 key down 38\n5020 key up 38\n5100 key down 38\n5120 key up 38\n5200 key down 38\n5220 key up 38\n"
    "6500 key down 35\n6520 key up 35\n";

struct Point {
  double x, y, z;
};

TEST(GameFigure, TheScriptedGameFliesTheSimulatedFigure) {
  std::string pattern = (fs::temp_directory_path() / "kvfigure-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  fs::copy(KV_BUILD_DATA_DIR, dir, fs::copy_options::recursive);
  std::ofstream(dir / "figure.txt") << kFigure;
  // The game quits two and a half seconds after the ship has stopped.
  std::ofstream(dir / "game.txt") << kFigure << "9000 key down 18\n9010 key down 115\n9020 key up 115\n9030 key up 18\n";

  // The simulation's end point, 130 steps of 66 ms (8.6 s of play).
  std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL +
                        "' sim RING.WOR --steps 130 --every 130 --script figure.txt > sim.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Point sim{0, 0, 0};
  bool found = false;
  {
    std::ifstream in(dir / "sim.txt");
    std::string line;
    while (std::getline(in, line)) {
      long step, index, type, fleet, x, y, z;
      char name[32];
      if (sscanf(line.c_str(), "%ld %ld %31s %ld %ld %ld %ld %ld", &step, &index, name, &type, &fleet, &x, &y, &z) ==
              8 &&
          strcmp(name, "scout") == 0) {
        sim = {double(x), double(y), double(z)};
        found = true;
      }
    }
  }
  ASSERT_TRUE(found);

  // The game, in this process, so its objects can be read after the run.
  ASSERT_EQ(change_working_folder(dir.c_str()), 0);
  setenv("KORVANE_SCRIPT", "game.txt", 1);
  // Straight into RING, past the start-up screens, as the simulation starts.
  setenv("KORVANE_WORLD", "RING", 1);
  host_select_backend(HOST_BACKEND_SDL);
  i32 code = WinMain(nullptr, nullptr, "", 1);
  unsetenv("KORVANE_WORLD");
  unsetenv("KORVANE_SCRIPT");
  ASSERT_EQ(code, 0);
  Point game{0, 0, 0};
  found = false;
  for (u32 o = 2; o < Nof_Universe_Object && o < static_cast<u32>(MAX_OBJECTS); o++)
    if (strcmp(Object_Name[o], "scout") == 0) {
      game = {double(Object_Position[o][0]), double(Object_Position[o][1]), double(Object_Position[o][2])};
      found = true;
    }
  ASSERT_TRUE(found);
  // The figure took the ship about 2,850 right, 9,000 on and 250 up from
  // where it started (500, -150, 2,200). The game's steps and key
  // deliveries follow the real clock, and its script counts from the main
  // loop rather than from the start of play: a few steps of cruise (100
  // units each) either way are allowed, and the climb must be there.
  EXPECT_NEAR(game.x, sim.x, 1000) << "sim " << sim.x << " " << sim.y << " " << sim.z;
  EXPECT_NEAR(game.z, sim.z, 1000) << "sim " << sim.x << " " << sim.y << " " << sim.z;
  EXPECT_NEAR(game.y, sim.y, 150) << "sim " << sim.x << " " << sim.y << " " << sim.z;
  EXPECT_GT(game.x, 2000);
  EXPECT_LT(game.y, -250);
  host_shutdown();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
