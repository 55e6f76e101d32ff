// The battle run: kvtool sim over DUEL with our script firing the player's
// fighter: shots and missiles of fleet 0 appear and go, struck ships lose
// energy, a destroyed ship gives way to explosion sprites, debris and
// shock waves, and the same script and seed give the same text.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "data_copy_fixture.h"

namespace {

constexpr long SPRITE = 1, DOTS = 2, PIECES = 3, WRECKS = 4, SHOCK_WAVE = 156, SHIP_TYPE = 151, WEAPON_LOW = 55, WEAPON_HIGH = 116;

// A shot is seen at most five steps after it left; no weapon of the game
// covers more than this in that time.
constexpr long LAUNCH_REACH = 8000;

// Fleet 0's weapon objects seen for the first time (absent five steps
// before) within reach of the player's ship where it was at that step.
long shots_from_player_ship(const std::vector<Sim_Line> &lines) {
  // The first ship of fleet 0 in the scene is the player's.
  long player_ship = -1;
  for (const Sim_Line &l : lines)
    if (l.type == SHIP_TYPE && l.fleet == 0 && (player_ship < 0 || l.object < player_ship)) player_ship = l.object;
  std::map<long, std::set<long>> weapons_at;
  std::map<long, Sim_Line> ship_at;
  for (const Sim_Line &l : lines) {
    if (l.type >= WEAPON_LOW && l.type <= WEAPON_HIGH && l.fleet == 0) weapons_at[l.step].insert(l.object);
    if (l.object == player_ship && l.type == SHIP_TYPE) ship_at[l.step] = l;
  }
  long shots = 0;
  for (const Sim_Line &l : lines) {
    if (l.type < WEAPON_LOW || l.type > WEAPON_HIGH || l.fleet != 0) continue;
    if (weapons_at[l.step - 5].count(l.object) || !ship_at.count(l.step)) continue;
    const Sim_Line &ship = ship_at[l.step];
    shots += std::labs(l.x - ship.x) < LAUNCH_REACH && std::labs(l.y - ship.y) < LAUNCH_REACH &&
             std::labs(l.z - ship.z) < LAUNCH_REACH;
  }
  return shots;
}

struct Duel : Data_Copy_Test {
  std::string run(const std::string &extra, const std::string &script = "DUEL.KEY") {
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim DUEL.WOR --script " + script +
                          " --steps 1800 --seed 5 --every 5 " + extra +
                          " > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
};

TEST_F(Duel, ShipsFightBurstAndTheRunReplays) {
  const std::string text = run("--shots shots");
  // The run goes its full length unless the battle is decided first.
  const size_t end = text.rfind("\nEND ");
  ASSERT_NE(end, std::string::npos);
  long end_step = 0, end_stage = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + end + 1, "END %ld %ld", &end_step, &end_stage), 2);
  EXPECT_TRUE(end_step == 1800 || (end_stage == 8 && end_step < 1800)) << text.substr(end);
  std::map<long, long> ship_last_step, ship_first_energy, ship_last_energy;
  std::map<long, Sim_Line> ship_last_line;
  std::map<long, std::vector<Sim_Line>> wave_lines;   // object: its lines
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
      ship_last_line[l.object] = l;
    }
    if (l.type == SHOCK_WAVE) wave_lines[l.object].push_back(l);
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
  // Half the destroyed ships on average leave a shock wave where they
  // burst. Each grows for 1.5 to 3.8 seconds (23 to 58 steps) and holds
  // its full size 0.6 seconds more before it ends.
  long waves = 0;
  for (const auto &[object, lines] : wave_lines) {
    for (size_t k = 0; k < lines.size();) {
      size_t end = k;
      while (end + 1 < lines.size() && lines[end + 1].step == lines[end].step + 5) ++end;
      const Sim_Line &first = lines[k];
      const long lived = lines[end].step - first.step;
      ++waves;
      SCOPED_TRACE("wave " + std::to_string(object) + " from step " + std::to_string(first.step));
      EXPECT_GE(lived, 15);
      EXPECT_LE(lived, 70);
      bool at_a_wreck = false;
      for (const auto &[ship, last] : ship_last_line) {
        if (ship_last_step[ship] == last_step || last.step >= first.step || last.step < first.step - 10) continue;
        at_a_wreck |= std::labs(last.x - first.x) < 3000 && std::labs(last.y - first.y) < 3000 &&
                      std::labs(last.z - first.z) < 3000;
      }
      EXPECT_TRUE(at_a_wreck);
      k = end + 1;
    }
  }
  EXPECT_GE(waves, 1) << "no shock wave in the battle";
  char last_shot[32];
  std::snprintf(last_shot, sizeof last_shot, "step%06ld.bmp", last_step);
  EXPECT_TRUE(std::filesystem::exists(dir / "shots" / last_shot));
  EXPECT_EQ(run(""), text) << "the same text without pictures";
}

// The script is what makes the player's ship fire: without its fire keys
// (only those that leave the map and fly on) the same battle shows no shot
// leaving it.
TEST_F(Duel, TheScriptFiresThePlayersShip) {
  const std::string scripted = run("");
  {
    std::ofstream none(dir / "NONE.KEY");
    none << "0 key down 113\n20 key up 113\n70 key down 101\n80 key up 101\n";
  }
  const std::string unscripted = run("", "NONE.KEY");
  ASSERT_NE(unscripted.find("END 1800 "), std::string::npos);
  EXPECT_NE(scripted, unscripted);
  EXPECT_GE(shots_from_player_ship(sim_lines(scripted)), 2);
  EXPECT_EQ(shots_from_player_ship(sim_lines(unscripted)), 0);
}

}  // namespace
