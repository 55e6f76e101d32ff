// The game binary headless over CLASHC: the command screen played with the
// mouse from the map (the clicks of "CLASHC.KEY" up to the attack on the
// enemy's gate, then the camera's sliders, a right-button drag and Space),
// a picture after each act, then Alt+F4.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/log_file.h"

namespace fs = std::filesystem;

namespace {

struct CommandScreenRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvcommand-XXXXXX").string();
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

TEST_F(CommandScreenRun, TheMouseBuysUpgradesSelectsAndOrders) {
  std::multimap<long, std::string> events;
  std::istringstream key(read_text((dir / "CLASHC.KEY").string()));
  std::string line;
  while (std::getline(key, line)) {
    if (line.empty() || line[0] == '#') continue;
    const long t = std::atol(line.c_str());
    if (t <= 14400) events.emplace(t, line);
  }
  ASSERT_GT(events.size(), 50u);
  const char *more[] = {
      "2950 shot a.bmp",     "3850 shot b1.bmp",    "4400 shot b2.bmp",        "5850 shot b3.bmp",
      "6350 shot b4.bmp",    "7350 shot c0.bmp",    "7850 shot c1.bmp",        "8850 shot c2.bmp",
      "9500 shot d1.bmp",    "11450 shot d2.bmp",   "14800 shot d3.bmp",       "15000 mouse move 300 468",
      "15100 mouse down left", "15200 mouse up left", "15500 mouse move 560 468", "15600 mouse down left",
      "15700 mouse up left", "16000 mouse move 419 252", "16100 mouse down right", "16200 mouse move 419 282",
      "16400 mouse up right", "16600 key down 32",   "16700 key up 32",         "17200 shot e.bmp",
      "17500 mouse move 90 300", "18800 shot hover.bmp", "19500 key down 18",  "19520 key down 115",
      "19540 key up 115",    "19560 key up 18"};
  for (const char *m : more) events.emplace(std::atol(m), m);
  std::ofstream script(dir / "command.script");
  for (const auto &[t, text] : events) script << text << "\n";
  script.close();

  const std::string command = "cd '" + dir.string() +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KORVANE_WORLD=CLASHC "
                              "KORVANE_SCRIPT=command.script '" + KV_GAME + "' > stdout.txt 2> stderr.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text((dir / "stderr.txt").string());

  const std::string log = read_log_file((dir / "error.out").string());
  for (const char *wanted : {"unit button 1 (left): queued 1,", "unit button 1 (left): queued 2,",
                             "unit button 1 (right): queued 1,", "unit button 1 (Ctrl+left): queued 1, standing 3,",
                             "unit button 1 (Ctrl+right): queued 1, standing 2,", "upgrade 2: level 2",
                             "command page 3", "command page 4", "command page 5", "command page 1",
                             "command page 2", "command page 0", "command click: mode 0", "command click: mode 5"})
    EXPECT_NE(log.find(wanted), std::string::npos) << wanted;
  for (const char *bad : {"set_window", "Map field", "Wrong version", "Could not load", "ERR:"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad;
  for (const char *shot : {"a", "b1", "b2", "b3", "b4", "c0", "c1", "c2", "d1", "d2", "d3", "e", "hover"})
    EXPECT_TRUE(fs::exists(dir / (std::string(shot) + ".bmp"))) << shot;
}

}  // namespace
