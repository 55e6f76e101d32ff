// The campaign's whole road through the game binary: the start-up screens,
// the start menu, a new campaign for race 0 with its intro, the sector map,
// the briefing, mission 0 won by the typed command, the leave box, the
// results and the map again; then a second start that continues the
// campaign. What the player sees is read from the script's shots, what is
// kept from the pilot file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_run.h"

namespace fs = std::filesystem;

namespace {

using game_run::Picture;
using game_run::read_file;

// Where the pilot file keeps what the road changes (four-byte values).
constexpr size_t VIEW_LOGIC_AT = 144, MISSION_NO_AT = 319, MISSION_DONE_AT = 755, CAMPAIGN_MISSION_AT = 4771;
// SCORES.DAT: 254 tables of 15 entries of 24 bytes, an entry's first byte set when used.
constexpr size_t SCORE_TABLE_BYTES = 15 * 24, SCORES_SIZE = 254 * SCORE_TABLE_BYTES;
constexpr size_t SECTOR_MISSION_AT = 4787, SECTOR_X_AT = 5075, SECTOR_Y_AT = 5363, MISSION_RECORD_AT = 5811;
constexpr int CAMPAIGN_MISSIONS = 251, SECTOR_COLUMNS = 6, SECTOR_ROWS = 3;

int32_t value_at(const std::string &file, size_t at) {
  if (at + 4 > file.size()) return INT32_MIN;
  uint32_t v = 0;
  for (int k = 3; k >= 0; k--) v = v << 8 | (unsigned char)file[at + k];
  return (int32_t)v;
}

// The script's events one after another: each step waits `gap` ms after
// the last, so every screen has come up before its key.
struct Road {
  std::string text;
  int t = 1000;
  Road &at(int gap) { t += gap; return *this; }
  Road &line(const std::string &event) { text += std::to_string(t) + " " + event + "\n"; return *this; }
  Road &key(int code, int gap = 3500) {
    line("key down " + std::to_string(code)).at(10).line("key up " + std::to_string(code));
    return at(gap - 10);
  }
  Road &alt(int code, int gap = 3500) {
    line("key down 18").at(10).key(code, 20).line("key up 18");
    return at(gap - 30);
  }
  Road &click(int x, int y, int gap = 3500) {
    line("mouse move " + std::to_string(x) + " " + std::to_string(y)).at(100).line("mouse down left");
    at(100).line("mouse up left");
    return at(gap - 200);
  }
  // The key ring holds seven keys: the line is typed a few at a time.
  Road &type(const std::string &s) {
    for (size_t i = 0; i < s.size(); i += 5) line("text " + s.substr(i, 5)).at(300);
    return *this;
  }
  // Four pictures 110 ms apart: the blink (about 200 ms a phase) shows in both phases.
  Road &shots(const std::string &name) {
    for (int k = 0; k < 4; k++) line("shot " + name + std::to_string(k) + ".bmp").at(110);
    return at(500);
  }
  Road &shot(const std::string &name) { return line("shot " + name + ".bmp").at(300); }
};

bool reddish(int r, int g, int b) { return r > 100 && g < 60 && b < 60; }
bool bright_red(int r, int g, int b) { return r > 220 && g < 60 && b < 60; }
bool greenish(int r, int g, int b) { return g > 70 && r < 60 && b < 60; }

struct CampaignRoad : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = game_run::linked_data_folder("kvroad");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  int run(const std::string &script, const std::string &env = "") { return game_run::run_game(dir, script, env); }
  std::string pilot() { return read_file(dir / "_LAST_.PIL"); }
  Picture picture(const std::string &name) {
    Picture p;
    EXPECT_TRUE(p.load(dir / (name + ".bmp"))) << name;
    return p;
  }
  // Mission m's sector centre for race 0, as the map placed it.
  bool sector_of(const std::string &file, int m, int *x, int *y) {
    for (int c = 0; c < SECTOR_COLUMNS; c++)
      for (int w = 0; w < SECTOR_ROWS; w++) {
        size_t cell = (size_t)(c * SECTOR_ROWS + w) * 4;
        if (value_at(file, SECTOR_MISSION_AT + cell) != m) continue;
        *x = value_at(file, SECTOR_X_AT + cell);
        *y = value_at(file, SECTOR_Y_AT + cell);
        return true;
      }
    return false;
  }
  // The frame around a sector in each of the four pictures: how many of
  // its pixels pass the test.
  template <typename F>
  std::vector<int> frame_counts(const std::string &name, int x, int y, F test) {
    std::vector<int> n;
    for (int k = 0; k < 4; k++) {
      Picture p = picture(name + std::to_string(k));
      if (p.width == 0) return {};
      n.push_back(p.count(x - 29, y - 17, x + 29, y - 15, test) + p.count(x - 29, y + 15, x + 29, y + 17, test));
    }
    return n;
  }
  bool blinking(const std::string &name, int x, int y) {
    std::vector<int> bright = frame_counts(name, x, y, bright_red);
    if (bright.empty()) return false;
    int lit = 0;
    for (int n : bright) lit += n > 10 ? 1 : 0;
    return lit > 0 && lit < 4;
  }
  bool steady(const std::string &name, int x, int y, bool (*colour)(int, int, int)) {
    std::vector<int> n = frame_counts(name, x, y, colour), bright = frame_counts(name, x, y, bright_red);
    if (n.empty()) return false;
    for (size_t k = 0; k < n.size(); k++)
      if (n[k] < 20 || bright[k] > 10) return false;
    return true;
  }

