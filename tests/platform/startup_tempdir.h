// A fresh working directory for one test, so the log each test reads is its
// own while tests run side by side.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"
#include "graphics/messages.h"

struct TempWorkDir {
  std::filesystem::path old_dir, dir;
  TempWorkDir() {
    old_dir = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "kvplat-XXXXXX").string();
    char *made = mkdtemp(pattern.data());
    dir = made ? made : old_dir;
    change_working_folder(dir.c_str());
  }
  ~TempWorkDir() {
    change_working_folder(old_dir.c_str());
    std::error_code ec;
    if (dir != old_dir) std::filesystem::remove_all(dir, ec);
  }
  static std::string read(const std::string &name) { return read_text(name); }
  static void write(const std::string &name, const std::string &text) { write_text(name, text); }
};
