// The pilot file: its layout, the loader's refusals, the saver's clamps and
// its safe replacement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lefile.h"
#include "graphics/messages.h"
#include "support/log_file.h"
#include "pilot_fixture.h"

namespace {

// Fields as the file's layout lists them: offset and size in bytes.
struct Layout {
  const char *name;
  i32 offset, size;
};
// The fields lie end to end, so each offset is the one before it plus that field's size, and
// resizing a field moves all that follow. Name takes 11 bytes from 236, which puts Rank at 247.
// From there on the 4-byte values are off their natural alignment and have to be read and written
// bytewise.
const Layout File_Layout[] = {
    {"Random_Seed", 0, 4},         {"Sound_Mode", 4, 4},          {"Sound_Volume", 8, 4},
    {"Music_Mode", 12, 4},         {"Music_Volume", 16, 4},       {"Spare_1", 20, 4},
    {"Settings", 24, 52},          {"Joystick_Calibration", 76, 40}, {"Control_Device", 116, 4},
    {"Control_Dead_Zone", 120, 4}, {"Control_Curve", 124, 4},     {"Control_Spare", 128, 4},
    {"Turn_Sensitivity", 132, 4},  {"Steer_Limit", 136, 4},       {"Start_View", 140, 4},
    {"View_Logic", 144, 8},        {"Display_Flag", 152, 4},      {"Spare_2", 156, 4},
    {"Invert_Pitch", 160, 4},      {"Image_Option", 164, 4},      {"Invulnerable", 168, 4},
    {"Volumes", 172, 28},          {"Display_Option", 200, 4},    {"Camera_Shake", 204, 4},
    {"Spare_3", 208, 16},          {"Video_Mode", 224, 4},        {"Spare_4", 228, 8},
    {"Name", 236, 11},             {"Rank", 247, 8},              {"Campaign_Statistics", 255, 36},
    {"Spare_5", 291, 4},           {"Spare_6", 295, 4},           {"Language", 299, 4},
    {"Rank_Points", 303, 8},       {"Game_Option_1", 311, 4},     {"Game_Option_2", 315, 4},
    {"Mission_No", 319, 4},        {"Game_Style", 323, 4},        {"Map_Scroll_Speed_X", 327, 4},
    {"Spare_7", 331, 4},           {"Map_Scroll_Speed_Y", 335, 4}, {"Spare_8", 339, 4},
    {"Fleet_Color", 343, 4},       {"Credits", 347, 4},           {"Unlim", 351, 4},
    {"Briefed", 355, 4},           {"Level", 359, 4},             {"Game_Option_3", 363, 4},
    {"Game_Option_4", 367, 4},     {"Nof_Fleets", 371, 4},        {"Spare_9", 375, 4},
    {"Fleet_Setting_1", 379, 4},   {"Fleet_Setting_2", 383, 4},   {"Nof_Laps", 387, 4},
    {"Unused", 391, 200},          {"Scratch_1", 591, 160},       {"Campaign_Race", 751, 4},
    {"Mission_Done", 755, 4016},   {"Campaign_Mission", 4771, 16}, {"Sector_Mission", 4787, 288},
    {"Sector_X", 5075, 288},       {"Sector_Y", 5363, 288},       {"Scratch_2", 5651, 160},
    {"Mission_Record", 5811, 6024},
};

// Searches the program's own field table by exact name and gives null for an unknown one.
// pilot_image dereferences the result unchecked, so the names in the test tables must be spelled
// as in Pilot_Fields.
const Pilot_Field *field(const char *name) {
  for (i32 k = 0; k < Nof_Pilot_Fields; k++)
    if (strcmp(Pilot_Fields[k].name, name) == 0) return &Pilot_Fields[k];
  return nullptr;
}

TEST(PilotLayout, EveryFieldAtItsOffsetAndTheRecordWhole) {
  // This has to stop the test on failure, because the loop below indexes File_Layout by the
  // program's field count and would run past its end if a field had been added there alone.
  ASSERT_EQ(Nof_Pilot_Fields, static_cast<i32>(std::size(File_Layout)));
  for (i32 k = 0; k < Nof_Pilot_Fields; k++) {
    EXPECT_STREQ(Pilot_Fields[k].name, File_Layout[k].name);
    EXPECT_EQ(Pilot_Fields[k].offset, File_Layout[k].offset) << File_Layout[k].name;
    EXPECT_EQ(Pilot_Fields[k].size(), File_Layout[k].size) << File_Layout[k].name;
  }
  // The last field ends at 5811 + 6024 = 11835, the size of the whole file. The short-file test
  // below relies on the same figure when it looks for 11834 bytes in the log.
  EXPECT_EQ(File_Layout[Nof_Pilot_Fields - 1].offset + File_Layout[Nof_Pilot_Fields - 1].size, PILOT_FILE_SIZE);

  // Values land little-endian at their places, the unaligned ones too.
  static Pilot_Record p;
  memset(&p, 0, sizeof p);
  p.Sound_Volume = 90;
  p.Settings[12] = 0x01020304;
  memcpy(p.Name, "ABCDEFGHIJ", 11);
  p.Rank[1] = 13;
  p.Rank_Points[0] = -2;
  p.Credits = 54321;
  p.Mission_Done[3][250] = 7;
  // The last sector of the last race: flat index 3 * 18 + 5 * 3 + 2 = 71 of 72, so its bytes start
  // at 4787 + 284 = 5071. Using the last element catches a wrong stride in any dimension, as
  // Mission_Done[3][250] and Mission_Record[250][5] do for their arrays.
  p.Sector_Mission[3][5][2] = 29;
  p.Sector_Y[1][2][0] = -70000;
  p.Mission_Record[250][5] = 0xA1B2C3D4;
  static u8 image[PILOT_FILE_SIZE];
  pack_pilot(p, image);
  EXPECT_EQ(get_le_u32(image + 8), 90u);
  EXPECT_EQ(get_le_u32(image + 72), 0x01020304u);
  EXPECT_EQ(memcmp(image + 236, "ABCDEFGHIJ", 11), 0);
  EXPECT_EQ(get_le_u32(image + 251), 13u);
  EXPECT_EQ(get_le_i32(image + 303), -2);
  EXPECT_EQ(get_le_u32(image + 347), 54321u);
  EXPECT_EQ(get_le_u32(image + 755 + (3 * 251 + 250) * 4), 7u);
  EXPECT_EQ(get_le_i32(image + 4787 + (3 * 18 + 5 * 3 + 2) * 4), 29);
  EXPECT_EQ(get_le_i32(image + 5363 + (1 * 18 + 2 * 3 + 0) * 4), -70000);
  EXPECT_EQ(get_le_u32(image + 11831), 0xA1B2C3D4u);
  static Pilot_Record back;
  unpack_pilot(image, &back);
  static u8 again[PILOT_FILE_SIZE];
  pack_pilot(back, again);
  // Comparing two packed images instead of the two records leaves padding inside the struct out of
  // it. A field that unpack_pilot dropped or misplaced would differ here if it was given a value
  // above.
  EXPECT_EQ(memcmp(image, again, sizeof image), 0);
}

TEST(PilotLayout, NamesBecomePlainFileNames) {
  // Letters, digits, hyphens and underscores survive; spaces, dots, slashes, backslashes and
  // colons are dropped, so no name can lead out of the folder. The last case has 54 characters and
  // is cut to 47 before the extension is added.
  struct {
    const char *name, *file;
  } cases[] = {
      {"_LAST_", "_LAST_.PIL"},
      {"", ".PIL"},
      {"Jean-Luc 2", "Jean-Luc2.PIL"},
      {"../../etc/passwd", "etcpasswd.PIL"},
      {"C:\\pilots\\ace.", "Cpilotsace.PIL"},
      {"AAAAAAAAAABBBBBBBBBBCCCCCCCCCCDDDDDDDDDDEEEEEEEEEEFFFF",
       "AAAAAAAAAABBBBBBBBBBCCCCCCCCCCDDDDDDDDDDEEEEEEE.PIL"},
  };
  for (const auto &c : cases) {
    // Five bytes beyond the name length: four for ".PIL" and one for the terminating zero.
    char file[PILOT_FILE_NAME_LENGTH + 5];
    pilot_file_name(c.name, file);
    EXPECT_STREQ(file, c.file) << c.name;
  }
}

// A valid file of the default pilot with one value changed.
std::string pilot_image(const char *name = nullptr, i32 index = 0, i64 value = 0) {
  // The record is static but is copied afresh from Pilot on each call, so a change made for one
  // case does not carry into the next. The image holds the defaults only if reset_pilot ran before
  // and Pilot was not altered since.
  static Pilot_Record p;
  p = Pilot;
  if (name) set_pilot_value(&p, *field(name), index, value);
  std::string bytes(PILOT_FILE_SIZE, '\0');
  pack_pilot(p, reinterpret_cast<u8 *>(bytes.data()));
  return bytes;
}

using PilotLoad = PilotFiles;

TEST_F(PilotLoad, AWholeRecordComesBackAndEachSaveHasANewSeed) {
  Pilot.Sound_Volume = 90;
  Pilot.Volumes[6] = 12;
  Pilot.Rank_Points[1] = -999;
  Pilot.Campaign_Mission[2] = 17;
  Pilot.Sector_X[3][5][2] = -123456;
  Pilot.Mission_Record[100][3] = 42;
  memcpy(Pilot.Name, "Ace", 4);
  Pilot.Scratch_1[3] = 9;   // cleared by every save
  static Pilot_Record kept;
  save_pilot("ACE");
  // Taken after the save, because the saver clears Scratch_1 in Pilot itself and not just in the
  // file. A copy made earlier would still hold the 9 and fail the comparison after loading.
  kept = Pilot;
  std::string first = read_text("ACE.PIL");
  save_pilot("ACE");
  std::string second = read_text("ACE.PIL");
  ASSERT_EQ(first.size(), static_cast<size_t>(PILOT_FILE_SIZE));
  ASSERT_EQ(second.size(), first.size());
  // The first four bytes are Random_Seed, the one field that may differ between two saves of an
  // unchanged pilot.
  EXPECT_NE(first.substr(0, 4), second.substr(0, 4));
  EXPECT_EQ(first.substr(4), second.substr(4));
  EXPECT_EQ(kept.Scratch_1[3], 0u);

  reset_pilot();
  EXPECT_EQ(load_pilot("ACE"), 1);
  // Starts at 1 to pass over Random_Seed: kept comes from the first save, while the file now on
  // disk carries the seed of the second.
  for (i32 k = 1; k < Nof_Pilot_Fields; k++) {
    const Pilot_Field &f = Pilot_Fields[k];
    for (i32 i = 0; i < f.count(); i++)
      ASSERT_EQ(pilot_value(Pilot, f, i), pilot_value(kept, f, i)) << f.name << " " << i;
  }
  // The generator goes on from the seed in the file.
  u32 seed = get_le_u32(reinterpret_cast<const u8 *>(second.data()));
  EXPECT_EQ(Pilot.Random_Seed, seed);
  // This draw must come straight after the load, with no other in between. Reseeding by hand with
  // the file's seed then has to give the same number, which shows that load_pilot seeded the
  // generator.
  i32 next = random_next();
  random_seed(seed);
  EXPECT_EQ(random_next(), next);
  EXPECT_EQ(pilot_exists("ACE"), 1);
  EXPECT_EQ(pilot_exists("NOBODY"), 0);
}

TEST_F(PilotLoad, AnyValueOutOfRangeRefusesTheWholeFile) {
  // Most values lie one step outside a bound, and the next test loads several of the bounds
  // themselves: Fleet_Color takes 15 but not 16, Campaign_Mission takes -1 but not -2. The index
  // is flat, so Sector_Mission 40 is [2][1][1] and 71 is the last sector.
  struct {
    const char *field;
    i32 index;
    i64 value;
  } cases[] = {
      {"Video_Mode", 0, 1},       {"Credits", 0, 9999},          {"Rank_Points", 1, 1000},
      {"Rank_Points", 0, -1000},  {"Sound_Volume", 0, 101},      {"Settings", 4, 0},
      {"Spare_3", 2, 15},         {"Start_View", 0, 2},          {"Fleet_Setting_1", 0, 15},
      {"Campaign_Race", 0, 4},    {"Campaign_Mission", 3, 30},   {"Campaign_Mission", 0, -2},
      {"Sector_Mission", 40, 30}, {"Sector_Mission", 71, -2},    {"Fleet_Color", 0, 16},
      {"Joystick_Calibration", 1, 32}, {"Joystick_Calibration", 1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    reset_pilot();
    std::string bytes = pilot_image(c.field, c.index, c.value);
    // Another change that would show if the file were taken.
    bytes[172] = 33;
    write_text("BAD.PIL", bytes);
    u32 reports = Nof_Error_Reports;
    // Three values tell the outcomes apart: 33 would mean the file was taken, 55 that the pilot
    // was left as it was, and 60 that the refusal put the defaults back.
    Pilot.Volumes[0] = 55;
    EXPECT_EQ(load_pilot("BAD"), 0);
    EXPECT_EQ(Pilot.Volumes[0], 60u);   // the defaults
    // A lower bound and not an exact count, since going back to the defaults lists the missions
    // and that can add reports of its own.
    EXPECT_GE(Nof_Error_Reports, reports + 2);   // the load error's two lines
  }
  // A file one byte short is refused the same way; a missing one silently.
  write_text("BAD.PIL", pilot_image().substr(0, PILOT_FILE_SIZE - 1));
  u32 reports = Nof_Error_Reports;
  EXPECT_EQ(load_pilot("BAD"), 0);
  EXPECT_GE(Nof_Error_Reports, reports + 2);
  EXPECT_NE(read_text("error.out").find("load_pilot BAD.PIL: 11834 bytes"), std::string::npos);
  // A missing file is no error; the defaults' mission list may report its own.
  std::string before = read_text("error.out");
  EXPECT_EQ(load_pilot("NOBODY"), 0);
  // The search starts at the last character of the old log, so only text added by this load
  // counts. With an empty log it starts at 0, as size() - 1 would wrap round to a huge position.
  EXPECT_EQ(read_text("error.out").find("NOBODY.PIL", before.size() > 0 ? before.size() - 1 : 0), std::string::npos);
}

TEST_F(PilotLoad, FixedFieldsAreMadeGoodAndBoundsAccepted) {
  std::string bytes = pilot_image("Music_Mode", 0, 0);
  static Pilot_Record p;
  unpack_pilot(reinterpret_cast<const u8 *>(bytes.data()), &p);
  p.Random_Seed = 0;
  // All 11 bytes are letters, so the field has no terminating zero. The loader keeps the first ten
  // and ends the name there instead of refusing the file.
  memcpy(p.Name, "ELEVENCHARS", 11);   // no end in the file
  p.Campaign_Mission[0] = -1;
  p.Sector_Mission[2][1][1] = 29;
  p.Fleet_Color = 15;
  p.Joystick_Calibration[1] = 31;
  p.Campaign_Race = 3;
  p.Rank_Points[0] = -999;
  pack_pilot(p, reinterpret_cast<u8 *>(bytes.data()));
  write_text("OK.PIL", bytes);
  EXPECT_EQ(load_pilot("OK"), 1);
  // The file holds 0 here. Music_Mode, a zero seed and an unended name are repaired on loading,
  // unlike the fields of the refusal test, where one bad value rejects everything.
  EXPECT_EQ(Pilot.Music_Mode, 3u);
  EXPECT_EQ(Pilot.Random_Seed, 0x5A5A5A5Au);
  EXPECT_STREQ(Pilot.Name, "ELEVENCHAR");
  EXPECT_EQ(Pilot.Fleet_Color, 15u);
  // The generator starts from the replaced seed.
  i32 next = random_next();
  random_seed(0x5A5A5A5Au);
  EXPECT_EQ(random_next(), next);
  // The settings are in force.
  EXPECT_EQ(memcmp(Current_Settings, Pilot.Settings, sizeof Pilot.Settings), 0);
}

TEST_F(PilotLoad, TheSaverBringsValuesOutOfRangeToTheirBounds) {
  Pilot.Start_View = 0;
  Pilot.Mission_No = 30;
  Pilot.Rank_Points[0] = 1500;
  Pilot.Rank_Points[1] = -1200;
  Pilot.Fleet_Setting_1 = 8;
  Pilot.Sector_Mission[1][0][0] = 35;
  save_pilot("CLAMP");
  // The checks read Pilot and not the file: the saver corrects the live record too. A value goes
  // to the bound it passed, so Fleet_Setting_1 rises from 8 to 16 and Mission_No falls from 30 to
  // 29.
  EXPECT_EQ(Pilot.Start_View, 3u);
  EXPECT_EQ(Pilot.Mission_No, 29u);
  EXPECT_EQ(Pilot.Rank_Points[0], 999);
  EXPECT_EQ(Pilot.Rank_Points[1], -999);
  EXPECT_EQ(Pilot.Fleet_Setting_1, 16u);
  EXPECT_EQ(Pilot.Sector_Mission[1][0][0], 29);
  static Pilot_Record p;
  i32 bytes;
  // Saver and loader must agree on the ranges. If the saver let through a value the loader
  // refuses, a pilot could be saved and never loaded again.
  EXPECT_EQ(read_pilot_file("CLAMP.PIL", &p, &bytes), PILOT_ACCEPTED);
  std::string log = read_log_file();
  EXPECT_NE(log.find("Rank_Points[1] -1200 saved as -999"), std::string::npos) << log;
}

TEST_F(PilotLoad, AFailedSaveIsReportedAndTheOldFileStaysWhole) {
  Pilot.Sound_Volume = 90;
  save_last_pilot();
  std::string old_last = read_text("_LAST_.PIL");
  // save_last_pilot also saves under the pilot's own name. That is empty after the reset, so the
  // second file is just ".PIL".
  EXPECT_EQ(read_text(".PIL").size(), static_cast<size_t>(PILOT_FILE_SIZE));   // no name set
  Pilot.Sound_Volume = 10;
  u32 reports = Nof_Error_Reports;
  // The failure is set for half the file, at byte 5917, so a saver that wrote straight over the
  // old file would leave it damaged. The fixture's TearDown switches the hook off again.
  set_atomic_write_hook(PILOT_FILE_SIZE / 2, ATOMIC_WRITE_FAIL);
  save_pilot("_LAST_");
  EXPECT_EQ(Nof_Error_Reports, reports + 1);
  EXPECT_EQ(read_text("_LAST_.PIL"), old_last);
  static Pilot_Record p;
  i32 bytes;
  ASSERT_EQ(read_pilot_file("_LAST_.PIL", &p, &bytes), PILOT_ACCEPTED);
  EXPECT_EQ(p.Sound_Volume, 90u);
}

TEST_F(PilotLoad, WithoutPilotFilesNothingIsReadOrWritten) {
  Pilot.Sound_Volume = 90;
  save_pilot("_LAST_");
  // Switched off only after a real save, so that there is a file load_last_pilot could wrongly
  // read and save_last_pilot could wrongly overwrite.
  Pilot_Files_On = 0;
  Pilot.Sound_Volume = 20;
  save_last_pilot();
  EXPECT_EQ(load_last_pilot(), 0);
  EXPECT_EQ(Pilot.Sound_Volume, 20u);
  // The reset had set device 1, so the 0 comes from load_last_pilot, which changes the device even
  // though it reads no file.
  EXPECT_EQ(Pilot.Control_Device, 0u);   // the keyboard: no device is looked for
  static Pilot_Record p;
  i32 bytes;
  ASSERT_EQ(read_pilot_file("_LAST_.PIL", &p, &bytes), PILOT_ACCEPTED);
  EXPECT_EQ(p.Sound_Volume, 90u);
  EXPECT_EQ(read_text(".PIL"), "");
}

TEST(PilotBenchmark, TheTicksOfTenDrawsChooseTheDetail) {
  static Pilot_Record kept;
  // This test runs without the PilotFiles fixture, so it has to keep the pilot and put it back
  // itself.
  kept = Pilot;
  struct {
    u32 ticks;
    u32 lighting, ship, object, background, cycling, shake;
  } cases[] = {{0, 4, 1, 1, 1, 1, 1},   {90, 4, 1, 1, 1, 1, 1},  {91, 4, 0, 1, 0, 1, 1},
               {181, 4, 0, 1, 0, 1, 1}, {182, 1, 0, 0, 0, 0, 0}, {5000, 1, 0, 0, 0, 0, 0}};
  for (const auto &c : cases) {
    // A value other than the expected 2, so the check below shows that choose_draw_settings writes
    // the mode for each tick count. The limits are 90 and 181 ticks: up to 90 all detail stays on,
    // 91 to 181 drops the ship and background settings, and from 182 everything is at its lowest.
    Pilot.Video_Mode = 7;
    choose_draw_settings(c.ticks);
    const u32 *s = Pilot.Settings;
    EXPECT_EQ(Pilot.Video_Mode, 2u);
    const u32 got[6] = {s[8], s[9], s[10], s[11], s[5], Pilot.Camera_Shake};
    const u32 want[6] = {c.lighting, c.ship, c.object, c.background, c.cycling, c.shake};
    for (i32 i = 0; i < 6; i++) EXPECT_EQ(got[i], want[i]) << c.ticks << " ticks, value " << i;
  }
  Pilot = kept;
}

}  // namespace
