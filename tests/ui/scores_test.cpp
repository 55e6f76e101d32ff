// The score file: its layout, how a result enters a mission's table and
// the all-time lists, what a damaged or missing file gets, and a save that
// fails half-way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/lefile.h"
#include "results_fixture.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "support/log_file.h"

namespace {

// Builds score images by hand, writes them as SCORES.DAT, runs record_score or load_scores over
// them and compares the bytes that come back. The helpers work out offsets and fields themselves
// instead of calling the game's entry functions, so a layout mistake there cannot cancel itself
// out in a test. The order matters: a test first writes its image, then sets the result or the
// pilot's statistics, and then calls record_score, which merges them into the file on disk.
struct Scores_File : EndedMission {
  void SetUp() override {
    EndedMission::SetUp();
    memcpy(Pilot.Name, "Ace", 4);
    Result_Level = 5;
  }
  // The file as the tests write it.
  static std::vector<u8> image() { return std::vector<u8>(SCORES_FILE_SIZE, 0); }
  // The caller keeps table within 0..253 and k within 0..14, as nothing is checked here. A name of
  // up to 10 characters gets its end from the memset; 11 characters would fill the field and leave
  // it unended.
  static void put(std::vector<u8> &img, i32 table, i32 k, const char *name, i32 a, i32 b, i32 c) {
    u8 *e = img.data() + table * 360 + k * 24;
    e[0] = 1;
    memset(e + 1, 0, 11);
    memcpy(e + 1, name, strlen(name));
    put_le_i32(e + 12, a);
    put_le_i32(e + 16, b);
    put_le_i32(e + 20, c);
  }
  static void write(const std::vector<u8> &img) { write_text("SCORES.DAT", std::string(img.begin(), img.end())); }
  static std::string file() { return read_text("SCORES.DAT"); }
  // "NAME SCORE MINUTES SECONDS" of each used entry of a table in the file.
  static std::vector<std::string> table(i32 t) {
    const std::string f = file();
    std::vector<std::string> out;
    // A wrong size comes back as a one-line table, so the failing comparison prints the size and
    // the loop below never reads past the string.
    if (f.size() != static_cast<size_t>(SCORES_FILE_SIZE)) return {"the file is " + std::to_string(f.size()) + " bytes"};
    for (i32 k = 0; k < 15; k++) {
      const u8 *e = reinterpret_cast<const u8 *>(f.data()) + t * 360 + k * 24;
      if (e[0] == 0) continue;
      // The length is capped at 11 because a name in the file may lack its end, and the score's
      // bytes follow directly.
      out.push_back(std::string(reinterpret_cast<const char *>(e + 1), strnlen(reinterpret_cast<const char *>(e + 1), 11)) +
                    " " + std::to_string(get_le_i32(e + 12)) + " " + std::to_string(get_le_i32(e + 16)) + " " +
                    std::to_string(get_le_i32(e + 20)));
    }
    return out;
  }
  // Slots 3 and 4 are left as they were; the tests of the lists set just these seven.
  static void statistics(u32 seconds, u32 destroyed, u32 units, u32 shots, u32 hits, u32 races, u32 won) {
    u32 *st = Pilot.Campaign_Statistics;
    st[0] = seconds, st[1] = destroyed, st[2] = units, st[5] = shots, st[6] = hits, st[7] = races, st[8] = won;
  }
};

TEST_F(Scores_File, EntriesAndTablesLieWhereTheFileHasThem) {
  std::vector<u8> img = image();
  Score_Entry e{};
  e.Used = 1;
  memcpy(e.Name, "ABCDEFGHIJ", 11);
  e.Score = -2;
  e.Minutes = 0x01020304;
  e.Seconds = 77;
  put_score_entry(img.data(), 251, 1, e);
  // Table 251 starts at 251 * 360 = 90360, and entry 1 lies 24 bytes further on.
  const u8 *p = img.data() + 90360 + 24;
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(p + 1), 10), "ABCDEFGHIJ");
  EXPECT_EQ(p[11], 0);
  EXPECT_EQ(get_le_i32(p + 12), -2);
  // The low byte comes first: 0x01020304 is stored as 4, 3, 2, 1, whatever the machine's own
  // order.
  EXPECT_EQ(p[16], 4);
  EXPECT_EQ(p[19], 1);
  EXPECT_EQ(get_le_i32(p + 20), 77);
  // 254 tables of 15 entries of 24 bytes: 254 * 360 = 91440.
  EXPECT_EQ(SCORES_FILE_SIZE, 91440);
  struct Where {
    i32 table;
    size_t offset;
  } tables[] = {{0, 0}, {29, 10440}, {251, 90360}, {252, 90720}, {253, 91080}};
  for (const Where &w : tables) {
    std::vector<u8> one = image();
    put_score_entry(one.data(), w.table, 0, e);
    EXPECT_EQ(one[w.offset], 1) << w.table;
    EXPECT_EQ(get_score_entry(one.data(), w.table, 0).Seconds, 77) << w.table;
  }
  // Outside the image: nothing written, an empty entry read.
  std::vector<u8> none = image();
  put_score_entry(none.data(), 254, 0, e);
  // Entry 15 of table 0 would land on byte 360, the first entry of table 1, so the entry number
  // needs its own check besides the image's size.
  put_score_entry(none.data(), 0, 15, e);
  put_score_entry(none.data(), -1, 0, e);
  EXPECT_EQ(none, image());
  EXPECT_EQ(get_score_entry(img.data(), 251, 15).Used, 0);
  // An unended name is read as its first 10 characters.
  img[90360 + 24 + 11] = 'K';
  // The K has just overwritten the name's end at byte 11, so the reader has to supply an end of
  // its own.
  EXPECT_STREQ(get_score_entry(img.data(), 251, 1).Name, "ABCDEFGHIJ");
}

