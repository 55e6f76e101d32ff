// The campaign's bookkeeping: the mission list from the map files present,
// each race's sector map (placement, difficulty, the drawn map with its
// links and blinking mission), the next mission, the fleets of a mission
// and their credits, and the battle music's choice.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/fleetdef.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/scratch_dir.h"
#include "ui/campaign.h"
#include "ui/fleetchoice.h"
#include "ui/language.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"
#include "ui/startmission.h"
#include "world/neighbours.h"

namespace {

struct Campaign : ::testing::Test {
  ScratchDir dir;
  Pilot_Record saved_pilot;
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvcampaign"));
    std::filesystem::create_directory("MAPS");
    init_definition_reader();
    register_definition_keywords();
    saved_pilot = Pilot;
    memset(Mission, 0, sizeof Mission);
    memset(Pilot.Mission_Done, 0, sizeof Pilot.Mission_Done);
    for (i32 r = 0; r < 4; r++) Pilot.Campaign_Mission[r] = -1;
    empty_maps();
    Pilot.Campaign_Race = 0;
    Pilot.Mission_No = 0;
    Pilot.Game_Style = 0;
    Quit_Flag = 0;
    Language = 0;
    Mission_Kind = 1;
    clear_random_script();
    reset_sector_map_state();
    Game_Time = 0;
  }
  void TearDown() override {
    Pilot = saved_pilot;
    memset(Mission, 0, sizeof Mission);
    Quit_Flag = 0;
    Game_Time = 0;
    Game_Chosen = 0;
    Last_Battle_Music = 0;
    clear_random_script();
    init_game_fleets();
    dir.leave();
  }
  static void empty_maps() {
    for (i32 r = 0; r < 4; r++)
      for (i32 c = 0; c < NOF_SECTOR_COLUMNS; c++)
        for (i32 w = 0; w < NOF_SECTOR_ROWS; w++) {
          Pilot.Sector_Mission[r][c][w] = -1;
          Pilot.Sector_X[r][c][w] = Pilot.Sector_Y[r][c][w] = 0;
        }
  }
  // Mission m in sector (c, w) of the race's map, at the placement's centre.
  static void place(i32 r, i32 m, i32 c, i32 w) {
    Pilot.Sector_Mission[r][c][w] = m;
    Pilot.Sector_X[r][c][w] = c * 102 + 65;
    Pilot.Sector_Y[r][c][w] = w * 66 + 222;
  }
};

TEST_F(Campaign, TheListHoldsEveryMissionOfTheMapFilesPresent) {
  write_text("MAPS/MIS3_1.B0", "MISSION_TITLE \"Three for one\" MISSION_TYPE 0\n");
  write_text("MAPS/MIS3_2.B0", "MISSION_TITLE \"Three for two\" MISSION_TYPE 1\n");
  write_text("MAPS/MIS3_2.B1", "MISSION_TITLE \"Trois pour deux\" MISSION_TYPE 1\n");
  write_text("MAPS/MIS5_0.B0", "MISSION_TYPE 4\n");   // no title: open, untitled
  write_text("MAPS/MIS29_3.B0", "MISSION_TITLE \"Last\" MISSION_TYPE 0\n");
  write_text("MAPS/MIS29.WOR", "not a world");         // a bad header: reported, still open
  const u32 reports = Nof_Error_Reports;
  get_list_of_mission();
  EXPECT_EQ(Nof_Error_Reports - reports, 1u);
  EXPECT_EQ(Quit_Flag, 0);
  struct {
    i32 m;
    u32 defined, races[4], type;
  } want[] = {{3, 1, {0, 1, 1, 0}, 1}, {5, 1, {1, 0, 0, 0}, 4}, {29, 1, {0, 0, 0, 1}, 0}, {4, 0, {0, 0, 0, 0}, 0}};
  for (const auto &w : want) {
    SCOPED_TRACE(w.m);
    EXPECT_EQ(Mission[w.m].Defined, w.defined);
    for (i32 r = 0; r < 4; r++) EXPECT_EQ(Mission[w.m].Race[r], w.races[r]) << r;
    EXPECT_EQ(Mission[w.m].Type, w.type);
  }
  i32 defined = 0;
  for (const Mission_Record &m : Mission) defined += m.Defined;
  EXPECT_EQ(defined, 3);
  // The highest race read last sets the kind; each race keeps its title.
  EXPECT_STREQ(Mission[3].Title[1], "Three for one");
  EXPECT_STREQ(Mission[3].Title[2], "Three for two");
  EXPECT_STREQ(Mission[5].Title[0], "");
  // In French only the French files count.
  Language = 1;
  get_list_of_mission();
  EXPECT_EQ(Mission[3].Race[1], 0u);
  EXPECT_EQ(Mission[3].Race[2], 1u);
  EXPECT_STREQ(Mission[3].Title[2], "Trois pour deux");
  EXPECT_EQ(Mission[5].Defined, 0u);
}