  // A first start that leaves at its start menu: the pilot file it writes.
  std::string first_start() {
    EXPECT_EQ(run("1000 key down 27\n1010 key up 27\n3000 key down 18\n3010 key down 115\n3020 key up 115\n"
                  "3030 key up 18\n"),
              0)
        << read_file(dir / "stderr.txt");
    return pilot();
  }
};

// The typed command needs the cockpit: in battles only a pilot whose view
// logic is 5 keeps a ship to fly, so the first start's pilot is given it.
TEST_F(CampaignRoad, ANewCampaignsFirstMissionWonAndContinued) {
  std::string first = first_start();
  ASSERT_GT(first.size(), (size_t)MISSION_RECORD_AT + 24);
  for (int k = 0; k < 2; k++) first[VIEW_LOGIC_AT + 4 * k] = 5;
  fs::remove(dir / "_LAST_.PIL");
  std::ofstream(dir / "_LAST_.PIL", std::ios::binary) << first;

  Road road;
  // The notice, the logo, the ships under the title, the game intro.
  road.key(32).key(32).key(32).key(32);
  // Start menu: campaign; campaign menu: new campaign; the race choice.
  road.key(13).key(13).shot("race").key(13, 5000);
  // The campaign intro, then the sector map.
  road.key(32, 4000).shots("map").click(230, 426, 4500).shots("briefing");
  // The briefing's Enter plays; Escape from the command view to the cockpit.
  road.key(13, 4500).key(27, 2000).key(13, 500).type("kv:all-rivals-gone").key(13, 14000);
  // Won: the leave box's first button, the results, the map again.
  road.shot("won").alt(81).shot("leave").key(13, 3500).click(495, 426, 3500).shots("after").alt(115);
  ASSERT_EQ(run(road.text), 0) << read_file(dir / "stderr.txt");

  const std::string log = read_file(dir / "error.out");
  EXPECT_NE(log.find("SUCCESS: Ally fleet destroyed all enemy fleets"), std::string::npos);
  for (const char *message : {"Mission sector not found", "enemy race not found", "Error at line", "Error on mission",
                              "Invalid image"})
    EXPECT_EQ(log.find(message), std::string::npos) << message;

  // The race choice: the four races' ships in their quarters, OK below.
  Picture race = picture("race");
  ASSERT_GT(race.width, 0);
  for (int q = 0; q < 4; q++) {
    int x = 80 + 320 * (q % 2), y = 45 + 220 * (q / 2);
    EXPECT_GT(race.lit(x, y, x + 160, y + 130), 2000) << "race " << q;
  }
  EXPECT_GT(race.count(260, 439, 380, 477, reddish), 50);

  // The map: race 0's four missions in row 1, columns 1 to 4.
  const std::string kept = pilot();
  int x[8] = {}, y[8] = {};
  for (int m : {0, 2, 4, 6}) {
    ASSERT_TRUE(sector_of(kept, m, &x[m], &y[m])) << m;
    EXPECT_EQ(y[m], 66 + 222) << m;
    EXPECT_GE(x[m], 102 + 65) << m;
    EXPECT_LE(x[m], 4 * 102 + 65) << m;
  }
  for (int m : {1, 3, 5, 7}) EXPECT_FALSE(sector_of(kept, m, &x[m], &y[m])) << m;
  EXPECT_TRUE(blinking("map", x[0], y[0])) << "mission 0 is the next";
  EXPECT_TRUE(steady("map", x[2], y[2], reddish));
  Picture map = picture("map0");
  EXPECT_GT(map.count(84, 18, 380, 58, reddish), 30) << "mission 0's title";
  EXPECT_GT(map.count(8, 100, 326, 176, reddish), 30) << "its difficulty";
  EXPECT_GT(map.lit(400, 14, 626, 176), 2000) << "its picture";

  // The briefing: the title over the world's window, three buttons below.
  // A pilot with a ship to fly keeps it through the briefing: its world is
  // drawn all the same (the window's frame, grid and stars, not only the pointer).
  int titled = 0, world = 0;
  for (int k = 0; k < 4; k++) {
    Picture briefing = picture("briefing" + std::to_string(k));
    if (briefing.width == 0) continue;
    titled += briefing.count(42, 40, 598, 60, reddish) > 30 && briefing.count(42, 420, 598, 470, reddish) > 300;
    world += briefing.lit(42, 75, 598, 372) > 1500;
  }
  EXPECT_GT(titled, 0) << "the title and the buttons";
  EXPECT_GT(world, 0) << "the world in the window";

  // The results marked mission 0 done: mission 2 is the next.
  EXPECT_EQ(value_at(kept, CAMPAIGN_MISSION_AT), 0);
  EXPECT_EQ(value_at(kept, MISSION_DONE_AT), 1);
  EXPECT_EQ(value_at(kept, MISSION_NO_AT), 2);
  for (int m = 1; m < CAMPAIGN_MISSIONS; m++) EXPECT_EQ(value_at(kept, MISSION_DONE_AT + 4 * m), 0) << m;
  EXPECT_NE(kept.compare(MISSION_RECORD_AT, 24, first, MISSION_RECORD_AT, 24), 0) << "mission 0's record";
  // The score file: mission 0's best list holds the result, the next
  // mission's none.
  const std::string scores = read_file(dir / "SCORES.DAT");
  ASSERT_EQ(scores.size(), (size_t)SCORES_SIZE);
  EXPECT_EQ(scores[0], 1) << "table 0's first entry";
  EXPECT_EQ(scores[2 * SCORE_TABLE_BYTES], 0) << "table 2";
  EXPECT_TRUE(steady("after", x[0], y[0], greenish));
  EXPECT_TRUE(blinking("after", x[2], y[2]));

  // A second start: the campaign menu's first button continues, race 0's
  // map stands as it was left.
  Road again;
  again.key(32).key(32).key(32).key(32).key(13).key(13).key(13, 5000).shots("again").alt(115);
  ASSERT_EQ(run(again.text), 0) << read_file(dir / "stderr.txt");
  const std::string second = pilot();
  for (int m : {0, 2, 4, 6}) {
    int sx = 0, sy = 0;
    ASSERT_TRUE(sector_of(second, m, &sx, &sy)) << m;
    EXPECT_EQ(sx, x[m]) << m;
    EXPECT_EQ(sy, y[m]) << m;
  }
  EXPECT_EQ(value_at(second, CAMPAIGN_MISSION_AT), 0);
  EXPECT_TRUE(steady("again", x[0], y[0], greenish));
  EXPECT_TRUE(blinking("again", x[2], y[2]));
}