// The level decides first and the shorter time breaks a tie. Against Lou's level 5 at 3:10, a time
// of 2:50 goes before, an equal 3:10 goes after, and 4:00 still goes before Max, whose level is 4.
TEST_F(Scores_File, AWonResultGoesBeforeTheFirstItBeats) {
  struct Case {
    i32 minutes, seconds;
    std::vector<std::string> want;
  } cases[] = {
      {2, 50, {"Kim 7 9 0", "Ace 5 2 50", "Lou 5 3 10", "Max 4 1 0"}},
      {3, 10, {"Kim 7 9 0", "Lou 5 3 10", "Ace 5 3 10", "Max 4 1 0"}},
      {4, 0, {"Kim 7 9 0", "Lou 5 3 10", "Ace 5 4 0", "Max 4 1 0"}},
  };
  for (const Case &c : cases) {
    std::vector<u8> img = image();
    put(img, MISSION, 0, "Kim", 7, 9, 0);
    put(img, MISSION, 1, "Lou", 5, 3, 10);
    put(img, MISSION, 2, "Max", 4, 1, 0);
    write(img);
    ended_after(c.minutes, c.seconds);
    record_score();
    EXPECT_EQ(table(MISSION), c.want) << c.minutes << ":" << c.seconds;
  }
  // A full table (levels 20 down to 6, each at 1:00): level 10 in 0:30
  // goes before the 10 at 1:00 and the last entry falls off; a level
  // below them all stays out.
  std::vector<u8> img = image();
  for (i32 k = 0; k < 15; k++) put(img, MISSION, k, ("P" + std::to_string(k)).c_str(), 20 - k, 1, 0);
  write(img);
  Result_Level = 10;
  ended_after(0, 30);
  record_score();
  std::vector<std::string> full = table(MISSION);
  ASSERT_EQ(full.size(), 15u);
  EXPECT_EQ(full[9], "P9 11 1 0");
  // P10 held index 10 with level 20 - 10 = 10. Ace takes that place, P10 to P13 move down one, and
  // P14 with level 6 drops out.
  EXPECT_EQ(full[10], "Ace 10 0 30");
  EXPECT_EQ(full[11], "P10 10 1 0");
  EXPECT_EQ(full[14], "P13 7 1 0");
  Result_Level = 1;
  const std::string before = file();
  record_score();
  // Just the 30 mission tables are compared, because the all-time lists behind them are updated by
  // this call too.
  EXPECT_EQ(file().substr(0, 30 * 360), before.substr(0, 30 * 360));
}