TEST_F(Campaign, NoMapFileAtAllShowsItsMessageAndQuits) {
  const u32 reports = Nof_Error_Reports;
  get_list_of_mission();
  EXPECT_EQ(Nof_Error_Reports - reports, 1u);
  EXPECT_EQ(Quit_Flag, 1);
}

TEST_F(Campaign, EighteenMissionsFillTheMapAndANineteenthFindsNoSector) {
  for (i32 m = 0; m < 19; m++) Mission[m].Race[2] = 1;
  random_seed(7);
  const u32 reports = Nof_Error_Reports;
  place_campaign_missions(2);
  EXPECT_EQ(Nof_Error_Reports - reports, 1u);
  std::set<i32> placed;
  for (i32 c = 0; c < NOF_SECTOR_COLUMNS; c++)
    for (i32 w = 0; w < NOF_SECTOR_ROWS; w++) placed.insert(Pilot.Sector_Mission[2][c][w]);
  EXPECT_EQ(placed.size(), 18u);
  EXPECT_EQ(placed.count(-1), 0u);
  // The highest missions are placed first: the lowest is left off.
  EXPECT_EQ(placed.count(0), 0u);
  // The four highest take row 1, columns 1..4.
  for (i32 c = 1; c <= 4; c++) EXPECT_GE(Pilot.Sector_Mission[2][c][1], 15) << c;
}

TEST_F(Campaign, ADifficultyCountsTheUndoneAndDoneNeighbours) {
  struct {
    const char *what;
    i32 column, row;
    std::vector<std::pair<i32, i32>> undone, done;   // neighbour sectors
    i32 want;
  } cases[] = {
      {"eight undone around", 2, 1, {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}, {}, 10},
      {"three done, none undone", 2, 1, {}, {{1, 0}, {3, 1}, {2, 2}}, 1},
      {"alone", 4, 1, {}, {}, 2},
      {"a corner's three undone", 0, 0, {{1, 0}, {0, 1}, {1, 1}}, {}, 5},
      {"two undone, one done", 5, 2, {{4, 2}, {5, 1}}, {{4, 1}}, 3},
      {"far sectors do not count", 0, 1, {{2, 1}, {3, 0}}, {{5, 2}}, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    empty_maps();
    memset(Pilot.Mission_Done, 0, sizeof Pilot.Mission_Done);
    place(0, 20, c.column, c.row);
    i32 m = 0;
    for (const auto &s : c.undone) place(0, m++, s.first, s.second);
    for (const auto &s : c.done) {
      Pilot.Mission_Done[0][m] = 1;
      place(0, m++, s.first, s.second);
    }
    EXPECT_EQ(mission_difficulty(20), c.want);
  }
}

TEST_F(Campaign, AMissionWithoutASectorHasDifficultyTwoAndOneMessagePerScreen) {
  place(0, 4, 1, 1);
  const u32 reports = Nof_Error_Reports;
  i32 column = 9, row = 9;
  EXPECT_FALSE(find_mission_sector(6, &column, &row));
  EXPECT_EQ(column, 9);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(mission_difficulty(6), 2);
  EXPECT_EQ(Nof_Error_Reports - reports, 1u);
  begin_sector_map_screen();
  EXPECT_EQ(mission_difficulty(6), 2);
  EXPECT_EQ(Nof_Error_Reports - reports, 2u);
  EXPECT_TRUE(find_mission_sector(4, &column, &row));
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);
}

struct Sector_Picture : Campaign {
  std::vector<u16> pixels = std::vector<u16>(640 * 480, 0);
  void SetUp() override {
    Campaign::SetUp();
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    push_graphic_output();
    set_graphic_output(reinterpret_cast<u8 *>(pixels.data()), 640, 480, 640 * 2);
    for (Mission_Record &m : Mission) m.Image_No = -1;
  }
  void TearDown() override {
    pop_graphic_output();
    Campaign::TearDown();
  }
  u16 at(i32 x, i32 y) const { return pixels[static_cast<size_t>(y) * 640 + x]; }
  static u16 rgb(u32 r, u32 g, u32 b) { return static_cast<u16>(r << 10 | g << 5 | b); }
};

