// The game binary headless over BATTLE: the view keys pressed one after
// another from the map, each giving the view the log names, and a picture
// of each view.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/log_file.h"

namespace fs = std::filesystem;

namespace {

struct ViewKeysRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvviews-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const auto &e : fs::directory_iterator(KV_BUILD_DATA_DIR)) {
      const std::string n = e.path().filename().string();
      if (n != "error.out" && n != "CMakeFiles") fs::create_symlink(e.path(), dir / n);
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// From the map: F2, Y (the nearest target, for the target view), F3..F8,
// F2, Space into the look-around view and out of it, F1 to the map and
// Escape back, half a second apart, each view's picture taken before the
// next key.
TEST_F(ViewKeysRun, EachKeyGivesItsView) {
  const int keys[] = {113, 89, 114, 115, 116, 117, 118, 119, 113, 32, 32, 112, 27};
  std::ostringstream script;
  int t = 1500, n = 0;
  for (int vk : keys) {
    script << t << " key down " << vk << "\n" << t + 30 << " key up " << vk << "\n";
    script << t + 400 << " shot view" << n++ << ".bmp\n";
    t += 500;
  }
  std::ofstream(dir / "views.script") << script.str();
  const std::string command = "cd '" + dir.string() +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KORVANE_WORLD=BATTLE "
                              "KORVANE_SCRIPT=views.script '" + KV_GAME + "' > stdout.txt 2> stderr.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text((dir / "stderr.txt").string());

  // The views chosen from the first key on: the map was the view then.
  const std::vector<std::string> log = read_log_lines((dir / "error.out").string());
  std::vector<int> views;
  bool keys_begun = false;
  for (size_t k = 0; k < log.size(); ++k) {
    if (log[k] == "BEFORE Current_View = 10 ") keys_begun = true;
    if (keys_begun && log[k].rfind("AFTER Current_View = ", 0) == 0)
      views.push_back(std::atoi(log[k].c_str() + std::string("AFTER Current_View = ").size()));
  }
  EXPECT_EQ(views, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 3, 2, 3, 10, 3}));
  // No window, map layout or file went wrong on the way.
  for (const std::string &line : log)
    for (const char *bad : {"set_window", "Map field", "Wrong version", "Invalid resolution", "Could not load", "ERR:"})
      EXPECT_EQ(line.find(bad), std::string::npos) << line;
  for (int k = 0; k < n; ++k) EXPECT_TRUE(fs::exists(dir / ("view" + std::to_string(k) + ".bmp"))) << k;
}

}  // namespace
