// End to end: RING flown by a script through kvtool sim, in the steered
// mode of a battle and in free flight of a race.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// F7 for the chase view; Right four times and End three seconds later; Up
// three times and End; in free flight Home twice.
const char *kScript =
    "500 key down 118\n520 key up 118\n"
    "1000 key down 39\n1020 key up 39\n1100 key down 39\n1120 key up 39\n"
    "1200 key down 39\n1220 key up 39\n1300 key down 39\n1320 key up 39\n"
    "4300 key down 35\n4320 key up 35\n"
    "5000 key down 38\n5020 key up 38\n5100 key down 38\n5120 key up 38\n5200 key down 38\n5220 key up 38\n"
    "6500 key down 35\n6520 key up 35\n"
    "7500 key down 36\n7520 key up 36\n7600 key down 36\n7620 key up 36\n";
// A battle opens on the map, which stops the ship: F2 at once into the
// cockpit, and E twice in the next step, back to the speed it had. A race
// opens in the cockpit.
const char *kLeaveTheMap =
    "0 key down 113\n20 key up 113\n70 key down 69\n80 key up 69\n90 key down 69\n100 key up 69\n";

struct Position {
  long x, y, z;
};
// Positions by step of one object of the trace, found by its name and
// type (object numbers follow the system world's size).
using Track = std::map<long, Position>;

class SimFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvsim"));
    // The data directory's files, linked: the run writes its log here.
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR))
      fs::create_symlink(e.path(), fs::path(dir.path()) / e.path().filename());
    write_text("fly.txt", std::string(kLeaveTheMap) + kScript);
    write_text("race.txt", kScript);
  }
  void TearDown() override { dir.leave(); }
  std::string run(const std::string &args) {
    const char *script = args.empty() ? "fly.txt" : "race.txt";
    std::string command = std::string(KV_KVTOOL) + " sim RING.WOR --steps 130 --every 5 --script " + script + " " + args;
    FILE *p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
  }
  static Track track(const std::string &out, const std::string &wanted_name, long wanted_type) {
    Track t;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      long step, index, type, fleet, energy, strategy, target;
      long x, y, z;
      char name[32];
      if (sscanf(line.c_str(), "%ld %ld %31s %ld %ld %ld %ld %ld %ld %ld %ld", &step, &index, name, &type, &fleet, &x,
                 &y, &z, &energy, &strategy, &target) == 11 &&
          name == wanted_name && type == wanted_type)
        t[step] = {x, y, z};
    }
    return t;
  }
  ScratchDir dir;
};

TEST_F(SimFlight, TheScriptTurnsTheShipAndThePlanetGoesRound) {
  for (const char *args : {"", "--mission-type 1 --view-logic 1 1"}) {
    std::string first = run(args), second = run(args);
    EXPECT_EQ(first, second) << args;
    Track ship = track(first, "scout", 151);
    ASSERT_EQ(ship.size(), 26u) << args;
    // Straight ahead until the Right presses, then round to the right.
    EXPECT_EQ(ship[15].x, 500) << args;
    EXPECT_EQ(ship[15].z, 3700) << args;
    // The keys steer 55 % of the ship's turn limit (the pilot's default
    // sensitivity): the heading swings further right every stretch.
    for (long s = 25; s <= 65; s += 5)
      EXPECT_GT(ship[s].x - ship[s - 5].x, ship[s - 5].x - ship[s - 10].x) << args << " step " << s;
    EXPECT_GT(ship[65].x, 1000) << args;
    // End stops it; Up speeds it up and climbs it.
    EXPECT_EQ(ship[70].x, ship[65].x) << args;
    // In a race the Up presses fall in the countdown and the first second
    // of the race clock, which hold the speed: no climb.
    if (std::string(args).empty()) EXPECT_NE(ship[90].y, ship[75].y) << args;
    else EXPECT_EQ(ship[90].y, ship[75].y) << args;
    EXPECT_EQ(ship[130].z, ship[110].z) << args;

    // The planet keeps its distance from the cube it orbits and comes round
    // to every side of it.
    Track planet = track(first, "cube", 6);   // the planet
    ASSERT_EQ(planet.size(), 26u);
    double lo = 1e18, hi = 0;
    long min_x = 0, max_x = 0, min_z = 3000, max_z = 3000;
    for (const auto &[step, p] : planet) {
      double d = std::hypot(double(p.x), double(p.z - 3000));
      lo = std::min(lo, d);
      hi = std::max(hi, d);
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_z = std::min(min_z, p.z);
      max_z = std::max(max_z, p.z);
    }
    EXPECT_LT(hi - lo, hi * 0.01) << args;
    EXPECT_LT(min_x, -hi * 0.9);
    EXPECT_GT(max_x, hi * 0.9);
    EXPECT_LT(min_z, 3000 - hi * 0.9);
    EXPECT_GT(max_z, 3000 + hi * 0.9);
  }
}

}  // namespace