TEST_F(Sector_Picture, TheCurrentMissionsLinksRunFromAFifthToFourFifthsAndItBlinks) {
  // Mission 2 is current at (2, 1), centre (269, 288); mission 4, undone, at
  // (3, 1), centre (371, 288); mission 1, done, at (1, 0), centre (167, 222);
  // mission 7 two columns off at (4, 2) gets no link.
  place(0, 2, 2, 1);
  place(0, 4, 3, 1);
  place(0, 1, 1, 0);
  place(0, 7, 4, 2);
  Pilot.Mission_Done[0][1] = 1;
  Pilot.Mission_No = 2;
  Game_Time = 5;
  draw_sector_map();
  const u16 dark_red = rgb(15, 0, 0), red = rgb(18, 0, 0), green = rgb(0, 23, 0), grid = rgb(3, 3, 12);
  // The link to mission 4 from 269 + 20.4 to 269 + 81.6 on row 288, in the
  // current mission's second colour; nothing nearer the centres.
  EXPECT_EQ(at(289, 288), dark_red);
  EXPECT_EQ(at(350, 288), dark_red);
  EXPECT_NE(at(352, 288), dark_red);
  // The link to mission 1 ends at 80 % of the way: (269 - 81.6, 288 - 52.8).
  EXPECT_EQ(at(188, 236), dark_red);
  // No link two columns away: the segment's middle would be at (371, 321).
  EXPECT_NE(at(371, 321), dark_red);
  // Frames: the current one (blink phase off) in its normal red, the done
  // mission in green; the grid line between sectors.
  EXPECT_EQ(at(269, 288 - 16), red);
  EXPECT_EQ(at(167, 222 - 16), green);
  EXPECT_EQ(at(116, 300), grid);
  // More than 18 ticks later the phase turns bright, then back after 18 more.
  struct {
    u32 time;
    u16 frame;
  } blinks[] = {{19, rgb(31, 0, 0)}, {30, rgb(31, 0, 0)}, {38, red}, {57, rgb(31, 0, 0)}};
  for (const auto &b : blinks) {
    Game_Time = b.time;
    draw_sector_map();
    EXPECT_EQ(at(269, 288 - 16), b.frame) << b.time;
    EXPECT_EQ(at(167, 222 - 16), green) << b.time;
  }
}

