// Scratch folders of the benchmarks: each is removed when the program ends,
// however the benchmarks that made it were left.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/messages.h"

namespace bench_scratch {

inline std::vector<std::string> &folders() {
  static std::vector<std::string> made;
  return made;
}

inline void remove_all_made() {
  std::error_code ec;
  // Out of them first: the log may still be open in one.
  change_working_folder(std::filesystem::temp_directory_path(ec).c_str());
  for (const std::string &dir : folders()) std::filesystem::remove_all(dir, ec);
  folders().clear();
}

// A new folder /tmp/<prefix>XXXXXX, removed at exit; empty when none could
// be made.
inline std::string make_folder(const char *prefix) {
  static std::once_flag hook;
  std::call_once(hook, [] { std::atexit(remove_all_made); });
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  folders().push_back(pattern);
  return pattern;
}

}  // namespace bench_scratch
