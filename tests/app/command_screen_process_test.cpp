// The game binary headless over CLASHC: the command screen played with the
// mouse from the map (the clicks of "CLASHC.KEY" up to the attack on the
// enemy's gate, then the camera's sliders, a right-button drag and Space),
// a picture after each act, then Alt+F4. The game runs in real time: each
// act waits until the log shows that the one before is done (the script's
// wait on a file this test writes), so a slow machine shifts the acts but
// loses no click.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_run.h"
#include "support/scratch_dir.h"
#include "support/log_file.h"

namespace fs = std::filesystem;

namespace {

struct CommandScreenRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = game_run::linked_data_folder("kvcommand");
    ASSERT_FALSE(dir.empty());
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
  // Each act starts once the log holds (count times) what the act before
  // it left; the waits come before the events of their time.
  struct Gate {
    long at;
    const char *file, *line;
    size_t count;
  } gates[] = {
      {0, "ready", "start_mission: the player's ship is object", 1},
      {3400, "pages", "unit button 1 (Ctrl+right)", 1},
      {6900, "drag", "command page 0", 1},
      {14900, "camera", "command click: mode 0", 2},
  };
  std::ostringstream script;
  size_t g = 0;
  for (const auto &[t, text] : events) {
    for (; g < std::size(gates) && gates[g].at <= t; g++) script << gates[g].at << " wait " << gates[g].file << "\n";
    script << text << "\n";
  }
  int status = -1000;
  std::atomic<bool> done{false};
  std::thread game([&] {
    status = game_run::run_game(dir, script.str(), "KORVANE_WORLD=CLASHC");
    done = true;
  });
  // Two minutes at most; then every wait is let go so the game ends.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  size_t released = 0;
  while (!done && released < std::size(gates)) {
    const std::string so_far = read_log_file((dir / "error.out").string());
    size_t seen = 0;
    for (size_t at = so_far.find(gates[released].line); at != std::string::npos;
         at = so_far.find(gates[released].line, at + 1))
      seen++;
    if (seen >= gates[released].count || std::chrono::steady_clock::now() > limit) {
      if (seen < gates[released].count) ADD_FAILURE() << "never logged: " << gates[released].line;
      std::ofstream(dir / gates[released].file) << "go\n";
      released++;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  game.join();
  ASSERT_NE(status, -1000);
  EXPECT_EQ(status, 0) << read_text((dir / "stderr.txt").string());

  const std::string log = read_log_file((dir / "error.out").string());
  for (const char *wanted : {"unit button 1 (left): queued 1,", "unit button 1 (left): queued 2,",
                             "unit button 1 (right): queued 1,", "unit button 1 (Ctrl+left): queued 1, standing 3,",
                             "unit button 1 (Ctrl+right): queued 1, standing 2,", "upgrade 2: level 2",
                             "command page 3", "command page 4", "command page 5", "command page 1",
                             "command page 2", "command page 0", "command click: mode 0", "command click: mode 5"})
    EXPECT_NE(log.find(wanted), std::string::npos) << wanted;
  for (const char *bad : {"set_window", "Map field", "Wrong version", "Could not load", "ERR:"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad;
  for (const char *shot : {"a", "b1", "b2", "b3", "b4", "c0", "c1", "c2", "d1", "d2", "d3", "e", "hover"}) {
    const fs::path bmp = dir / (std::string(shot) + ".bmp");
    EXPECT_TRUE(fs::exists(bmp)) << shot;
    // KV_KEEP_PICTURES=FOLDER keeps the pictures to be looked at.
    std::error_code ec;
    if (const char *keep = getenv("KV_KEEP_PICTURES"))
      fs::copy_file(bmp, fs::path(keep) / bmp.filename(), fs::copy_options::overwrite_existing, ec);
  }
}

}  // namespace
