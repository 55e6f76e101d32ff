// Scratch folders of the benchmarks: each is removed when the program ends,
// however the benchmarks that made it were left.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/messages.h"

namespace bench_scratch {

struct Made {
  std::string start;   // the working folder before the first one
  std::vector<std::string> folders;
};

// Never destroyed: the exit hook runs after the statics' destructors.
inline Made &made() {
  static Made *m = new Made;
  return *m;
}

inline void remove_all_made() {
  std::error_code ec;
  // Out of them first: the log may still be open in one.
  change_working_folder(made().start.c_str());
  for (const std::string &dir : made().folders) std::filesystem::remove_all(dir, ec);
  made().folders.clear();
}

// A new folder /tmp/<prefix>XXXXXX, removed at exit; empty when none could
// be made.
inline std::string make_folder(const char *prefix) {
  static std::once_flag hook;
  std::call_once(hook, [] {
    char cwd[4096];
    made().start = getcwd(cwd, sizeof cwd) ? cwd : "/";
    std::atexit(remove_all_made);
  });
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  made().folders.push_back(pattern);
  return pattern;
}

// A copy of the built data directory's files (not its log) with its folders
// linked, in a new scratch folder; empty when it could not be made.
inline std::string make_data_copy(const char *prefix, const char *data_dir) {
  namespace fs = std::filesystem;
  const std::string dir = make_folder(prefix);
  if (dir.empty()) return dir;
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(data_dir, ec)) {
    const fs::path to = fs::path(dir) / e.path().filename();
    if (e.is_directory())
      fs::create_directory_symlink(e.path(), to, ec);
    else if (e.is_regular_file() && e.path().filename() != "error.out")
      fs::copy_file(e.path(), to, ec);
  }
  return dir;
}

}  // namespace bench_scratch