TEST_F(Scores_File, APilotKeepsOnlyItsBestEntryInAMissionTable) {
  struct Case {
    const char *what;
    i32 old_level, old_minutes;
    std::vector<std::string> want;
  } cases[] = {
      {"a worse old entry goes", 3, 1, {"Kim 7 9 0", "Ace 5 2 0", "Lou 4 1 0"}},
      {"a better old entry stays", 6, 8, {"Kim 7 9 0", "Ace 6 8 0", "Lou 4 1 0"}},
  };
  for (const Case &c : cases) {
    std::vector<u8> img = image();
    put(img, MISSION, 0, "Kim", 7, 9, 0);
    // Ace is placed before or after Lou's level 4 according to the old level, so the starting
    // table is already in order.
    put(img, MISSION, c.old_level > 4 ? 1 : 2, "Ace", c.old_level, c.old_minutes, 0);
    put(img, MISSION, c.old_level > 4 ? 2 : 1, "Lou", 4, 1, 0);
    write(img);
    ended_after(2, 0);
    record_score();
    EXPECT_EQ(table(MISSION), c.want) << c.what;
  }
  // Later copies of the name go too, however many.
  std::vector<u8> img = image();
  for (i32 k = 0; k < 4; k++) put(img, MISSION, k, "Ace", 4, k, 0);
  write(img);
  ended_after(2, 0);
  record_score();
  EXPECT_EQ(table(MISSION), (std::vector<std::string>{"Ace 5 2 0"}));
}

TEST_F(Scores_File, OnlyAWonMissionOfTheTableEntersIt) {
  struct Case {
    const char *what;
    // 30 is the first number past the mission tables, 250 the last table before the all-time
    // lists, and 0xFFFFFFFF would be -1 as a signed index. Kim's level 1 would lose to Ace's 5, so
    // a result let in by mistake would show.
    u32 mission;
    i32 result;
  } cases[] = {{"lost", MISSION, 0}, {"mission 30", 30, 1}, {"mission 250", 250, 1}, {"no mission", 0xFFFFFFFFu, 1}};
  for (const Case &c : cases) {
    std::vector<u8> img = image();
    put(img, MISSION, 0, "Kim", 1, 9, 0);
    write(img);
    Pilot.Mission_No = c.mission;
    Mission_Result = c.result;
    record_score();
    const std::string f = file();
    ASSERT_EQ(f.size(), 91440u) << c.what;
    // The comparison stops at table 251, since the lists change even after a lost mission.
    EXPECT_EQ(f.substr(0, 251 * 360), std::string(img.begin(), img.begin() + 251 * 360)) << c.what;
  }
}

// The lists reuse the three numbers of an entry: destroyed, units and seconds in 251, shots, hits
// and seconds in 252, races, won and seconds in 253. The order follows a ratio, not the first
// number: 40 units in 120 seconds is 20 a minute, between Kim's 30 and Lou's 10.
TEST_F(Scores_File, TheAllTimeListsTakeThePilotsNewValuesAfterEveryMission) {
  std::vector<u8> img = image();
  put(img, 251, 0, "Kim", 900, 30, 60);   // 30 a minute
  put(img, 251, 1, "Ace", 100, 1, 600);   // the pilot's old entry
  put(img, 251, 2, "Lou", 500, 10, 60);   // 10
  put(img, 252, 0, "Kim", 100, 50, 60);   // 50 %
  put(img, 253, 0, "Lou", 4, 1, 60);      // 25 %
  put(img, 253, 1, "Ace", 1, 1, 60);      // 100 %: old, goes
  write(img);
  Mission_Result = 0;
  statistics(120, 600, 40, 80, 20, 3, 1);   // 20 a minute, 25 % hits, 33 % races won
  record_score();
  EXPECT_EQ(table(251), (std::vector<std::string>{"Kim 900 30 60", "Ace 600 40 120", "Lou 500 10 60"}));
  EXPECT_EQ(table(252), (std::vector<std::string>{"Kim 100 50 60", "Ace 80 20 120"}));
  // Unlike in a mission table, a better old entry does not stay: Ace's 100 % gives way to the new
  // 1 in 3, which still beats Lou's 1 in 4.
  EXPECT_EQ(table(253), (std::vector<std::string>{"Ace 3 1 120", "Lou 4 1 60"}));
  EXPECT_TRUE(table(MISSION).empty()) << "a lost mission";

  // No second played: no place in list A. Never fired: 0 %, still above
  // the empty places of list B.
  statistics(0, 0, 0, 0, 0, 0, 0);
  record_score();
  // Ace's earlier entry is removed although no new one replaces it.
  EXPECT_EQ(table(251), (std::vector<std::string>{"Kim 900 30 60", "Lou 500 10 60"}));
  EXPECT_EQ(table(252), (std::vector<std::string>{"Kim 100 50 60", "Ace 0 0 0"}));
  EXPECT_EQ(table(253), (std::vector<std::string>{"Lou 4 1 60", "Ace 0 0 0"}));
}

