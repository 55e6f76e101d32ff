// kvtool sim --camera: the map camera's line after each block, checked
// against the camera's own rules while a script works the map keys on
// BATTLE's map: the camera orbits its target at its range, looking down
// by its pitch (20..90 degrees) from its heading; the keys turn, tilt,
// zoom, switch the overview and centre it on own units.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data_copy_fixture.h"

namespace {

struct Camera_Line {
  long step = 0, view = 0, pitch = 0, heading = 0, zoom = 0, range = 0;
  long target[3] = {0, 0, 0}, position[3] = {0, 0, 0};
  long overview = 0;
};

bool parse_camera(const std::string &text, Camera_Line &c) {
  std::istringstream f(text);
  std::string word;
  return static_cast<bool>(f >> word) && word == "CAMERA" &&
         static_cast<bool>(f >> c.step >> c.view >> c.pitch >> c.heading >> c.zoom >> c.range >> c.target[0] >>
                           c.target[1] >> c.target[2] >> c.position[0] >> c.position[1] >> c.position[2] >>
                           c.overview);
}

// 16,384 angle units a turn.
double radians(long a) { return static_cast<double>(a) * 2.0 * M_PI / 16384.0; }

struct CameraTool : Data_Copy_Test {
  std::string sim(const std::string &args) {
    const std::string command = "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");
    return read(dir / "out.txt");
  }
  void script(const std::string &text) { std::ofstream(dir / "map.key") << text; }
};

// Presses key vk n times from t on, one a step (the key ring holds a few).
std::string presses(long t, int vk, int n) {
  std::ostringstream s;
  for (int k = 0; k < n; ++k) s << t + 70 * k << " key down " << vk << "\n" << t + 70 * k + 10 << " key up " << vk << "\n";
  return s.str();
}
// The key vk with the modifier held.
std::string chord(long t, int modifier, int vk) {
  std::ostringstream s;
  s << t << " key down " << modifier << "\n" << t + 1 << " key down " << vk << "\n" << t + 2 << " key up " << vk
    << "\n" << t + 3 << " key up " << modifier << "\n";
  return s.str();
}
// The step whose block shows what keys pressed at t ms did (half a second on).
long step_after(long t) { return (t + 500) * 91 / 6000; }

