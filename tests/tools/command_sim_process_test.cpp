// End to end: CLASHC won with the mouse alone on the command screen,
// through kvtool sim --play-styles and the clicks of "CLASHC.KEY".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Turns each blank-separated word into a number. A word that is no number gives 0 but still takes
// its place, so the positions of the fields after it hold.
std::vector<long> numbers(const std::string &line) {
  std::istringstream in(line);
  std::string word;
  std::vector<long> out;
  while (in >> word) out.push_back(std::strtol(word.c_str(), nullptr, 10));
  return out;
}

class CommandSim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvcmdsim"));
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR))
      fs::create_symlink(e.path(), fs::path(dir.path()) / e.path().filename());
  }
  void TearDown() override { dir.leave(); }
  // Runs the tool as a child process through the shell and returns its standard output; standard
  // error is dropped. The status is pclose's, 0 only when the command exits with 0.
  static std::string run(const std::string &args, int *status) {
    const std::string command = std::string(KV_KVTOOL) + " sim CLASHC.WOR " + args + " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *status = pclose(p);
    return out;
  }
  ScratchDir dir;
};

TEST_F(CommandSim, TheScriptedClicksWinTheMission) {
  const std::string args = "--play-styles --script CLASHC.KEY --seed 1 --every 5";
  int status = -1;
  const std::string out = run(args, &status);
  EXPECT_EQ(status, 0);
  int again_status = -1;
  EXPECT_EQ(run(args, &again_status), out) << "the same bytes twice";

  std::istringstream lines(out);
  std::string line, end;
  // The queued counts start at index 2 and the limits at 12, so slot 1 is c[3] and c[13]; upgrade
  // is c[22], n c[25], combat c[26] and damage c[27], 28 numbers in all.
  std::vector<std::vector<long>> command;   // COMMAND step credits queued[10] limit[10] upgrade page mode n combat damage
  std::set<long> strategies, targets;
  while (std::getline(lines, line)) {
    if (line.rfind("END ", 0) == 0) end = line;
    if (line.rfind("COMMAND ", 0) == 0) command.push_back(numbers(line.substr(8)));
    // COMMAND and END lines fail at the first number read here, so only object lines get as far as
    // the name and object tests.
    std::istringstream in(line);
    long step, object, type, fleet, x, y, z, energy, strategy, target;
    std::string name;
    // The player's first start unit.
    if (in >> step >> object >> name >> type >> fleet >> x >> y >> z >> energy >> strategy >> target && name == "hullA" &&
        object == 987) {
      strategies.insert(strategy);
      targets.insert(target);
    }
  }
  ASSERT_FALSE(end.empty());
  const std::vector<long> e = numbers(end.substr(4));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_LE(e[0], 3000);
  EXPECT_EQ(e[1], 8) << "the mission is decided";
  EXPECT_EQ(e[2], 1) << "and won";

  ASSERT_GT(command.size(), 40u);
  // Looks a line up by its step number, which must be one that --every 5 prints; a step without a
  // line gives an empty vector.
  auto at = [&command](long step) {
    for (const auto &c : command)
      if (c[0] == step) return c;
    return std::vector<long>{};
  };
  const std::vector<long> start = at(10), bought = at(25), refunded = at(30), limit = at(60);
  ASSERT_EQ(start.size(), 28u);
  // This is the cost of both units together, so one refund gives back half: with 600 spent on two,
  // the right click returns 300.
  const long price = start[1] - bought[1];
  EXPECT_GT(price, 0);
  EXPECT_EQ(bought[3], 2) << "two left clicks queue two units of slot 1";
  EXPECT_EQ(price % 2, 0);
  EXPECT_EQ(refunded[3], 1) << "a right click refunds one";
  EXPECT_EQ(refunded[1], bought[1] + price / 2);
  EXPECT_EQ(limit[13], 2) << "three Ctrl+left clicks and one Ctrl+right";
  // Upgrade 2 at level 2, the drag's selection and its sliders.
  bool upgraded = false, selected = false, sliders = false;
  // Each flag needs just one line of the run to match, but the two slider values must stand in the
  // same line.
  for (const auto &c : command) {
    upgraded |= c[22] == 2;
    selected |= c[25] >= 2;
    sliders |= c[26] == 3 && c[27] == 80;
  }
  EXPECT_TRUE(upgraded);
  EXPECT_TRUE(selected);
  EXPECT_TRUE(sliders);
  // Go there, patrol, and the enemy's unit gate as the target.
  EXPECT_TRUE(strategies.count(29));
  EXPECT_TRUE(strategies.count(6));
  EXPECT_TRUE(targets.count(1032));
}

// Without the option nothing of the command screen runs or prints.
TEST_F(CommandSim, WithoutTheOptionTheRunPrintsNoCommandLines) {
  int status = -1;
  const std::string out = run("--steps 30 --every 10 --seed 1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.find("COMMAND "), std::string::npos);
  // The blank after 30 keeps a longer step number, such as 300, from matching.
  EXPECT_NE(out.find("END 30 "), std::string::npos);
}

}  // namespace
