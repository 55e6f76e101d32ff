// The game binary headless through its menus: the first start, the sound
// options kept in "_LAST_.PIL" and read back by the next start, a damaged
// pilot file, the shortcut over a damaged file, help and leaving in play,
// the language choice. The pictures come from the script's shots.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_run.h"

namespace fs = std::filesystem;

namespace {

using game_run::Picture;
using game_run::read_file;

constexpr size_t PILOT_BYTES = 11835;

struct Menus : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = game_run::linked_data_folder("kvmenus");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  int run(const std::string &script, const std::string &env = "") { return game_run::run_game(dir, script, env); }
  // kvtool pilot's lines for the pilot file, and its exit code.
  std::string pilot_dump(int *code) {
    std::string command = "cd '" + dir.string() + "' && '" + std::string(KV_KVTOOL) + "' pilot _LAST_.PIL > pilot.txt";
    int status = std::system(command.c_str());
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return read_file(dir / "pilot.txt");
  }
  static bool has_line(const std::string &text, const std::string &line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
  }
  std::string log() { return read_file(dir / "error.out"); }

  static std::string key(int ms, int vk) {
    return std::to_string(ms) + " key down " + std::to_string(vk) + "\n" + std::to_string(ms + 10) + " key up " +
           std::to_string(vk) + "\n";
  }
  static std::string click(int ms, int x, int y) {
    return std::to_string(ms) + " mouse move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(ms + 100) + " mouse down left\n" + std::to_string(ms + 200) + " mouse up left\n";
  }
  static std::string shot(int ms, const std::string &name) { return std::to_string(ms) + " shot " + name + "\n"; }
  static std::string alt(int ms, int vk) {
    return std::to_string(ms) + " key down 18\n" + key(ms + 10, vk) + std::to_string(ms + 40) + " key up 18\n";
  }
  // From the start menu to the sound options: extras, options, sound.
  static std::string to_sound_options(int ms) {
    return click(ms, 320, 220) + click(ms + 2500, 320, 100) + click(ms + 5000, 552, 147);
  }
  // From the sound options' OK back out of the options menu and the extras.
  static std::string back_to_start_menu(int ms) {
    return click(ms, 196, 426) + click(ms + 2500, 262, 426) + click(ms + 5000, 320, 400);
  }
};

// Lit and reddish: the menus' labels and frames.
bool reddish(int r, int g, int b) { return r > 100 && g < 60 && b < 60; }

TEST_F(Menus, TheSoundOptionsAreKeptInThePilotFileAndReadBackByTheNextStart) {
  // The first start: Escape at the notice, the start menu, the effects
  // volume ten steps down, OK, back, quit with Y past the two slides.
  std::string script = key(1000, 27) + shot(4000, "menu.bmp") + to_sound_options(4100) + shot(11000, "sound.bmp");
  for (int k = 0; k < 10; k++) script += std::to_string(11500 + 100 * k) + " text -\n";
  script += shot(13000, "lowered.bmp") + back_to_start_menu(13100) + click(21000, 320, 400) +
            shot(23000, "quit.bmp") + std::to_string(23100) + " text Y\n" + shot(24500, "slide1.bmp") +
            key(25000, 32) + shot(26500, "slide2.bmp") + key(27000, 32);
  ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
  Picture menu, sound;
  ASSERT_TRUE(menu.load(dir / "menu.bmp"));
  ASSERT_TRUE(sound.load(dir / "sound.bmp"));
  // Six buttons down the middle; the sound options' panel and its OK.
  for (int b = 0; b < 6; b++) EXPECT_GT(menu.count(90, 80 + 60 * b, 550, 120 + 60 * b, reddish), 200) << b;
  EXPECT_GT(sound.lit(120, 80, 520, 385), 2000);
  EXPECT_GT(sound.lit(150, 408, 243, 445), 200);
  EXPECT_TRUE(fs::exists(dir / "slide2.bmp"));
  int code = 0;
  std::string dump = pilot_dump(&code);
  EXPECT_EQ(code, 0) << dump;
  EXPECT_TRUE(has_line(dump, "8 Sound_Volume 90")) << dump;
  EXPECT_TRUE(has_line(dump, "accepted")) << dump;

  // The second start reads it: no load error, and the options saved again
  // keep 90 (a refused file would have given the defaults, 100).
  fs::remove(dir / "error.out");
  script = key(1000, 27) + to_sound_options(4000) + shot(11000, "again.bmp") + back_to_start_menu(11500) +
           click(19500, 320, 400) + std::to_string(21500) + " text Y\n" + key(23000, 32) + key(24500, 32);
  ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
  EXPECT_EQ(log().find("_LAST_.PIL"), std::string::npos) << "no load error";
  EXPECT_TRUE(fs::exists(dir / "again.bmp"));
  dump = pilot_dump(&code);
  EXPECT_TRUE(has_line(dump, "8 Sound_Volume 90")) << dump;
  EXPECT_TRUE(has_line(dump, "accepted")) << dump;
}

