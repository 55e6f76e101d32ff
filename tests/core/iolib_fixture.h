// A private working directory per test (the data directory, "error.out" and
// "prepkv.dat" live there), so tests may run in parallel.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace corea_test {

inline void write_file(const std::string &name, const std::string &bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

inline std::string read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> read_lines(const std::string &name) {
  std::vector<std::string> lines;
  std::ifstream in(name, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd_ = cwd;
    char pattern[] = "/tmp/kv_corea_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    if (chdir(saved_cwd_.c_str()) != 0) return;
    std::string command = "rm -rf '" + dir_ + "'";
    if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
  }
  std::string dir_;

 private:
  std::string saved_cwd_;
};

}  // namespace corea_test

#include "core/iolib.h"
#include "core/tokens.h"

namespace corea_test {

// A fresh reader and vocabulary in a private directory; the text under test
// is written to a file there and handed to the reader as the game does.
class ReaderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    reset_iolib();
    register_definition_keywords();
  }
  void TearDown() override {
    if (stream_) fclose(stream_);
    stream_ = nullptr;
    TempDirTest::TearDown();
  }
  void open_text(const std::string &bytes) {
    if (stream_) fclose(stream_);
    write_file("definition.txt", bytes);
    stream_ = fopen("definition.txt", "rb");
    ASSERT_NE(stream_, nullptr);
    open_definition_file(stream_);
  }
  static std::string log() { return read_file("error.out"); }
  static int log_count(const std::string &text) {
    std::string all = log();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) n++;
    return n;
  }
  FILE *stream_ = nullptr;
};

}  // namespace corea_test
