// kvtool sim over our minefield: a fighter flies straight through 40 mines;
// the mines beside its path take it as their target and home in, those far
// off to the side never do; the mines that reach it strike it until it is
// destroyed, and then none keeps it as target. A seed replays the same text.
#include <sys/wait.h>

#include <map>
#include <set>
#include <string>

#include "data_copy_fixture.h"

namespace {

struct Minefield : Data_Copy_Test {
  std::string run(const std::string &args) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return read(dir / "out.txt");
  }
};

TEST_F(Minefield, MinesBesideThePathTakeTheFighter) {
  const std::string text = run("MINES.WOR --steps 1500 --seed 7 --every 3 --no-fleet-ai");
  long fighter = 0, last_fighter_step = 0, last_step = 0;
  std::set<long> near_takers, far_takers, near_mines;
  std::map<long, long> fighter_energy, mines_on;
  std::map<long, std::set<long>> targets_at;   // step: the mines' targets
  for (const Sim_Line &l : sim_lines(text)) {
    last_step = l.step;
    if (l.type == 151) {
      fighter = l.object;
      last_fighter_step = l.step;
      fighter_energy[l.step] = l.energy;
    }
    if (l.type != 93 || l.name != "cube") continue;   // the scene's mines, not the weapon pools
    EXPECT_EQ(l.strategy, 42) << l.step << " " << l.object;
    ++mines_on[l.step];
    targets_at[l.step].insert(l.target);
    const bool near = l.x < 20000;   // within reach of the fighter's straight path along z
    if (l.step == 3 && near) near_mines.insert(l.object);
    if (l.target != 0) (near_mines.count(l.object) ? near_takers : far_takers).insert(l.object);
  }
  ASSERT_NE(fighter, 0);
  EXPECT_EQ(near_mines.size(), 20u);
  EXPECT_GE(near_takers.size(), 3u) << "the mines beside the path see it pass";
  EXPECT_TRUE(far_takers.empty());

  // The mines that reach the fighter strike it and burst: its energy falls
  // only in the steps in which mines leave play, and never rises.
  long falls = 0, previous_energy = -1, previous_step = 0;
  for (const auto &[step, energy] : fighter_energy) {
    if (previous_energy >= 0) {
      EXPECT_LE(energy, previous_energy) << "step " << step;
      if (energy < previous_energy) {
        ++falls;
        EXPECT_LT(mines_on[step], mines_on[previous_step]) << "a mine burst on it by step " << step;
      }
    }
    previous_energy = energy;
    previous_step = step;
  }
  EXPECT_GE(falls, 2) << "struck more than once";
  // Destroyed and removed: after it, no mine keeps it as its target.
  EXPECT_LT(last_fighter_step, last_step) << "the fighter leaves play";
  for (const auto &[step, targets] : targets_at) {
    if (step > last_fighter_step) {
      EXPECT_EQ(targets.count(fighter), 0u) << "step " << step;
    }
  }
  EXPECT_EQ(targets_at[last_step], std::set<long>{0}) << "the mines left at the end have no target";
  EXPECT_EQ(run("MINES.WOR --steps 1500 --seed 7 --every 3 --no-fleet-ai"), text);
}

}  // namespace
