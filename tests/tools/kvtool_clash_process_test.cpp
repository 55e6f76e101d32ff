// kvtool sim over the world "CLASH" with its fleet file: the fleets' gates
// and start units come out of their reserved runs near their gates, and
// the units the fleets buy later come out of their own runs by their gates.
#include <gtest/gtest.h>

#include "data_copy_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "support/log_file.h"

namespace {

struct Line {
  long step, index;
  std::string name;
  long type, fleet, pos[3], energy, strategy, target;
};

struct ClashSim : Data_Copy_Test {
  int sim(const std::string &args, std::vector<Line> *lines) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim CLASH.WOR --fleets CLASH --seed 1 " +
                          args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    std::istringstream in(read(dir / "out.txt"));
    std::string text;
    while (std::getline(in, text)) {
      if (text.rfind("END ", 0) == 0) continue;
      Line l{};
      std::istringstream w(text);
      if (w >> l.step >> l.index >> l.name >> l.type >> l.fleet >> l.pos[0] >> l.pos[1] >> l.pos[2] >> l.energy >>
          l.strategy >> l.target)
        lines->push_back(l);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

long gap(const Line &a, const Line &b) {
  long m = 0;
  for (int k = 0; k < 3; k++) m = std::max(m, std::labs(a.pos[k] - b.pos[k]));
  return m;
}

TEST_F(ClashSim, FleetsStartAtTheirGates) {
  std::vector<Line> first;
  ASSERT_EQ(sim("--steps 1 --every 1", &first), 0) << read(dir / "err.txt");
  std::map<std::string, Line> gates;
  for (const Line &l : first)
    if (l.name.rfind("Flt", 0) == 0) gates[l.name] = l;
  // Three gates a fleet: fleet 0's from the world's markers, fleet 1's on
  // the default ring.
  for (const char *name : {"Flt0G135", "Flt0G136", "Flt0G137", "Flt1G135", "Flt1G136", "Flt1G137"}) {
    ASSERT_EQ(gates.count(name), 1u) << name;
    EXPECT_EQ(gates[name].fleet, name[3] - '0') << name;
  }
  EXPECT_EQ(gates["Flt0G135"].pos[0], -60000);
  EXPECT_GT(gates["Flt1G135"].pos[0], 60000);
  EXPECT_EQ(gates["Flt1G136"].pos[0], gates["Flt1G135"].pos[0] + 10000);
  EXPECT_EQ(gates["Flt1G137"].pos[2], gates["Flt1G135"].pos[2] - 20000);

  // The start units of "CLASH.def" (six of fleet 0, six of fleet 1), each
  // the first object of a run and near its fleet's unit gate, the runs one
  // after the other from the first unit on; the world's two markers give a
  // turret and a space cannon.
  std::map<long, std::vector<long>> units;
  std::map<long, long> marked;
  for (const Line &l : first) {
    if (l.type < 138 || l.type > 155 || l.name.rfind("Flt", 0) == 0) continue;
    if (l.type == 153 || l.type == 154) {
      marked[l.fleet] = l.type;
      continue;
    }
    units[l.fleet].push_back(l.index);
    const Line &gate = gates[l.fleet == 0 ? "Flt0G135" : "Flt1G135"];
    EXPECT_LT(gap(l, gate), 40000) << l.name << " " << l.index;
  }
  ASSERT_EQ(units[0].size(), 6u);
  ASSERT_EQ(units[1].size(), 6u);
  for (long f : {0L, 1L})
    for (size_t k = 1; k < units[f].size(); k++) EXPECT_EQ(units[f][k], units[f][k - 1] + 1) << f;
  // Fleet 1's twenty runs follow fleet 0's.
  EXPECT_EQ(units[1][0], units[0][0] + 20);
  EXPECT_EQ(marked[0], 153);
  EXPECT_EQ(marked[1], 154);

  // Over 600 steps the start units stay in play and every unit that comes
  // into the runs (the fleets buy more) is its run's fleet's, by its gates.
  std::vector<Line> run;
  ASSERT_EQ(sim("--steps 600 --every 15", &run), 0) << read(dir / "err.txt");
  std::set<long> start(units[0].begin(), units[0].end()), live_at_600;
  start.insert(units[1].begin(), units[1].end());
  const long run_start = units[0][0];
  for (const Line &l : run) {
    if (l.index < run_start || l.index >= run_start + 40) continue;
    long fleet = l.index < run_start + 20 ? 0 : 1;
    EXPECT_EQ(l.fleet, fleet) << l.index;
    EXPECT_GE(l.type, 138) << l.index;
    if (l.step == 600) {
      live_at_600.insert(l.index);
      EXPECT_LT(gap(l, gates[fleet == 0 ? "Flt0G135" : "Flt1G135"]), 40000) << l.index;
    }
  }
  for (long u : start) EXPECT_TRUE(live_at_600.count(u)) << u;
  std::string log = read_log_file((dir / "error.out").string());
  for (const char *text : {"Missing unit", "No unit gate", "No gates found", "Error reserving", "Too many",
                           "in .3D", "Cant find all", "Generated_At_Once", "Unable to load", "not found"})
    EXPECT_EQ(log.find(text), std::string::npos) << text;
  EXPECT_NE(log.find("FLEET_DEF[1] Race 1 Contr 1 "), std::string::npos);
}

// Pictures centred on a unit (here fleet 0's unit gate, 60,000 from the
// origin) show another place than the camera at the origin, and the run
// prints the same lines as without them; with a sound capture too the
// centring is refused.
TEST_F(ClashSim, CentredPicturesLeaveTheRunAsItIs) {
  std::vector<Line> plain, centred, shots;
  ASSERT_EQ(sim("--steps 300 --every 150", &plain), 0) << read(dir / "err.txt");
  const std::string text = read(dir / "out.txt");
  long gate = -1;
  for (const Line &l : plain)
    if (l.name == "Flt0G135") gate = l.index;
  ASSERT_GT(gate, 1);
  const std::string centre = " --centre-on " + std::to_string(gate);
  ASSERT_EQ(sim("--steps 300 --every 150 --shots level", &shots), 0) << read(dir / "err.txt");
  ASSERT_EQ(sim("--steps 300 --every 150 --shots centred" + centre, &centred), 0) << read(dir / "err.txt");
  EXPECT_EQ(read(dir / "out.txt"), text);
  for (const char *step : {"step000150.bmp", "step000300.bmp"}) {
    const std::string level = read(dir / "level" / step), at_gate = read(dir / "centred" / step);
    ASSERT_FALSE(at_gate.empty()) << step;
    EXPECT_EQ(level.size(), at_gate.size()) << step;
    EXPECT_NE(level, at_gate) << step;
  }
  std::vector<Line> none;
  EXPECT_EQ(sim("--steps 10" + centre + " --sound s.wav", &none), 2);
  EXPECT_EQ(sim("--steps 10 --centre-on 1", &none), 2);
}

}  // namespace
