// A test that runs a tool in a private copy of the game's built data
// directory (its files, not its log), removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include "support/startup_state.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct Data_Copy_Test : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kvdata-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    copy_game_data_to(dir.string(), false);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static std::string read(const std::filesystem::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

// One object line of `kvtool sim`:
// STEP INDEX NAME TYPE FLEET X Y Z ENERGY STRATEGY TARGET.
struct Sim_Line {
  long step, object, type, fleet, x, y, z, energy, strategy, target;
  std::string name;
};
// The object lines of a sim's text, in order (the END line left out).
inline std::vector<Sim_Line> sim_lines(const std::string &text) {
  std::vector<Sim_Line> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    Sim_Line l;
    if (f >> l.step >> l.object >> l.name >> l.type >> l.fleet >> l.x >> l.y >> l.z >> l.energy >> l.strategy >> l.target)
      out.push_back(l);
  }
  return out;
}