// A wrong Used byte or a short file costs the whole content, and message 408 is shown. A missing
// file is replaced without a message, while an unended name or surplus bytes at the end leave the
// entries in use.
TEST_F(Scores_File, ADamagedFileIsReplacedByAnEmptyOne) {
  std::vector<u8> good = image();
  put(good, MISSION, 0, "Kim", 9, 1, 0);
  std::vector<u8> bad_used = good;
  bad_used[MISSION * 360 + 24] = 7;   // entry 1: neither used nor empty
  std::vector<u8> long_name = good;
  memcpy(&long_name[MISSION * 360 + 1], "Kimberleyyy", 11);   // 11 characters, no end
  std::vector<u8> longer = good;
  longer.resize(91440 + 100, 0xEE);
  struct Case {
    const char *what;
    bool present;
    std::string bytes;
    bool reported;
    std::string first;   // the mission table's first entry after the result
  } cases[] = {
      {"missing", false, "", false, "Ace 5 0 0"},
      {"empty", true, "", true, "Ace 5 0 0"},
      {"one byte short", true, std::string(good.begin(), good.end() - 1), true, "Ace 5 0 0"},
      {"a Used of 7", true, std::string(bad_used.begin(), bad_used.end()), true, "Ace 5 0 0"},
      {"an unended name", true, std::string(long_name.begin(), long_name.end()), false, "Kimberleyy 9 1 0"},
      {"longer", true, std::string(longer.begin(), longer.end()), false, "Kim 9 1 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left a file behind, which would spoil the missing one.
    remove("SCORES.DAT");
    if (c.present) write_text("SCORES.DAT", c.bytes);
    Service_Recorder rec;
    u8 loaded[SCORES_FILE_SIZE];
    // The filler makes sure that the zeros expected below were put there by load_scores.
    memset(loaded, 0x55, sizeof loaded);
    load_scores(loaded);
    const auto shown = rec.calls_of("status_error_message");
    ASSERT_EQ(shown.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(shown[0].args, (std::vector<i32>{408}));
    }
    if (c.reported || !c.present) {
      EXPECT_EQ(std::vector<u8>(loaded, loaded + sizeof loaded), image());
      EXPECT_EQ(file(), std::string(91440, '\0')) << "written again, empty";
    }
    // The result enters as usual.
    ended_after(0, 0);
    record_score();
    const std::vector<std::string> t = table(MISSION);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], c.first);
  }
}

TEST_F(Scores_File, ASaveThatFailsHalfWayKeepsTheOldFile) {
  std::vector<u8> img = image();
  put(img, MISSION, 0, "Kim", 9, 1, 0);
  write(img);
  const std::string old = file();
  // 40000 lies inside the 91,440 bytes, so the save breaks off part-way. The hook is not cleared
  // here, and the later save is expected to succeed.
  set_atomic_write_hook(40000, ATOMIC_WRITE_FAIL);
  ended_after(1, 0);
  record_score();
  EXPECT_EQ(file(), old);
  EXPECT_NE(read_log_file().find("save_scores: SCORES.DAT not written"), std::string::npos);
  // A temporary file left behind is never read and the next save goes over it.
  write_text("SCORES.DAT.tmp", std::string(91440, '\x01'));
  u8 loaded[SCORES_FILE_SIZE];
  load_scores(loaded);
  // Had the temporary file been read, the buffer would hold bytes of 1 instead of Kim's entry.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(loaded), sizeof loaded), old);
  record_score();
  EXPECT_EQ(table(MISSION), (std::vector<std::string>{"Kim 9 1 0", "Ace 5 1 0"}));
  // The good save leaves no temporary file, and a missing file reads as empty text.
  EXPECT_EQ(read_text("SCORES.DAT.tmp"), "") << "renamed into place";
}

}  // namespace
