// The game binary end to end: a scripted headless run that presses Alt+F4.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "support/log_file.h"

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path &p) { return read_text(p.string()); }

struct GameRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvgame-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(KV_BUILD_DATA_DIR, dir, fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs the game in dir with the script; returns its exit status.
  // Escape at the start-up notice skips the start-up screens.
  int run(const std::string &script, const std::string &audio = "SDL_AUDIODRIVER=dummy") {
    std::ofstream(dir / "run.script") << "100 key down 27\n110 key up 27\n" << script;
    std::string command = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy " + audio + " KORVANE_SCRIPT=run.script '" +
                          std::string(KV_GAME) + "' > stdout.txt 2> stderr.txt";
    int status = std::system(command.c_str());
    if (!WIFEXITED(status)) return -1000;
    return (int)(signed char)WEXITSTATUS(status);
  }
};

TEST_F(GameRun, AltF4EndsANormalRunAfterTheWholeStartUp) {
  ASSERT_EQ(run("500 key down 18\n510 key down 115\n520 key up 115\n530 key up 18\n"), 0)
      << read_file(dir / "stderr.txt") << read_log_file((dir / "error.out").string());

  std::vector<std::string> log = read_log_lines((dir / "error.out").string());
  const std::vector<std::string> trace = {
    "Init library...", "Init MIDI...", "Find all Direct Draw devices available...", "Init Direct Draw...",
    "Init Direct Sound...", "After Init Direct Sound...", "First Lock...", "After first Lock...",
    "init_program1()...", "clear_screen...", "init_program2()...", "init_program() done...",
    "direct_sound_play()...", "setup.cfg...", "init_for_background_loop()...",
    "init_for_background_loop() done...", "background_loop()...",
  };
  size_t at = 0;
  for (const std::string &want : trace) {
    size_t found = at;
    while (found < log.size() && log[found] != want) found++;
    ASSERT_LT(found, log.size()) << "missing or out of order: " << want;
    at = found + 1;
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "First Lock failed..."), 0);

  // Every placeholder reached is named once.
  std::map<std::string, int> placeholders;
  for (const std::string &line : log)
    if (line.rfind("placeholder: ", 0) == 0) placeholders[line]++;
  for (const auto &[line, n] : placeholders) EXPECT_EQ(n, 1) << line;

  // The shutdown sequence ran: its closing notices are on standard output.
  std::vector<std::string> out = text_lines(read_file(dir / "stdout.txt"));
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[out.size() - 4], out[out.size() - 2]);
  EXPECT_EQ(out[out.size() - 3], out[out.size() - 1]);
  EXPECT_NE(out[out.size() - 4], out[out.size() - 3]);
}

TEST_F(GameRun, AnEmptyScriptQuitsAtOnce) {
  EXPECT_EQ(run("# nothing to press\n"), 0) << read_file(dir / "stderr.txt");
  std::string log = read_log_file((dir / "error.out").string());
  EXPECT_NE(log.find("background_loop()..."), std::string::npos);
}

// Through SDL's own audio path: its disk driver writes what our callback
// hands it, which must be what the device consumed of the ring, byte for
// byte, and the menu music must be in it.
TEST_F(GameRun, TheSdlAudioDevicePlaysTheMenuMusic) {
  ASSERT_EQ(run("3000 key down 18\n3010 key down 115\n3020 key up 115\n3030 key up 18\n",
                "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=played.raw KORVANE_SOUND_CAPTURE=captured.wav"),
            0)
      << read_file(dir / "stderr.txt") << read_log_file((dir / "error.out").string());
  std::string played = read_file(dir / "played.raw"), captured = read_file(dir / "captured.wav");
  ASSERT_GT(captured.size(), 44u);
  // About three seconds of 22,050 Hz stereo 16-bit frames.
  EXPECT_GT(played.size(), 2u * 22050 * 4);
  // The device may take one more chunk or two while it closes.
  std::string consumed = captured.substr(44);
  size_t n = std::min(played.size(), consumed.size());
  EXPECT_LE(std::max(played.size(), consumed.size()) - n, 2u * 2048);
  EXPECT_TRUE(played.compare(0, n, consumed, 0, n) == 0) << "the device played other bytes than it consumed";
  bool heard = false;
  for (size_t at = 0; at + 1 < played.size() && !heard; at += 2) heard = played[at] != 0 || played[at + 1] != 0;
  EXPECT_TRUE(heard);
}

}  // namespace