TEST_F(Menus, ADamagedPilotFileIsReportedAndReplacedByTheDefaults) {
  // A start and Alt+F4 at the start menu leave a whole default file.
  ASSERT_EQ(run(key(1000, 27) + alt(3000, 115)), 0) << read_file(dir / "stderr.txt");
  const std::string whole = read_file(dir / "_LAST_.PIL");
  ASSERT_EQ(whole.size(), PILOT_BYTES);
  struct {
    const char *what;
    size_t size;
    size_t at;   // a byte set to 1, or past the end for none
  } cases[] = {{"one byte short", PILOT_BYTES - 1, PILOT_BYTES}, {"Video_Mode 1", PILOT_BYTES, 224}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = whole.substr(0, c.size);
    if (c.at < damaged.size()) {
      damaged[c.at] = 1;
      for (size_t k = 1; k < 4; k++) damaged[c.at + k] = 0;
    }
    fs::remove(dir / "_LAST_.PIL");
    std::ofstream(dir / "_LAST_.PIL", std::ios::binary) << damaged;
    fs::remove(dir / "error.out");
    // Each line of the message waits for a key; then the first start's
    // path (about seven seconds of notes), the notice, the start menu.
    std::string script = shot(500, "message.bmp") + key(1000, 32) + key(2000, 32) + key(13000, 27) +
                         shot(16000, "menu.bmp") + alt(16500, 115);
    ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
    std::string l = log();
    EXPECT_NE(l.find("Could not load the file '_LAST_.PIL'"), std::string::npos);
    EXPECT_NE(l.find("set_language 0"), std::string::npos) << "the first start's path";
    Picture message, menu;
    ASSERT_TRUE(message.load(dir / "message.bmp"));
    ASSERT_TRUE(menu.load(dir / "menu.bmp"));
    EXPECT_GT(message.count(0, 460, 639, 479, reddish), 50) << "the message on the status line";
    EXPECT_GT(menu.count(90, 380, 550, 420, reddish), 200) << "the quit button";
    int code = 0;
    std::string dump = pilot_dump(&code);
    EXPECT_EQ(code, 0) << dump;
    EXPECT_TRUE(has_line(dump, "8 Sound_Volume 100")) << dump;
    EXPECT_TRUE(has_line(dump, "accepted")) << dump;
  }
}

TEST_F(Menus, TheShortcutPlaysAtOnceWithAMissingOrDamagedPilotFile) {
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    fs::remove(dir / "_LAST_.PIL");
    if (damaged) std::ofstream(dir / "_LAST_.PIL", std::ios::binary) << std::string(PILOT_BYTES - 1, '\0');
    fs::remove(dir / "error.out");
    ASSERT_EQ(run(shot(1000, "play.bmp") + alt(1500, 115), "KORVANE_WORLD=RING"), 0)
        << read_file(dir / "stderr.txt");
    std::string l = log();
    EXPECT_NE(l.find("start_mission: world RING"), std::string::npos);
    EXPECT_EQ(l.find("set_language"), std::string::npos) << "no language choice";
    EXPECT_EQ(l.find("measure_draw_time"), std::string::npos) << "no benchmark";
    EXPECT_EQ(l.find("Could not load the file '_LAST_.PIL'") != std::string::npos, damaged);
    Picture play;
    ASSERT_TRUE(play.load(dir / "play.bmp"));
    EXPECT_GT(play.lit(0, 0, 639, 479), 5000);
  }
}

