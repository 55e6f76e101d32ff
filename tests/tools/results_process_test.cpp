// kvtool sim --results over our battle, protect and race worlds, each in a
// copy of the data folder: the mission's result, the local player's place
// and the level, then the score file the run leaves (run twice, the same
// bytes); no pilot file is written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/lefile.h"
#include "data_copy_fixture.h"
#include "ui/pilot.h"

namespace fs = std::filesystem;

namespace {

// The world of a run outside the campaign plays as mission 29.
constexpr int TABLE = 29;
// 254 tables of 15 entries of 24 bytes.
constexpr size_t SCORES_SIZE = 254 * 15 * 24;

struct Entry {
  int used = 0;
  std::string name;
  int a = 0, b = 0, c = 0;
};

struct Sim_Run {
  int status = -1;
  std::string out;
  long stage = -1, won = -1;                       // the END line
  long result = -1, place = -2, level = -1;        // the RESULT line
  bool result_last = false;                        // it closes the output
};

struct ResultsRun : Data_Copy_Test {
  Sim_Run sim(const std::string &args) {
    const std::string command =
        "cd '" + dir.string() + "' && '" + KV_KVTOOL + "' sim " + args + " --every 100000 > out.txt 2> err.txt";
    Sim_Run r;
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read(dir / "out.txt");
    std::istringstream lines(r.out);
    std::string line, last;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      std::string word;
      long steps = 0;
      f >> word;
      if (word == "END") f >> steps >> r.stage >> r.won;
      if (word == "RESULT") f >> r.result >> r.place >> r.level;
      last = word;
    }
    r.result_last = last == "RESULT";
    return r;
  }
  std::string scores() { return read(dir / "SCORES.DAT"); }
  // A run that played to the end: its RESULT line, and the whole score
  // file it left (an empty text when it is short).
  std::string expect_result(const Sim_Run &r, long result, long place, long level) {
    EXPECT_EQ(r.status, 0) << read(dir / "err.txt");
    EXPECT_EQ(r.stage, 8);
    EXPECT_EQ(r.result, result);
    EXPECT_EQ(r.place, place);
    EXPECT_EQ(r.level, level);
    const std::string file = scores();
    EXPECT_EQ(file.size(), SCORES_SIZE);
    return file.size() == SCORES_SIZE ? file : "";
  }
  // The same run again, from the score file as the caller left it: the
  // same lines and the same bytes.
  void expect_repeated(const std::string &args, const Sim_Run &first, const std::string &file) {
    const Sim_Run again = sim(args);
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(scores(), file);
  }
  static Entry entry(const std::string &file, int table, int k) {
    Entry e;
    if (file.size() < SCORES_SIZE) return e;
    const u8 *p = reinterpret_cast<const u8 *>(file.data()) + table * 360 + k * 24;
    e.used = p[0];
    e.name.assign(reinterpret_cast<const char *>(p + 1), strnlen(reinterpret_cast<const char *>(p + 1), 11));
    e.a = get_le_i32(p + 12);
    e.b = get_le_i32(p + 16);
    e.c = get_le_i32(p + 20);
    return e;
  }
  static int used_in(const std::string &file, int table) {
    int n = 0;
    for (int k = 0; k < 15; k++) n += entry(file, table, k).used != 0;
    return n;
  }
  // Any mission table but the given one holding an entry.
  static int other_mission_tables_used(const std::string &file, int except) {
    int n = 0;
    for (int t = 0; t <= 250; t++)
      if (t != except) n += used_in(file, t);
    return n;
  }
  bool pilot_file_written() {
    for (const auto &e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.size() >= 4 && strcasecmp(n.c_str() + n.size() - 4, ".PIL") == 0) return true;
    }
    return false;
  }
  // The file's bytes with one entry written.
  static std::string with(std::string file, int table, int k, const Entry &e) {
    if (file.size() < SCORES_SIZE) file.assign(SCORES_SIZE, '\0');
    u8 *p = reinterpret_cast<u8 *>(file.data()) + table * 360 + k * 24;
    p[0] = static_cast<u8>(e.used);
    memset(p + 1, 0, 11);
    memcpy(p + 1, e.name.data(), std::min<size_t>(e.name.size(), 10));
    put_le_i32(p + 12, e.a);
    put_le_i32(p + 16, e.b);
    put_le_i32(p + 20, e.c);
    return file;
  }
  void put_scores(const std::string &bytes) { std::ofstream(dir / "SCORES.DAT", std::ios::binary) << bytes; }
  static std::string default_pilot_name() {
    const Pilot_Record kept = Pilot;
    reset_pilot();
    std::string name(Pilot.Name, strnlen(Pilot.Name, 10));
    Pilot = kept;
    return name;
  }
};

int seconds_of(const Entry &e) { return e.b * 60 + e.c; }