TEST_F(Campaign, TheNextMissionFollowsTheHighestDoneOne) {
  struct {
    const char *what;
    std::vector<i32> open, done;
    i32 current, want;
  } cases[] = {
      {"nothing done: the lowest open, 0 included", {0, 2, 4}, {}, -1, 0},
      {"3 and 7 done skip the undone 5", {3, 5, 7, 9}, {3, 7}, -1, 9},
      {"nothing open past the highest done", {3, 5, 7}, {3, 7}, -1, 30},
      {"the current mission, open and undone", {1, 2, 6}, {1}, 6, 6},
      {"a current mission done is passed over", {1, 2, 6}, {1, 2}, 2, 6},
      {"a current mission not open is passed over", {1, 2}, {}, 5, 1},
      {"every mission done", {0, 1}, {0, 1}, -1, 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    memset(Mission, 0, sizeof Mission);
    memset(Pilot.Mission_Done, 0, sizeof Pilot.Mission_Done);
    for (i32 m : c.open) Mission[m].Race[3] = 1;
    for (i32 m : c.done) Pilot.Mission_Done[3][m] = 1;
    Pilot.Campaign_Mission[3] = c.current;
    EXPECT_EQ(find_next_campaign_mission(3), c.want);
    EXPECT_EQ(has_campaign_mission(3), c.current != -1 ? 1 : 0);
    // The pilot's mission is never 30: with none left it stays.
    Pilot.Campaign_Race = 3;
    Pilot.Mission_No = 11;
    take_next_campaign_mission();
    EXPECT_EQ(Pilot.Mission_No, static_cast<u32>(c.want == 30 ? 11 : c.want));
  }
}

TEST_F(Campaign, ANewCampaignStartsAgainWhileContinuingKeepsTheProgress) {
  write_text("MAPS/MIS0_1.B0", "MISSION_TITLE \"A\" MISSION_TYPE 0\n");
  write_text("MAPS/MIS2_1.B0", "MISSION_TITLE \"B\" MISSION_TYPE 0\n");
  get_list_of_mission();
  Pilot.Mission_Done[1][0] = 1;
  Pilot.Mission_Done[0][0] = 1;   // another race's progress
  Pilot.Campaign_Mission[1] = 2;
  // Continuing reads the progress as it is.
  EXPECT_EQ(has_campaign_mission(1), 1);
  EXPECT_EQ(find_next_campaign_mission(1), 2);
  new_campaign(1);
  EXPECT_EQ(Pilot.Mission_Done[1][0], 0u);
  EXPECT_EQ(Pilot.Mission_Done[0][0], 1u);
  EXPECT_EQ(Pilot.Campaign_Mission[1], -1);
  EXPECT_EQ(find_next_campaign_mission(1), 0);
  // Both missions are on race 1's map, in row 1.
  i32 column = 0, row = 0;
  Pilot.Campaign_Race = 1;
  for (i32 m : {0, 2}) {
    ASSERT_TRUE(find_mission_sector(m, &column, &row)) << m;
    EXPECT_EQ(row, 1);
    EXPECT_GE(column, 1);
    EXPECT_LE(column, 4);
  }
}

TEST_F(Campaign, ButtonValuesChooseTheRaceAndTheGameStyle) {
  const struct {
    i32 value;
    u32 race, style;
  } cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {4, 3, 3}, {0, 0, 0}, {5, 0, 0}, {-1, 0, 0}};
  for (const auto &c : cases) {
    Pilot.Campaign_Race = 2;
    Game_Chosen = 0;
    set_campain_race(c.value);
    set_game_style(c.value);
    EXPECT_EQ(Pilot.Campaign_Race, c.race) << c.value;
    EXPECT_EQ(Pilot.Game_Style, c.style) << c.value;
    EXPECT_EQ(Game_Chosen, 1u);
  }
  EXPECT_STREQ(Race_Model_Name[0], "KV");
  EXPECT_STREQ(Race_Model_Name[3], "DOZID");
}

TEST_F(Campaign, AJoiningPlayerGetsAFleetUnlessTheRaceHasStarted) {
  init_game_fleets();
  Pilot.Game_Style = 0;
  Pilot.Mission_No = 3;
  Mission[3].Type = 1;
  RaceStart = 1;
  EXPECT_EQ(add_network_player_fleet(2), 0);
  EXPECT_EQ(Fleet[0].Active, 0u);
  RaceStart = 0;
  ASSERT_EQ(add_network_player_fleet(2), 1);
  EXPECT_EQ(Fleet[0].Active, 1u);
  EXPECT_EQ(Fleet[0].Player_No, 2u);
  EXPECT_EQ(Fleet[0].Contr, 0u);
  EXPECT_EQ(Fleet[0].Slot_State, 3u);
  EXPECT_STREQ(Fleet[0].Name, "Human #1");
  // In another style a started race takes players too; with every fleet in
  // use none is left.
  Pilot.Game_Style = 2;
  RaceStart = 1;
  for (i32 n = 1; n < NOF_FLEETS; n++) EXPECT_EQ(add_network_player_fleet(3), 1) << n;
  EXPECT_EQ(add_network_player_fleet(3), 0);
  RaceStart = 0;
}

TEST_F(Campaign, ComputerFleetsTakeFreshColoursInFleetOrder) {
  init_game_fleets();
  for (i32 n : {0, 1, 2, 4}) {
    Fleet[n].Active = 1;
    Fleet[n].Contr = n == 1 ? 0 : 1;
  }
  Fleet[0].Color_No = 5;
  Fleet[1].Color_No = 0;   // the player's, kept
  Fleet[2].Color_No = 3;
  Fleet[4].Color_No = 9;
  reassign_computer_fleet_colours();
  EXPECT_EQ(Fleet[1].Color_No, 0);
  EXPECT_EQ(Fleet[0].Color_No, 1);
  EXPECT_EQ(Fleet[2].Color_No, 2);
  EXPECT_EQ(Fleet[4].Color_No, 3);
  EXPECT_EQ(Fleet[4].Color, Fleet_Color_Table[3]);
}

