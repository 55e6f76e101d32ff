// kvtool sim over the crash world, one step at a time: the player's fighter
// rams an enemy fighter (both lose the same), then hits the station's face,
// stops short of it and loses a tenth of its speed; a fighter in the warp
// field loses 500 of its speed; a cruiser that runs into a shot takes the
// hit and the shot is gone. Far off, two enemy fighters on touching orbits
// meet head on and lose the same; later the slower one flies through the
// energy boost, gains what it lacks (at most 1,000) and the boost fades.
// The same script gives the same text.
#include <algorithm>
#include <map>
#include <string>

#include "data_copy_fixture.h"

namespace {

struct Row {
  long z, energy;
};
// Rows by object and step.
using Trace = std::map<long, std::map<long, Row>>;

struct CrashWorld : Data_Copy_Test {
  std::string run(int steps = 60) {
    // The script keeps the player's ship the player's and flies it on.
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL +
                          "' sim CRASH.WOR --script CRASH.KEY --steps " + std::to_string(steps) + " --every 1 --no-fleet-ai > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
  static Trace parse(const std::string &text) {
    Trace t;
    for (const Sim_Line &l : sim_lines(text)) t[l.object][l.step] = {l.z, l.energy};
    return t;
  }
  // Objects by name and x lane, as the scene places them.
  static long find(const std::string &text, const std::string &name, long x) {
    for (const Sim_Line &l : sim_lines(text))
      if (l.name == name && l.x == x) return l.object;
    return 0;
  }
};

TEST_F(CrashWorld, ContactsStopSlowAndStrike) {
  const std::string text = run();
  ASSERT_NE(text.find("END 60 "), std::string::npos) << text.substr(0, 400);
  Trace t = parse(text);
  const long player = find(text, "scout", 0), warped = find(text, "scout", 40000);
  const long cruiser = find(text, "scout", 20000), shot = find(text, "shot", 20000);
  long waiting = 0;
  for (const auto &[object, rows] : t)
    if (object != player && rows.count(1) && rows.at(1).z == 24500) waiting = object;
  ASSERT_TRUE(player && warped && cruiser && shot && waiting);

  // The player's fighter first rams fleet 1's fighter, which waits in its
  // lane: both lose the same, at least a quarter of its speed and 100. Its
  // speed is the distance flown in a step; before a contact it gains the
  // same each step, so the speed at the contact is the last step's plus that.
  auto speed_at = [&](long step) {
    const long v1 = t[player][step - 1].z - t[player][step - 2].z;
    const long v0 = t[player][step - 2].z - t[player][step - 3].z;
    return v1 + (v1 - v0);
  };
  long rammed = 0, faced = 0;
  for (const auto &[step, row] : t[player]) {
    EXPECT_LT(row.z, 26000) << "step " << step << ": through the station's face";
    if (step < 4 || row.energy >= t[player][step - 1].energy) continue;
    if (!rammed) rammed = step;
    else if (!faced && t[player][step - 1].z > 25000) faced = step;
  }
  ASSERT_NE(rammed, 0) << "the fighters met";
  const long loss = t[player][rammed - 1].energy - t[player][rammed].energy;
  EXPECT_EQ(t[waiting][rammed - 1].energy - t[waiting][rammed].energy, loss);
  EXPECT_GE(loss, (speed_at(rammed) + 100) >> 2);
  EXPECT_LT(t[waiting][rammed].z, 24500) << "pushed back";
  // Then the station: it stops short of the face (z = 26,000) losing a
  // tenth of its speed, and bounces.
  ASSERT_NE(faced, 0) << "the ship reached the station";
  EXPECT_EQ(t[player][faced - 1].energy - t[player][faced].energy, speed_at(faced) / 10) << "at step " << faced;
  EXPECT_LT(t[player][faced + 1].z, t[player][faced].z) << "it bounces off";

  // The fighter whose route crosses the warp field: the step it enters
  // takes 500 off its speed, and inside it crawls.
  long entered = 0;
  for (long step = 3; step <= 60 && !entered; ++step) {
    const long before = t[warped][step - 1].z - t[warped][step - 2].z, now = t[warped][step].z - t[warped][step - 1].z;
    if (before > 300 && now <= before - 300) entered = step;
  }
  ASSERT_NE(entered, 0);
  for (long step = entered + 3; step < entered + 10; ++step)
    EXPECT_LE(t[warped][step].z - t[warped][step - 1].z, 100) << "held near 10 in the field, step " << step;

  // The cruiser's route runs into the shot: the step its energy falls, the
  // shot has left play, and its energy falls only then.
  long struck = 0, falls = 0;
  for (const auto &[step, row] : t[cruiser])
    if (step > 1 && row.energy < t[cruiser][step - 1].energy) {
      ++falls;
      if (!struck) struck = step;
    }
  ASSERT_NE(struck, 0);
  EXPECT_EQ(falls, 1);
  EXPECT_EQ(t[shot].count(struck - 1), 1u);
  EXPECT_EQ(t[shot].count(struck), 0u) << "the shot stops at its contact";

  EXPECT_EQ(run(), text);
}

TEST_F(CrashWorld, OrbitersMeetAndTheBoostIsCollectedOnce) {
  const std::string text = run(240);
  ASSERT_NE(text.find("END 240 "), std::string::npos) << text.substr(0, 400);
  Trace t = parse(text);
  long orbiter[2] = {0, 0}, boost = 0;
  for (const Sim_Line &l : sim_lines(text)) {
    if (l.step == 1 && l.strategy == 49 && l.type == 151) orbiter[l.fleet == 1 ? 0 : 1] = l.object;
    if (l.step == 1 && l.type == 42) boost = l.object;
  }
  ASSERT_TRUE(orbiter[0] && orbiter[1] && boost);
  const long full = t[orbiter[1]][1].energy;

  // The pair meets: both lose the same in the same step, and nothing else
  // touches the faster one.
  long met = 0;
  for (long step = 2; step <= 240; ++step) {
    const long lost0 = t[orbiter[0]][step - 1].energy - t[orbiter[0]][step].energy;
    const long lost1 = t[orbiter[1]][step - 1].energy - t[orbiter[1]][step].energy;
    if (lost0 == 0 && lost1 == 0) continue;
    if (lost1 < 0) continue;   // the boost
    if (!met) met = step;
    EXPECT_EQ(lost0, lost1) << "step " << step;
    EXPECT_GE(lost0, 25) << "at least (0 + 0 + 100) >> 2";
  }
  ASSERT_NE(met, 0) << "the orbiters met";

  // Later the slower one gains at the boost: 1,000, at most what it lacks;
  // only once, and the boost still shows, fading, for the rest of the run.
  long gained = 0;
  for (long step = met + 1; step <= 240; ++step) {
    const long before = t[orbiter[1]][step - 1].energy, now = t[orbiter[1]][step].energy;
    if (now <= before) continue;
    EXPECT_EQ(gained, 0) << "a second gain at step " << step;
    if (!gained) gained = step;
    EXPECT_EQ(now - before, std::min(1000L, full - before)) << "step " << step;
  }
  ASSERT_NE(gained, 0) << "the boost was collected";
  // The fade runs 46 animation steps of at least 23 ticks: in steps of six
  // ticks, at least 4 each.
  EXPECT_GE(gained, 46 * 4) << "not before its materialise fade ends";
  EXPECT_EQ(t[boost].count(240), 1u) << "a slow fade, still in play";

  EXPECT_EQ(run(240), text);
}

}  // namespace