TEST_F(ResultsRun, AWonBattleEntersItsTableAndTheThreeLists) {
  const std::string args = "BATTLE.WOR --steps 12000 --no-fleet-ai --results";
  const Sim_Run first = sim(args);
  const std::string file = expect_result(first, 1, 0, 10);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(first.won, 1);
  EXPECT_TRUE(first.result_last);
  const Entry won = entry(file, TABLE, 0);
  EXPECT_EQ(won.used, 1);
  EXPECT_EQ(won.name, default_pilot_name());
  EXPECT_EQ(won.a, 10);
  // The mission clock: at least a second, at most the steps played.
  EXPECT_GT(seconds_of(won), 0);
  EXPECT_LE(seconds_of(won), 12000 * 6 / 91);
  EXPECT_GE(won.c, 0);
  EXPECT_LT(won.c, 60);
  EXPECT_EQ(used_in(file, TABLE), 1);
  EXPECT_EQ(other_mission_tables_used(file, TABLE), 0);
  // One mission played: the pilot's statistics are this mission's.
  for (int list : {251, 252, 253}) {
    EXPECT_EQ(used_in(file, list), 1) << list;
    const Entry e = entry(file, list, 0);
    EXPECT_EQ(e.name, won.name) << list;
    EXPECT_EQ(e.c, seconds_of(won)) << "seconds played, list " << list;
  }
  const Entry a = entry(file, 251, 0), b = entry(file, 252, 0), c = entry(file, 253, 0);
  EXPECT_EQ(a.b, 2) << "the two enemy fighters";
  EXPECT_GT(a.a, 0) << "their value";
  EXPECT_LE(b.b, b.a) << "hits of the shots fired";
  EXPECT_EQ(c.a, 0) << "no race";
  EXPECT_EQ(c.b, 0);
  EXPECT_FALSE(pilot_file_written());

  // Again from no file: the same lines, the same bytes.
  fs::remove(dir / "SCORES.DAT");
  expect_repeated(args, first, file);

  // Another seed alone, then after the first: one entry, the shorter time.
  fs::remove(dir / "SCORES.DAT");
  const Sim_Run other = sim(args + " --seed 2");
  ASSERT_EQ(other.result, 1);
  const int other_time = seconds_of(entry(scores(), TABLE, 0));
  put_scores(file);
  sim(args + " --seed 2");
  const std::string both = scores();
  EXPECT_EQ(used_in(both, TABLE), 1);
  EXPECT_EQ(seconds_of(entry(both, TABLE, 0)), std::min(seconds_of(won), other_time));
  EXPECT_FALSE(pilot_file_written());
}

TEST_F(ResultsRun, ALostProtectionChangesNoMissionTableButRefreshesTheLists) {
  const std::string name = default_pilot_name();
  // Someone's result in the mission's table, the pilot's old entries in
  // the lists, beside others'.
  std::string before = with("", TABLE, 0, {1, "Kim", 7, 3, 0});
  before = with(before, 251, 0, {1, "Kim", 100, 10, 60});
  before = with(before, 251, 1, {1, name, 50, 1, 600});
  before = with(before, 252, 0, {1, name, 10, 10, 600});
  before = with(before, 253, 0, {1, "Kim", 2, 1, 60});
  before = with(before, 253, 1, {1, name, 1, 1, 600});
  put_scores(before);
  const std::string args = "PROTECT.WOR --steps 12000 --results";
  const Sim_Run r = sim(args);
  const std::string file = expect_result(r, 0, 0, 10);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(r.won, 0);
  EXPECT_EQ(file.substr(0, 251 * 360), before.substr(0, 251 * 360)) << "no mission table changes";
  // The old entries are gone; the new ones carry this run's statistics.
  EXPECT_EQ(entry(file, 251, 0).name, "Kim");
  for (int k = 1; k < 15; k++) {
    const Entry e = entry(file, 251, k);
    if (e.used) {
      EXPECT_NE(e.c, 600) << "the old list A entry";
    }
  }
  const Entry b = entry(file, 252, 0), c = entry(file, 253, 1);
  EXPECT_EQ(used_in(file, 252), 1);
  EXPECT_EQ(b.name, name);
  EXPECT_GT(b.c, 0);
  EXPECT_LT(b.c, 600) << "this mission's seconds";
  EXPECT_EQ(entry(file, 253, 0).name, "Kim");
  EXPECT_EQ(c.name, name);
  EXPECT_EQ(c.c, b.c);
  EXPECT_EQ(c.a, 0);
  EXPECT_FALSE(pilot_file_written());

  put_scores(before);
  expect_repeated(args, r, file);
}

TEST_F(ResultsRun, ARaceIsPlacedByTheRacersTimes) {
  const std::string args = "RACE.WOR --script RACE.KEY --no-fleet-ai --results";
  const Sim_Run r = sim(args);
  // The player's ship at full speed beats both racers of fleet 1.
  const std::string file = expect_result(r, 1, 0, 10);
  ASSERT_FALSE(file.empty());
  const Entry won = entry(file, TABLE, 0), c = entry(file, 253, 0);
  EXPECT_EQ(used_in(file, TABLE), r.result == 1 ? 1 : 0);
  EXPECT_EQ(won.a, 10);
  EXPECT_GT(seconds_of(won), 0);
  EXPECT_EQ(c.a, 1) << "one race run";
  EXPECT_EQ(c.b, 1) << "and won";
  EXPECT_EQ(c.c, seconds_of(won)) << "the race's time played";
  EXPECT_EQ(other_mission_tables_used(file, TABLE), 0);
  EXPECT_FALSE(pilot_file_written());

  fs::remove(dir / "SCORES.DAT");
  expect_repeated(args, r, file);
}

TEST_F(ResultsRun, WithoutTheOptionNothingIsAddedNorWritten) {
  const Sim_Run r = sim("BATTLE.WOR --steps 12000 --no-fleet-ai");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.out.find("RESULT"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "SCORES.DAT"));
}

}  // namespace
