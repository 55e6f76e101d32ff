// Our own missions played headless to their end by kvtool sim: the battle is
// won, the protected base is lost, the race runs its countdown and, flown
// by its script, ends when the player's ship finishes. Each run twice, for
// the same bytes.
#include <gtest/gtest.h>

#include "data_copy_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Line {
  long step, index;
  std::string name;
  long type, fleet, x, y, z, energy, strategy, target;
};

struct Trace {
  std::vector<Line> lines;
  std::string end;
};

struct MissionRuns : Data_Copy_Test {
  // The trace of a run, after checking that a second run gives its bytes.
  Trace sim(const std::string &args) {
    std::string first = run(args), second = run(args);
    EXPECT_EQ(first, second) << args;
    Trace r;
    std::istringstream in(first);
    std::string text;
    while (std::getline(in, text)) {
      if (text.rfind("END ", 0) == 0) {
        r.end = text;
        continue;
      }
      Line l;
      std::istringstream words(text);
      EXPECT_TRUE(words >> l.step >> l.index >> l.name >> l.type >> l.fleet >> l.x >> l.y >> l.z >> l.energy >>
                  l.strategy >> l.target)
          << text;
      r.lines.push_back(l);
    }
    return r;
  }
  std::string run(const std::string &args) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args << "\n" << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
  // "END n S R" split into its three numbers.
  static std::vector<long> end_numbers(const std::string &end) {
    std::istringstream in(end.substr(4));
    std::vector<long> v(3, -1);
    in >> v[0] >> v[1] >> v[2];
    return v;
  }
  static std::vector<Line> block(const Trace &r, long step) {
    std::vector<Line> b;
    for (const Line &l : r.lines)
      if (l.step == step) b.push_back(l);
    return b;
  }
};

TEST_F(MissionRuns, TheBattleIsWonByTheStrongerFleet) {
  // The scene's own fight: the computer strategy would regroup the ships.
  Trace r = sim("BATTLE.WOR --steps 12000 --no-fleet-ai");
  std::vector<long> end = end_numbers(r.end);
  EXPECT_LT(end[0], 12000) << r.end;
  EXPECT_EQ(end[1], 8) << r.end;
  EXPECT_EQ(end[2], 1) << r.end;
  ASSERT_FALSE(r.lines.empty());
  std::vector<Line> first = block(r, r.lines.front().step), last = block(r, r.lines.back().step);
  auto ships_of = [](const std::vector<Line> &b, long fleet) {
    int n = 0;
    for (const Line &l : b) n += (l.type == 151 || l.type == 155) && l.fleet == fleet;   // fighters, cruisers
    return n;
  };
  EXPECT_EQ(ships_of(first, 0), 2);
  EXPECT_EQ(ships_of(first, 1), 2);
  EXPECT_EQ(ships_of(last, 1), 0);
  EXPECT_GE(ships_of(last, 0), 1);
}

TEST_F(MissionRuns, TheProtectedBaseIsLost) {
  Trace r = sim("PROTECT.WOR --steps 12000 --every 5");
  std::vector<long> end = end_numbers(r.end);
  EXPECT_LT(end[0], 12000) << r.end;
  EXPECT_EQ(end[1], 8) << r.end;
  EXPECT_EQ(end[2], 0) << r.end;
  // The base starts with 21 (level 10) and is gone before the end; the
  // mission's asteroid is switched off from the start.
  long base_seen = 0, base_last = 0;
  for (const Line &l : r.lines) {
    EXPECT_NE(l.type, 13) << "an asteroid at step " << l.step;
    if (l.type != 20) continue;
    if (base_seen == 0) {
      EXPECT_EQ(l.energy, 21);
    }
    base_seen++;
    base_last = l.step;
  }
  EXPECT_GT(base_seen, 0);
  EXPECT_LT(base_last, r.lines.back().step);
}

TEST_F(MissionRuns, TheRaceCountsDownAndRunsWithoutAnEnd) {
  Trace r = sim("RACE.WOR --steps 12000 --every 5");
  EXPECT_EQ(r.end, "END 12000 7 0");
  // Three race ships; they stand still through the five seconds of the
  // countdown (91 ticks a second, 6 ticks a step: at least 75 steps).
  // Then the computer's two race (strategy 16) and go round the loop: each
  // comes near every gate.
  const long gates[4][3] = {{0, 0, 0}, {21500, 0, 21500}, {43000, 0, 0}, {21500, 0, -21500}};
  std::map<long, Line> start;
  std::map<long, std::set<int>> gates_near;
  std::map<long, bool> raced;
  for (const Line &l : r.lines) {
    if (l.type != 27) continue;
    if (!start.count(l.index)) start[l.index] = l;
    bool still = l.x == start[l.index].x && l.y == start[l.index].y && l.z == start[l.index].z;
    if (l.step <= 75) {
      EXPECT_TRUE(still) << "racer " << l.index << " at step " << l.step;
    }
    if (l.fleet != 1) continue;
    raced[l.index] = raced[l.index] || l.strategy == 16;
    for (int g = 0; g < 4; ++g) {
      double dx = double(l.x - gates[g][0]), dy = double(l.y - gates[g][1]), dz = double(l.z - gates[g][2]);
      if (dx * dx + dy * dy + dz * dz < 10000.0 * 10000.0) gates_near[l.index].insert(g);
    }
  }
  EXPECT_EQ(start.size(), 3u);
  ASSERT_EQ(raced.size(), 2u);
  for (const auto &[index, yes] : raced) {
    EXPECT_TRUE(yes) << "racer " << index;
    EXPECT_EQ(gates_near[index].size(), 4u) << "racer " << index;
  }
}

TEST_F(MissionRuns, TheScriptedRaceEndsWhenThePlayerFinishes) {
  Trace r = sim("RACE.WOR --steps 12000 --script RACE.KEY --no-fleet-ai");
  std::vector<long> end = end_numbers(r.end);
  EXPECT_LT(end[0], 12000) << r.end;
  EXPECT_EQ(end[1], 8) << r.end;
  // The player's ship is kept: fleet 0's race ship stays the player's (no
  // computer strategy) and crosses the start pole at z 0.
  bool crossed = false;
  for (const Line &l : r.lines)
    if (l.type == 27 && l.fleet == 0) {
      EXPECT_EQ(l.strategy, 0) << "step " << l.step;
      crossed = crossed || l.z > 0;
    }
  EXPECT_TRUE(crossed);
}

}  // namespace
