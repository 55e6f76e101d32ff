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

#include "support/scratch_dir.h"

namespace corea_test {

inline void write_file(const std::string &name, const std::string &bytes) { write_text(name, bytes); }

inline std::string read_file(const std::string &name) { return read_text(name); }

inline std::vector<std::string> read_lines(const std::string &name) {
  std::vector<std::string> lines;
  std::ifstream in(name, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_corea_")); }
  void TearDown() override { scratch_.leave(); }
  ScratchDir scratch_;
};

}  // namespace corea_test

#include "core/iolib.h"
#include "core/tokens.h"
#include "support/log_file.h"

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
  static std::string log() { return read_log_file(); }
  static int log_count(const std::string &text) {
    std::string all = log();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) n++;
    return n;
  }
  FILE *stream_ = nullptr;
};

}  // namespace corea_test
