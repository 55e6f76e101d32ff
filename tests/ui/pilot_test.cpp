// The pilot's defaults, its progress reset and the campaign maps it starts.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/startup.h"
#include "support/random_script.h"
#include "ui/campaign.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"
#include "ui/services.h"

namespace {

struct PilotDefaults : ::testing::Test {
  void SetUp() override {
    // With every mission zeroed none is open to any race, so the campaign maps that a reset starts
    // stay empty and need no random draws.
    memset(Mission, 0, sizeof Mission);
    clear_random_script();
  }
  // A reset rescans the mission folder: none here, and the scan that finds
  // no mission asks to quit.
  void TearDown() override {
    // Draws left over from a failed test would otherwise be handed to whichever test runs next.
    clear_random_script();
    Quit_Flag = 0;
  }
};

TEST_F(PilotDefaults, ResetGivesEveryFieldItsDefault) {
  // Filling the record with a pattern makes a field the reset forgets show up as 0xA5A5A5A5, where
  // a zeroed record could pass for a default of 0.
  memset(&Pilot, 0xA5, sizeof Pilot);
  reset_pilot();
  struct {
    const char *field;
    // The values are copied when the table is built, so the table has to stand after reset_pilot.
    u32 value, want;
  } cases[] = {
      {"Random_Seed", Pilot.Random_Seed, 0x5A5A5A5Au}, {"Sound_Mode", Pilot.Sound_Mode, 1},
      {"Sound_Volume", Pilot.Sound_Volume, 100}, {"Music_Mode", Pilot.Music_Mode, 3},
      {"Music_Volume", Pilot.Music_Volume, 70}, {"Spare_1", Pilot.Spare_1, 0},
      {"Control_Device", Pilot.Control_Device, 1}, {"Control_Dead_Zone", Pilot.Control_Dead_Zone, 2},
      {"Control_Curve", Pilot.Control_Curve, 2}, {"Control_Spare", Pilot.Control_Spare, 3},
      {"Turn_Sensitivity", Pilot.Turn_Sensitivity, 55}, {"Steer_Limit", Pilot.Steer_Limit, 60},
      {"Start_View", Pilot.Start_View, 3}, {"View_Logic[0]", Pilot.View_Logic[0], 1},
      {"View_Logic[1]", Pilot.View_Logic[1], 1}, {"Display_Flag", Pilot.Display_Flag, 0},
      {"Invert_Pitch", Pilot.Invert_Pitch, 0}, {"Image_Option", Pilot.Image_Option, 2},
      {"Invulnerable", Pilot.Invulnerable, 0}, {"Display_Option", Pilot.Display_Option, 0},
      {"Camera_Shake", Pilot.Camera_Shake, 1}, {"Video_Mode", Pilot.Video_Mode, 2},
      {"Language", Pilot.Language, 0}, {"Game_Option_1", Pilot.Game_Option_1, 1},
      {"Game_Option_2", Pilot.Game_Option_2, 1}, {"Mission_No", Pilot.Mission_No, 1},
      {"Game_Style", Pilot.Game_Style, 0}, {"Map_Scroll_Speed_X", Pilot.Map_Scroll_Speed_X, 1000},
      {"Spare_7", Pilot.Spare_7, 1000}, {"Map_Scroll_Speed_Y", Pilot.Map_Scroll_Speed_Y, 1000},
      {"Fleet_Color", Pilot.Fleet_Color, 0}, {"Credits", Pilot.Credits, 25000}, {"Unlim", Pilot.Unlim, 0},
      {"Briefed", Pilot.Briefed, 0}, {"Level", Pilot.Level, 3}, {"Game_Option_3", Pilot.Game_Option_3, 0},
      {"Game_Option_4", Pilot.Game_Option_4, 0}, {"Nof_Fleets", Pilot.Nof_Fleets, 4},
      {"Fleet_Setting_1", Pilot.Fleet_Setting_1, 24}, {"Fleet_Setting_2", Pilot.Fleet_Setting_2, 6},
      {"Nof_Laps", Pilot.Nof_Laps, 1}, {"Campaign_Race", Pilot.Campaign_Race, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(c.value, c.want) << c.field;
  const u32 settings[13] = {0, 0, 0, 0, 10, 1, 1, 0, 2, 1, 1, 1, 0};
  for (i32 i = 0; i < 13; i++) EXPECT_EQ(Pilot.Settings[i], settings[i]) << "setting " << i;
  const u32 volumes[7] = {60, 100, 40, 60, 30, 70, 60};
  for (i32 i = 0; i < 7; i++) EXPECT_EQ(Pilot.Volumes[i], volumes[i]) << "volume " << i;
  for (i32 v : Pilot.Joystick_Calibration) EXPECT_EQ(v, 0);
  EXPECT_EQ(Pilot.Name[0], 0);
  // The two joined by OR are zero only if both are zero.
  EXPECT_EQ(Pilot.Rank[0] | Pilot.Rank[1], 0u);
  EXPECT_EQ(Pilot.Rank_Points[0] | Pilot.Rank_Points[1], 0);
  // Each race's campaign starts with nothing done and an empty map (no
  // mission is open here).
  for (i32 race = 0; race < 4; race++) {
    EXPECT_EQ(Pilot.Campaign_Mission[race], -1);
    // The full reset clears all the entries of a race, also those past the 30 campaign missions,
    // which reset_pilot_progress leaves alone.
    for (i32 m = 0; m < NOF_MISSIONS; m++) EXPECT_EQ(Pilot.Mission_Done[race][m], 0u);
    for (i32 c = 0; c < 6; c++)
      for (i32 r = 0; r < 3; r++) {
        // An empty sector is -1 and not 0, because 0 is itself a mission number.
        EXPECT_EQ(Pilot.Sector_Mission[race][c][r], -1);
        EXPECT_EQ(Pilot.Sector_X[race][c][r] | Pilot.Sector_Y[race][c][r], 0);
      }
  }
  for (const auto &record : Pilot.Mission_Record) {
    // Four of the six values start at 59, so clearing the records with zeros alone is not enough.
    const u32 want[6] = {0, 0, 59, 59, 59, 59};
    ASSERT_EQ(memcmp(record, want, sizeof want), 0);
  }
  EXPECT_EQ(Pilot_Control_Device.load(), 1);
}

TEST_F(PilotDefaults, ProgressResetKeepsTheOptionsAndClearsTheProgress) {
  reset_pilot();
  Pilot.Sound_Volume = 20;
  Pilot.Invert_Pitch = 1;
  Pilot.Rank[1] = 7;
  Pilot.Rank_Points[0] = -12;
  Pilot.Campaign_Statistics[8] = 5;
  Pilot.Spare_4[1] = 3;
  Pilot.Credits = 90000;
  Pilot.Level = 9;
  Pilot.Mission_Done[2][29] = 1;
  Pilot.Mission_Done[2][30] = 1;   // past the 30 missions: not the campaign's
  Pilot.Campaign_Mission[2] = 4;
  // The last record of the array, to catch a loop that stops short; its reset value is 59, not 0.
  Pilot.Mission_Record[250][3] = 12;
  reset_pilot_progress();
  EXPECT_EQ(Pilot.Sound_Volume, 20u);
  EXPECT_EQ(Pilot.Invert_Pitch, 1u);
  EXPECT_EQ(Pilot.Rank[1], 0u);
  EXPECT_EQ(Pilot.Rank_Points[0], 0);
  EXPECT_EQ(Pilot.Campaign_Statistics[8], 0u);
  EXPECT_EQ(Pilot.Spare_4[1], 0u);
  EXPECT_EQ(Pilot.Credits, 25000u);
  EXPECT_EQ(Pilot.Level, 3u);
  EXPECT_EQ(Pilot.Mission_Done[2][29], 0u);
  EXPECT_EQ(Pilot.Mission_Done[2][30], 1u);
  EXPECT_EQ(Pilot.Campaign_Mission[2], -1);
  EXPECT_EQ(Pilot.Mission_Record[250][3], 59u);
}

TEST_F(PilotDefaults, ControlDefaultsByDevice) {
  struct {
    i32 device;
    u32 want[6];   // device, dead zone, curve, spare, sensitivity, steer limit
  } cases[] = {{1, {1, 2, 2, 3, 55, 60}}, {2, {2, 0, 0, 3, 55, 99}}, {0, {0, 2, 1, 3, 55, 99}},
               {7, {0, 2, 1, 3, 55, 99}}, {-1, {0, 2, 1, 3, 55, 99}}};
  // The cases run one after another with no reset between them, so set_control_defaults must write
  // all six fields each time. Device 0 follows device 2 and has to bring the dead zone back from 0
  // to 2. The unknown devices 7 and -1 are stored as 0 and get its values.
  for (const auto &c : cases) {
    set_control_defaults(c.device);
    const u32 got[6] = {Pilot.Control_Device, Pilot.Control_Dead_Zone, Pilot.Control_Curve,
                        Pilot.Control_Spare, Pilot.Turn_Sensitivity, Pilot.Steer_Limit};
    for (i32 i = 0; i < 6; i++) EXPECT_EQ(got[i], c.want[i]) << "device " << c.device << " field " << i;
    EXPECT_EQ(Pilot_Control_Device.load(), static_cast<i32>(c.want[0]));
  }
}

TEST_F(PilotDefaults, OpenMissionsArePlacedOnTheRacesMap) {
  // Six missions open to race 1: the four highest take row 1 where their
  // draws fall, the next two are scattered; a draw on a taken sector draws
  // again.
  for (i32 m : {2, 5, 9, 11, 20, 29}) Mission[m].Race[1] = 1;
  // If the race were ignored, 25 would come second after 29 and shift all the later placements.
  Mission[25].Race[0] = 1;   // another race's mission
  // Mission 5 is to land on this very sector. Were the old 17 still there, the draw 0,0 would
  // count as taken and the script would no longer fit.
  Pilot.Sector_Mission[1][0][0] = 17;   // an old map is emptied first
  // Row 1 takes one draw per try: 4 places mission 29, 1 places 20, 1 is taken so 2 places 11, 2
  // is taken so 3 places 9. The scattered ones take a column and a row each: 0,0 for mission 5 and
  // 5,2 for mission 2. That makes ten draws.
  script_random_values({4, 1, 1, 2, 2, 3, 0, 0, 5, 2});
  place_campaign_missions(1);
  EXPECT_EQ(random_script_left(), 0);
  struct {
    i32 column, row, mission;
  } want[] = {{4, 1, 29}, {1, 1, 20}, {2, 1, 11}, {3, 1, 9}, {0, 0, 5}, {5, 2, 2}};
  i32 placed = 0;
  for (const auto &w : want) {
    EXPECT_EQ(Pilot.Sector_Mission[1][w.column][w.row], w.mission) << w.column << "," << w.row;
    // The position follows from the sector alone: column 4 gives X 4 * 102 + 65 = 473, and row 1
    // gives Y 66 + 222 = 288.
    EXPECT_EQ(Pilot.Sector_X[1][w.column][w.row], w.column * 102 + 65);
    EXPECT_EQ(Pilot.Sector_Y[1][w.column][w.row], w.row * 66 + 222);
  }
  // Counting the filled sectors over the whole map catches a mission placed twice or left from the
  // old map, which the checks of the six wanted sectors would miss.
  for (i32 c = 0; c < 6; c++)
    for (i32 r = 0; r < 3; r++) placed += Pilot.Sector_Mission[1][c][r] != -1;
  EXPECT_EQ(placed, 6);
  // Row 1's draws were asked in 1..4, the scattered ones over the map.
  const auto &asked = random_ranges_asked();
  ASSERT_EQ(asked.size(), 10u);
  EXPECT_EQ(asked[0], (std::pair<i32, i32>{1, 4}));
  // Six draws went to row 1, two of them repeats, so index 6 is the first scattered one. The
  // column is asked before the row, and swapping them would break the script above.
  EXPECT_EQ(asked[6], (std::pair<i32, i32>{0, 5}));
  EXPECT_EQ(asked[7], (std::pair<i32, i32>{0, 2}));
}

}  // namespace
