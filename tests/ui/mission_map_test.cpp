// Mission map files: the statements the list reads up to the mission kind,
// the whole file's pages, labels, lines and markers, and what a damaged or
// missing file leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/objtypes.h"
#include "core/tokens.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "platform/startup.h"
#include "support/scratch_dir.h"
#include "ui/language.h"
#include "ui/missions.h"
#include "ui/pilot.h"

namespace {

class MissionMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvmap"));
    init_definition_reader();
    register_definition_keywords();
    for (i32 k = 0; k < PALETTE_ENTRIES; ++k) Palette_Pixel[k] = static_cast<u16>(2000 + k);
    std::memset(&Mission[3], 0, sizeof Mission[3]);
    std::memset(&Mission[0], 0, sizeof Mission[0]);
    std::memset(&Mission[SHORTCUT_MISSION], 0, sizeof Mission[SHORTCUT_MISSION]);
    Quit_Flag = 0;
    Language = 0;
  }
  void TearDown() override {
    Quit_Flag = 0;
    dir.leave();
  }
  // Reads the text as mission 3's map file for race 1.
  u32 read(const std::string &text, i32 mode) {
    write_text("MIS3_1.B0", text);
    u32 errors = Nof_Error_Reports;
    load_mission_map("MIS3_1.B0", 3, 1, mode);
    return Nof_Error_Reports - errors;
  }
  ScratchDir dir;
};

