// kvtool sim over our two battle worlds, left to the computer: in DOGFIGHT
// two fighters hit each other, change their manoeuvres and one of them is
// destroyed; in MELEE ten units a side fight until one fleet is left. Both
// runs stop once the mission is decided.
#include <gtest/gtest.h>

#include "data_copy_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Battle : Data_Copy_Test {
  std::string sim(const std::string &args) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
    return read(dir / "out.txt");
  }
};

struct Line {
  long step = 0, object = 0, type = 0, fleet = 0, energy = 0, strategy = 0;
};

bool parse(const std::string &text, Line &l) {
  std::istringstream f(text);
  std::string name;
  long x, y, z, target;
  return static_cast<bool>(f >> l.step >> l.object >> name >> l.type >> l.fleet >> x >> y >> z >> l.energy >>
                           l.strategy >> target);
}

bool is_unit_type(long type) { return type >= 150 && type <= 155; }

// The mission stage of the run's END line.
long end_stage(const std::string &text) {
  std::size_t at = text.rfind("END ");
  if (at == std::string::npos) return -1;
  std::istringstream f(text.substr(at + 4));
  long steps = 0, stage = -1;
  f >> steps >> stage;
  return stage;
}

// Twelve minutes of play: the slowest of the five seeds' fights takes ten.
TEST_F(Battle, DogfightHitsBothWaysAndEndsWithOneFighter) {
  const std::set<long> combat = {9, 10, 11, 13, 15, 23, 26, 31, 46};
  std::string first;
  for (int seed = 1; seed <= 5; ++seed) {
    const std::string text = sim("DOGFIGHT.WOR --steps 10920 --seed " + std::to_string(seed));
    if (seed == 1) first = text;
    struct Fighter {
      long fleet = 0, last_step = 0, start_energy = -1, lowest = 0;
      std::set<long> strategies;
    };
    std::map<long, Fighter> fighters;
    std::istringstream lines(text);
    std::string s;
    long last_step = 0;
    while (std::getline(lines, s)) {
      Line l;
      if (!parse(s, l) || l.type != 151) continue;
      Fighter &f = fighters[l.object];
      f.fleet = l.fleet;
      if (f.start_energy < 0) f.start_energy = f.lowest = l.energy;
      f.lowest = std::min(f.lowest, l.energy);
      f.last_step = l.step;
      if (combat.count(l.strategy)) f.strategies.insert(l.strategy);
      last_step = std::max(last_step, l.step);
    }
    ASSERT_EQ(fighters.size(), 2u) << "seed " << seed;
    int alive = 0;
    for (const auto &[object, f] : fighters) {
      EXPECT_LT(f.lowest, f.start_energy) << "fighter " << object << " is hit, seed " << seed;
      EXPECT_GE(f.strategies.size(), 3u) << "fighter " << object << ", seed " << seed;
      alive += f.last_step == last_step;
    }
    EXPECT_EQ(alive, 1) << "one fighter is destroyed, the other lives on, seed " << seed;
    EXPECT_EQ(end_stage(text), 8) << "seed " << seed;
  }
  EXPECT_EQ(sim("DOGFIGHT.WOR --steps 10920 --seed 1"), first);
  EXPECT_NE(sim("DOGFIGHT.WOR --steps 10920 --seed 2"), first);
}

TEST_F(Battle, MeleeEndsWithOneFleet) {
  for (int seed = 1; seed <= 5; ++seed) {
    const std::string text = sim("MELEE.WOR --steps 27300 --every 150 --seed " + std::to_string(seed));
    // The units of each fleet in the last block of lines.
    std::map<long, int> units;
    long block = -1;
    std::istringstream lines(text);
    std::string s;
    while (std::getline(lines, s)) {
      Line l;
      if (!parse(s, l)) continue;
      if (l.step != block) units.clear();
      block = l.step;
      if (is_unit_type(l.type)) ++units[l.fleet];
    }
    EXPECT_EQ(units.size(), 1u) << "seed " << seed << ": fleet 0 has " << units[0] << ", fleet 1 " << units[1];
    EXPECT_EQ(end_stage(text), 8) << "seed " << seed;
  }
}

}  // namespace