// "?" in the cockpit pauses and opens help; its next page, OK, and play
// goes on in the cockpit; Alt+Q's box leaves the mission for the results
// and the start menu.
TEST_F(Menus, HelpInTheCockpitAndLeavingTheMission) {
  std::string script = key(1000, 113) + std::to_string(2000) + " text ?\n" + shot(3500, "help1.bmp") +
                       click(3600, 218, 412) + shot(5000, "help2.bmp") + click(5100, 426, 412) +
                       shot(6500, "resumed.bmp") + alt(7000, 81) + shot(8500, "leave.bmp") +
                       click(8600, 320, 160) + shot(10500, "results.bmp") + key(11000, 13) + key(13000, 27) +
                       shot(16000, "menu.bmp") + alt(16500, 115);
  ASSERT_EQ(run(script, "KORVANE_WORLD=RING"), 0) << read_file(dir / "stderr.txt");
  Picture help1, help2, resumed, leave, results, menu;
  ASSERT_TRUE(help1.load(dir / "help1.bmp"));
  ASSERT_TRUE(results.load(dir / "results.bmp"));
  ASSERT_TRUE(menu.load(dir / "menu.bmp"));
  ASSERT_TRUE(help2.load(dir / "help2.bmp"));
  ASSERT_TRUE(resumed.load(dir / "resumed.bmp"));
  ASSERT_TRUE(leave.load(dir / "leave.bmp"));
  // Red text fills the help panel on both pages, which differ.
  EXPECT_GT(help1.count(5, 5, 634, 385, reddish), 3000);
  EXPECT_GT(help2.count(5, 5, 634, 385, reddish), 2000);
  EXPECT_NE(help1.bytes, help2.bytes);
  // The leave box's two buttons: 455 over 454.
  EXPECT_GT(leave.count(90, 140, 550, 180, reddish), 200);
  EXPECT_GT(leave.count(90, 200, 550, 240, reddish), 200);
  std::string l = log();
  size_t help_view = l.find("SELECT_VIEW( 0 )");
  ASSERT_NE(help_view, std::string::npos) << "help's way back to play";
  EXPECT_NE(l.find("AFTER Current_View = 3", help_view), std::string::npos) << "the cockpit again";
  // The results' title; OK, then Escape at the next mission's choice: the
  // start menu.
  EXPECT_GT(results.count(100, 5, 539, 49, reddish), 200);
  for (int b = 0; b < 6; b++) EXPECT_GT(menu.count(90, 80 + 60 * b, 550, 120 + 60 * b, reddish), 200) << b;
}

// The options menu's language button: French, kept in the file; the next
// start answers its quit box's "O".
TEST_F(Menus, TheLanguageChoiceIsKeptForTheNextStart) {
  std::string script = key(1000, 27) + click(4100, 320, 220) + click(6600, 320, 100) + click(9100, 392, 297) +
                       shot(11000, "languages.bmp") + click(11100, 320, 220) + shot(14000, "french.bmp") +
                       alt(14500, 115);
  ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
  Picture languages;
  ASSERT_TRUE(languages.load(dir / "languages.bmp"));
  EXPECT_GT(languages.count(90, 140, 550, 180, reddish), 200);
  EXPECT_GT(languages.count(90, 200, 550, 240, reddish), 200);
  EXPECT_NE(log().find("set_language 1"), std::string::npos);
  int code = 0;
  std::string dump = pilot_dump(&code);
  EXPECT_TRUE(has_line(dump, "299 Language 1")) << dump;
  EXPECT_TRUE(has_line(dump, "accepted")) << dump;

  // "O" quits in French: the slides take the two spaces and the game ends
  // before the late shot.
  script = key(1000, 27) + click(4000, 320, 400) + std::to_string(6000) + " text O\n" + key(7500, 32) +
           key(9000, 32) + shot(11000, "late.bmp") + alt(11500, 115);
  ASSERT_EQ(run(script), 0) << read_file(dir / "stderr.txt");
  EXPECT_FALSE(fs::exists(dir / "late.bmp"));
}

}  // namespace
