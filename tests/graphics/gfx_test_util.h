// Helpers of the graphics library tests: each test that reads the log or
// writes data files works in a folder of its own, so tests can run side
// by side.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "support/log_file.h"
#include "graphics/messages.h"

namespace gfx_test {

// While it lives, the test works in <starting folder>/<suite>.<test>; the
// starting folder is the working folder again afterwards.
class TestDir {
 public:
  TestDir() {
    char cwd[4096];
    previous_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = previous_ + "/" + t->test_suite_name() + "." + t->name();
    mkdir(dir_.c_str(), 0777);
    EXPECT_EQ(change_working_folder(dir_.c_str()), 0) << dir_;
    remove("error.out");
  }
  // Nothing is left behind.
  ~TestDir() {
    if (change_working_folder(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TestDir(const TestDir &) = delete;
  TestDir &operator=(const TestDir &) = delete;

 private:
  std::string previous_, dir_;
};

// Moves into <starting folder>/<suite>.<test> for the rest of the process
// (prefer TestDir, which comes back).
inline void enter_test_dir() {
  static std::string base = [] {
    char cwd[4096];
    return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".");
  }();
  const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = base + "/" + t->test_suite_name() + "." + t->name();
  mkdir(dir.c_str(), 0777);
  ASSERT_EQ(change_working_folder(dir.c_str()), 0) << dir;
  remove("error.out");
}

inline std::string read_log() { return read_log_file(); }

// Copies a file of the build's data directory into the working folder.
inline void copy_data_file(const char *name) {
  std::string from = std::string(KV_BUILD_DATA_DIR) + "/" + name;
  FILE *in = fopen(from.c_str(), "rb");
  if (!in) return;
  FILE *out = fopen(name, "wb");
  char buf[4096];
  size_t n;
  while (out && (n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
  if (out) fclose(out);
  fclose(in);
}

inline void copy_fonts_and_messages() {
  for (const char *f : {"font57.fon", "fnt8d.fon", "font810.fon", "font812.fon", "font1012.fon",
                        "font1014.fon", "font1616.fon", "lib0.BIN", "lib1.BIN"})
    copy_data_file(f);
}

}  // namespace gfx_test