TEST_F(CameraTool, TheMapKeysMoveTheCameraByItsRules) {
  enum { UP = 38, DOWN = 40, W = 87, Q = 81, PAGE_UP = 33, PAGE_DOWN = 34, SHIFT = 16, TAB = 9, ALT = 18,
         FOUR = 52, V = 86, SPACE = 32 };
  // Each group ends before the next begins: at most 36 presses of 70 ms.
  const long at[] = {1000, 4000, 7000, 10000, 13000, 16000, 19000, 20000, 21000, 21100, 22000};
  script(presses(at[0], UP, 10) + presses(at[1], DOWN, 20) + presses(at[2], W, 36) + presses(at[3], Q, 36) +
         presses(at[4], PAGE_UP, 20) + presses(at[5], PAGE_DOWN, 20) + chord(at[6], SHIFT, TAB) +
         chord(at[7], SHIFT, TAB) + chord(at[8], ALT, FOUR) + presses(at[9], V, 1) + presses(at[10], SPACE, 1));
  // The step that shows a group done: half a second after its last press.
  auto done = [&at](int group, int n) { return step_after(at[group] + 70 * (n - 1)); };
  const std::string run = "BATTLE.WOR --script map.key --steps 380 --every 1 --no-fleet-ai";
  const std::string text = sim(run + " --camera");
  std::map<long, Camera_Line> camera;
  std::map<long, std::vector<Sim_Line>> objects;
  std::istringstream lines(text);
  std::string s;
  while (std::getline(lines, s)) {
    Camera_Line c;
    if (parse_camera(s, c)) camera[c.step] = c;
  }
  for (const Sim_Line &l : sim_lines(text)) objects[l.step].push_back(l);
  ASSERT_EQ(camera.size(), 380u);

  // Every line: the position follows from target, range, pitch and heading.
  for (const auto &[step, c] : camera) {
    ASSERT_EQ(c.view, 10) << step;
    EXPECT_GE(c.pitch, 910);
    EXPECT_LE(c.pitch, 4096);
    EXPECT_GE(c.heading, 0);
    EXPECT_LT(c.heading, 16384);
    const double r = static_cast<double>(c.range), h = r * std::cos(radians(c.pitch));
    const double want[3] = {c.target[0] + h * std::sin(radians(c.heading)), c.target[1] + r * std::sin(radians(c.pitch)),
                            c.target[2] - h * std::cos(radians(c.heading))};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.position[k], want[k], 4 + r * 1e-6) << "step " << step << " axis " << k;
    // The range is the zoom's entry, 1,500 x 1.0065^zoom, but in the overview.
    if (!c.overview) {
      const double entry = 1500.0 * std::pow(1.0065, c.zoom);
      EXPECT_NEAR(c.range, entry, entry * 1e-3) << step;
    }
  }
  const Camera_Line start = camera[1];
  EXPECT_EQ(start.pitch, 2048) << "looking down at 45 degrees";
  EXPECT_EQ(camera[done(0, 10)].pitch, 4096) << "ten steps up stop straight above";
  EXPECT_EQ(camera[done(1, 20)].pitch, 910) << "twenty down stop at 20 degrees";
  EXPECT_EQ(camera[done(2, 36)].heading, (start.heading + 36 * 455) % 16384);
  EXPECT_EQ(camera[done(3, 36)].heading, start.heading);
  EXPECT_EQ(camera[done(4, 20)].zoom, 998);
  EXPECT_EQ(camera[done(5, 20)].zoom, 0);
  const Camera_Line overview = camera[done(6, 1)], back = camera[done(7, 1)];
  EXPECT_EQ(overview.overview, 1);
  EXPECT_GT(overview.range, camera[done(5, 20)].range);
  EXPECT_EQ(back.overview, 0);
  EXPECT_EQ(back.zoom, 0);
  EXPECT_EQ(back.range, camera[done(5, 20)].range);

  // The step in which a key moved the target: the first from the press on
  // whose target is not the one before.
  auto moved = [&camera](long from_ms) {
    long step = from_ms * 91 / 6000;
    while (camera.count(step + 1) && std::equal(camera[step].target, camera[step].target + 3, camera[step + 1].target))
      ++step;
    return step + 1;
  };
  // Alt+4 selects fleet 0's slot-4 unit (the cruiser), V looks at the
  // middle of its box at height 0.
  const long v_step = moved(at[9]);
  long cruiser = -1;
  for (const Sim_Line &l : objects[v_step])
    if (l.fleet == 0 && l.name == "heavy") cruiser = l.object;
  ASSERT_NE(cruiser, -1);
  for (const Sim_Line &l : objects[v_step])
    if (l.object == cruiser) {
      EXPECT_EQ(camera[v_step].target[0], l.x);
      EXPECT_EQ(camera[v_step].target[1], 0);
      EXPECT_EQ(camera[v_step].target[2], l.z);
    }
  // Space: the first own unit, the target on it.
  const long space_step = moved(at[10]);
  bool on_own_unit = false;
  for (const Sim_Line &l : objects[space_step]) {
    const Camera_Line &c = camera[space_step];
    on_own_unit |= l.fleet == 0 && l.type >= 150 && l.type <= 155 && c.target[0] == l.x && c.target[1] == l.y &&
                   c.target[2] == l.z;
  }
  EXPECT_TRUE(on_own_unit);

  // The other lines are those of the run without the camera's.
  std::string without;
  std::istringstream again(text);
  while (std::getline(again, s))
    if (s.rfind("CAMERA ", 0) != 0) without += s + "\n";
  EXPECT_TRUE(sim(run) == without) << "the camera's lines change the others";
}

// Home on a map with gates: the camera looks at the middle of the box of
// the player's fleet's gates.
TEST_F(CameraTool, HomeLooksAtTheFleetsMiddle) {
  enum { HOME = 36 };
  script(presses(1000, HOME, 1));
  const std::string text = sim("CLASHP.WOR --script map.key --steps 30 --every 1 --no-fleet-ai --camera");
  const long step = step_after(1000);
  Camera_Line c;
  std::istringstream lines(text);
  std::string s;
  while (std::getline(lines, s))
    if (parse_camera(s, c) && c.step == step) break;
  ASSERT_EQ(c.step, step);
  long lo[3] = {LONG_MAX, LONG_MAX, LONG_MAX}, hi[3] = {LONG_MIN, LONG_MIN, LONG_MIN};
  int gates = 0;
  for (const Sim_Line &l : sim_lines(text)) {
    if (l.step != step || l.fleet != 0 || l.type < 135 || l.type > 137) continue;
    ++gates;
    const long p[3] = {l.x, l.y, l.z};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  ASSERT_GT(gates, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(c.target[k], (lo[k] + hi[k]) >> 1) << k;
}

}  // namespace
