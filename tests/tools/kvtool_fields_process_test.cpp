// kvtool sim over the fields world: the smoke and dust generators' particles
// come and go within their life and never outnumber their runs (the run of
// each generator is reserved at the mission start), the pick-ups wait in
// their places, the player's fighter has its target, and a seed replays
// the same text.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data_copy_fixture.h"

namespace {

struct FieldsWorld : Data_Copy_Test {
  std::string run() {
    std::ofstream(dir / "FIELDS.KEY") << "# no keys: the player's ship stays the player's\n";
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL +
                          "' sim FIELDS.WOR --script FIELDS.KEY --steps 900 --seed 3 --every 1 > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
};

TEST_F(FieldsWorld, ParticlesComeAndGoAndPickUpsWait) {
  const std::string text = run();
  const std::vector<Sim_Line> lines = sim_lines(text);
  ASSERT_FALSE(lines.empty());
  // The scene's last entry is the beacon; the generators' runs lie after
  // everything the mission set up.
  long beacon = 0, player = 0;
  for (const Sim_Line &l : lines) {
    if (l.type == 177) beacon = l.object;
    if (l.step == 1 && l.type == 151 && !player) player = l.object;
  }
  ASSERT_NE(beacon, 0);

  // Generator (by template): the most at once, each slot's stays in steps.
  struct Kind {
    long type, at_once, life_steps;   // life: the longest in ticks / 6, rounded up
  };
  const std::map<std::string, Kind> kinds = {{"puff", {126, 40, 3000 * 91 / 1000 / 6 + 1}},
                                             {"mote", {130, 30, 4000 * 91 / 1000 / 6 + 1}}};
  std::map<std::string, std::map<long, long>> on_at;   // kind: step: count
  std::map<long, std::vector<Sim_Line>> seen;              // slot: its lines
  std::map<long, std::string> slot_kind;
  std::map<long, std::set<long>> pickups_at;          // step: pick-up types
  std::map<long, std::set<std::vector<long>>> pickup_place;
  long player_target = -1;
  for (const Sim_Line &l : lines) {
    if (l.type == 43 || l.type == 40) {
      pickups_at[l.step].insert(l.type);
      pickup_place[l.object].insert({l.x, l.y, l.z});
    }
    if (l.object == player && l.step == 1) player_target = l.target;
    auto k = kinds.find(l.name);
    if (l.object <= beacon || k == kinds.end() || k->second.type != l.type) continue;
    ++on_at[l.name][l.step];
    seen[l.object].push_back(l);
    slot_kind[l.object] = l.name;
  }
  for (const auto &[name, kind] : kinds) {
    ASSERT_FALSE(on_at[name].empty()) << name << " particles appear";
    long most = 0;
    for (const auto &[step, n] : on_at[name]) most = std::max(most, n);
    EXPECT_LE(most, kind.at_once) << name;
  }
  // A particle stays where it was made, so a slot's life ends where it
  // leaves play or shows up elsewhere: no life outlasts the longest, and
  // most end before the run does.
  long ended = 0;
  for (const auto &[slot, run] : seen) {
    const long life = kinds.at(slot_kind[slot]).life_steps;
    long first = run.front().step;
    for (size_t i = 1; i <= run.size(); ++i) {
      const Sim_Line &a = run[i - 1];
      if (i < run.size()) {
        const Sim_Line &b = run[i];
        if (b.step == a.step + 1 && b.x == a.x && b.y == a.y && b.z == a.z) continue;
      }
      EXPECT_LE(a.step - first + 1, life) << "slot " << slot << " from step " << first;
      if (a.step < 900) ++ended;
      if (i < run.size()) first = run[i].step;
    }
  }
  EXPECT_GT(ended, 100) << "particles go and their slots are used again";
  // The pick-ups wait where they are until a unit flies through them.
  EXPECT_EQ(pickups_at[1], (std::set<long>{40, 43}));
  for (const auto &[object, place] : pickup_place) EXPECT_EQ(place.size(), 1u) << "pick-up " << object << " moved";
  EXPECT_NE(player_target, 0) << "the scene's target for the player's fighter";
  EXPECT_EQ(run(), text);
}

}  // namespace
