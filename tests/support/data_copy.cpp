/*
 * Goes over the top level of the build's data once, giving dir its own file copies but only a
 * shared link to the campaign folder.
 */
#include "support/data_copy.h"

#include <filesystem>

void copy_built_data(const std::string &dir) {
  namespace fs = std::filesystem;
  for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR)) {
    const fs::path to = fs::path(dir) / e.path().filename();
    // A repeated call replaces the files but keeps an existing MAPS, since linking over it would
    // throw.
    if (e.is_regular_file() && e.path().filename() != "error.out")
      fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    else if (e.is_directory() && e.path().filename() == "MAPS" && !fs::exists(to))
      fs::create_directory_symlink(e.path(), to);
  }
}