// The test shortcut plays its world as a mission no campaign has: won and
// left through the results, it marks no mission done and leaves the
// campaign's tables as they were.
TEST_F(CampaignRoad, AWonShortcutRunLeavesTheCampaignUntouched) {
  const std::string first = first_start();
  ASSERT_GT(first.size(), (size_t)MISSION_RECORD_AT + 24 * 29);
  Road road;
  road.key(27, 3000).key(13, 500).type("kv:all-rivals-gone").key(13, 14000).alt(81).key(13, 4000).alt(115);
  ASSERT_EQ(run(road.text, "KORVANE_WORLD=BATTLE"), 0) << read_file(dir / "stderr.txt");
  EXPECT_NE(read_file(dir / "error.out").find("SUCCESS: Ally fleet destroyed all enemy fleets"), std::string::npos);
  const std::string kept = pilot();
  ASSERT_EQ(kept.size(), first.size());
  EXPECT_EQ(kept.compare(MISSION_DONE_AT, 4 * 4 * CAMPAIGN_MISSIONS, first, MISSION_DONE_AT, 4 * 4 * CAMPAIGN_MISSIONS), 0)
      << "the done flags";
  EXPECT_EQ(kept.compare(MISSION_RECORD_AT, 24 * 29, first, MISSION_RECORD_AT, 24 * 29), 0) << "the tables of 0 to 28";
  for (int r = 0; r < 4; r++) EXPECT_EQ(value_at(kept, CAMPAIGN_MISSION_AT + 4 * r), -1) << r;
  // Its score goes to the shortcut's own table, none of the campaign's.
  const std::string scores = read_file(dir / "SCORES.DAT");
  ASSERT_EQ(scores.size(), (size_t)SCORES_SIZE);
  for (int t = 0; t < 29; t++) EXPECT_EQ(scores[(size_t)t * SCORE_TABLE_BYTES], 0) << "table " << t;
  EXPECT_EQ(scores[29 * SCORE_TABLE_BYTES], 1) << "table 29";
}

}  // namespace
