// kvtool sim over the crash world, one step at a time: the player's fighter
// hits the station's face, stops short of it and loses a tenth of its
// speed; a fighter in the warp field loses 500 of its speed; a cruiser
// that overtakes a shot takes the hit and the shot is gone. The same
// script gives the same text.
#include <map>
#include <sstream>
#include <string>

#include "data_copy_fixture.h"

namespace {

struct Row {
  long z, energy;
};
// Rows by object and step.
using Trace = std::map<long, std::map<long, Row>>;

struct CrashWorld : Data_Copy_Test {
  std::string run() {
    write("none.key", "# no keys: the player's ship stays the player's\n");
    std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL +
                          "' sim CRASH.WOR --script none.key --steps 60 --every 1 --no-fleet-ai > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
  void write(const char *name, const std::string &text) {
    std::ofstream f(dir / name, std::ios::binary);
    f << text;
  }
  static Trace parse(const std::string &text) {
    Trace t;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      long step, object, type, fleet, x, y, z, energy, strategy, target;
      std::string name;
      if (f >> step >> object >> name >> type >> fleet >> x >> y >> z >> energy >> strategy >> target)
        t[object][step] = {z, energy};
    }
    return t;
  }
  // Objects by name and x lane, as the scene places them.
  static long find(const std::string &text, const std::string &name, long x) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      long step, object, type, fleet, ox;
      std::string n;
      if (f >> step >> object >> n >> type >> fleet >> ox && n == name && ox == x) return object;
    }
    return 0;
  }
};

TEST_F(CrashWorld, ContactsStopSlowAndStrike) {
  const std::string text = run();
  ASSERT_NE(text.find("END 60 "), std::string::npos) << text.substr(0, 400);
  Trace t = parse(text);
  const long player = find(text, "scout", 0), warped = find(text, "scout", 40000);
  const long cruiser = find(text, "scout", 20000), shot = find(text, "shot", 20000);
  ASSERT_TRUE(player && warped && cruiser && shot);

  // The player's ship: the station's near face is at z = 26,000. Its speed
  // is the distance flown in a step; before the contact it gains the same
  // each step, so the speed at the contact is the last step's plus that.
  long contact = 0;
  for (const auto &[step, row] : t[player]) {
    EXPECT_LT(row.z, 26000) << "step " << step << ": through the face";
    if (!contact && step > 3 && row.energy < t[player][step - 1].energy) contact = step;
  }
  ASSERT_NE(contact, 0) << "the ship reached the station";
  const long v1 = t[player][contact - 1].z - t[player][contact - 2].z;
  const long v0 = t[player][contact - 2].z - t[player][contact - 3].z;
  const long speed = v1 + (v1 - v0);
  EXPECT_EQ(t[player][contact - 1].energy - t[player][contact].energy, speed / 10) << "at step " << contact;
  EXPECT_LT(t[player][contact + 1].z, t[player][contact].z) << "it bounces off";

  // The warped fighter: the step that enters the field takes 500 off its
  // speed after it gained its acceleration; inside, it crawls.
  long entered = 0;
  for (long step = 4; step <= 40 && !entered; ++step) {
    const long a = t[warped][step - 1].z - t[warped][step - 2].z, b = t[warped][step - 2].z - t[warped][step - 3].z;
    const long now = t[warped][step].z - t[warped][step - 1].z;
    if (now < a) {
      entered = step;
      EXPECT_EQ(now, a + (a - b) - 500) << "step " << step;
    }
  }
  ASSERT_NE(entered, 0);
  EXPECT_LE(t[warped][entered + 3].z - t[warped][entered + 2].z, 100) << "held near 10 inside the field";

  // The cruiser overtakes the shot: the step its energy falls, the shot has
  // left play, and its energy falls only then.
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

}  // namespace
