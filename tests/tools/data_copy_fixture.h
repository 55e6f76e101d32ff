// A test that runs a tool in a private copy of the game's built data
// directory (its files, not its log), removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct Data_Copy_Test : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kvdata-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR))
      if (e.is_regular_file() && e.path().filename() != "error.out") fs::copy_file(e.path(), dir / e.path().filename());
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