TEST_F(Campaign, TheFleetsForAnIntroAreOnePerRace) {
  init_game_fleets();
  setup_mission_fleets(1);
  for (i32 r = 0; r < 4; r++) {
    EXPECT_EQ(Fleet[r].Active, 1u) << r;
    EXPECT_EQ(Fleet[r].Race, static_cast<u32>(r));
  }
  EXPECT_EQ(Fleet[4].Active, 0u);
  EXPECT_EQ(Pilot.Nof_Fleets, 4u);
}

TEST_F(Campaign, OutsideTheCampaignThePilotsFleetsAreSetUp) {
  // Outside kind 1 no fleet file is read: four plain fleets, the first the
  // local player's, the others open for players to come.
  init_game_fleets();
  Mission_Kind = 0;
  Pilot.Game_Style = 2;
  setup_mission_fleets(0);
  EXPECT_EQ(Pilot.Nof_Fleets, 4u);
  EXPECT_EQ(Fleet[0].Slot_State, 3u);
  EXPECT_EQ(Fleet[0].Contr, 0u);
  for (i32 n = 1; n < 4; n++) {
    EXPECT_EQ(Fleet[n].Active, 1u) << n;
    EXPECT_EQ(Fleet[n].Slot_State, 0u) << n;
  }
  EXPECT_EQ(Fleet[4].Active, 0u);
}

TEST_F(Campaign, TheCreditsGrowWithTheDifficultyInTheCampaign) {
  init_game_fleets();
  struct {
    const char *what;
    u32 style, unlimited;
    i32 difficulty;
    u32 cdt, want_cdt;
    i32 want_left;
    f32 factor;
  } cases[] = {
      {"difficulty 5, factor 1", 0, 0, 5, 20000, 30000, 30000, 1.0f},
      {"difficulty 10, factor 0.5", 1, 0, 10, 20000, 30000, 30000, 0.5f},
      {"no credits stay none", 0, 0, 7, 0, 0, 0, 1.0f},
      {"unlimited: nothing left to spend", 0, 1, 2, 10000, 12000, 0, 1.0f},
      {"another style: the pilot's credits", 2, 0, 9, 5000, 25000, 25000, 1.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Pilot.Game_Style = c.style;
    Pilot.Unlim = c.unlimited;
    Pilot.Credits = 25000;
    for (Fleet_Record &f : Fleet) {
      f.Cdt = c.cdt;
      f.Cdt_Factor = c.factor;
    }
    set_mission_credits(c.difficulty);
    for (i32 n : {0, 15}) {
      EXPECT_EQ(Fleet[n].Cdt, c.want_cdt) << n;
      EXPECT_EQ(Fleet[n].Cdt_Left, c.want_left) << n;
    }
  }
  // A style outside 0..3 is reported and played as style 2.
  Pilot.Game_Style = 7;
  Pilot.Unlim = 0;
  const u32 reports = Nof_Error_Reports;
  set_mission_credits(3);
  EXPECT_EQ(Nof_Error_Reports - reports, 1u);
  EXPECT_EQ(Pilot.Game_Style, 2u);
  EXPECT_EQ(Fleet[3].Cdt, 25000u);
}

TEST_F(Campaign, TheBattleMusicNeverPlaysTheSamePieceTwice) {
  // The first draw stands: nothing has played.
  script_random_values({4});
  EXPECT_STREQ(choose_random_music(), "music\\battle2");
  // The same piece drawn again moves a row up or down (the sign's draw: 1
  // takes one off), wrapping within rows 3..6 (battle1..battle4).
  const struct {
    i32 last, draw, sign;
    const char *want;
  } cases[] = {{4, 4, 1, "music\\battle1"}, {4, 4, 0, "music\\battle3"}, {6, 6, 0, "music\\battle1"},
               {3, 3, 1, "music\\battle4"}, {3, 5, 1, "music\\battle3"}};
  for (const auto &c : cases) {
    Last_Battle_Music = c.last;
    script_random_values({c.draw, c.sign});
    EXPECT_STREQ(choose_random_music(), c.want) << c.last << " " << c.draw;
  }
  clear_random_script();
  random_seed(3);
  std::string last = choose_random_music();
  for (i32 k = 0; k < 500; k++) {
    std::string now = choose_random_music();
    EXPECT_NE(now, last) << k;
    EXPECT_EQ(now.rfind("music\\battle", 0), 0u);
    last = now;
  }
}

}  // namespace
