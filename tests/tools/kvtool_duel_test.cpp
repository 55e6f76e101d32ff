// The battle run: kvtool sim over DUEL with our script firing the player's
// fighter: shots and missiles of fleet 0 appear and go, struck ships lose
// energy, a destroyed ship gives way to explosion sprites and debris, and
// the same script and seed give the same text.
#include <map>
#include <set>
#include <string>

#include "data_copy_fixture.h"

namespace {

constexpr long SPRITE = 1, DOTS = 2, PIECES = 3, WRECKS = 4, SHIP_TYPE = 151, WEAPON_LOW = 55, WEAPON_HIGH = 116;

struct Duel : Data_Copy_Test {
  std::string run(const std::string &extra) {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL +
                          "' sim DUEL.WOR --script DUEL.KEY --steps 1800 --seed 5 --every 5 " + extra +
                          " > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
};

TEST_F(Duel, ShipsFightBurstAndTheRunReplays) {
  const std::string text = run("--shots shots");
  ASSERT_NE(text.find("END 1800 "), std::string::npos) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  std::map<long, long> ship_last_step, ship_first_energy, ship_last_energy;
  std::map<long, std::set<long>> types_at;   // step: types on
  std::map<long, std::set<long>> fleet0_weapons_at;
  long last_step = 0;
  for (const Sim_Line &l : sim_lines(text)) {
    last_step = l.step;
    types_at[l.step].insert(l.type);
    if (l.type >= WEAPON_LOW && l.type <= WEAPON_HIGH && l.fleet == 0) fleet0_weapons_at[l.step].insert(l.object);
    if (l.type == SHIP_TYPE && l.name == "scout") {
      if (!ship_first_energy.count(l.object)) ship_first_energy[l.object] = l.energy;
      ship_last_energy[l.object] = l.energy;
      ship_last_step[l.object] = l.step;
    }
  }
  ASSERT_EQ(ship_first_energy.size(), 6u) << "three ships a side";
  // Fleet 0's weapons fly and end: some are in the air, and some that were
  // are gone five steps later.
  long flew = 0, ended = 0;
  for (const auto &[step, objects] : fleet0_weapons_at) {
    flew += (long)objects.size();
    for (long o : objects)
      if (!fleet0_weapons_at[step + 5].count(o)) ++ended;
  }
  EXPECT_GT(flew, 20);
  EXPECT_GT(ended, 5);
  // Struck ships lose energy; destroyed ones leave play and sprites and
  // debris show within the next steps.
  long struck = 0, destroyed = 0;
  for (const auto &[ship, first] : ship_first_energy) {
    struck += ship_last_energy[ship] < first;
    if (ship_last_step[ship] == last_step) continue;
    ++destroyed;
    const long gone = ship_last_step[ship] + 5;
    bool sprite = false, debris = false;
    for (long s = gone; s <= gone + 10; s += 5) {
      sprite |= types_at[s].count(SPRITE) > 0;
      debris |= types_at[s].count(DOTS) || types_at[s].count(PIECES) || types_at[s].count(WRECKS);
    }
    EXPECT_TRUE(sprite) << "ship " << ship << " left at step " << gone;
    EXPECT_TRUE(debris) << "ship " << ship << " left at step " << gone;
  }
  EXPECT_GE(struck, 3);
  EXPECT_GE(destroyed, 2);
  EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "step001800.bmp"));
  EXPECT_EQ(run(""), text) << "the same text without pictures";
}

}  // namespace