TEST_F(MissionMap, TheListReadsTheTitleAndStopsAtTheKind) {
  struct Case {
    const char *what;
    const char *text;
    u32 type;
    const char *title;
    bool reported;
  } cases[] = {
      {"title then kind", "MISSION_TITLE = \"Gates of the ring\"\nMISSION_TYPE = 1\nMISSION_TITLE \"later\"\n", 1,
       "Gates of the ring", 0},
      {"30 characters fit", "MISSION_TITLE \"123456789012345678901234567890\" MISSION_TYPE 4", 4,
       "123456789012345678901234567890", 0},
      {"31 characters do not", "MISSION_TITLE \"1234567890123456789012345678901\" MISSION_TYPE 4", 4, "", 1},
      {"a title that is no string", "MISSION_TITLE 12 MISSION_TYPE 2", 2, "", 1},
      {"statements before the kind", "PAGE 1 TEXT 5 6 \"Sun\" LINES \"a\" \"b\" YOU 1 2 ROUGE MISSION_TYPE 5", 5, "",
       0},
      {"no kind at all", "MISSION_TITLE \"Lost\"\nPAGE 1\n", 9, "Lost", 1},
      {"a kind after an unknown statement", "MISSION_TITLE \"Cut\" SATELLITES 3 MISSION_TYPE 1", 9, "Cut", 1},
      {"an empty file", "", 9, "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Mission[3].Type = 9;   // kept when no kind is read
    std::strcpy(Mission[3].Title[1], "old");
    EXPECT_EQ(read(c.text, 1) > 0, c.reported);
    EXPECT_EQ(Mission[3].Type, c.type);
    EXPECT_STREQ(Mission[3].Title[1], c.title);
    EXPECT_EQ(Quit_Flag, 0);
  }
}

TEST_F(MissionMap, AMissingFileIsSilentInTheListAndFatalWhenRead) {
  Mission[3].Type = 4;
  u32 errors = Nof_Error_Reports;
  load_mission_map("NOWHERE.B0", 3, 1, 1);
  EXPECT_EQ(Nof_Error_Reports, errors);
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_EQ(Mission[3].Type, 4u);
  load_mission_map("NOWHERE.B0", 3, 1, 0);
  EXPECT_EQ(Quit_Flag, 1);
  // Outside the tables nothing is read or written.
  Quit_Flag = 0;
  load_mission_map("NOWHERE.B0", 30, 0, 0);
  load_mission_map("NOWHERE.B0", 3, 4, 0);
  load_mission_map("NOWHERE.B0", -1, 0, 0);
  EXPECT_EQ(Quit_Flag, 0);
}

TEST_F(MissionMap, TheWholeFileFillsThePage) {
  std::string text = "MISSION_TYPE 0\nPAGE 3\n";
  for (i32 k = 1; k <= 9; ++k) text += "TEXT " + std::to_string(k) + " " + std::to_string(10 * k) + " \"L" + std::to_string(k) + "\"\n";
  text += "TEXT x 7 \"Kept\"\nTEXT 1 2 \"this label is far too long\"\n";
  text += "LINES \"one\" \"two\"\nLEGEND \"Suns\"\nLINES \"three\"\nLEGEND \"a legend name of too many letters\"\n";
  text += "PLANETS 1 2 ROUGE 3 4 VIOLET 5 6 12 7 8 BLEU\nYOU = 9 9 VERT\nSUNS 1 1 JAUNE\n";
  EXPECT_EQ(read(text, 0), 0u);
  const Mission_Map_Record &mm = Mission_Map;
  for (i32 k = 0; k < 7; ++k) {
    EXPECT_EQ(mm.Label[k].X, k + 1);
    EXPECT_EQ(std::string(mm.Label[k].Text), "L" + std::to_string(k + 1));
  }
  // Labels 8 and 9 and the next one share the eighth entry; x of "x" is not
  // stored; the long label leaves the text empty.
  EXPECT_STREQ(mm.Label[7].Text, "");
  EXPECT_EQ(mm.Label[7].X, 1);
  EXPECT_EQ(mm.Label[7].Y, 2);
  EXPECT_EQ(mm.Nof_Line, 3);
  EXPECT_STREQ(mm.Line[2], "three");
  EXPECT_EQ(mm.Nof_Legend, 2);
  EXPECT_STREQ(mm.Legend_Name[0], "Suns");
  EXPECT_EQ(mm.Legend_First_Line[0], 2);
  EXPECT_STREQ(mm.Legend_Name[1], "");
  EXPECT_EQ(mm.Legend_First_Line[1], 3);
  struct {
    const Mission_Map_Marker &m;
    i32 x, y, entry;
  } markers[] = {{mm.Planets[0], 1, 2, 50}, {mm.Planets[1], 3, 4, 14}, {mm.Planets[2], 5, 6, 14},
                 {mm.Planets[3], 7, 8, 230}, {mm.You[0], 9, 9, 158},   {mm.Suns[0], 1, 1, 68}};
  for (const auto &m : markers) {
    EXPECT_EQ(m.m.X, m.x);
    EXPECT_EQ(m.m.Y, m.y);
    EXPECT_EQ(m.m.Colour, Palette_Pixel[m.entry]);
  }
  // Read again, PAGE restarts the labels at the first entry.
  EXPECT_EQ(read("PAGE 1 TEXT 4 4 \"again\"", 0), 0u);
  EXPECT_STREQ(Mission_Map.Label[0].Text, "again");
  EXPECT_STREQ(Mission_Map.Label[1].Text, "");
}

TEST_F(MissionMap, OverlongListsEndTheFile) {
  // A fifth planet: the list's message and nothing more is read.
  EXPECT_EQ(read("PLANETS 1 1 ROUGE 2 2 ROUGE 3 3 ROUGE 4 4 ROUGE 5 5 ROUGE\nYOU 7 7 VERT\n", 0), 1u);
  EXPECT_EQ(Mission_Map.You[0].X, 0);
  // Fifty lines: stored, Nof_Line 49, the file ends; 49 lines go on.
  auto lines = [](i32 n) {
    std::string t = "LINES";
    for (i32 k = 0; k < n; ++k) t += " \"l" + std::to_string(k) + "\"";
    return t + "\nYOU 7 7 VERT\n";
  };
  read(lines(50), 0);
  EXPECT_EQ(Mission_Map.Nof_Line, 49);
  EXPECT_STREQ(Mission_Map.Line[49], "l49");
  EXPECT_EQ(Mission_Map.You[0].X, 0);
  read(lines(49), 0);
  EXPECT_EQ(Mission_Map.Nof_Line, 49);
  EXPECT_EQ(Mission_Map.You[0].X, 7);
  // A line of 63 characters is stored empty and ends the file.
  read("LINES \"a\" \"" + std::string(63, 'x') + "\" \"b\"\nYOU 7 7 VERT\n", 0);
  EXPECT_EQ(Mission_Map.Nof_Line, 1);
  EXPECT_STREQ(Mission_Map.Line[1], "");
  EXPECT_EQ(Mission_Map.You[0].X, 0);
}

TEST_F(MissionMap, AWorldsKindComesFromItsMapFile) {
  // A world of its own plays as mission 29, which no campaign mission uses.
  write_text("ARENA.B0", "MISSION_TITLE \"Arena\" MISSION_TYPE 4\n");
  write_text("ARENA.B1", "MISSION_TITLE \"Arene\" MISSION_TYPE 4\n");
  Pilot.Mission_No = 3;
  read_world_kind("ARENA");
  const Mission_Record &m = Mission[SHORTCUT_MISSION];
  EXPECT_EQ(Pilot.Mission_No, 29u);
  EXPECT_EQ(m.Defined, 1u);
  EXPECT_EQ(m.Type, 4u);
  EXPECT_STREQ(m.Title[0], "Arena");
  EXPECT_EQ(Mission[3].Defined, 0u);
  Language = 1;
  read_world_kind("ARENA");
  EXPECT_STREQ(m.Title[0], "Arene");
  // Without a map file the world is a battle; a damaged one too.
  read_world_kind("NOMAP");
  EXPECT_EQ(m.Type, 0u);
  EXPECT_STREQ(m.Title[0], "");
  write_text("BROKEN.B1", "MISSION_TITLE \"Broken\" MISSION_TYPE\n");
  read_world_kind("BROKEN");
  EXPECT_EQ(m.Type, 0u);
  Pilot.Mission_No = 1;
}

}  // namespace
