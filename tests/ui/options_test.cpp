// Putting the options into force, the steps through the mission list, the
// way out of a mission and the resume after a menu.
#include <gtest/gtest.h>

#include "game/fleetrec.h"
#include "platform/mouse.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "pilot_fixture.h"
#include "sound/music.h"
#include "graphics/library.h"
#include "ui/menus.h"
#include "ui/missions.h"
#include "world/objects.h"

namespace {

using ApplyOptions = PilotFiles;

// Follows the fallback through the devices: 1 goes to 2 without a joystick, and 2 goes to 0
// without a mouse. Each change is checked in the pilot in memory and in the saved file.
TEST_F(ApplyOptions, AMissingJoystickOrMouseGivesTheNextDeviceAndSavesThePilot) {
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  host_headless_set_joysticks(0, nullptr);
  init_joysticks();
  init_mouse();
  set_control_defaults(1);
  apply_options(0);
  EXPECT_EQ(Pilot.Control_Device, 2u);
  EXPECT_EQ(Pilot.Steer_Limit, 99u);
  static Pilot_Record p;
  i32 bytes;
  ASSERT_EQ(read_pilot_file("_LAST_.PIL", &p, &bytes), PILOT_ACCEPTED);
  EXPECT_EQ(p.Control_Device, 2u);

  // init_mouse is not called again here, so apply_options itself has to notice that the mouse has
  // gone.
  host_headless_set_mouse_buttons(0);
  apply_options(0);
  EXPECT_EQ(Pilot.Control_Device, 0u);
  ASSERT_EQ(read_pilot_file("_LAST_.PIL", &p, &bytes), PILOT_ACCEPTED);
  EXPECT_EQ(p.Control_Device, 0u);
  // Gives the headless host its mouse back and initialises it again, so later tests in this
  // process find one.
  host_headless_set_mouse_buttons(3);
  init_mouse();
}

TEST_F(ApplyOptions, SettingsCalibrationAndVolumesFollowThePilot) {
  set_control_defaults(0);
  Pilot.Settings[8] = 4;
  Pilot.Settings[10] = 0;
  Pilot.Settings[11] = 0;
  // A calibration in force that the pilot lacks is taken into it.
  Joystick_Calibration[0] = 1;
  Joystick_Calibration[8] = 77;
  // Element 0 marks whether a calibration is present: set in force, clear in the pilot. The 77 in
  // element 8 shows that the values are copied along with the mark.
  Pilot.Joystick_Calibration[0] = 0;
  u32 mode = Music_Mode, volume = Music_Volume;
  Pilot.Music_Volume = 50;
  apply_options(0);
  EXPECT_EQ(memcmp(Current_Settings, Pilot.Settings, sizeof Pilot.Settings), 0);
  EXPECT_EQ(Lighting_Mode, 4);
  EXPECT_EQ(Object_Textures, 0);
  EXPECT_EQ(Fake_Background, 0);
  EXPECT_EQ(Pilot.Joystick_Calibration[8], 77);
  EXPECT_EQ(Music_Mode, 3u);
  // The division drops the fraction: 6350 / 100 is 63.
  EXPECT_EQ(Music_Volume, 63u);   // 50 x 127 / 100
  Music_Mode = mode;
  Music_Volume = volume;
}

// ---------------------------------------------------------------- mission list

struct MissionList : ::testing::Test {
  // The whole mission table is kept here and cleared, so that only the missions a test defines
  // exist, and is copied back afterwards.
  Mission_Record saved[NOF_MISSIONS];
  u32 style, race;
  void SetUp() override {
    memcpy(saved, Mission, sizeof saved);
    memset(Mission, 0, sizeof Mission);
    style = Pilot.Game_Style;
    race = Pilot.Campaign_Race;
  }
  void TearDown() override {
    memcpy(Mission, saved, sizeof saved);
    Pilot.Game_Style = style;
    Pilot.Campaign_Race = race;
  }
};

TEST_F(MissionList, CompatibilityByTypeStyleAndCampaignRace) {
  // Mission 4 is offered to race 2 only.
  Mission[4].Defined = 1;
  Mission[4].Race[2] = 1;
  // Style and type run to 4, one past the last accepted value, 3, so the upper limit of each is
  // tested too.
  for (u32 style = 0; style <= 4; style++)
    for (u32 type = 0; type <= 4; type++)
      for (u32 campaign_race : {2u, 1u, 7u}) {
        Mission[4].Type = type;
        Pilot.Game_Style = style;
        Pilot.Campaign_Race = campaign_race;
        // A mission must pass all three conditions. Type 0 in style 0 for race 1 fails on the
        // race, type 3 in style 2 fails on the table, and type 0 in style 2 passes for race 7,
        // since from style 2 on the campaign race is not asked.
        bool in_range = type <= 3 && style <= 3;
        bool offered = style >= 2 || campaign_race == 2;
        bool by_table = type != 3 || style == 3;
        EXPECT_EQ(compatible_mission(4), in_range && offered && by_table ? 1 : 0)
            << "type " << type << " style " << style << " race " << campaign_race;
      }
  Mission[4].Defined = 0;
  // The loops leave style and type at 4, which would be refused anyway. Valid values make the
  // missing definition the only reason for the 0.
  Pilot.Game_Style = 2;
  Mission[4].Type = 0;
  EXPECT_EQ(compatible_mission(4), 0);
  EXPECT_EQ(compatible_mission(-1), 0);
  EXPECT_EQ(compatible_mission(30), 0);
}

TEST_F(MissionList, StepsWrapToDefinedAndCompatibleMissions) {
  for (i32 m : {4, 11, 29}) Mission[m].Defined = 1;
  Mission[11].Type = 3;   // style 3 only
  Pilot.Game_Style = 2;
  i32 m = 0;
  // Going back from 0 wraps to the top of the table and meets 29 first; going forward from 29
  // wraps round to 4.
  previous_defined_mission(&m);
  EXPECT_EQ(m, 29);
  next_defined_mission(&m);
  EXPECT_EQ(m, 4);
  next_defined_mission(&m);
  EXPECT_EQ(m, 11);
  // From 4 the defined step stops at 11, but the compatible step goes on from 11 to 29, and later
  // steps pass over 11, because type 3 does not fit style 2.
  next_compatible_mission(&m);
  EXPECT_EQ(m, 29);
  next_compatible_mission(&m);
  EXPECT_EQ(m, 4);
  previous_compatible_mission(&m);
  EXPECT_EQ(m, 29);
  // No compatible mission: thirty steps and the number reached.
  memset(Mission, 0, sizeof Mission);
  Mission[11].Defined = 1;
  Mission[11].Type = 3;
  m = 2;
  // Each step moves to the next defined mission, and 11 is the only one, so the search ends there
  // although it is not compatible. Callers cannot take the number returned as proof of a
  // compatible mission.
  next_compatible_mission(&m);
  EXPECT_EQ(m, 11);
  memset(Mission, 0, sizeof Mission);
  m = 2;
  next_defined_mission(&m);
  // With nothing defined each step moves on by one, and (2 + 30) mod 30 is 2 again.
  EXPECT_EQ(m, 2);   // thirty steps round
}

// ---------------------------------------------------------------- leaving and resuming

struct LeavingPlay : PilotFiles {
  i32 state, view;
  // The base fixture is set up first and torn down last, so the state saved here is put back while
  // the base is still in place.
  void SetUp() override {
    PilotFiles::SetUp();
    state = Background_Loop_State.load();
    view = Current_View;
    Local_Player = 0;
  }
  void TearDown() override {
    Background_Loop_State = state;
    Current_View = view;
    MultiplayerStage = 0;
    Net_Game_State = 0;
    Seconds_Since_Start = 0;
    Paused = 0;
    PilotFiles::TearDown();
  }
};

TEST_F(LeavingPlay, AMissionEndedInItsFirstSecondSkipsTheResults) {
  for (u32 seconds : {0u, 1u}) {
    // Set again on each pass, because leave_mission clears the stage, the network state, the
    // seconds and the player's flags.
    MultiplayerStage = 19;
    Net_Game_State = 3;
    Player[0].Ready = Player[0].In_Game = 1;
    Seconds_Since_Start = seconds;
    leave_mission();
    EXPECT_EQ(Background_Loop_State.load(), seconds == 0 ? 5 : 31) << seconds;
    EXPECT_EQ(MultiplayerStage, 0);
    EXPECT_EQ(Net_Game_State, 0);
    EXPECT_EQ(Seconds_Since_Start, 0u);
    EXPECT_EQ(Player[0].Ready | Player[0].In_Game, 0u);
  }
}

TEST_F(LeavingPlay, ResumeRestoresTheViewOrTheStartViewOnceTheShipIsLost) {
  set_control_defaults(0);
  i32 ship = 40;
  Player_Object = static_cast<u32>(ship);
  Pilot.Game_Style = 0;
  struct {
    i32 state, stage;
    u8 ship_on;
    i32 want_view;
  } cases[] = {
      {28, 19, 1, 5},    // the view before the menu
      {28, 19, 0, 10},   // the ship was lost: the start view (the map here)
      {28, 20, 1, 12},   // the game is ending: only the pause goes
      {5, 19, 1, 12},    // not in play: only the pause goes
  };
  for (const auto &c : cases) {
    Background_Loop_State = c.state;
    MultiplayerStage = c.stage;
    Object_Active[ship] = c.ship_on;
    Menu_Saved_View = 5;
    // View 12 is neither the saved view 5 nor the start view 10, so a view that resume_game left
    // alone can be told from a restored one.
    Current_View = 12;
    Paused = 1;
    resume_game();
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(Current_View, c.want_view) << c.state << " " << c.stage << " " << int(c.ship_on);
  }
  Object_Active[ship] = 0;
  Player_Object = 0;
}

}  // namespace

namespace {

TEST(WaitingScreen, StepNumbersAndPlayerRows) {
  // Pairs of stage and step number. The steps do not rise with the stages: 12 gives 8 but 13 gives
  // 6, and 9 and 10 share step 2. Stages outside 9 to 19 give 0.
  const i32 steps[][2] = {{8, 0}, {9, 2}, {10, 2}, {11, 4}, {12, 8}, {13, 6}, {14, 1}, {15, 3},
                          {16, 5}, {17, 7}, {18, 9}, {19, 10}, {20, 0}, {-1, 0}};
  for (const auto &s : steps) EXPECT_EQ(setup_step_number(s[0]), s[1]) << s[0];
  // This test has no fixture, so it saves the three player rows it changes and puts them back at
  // the end.
  Player_Record saved[3];
  memcpy(saved, Player, sizeof saved);
  u32 local = Local_Player;
  Local_Player = 0;
  Player[1].Ready = 1, Player[1].In_Game = 1;
  Player[2].Ready = 1, Player[2].In_Game = 0;
  Player[0].Ready = 0;
  // Ready and in the game gives 543, ready only 544, not ready 545.
  EXPECT_EQ(player_state_message(1), 543);
  EXPECT_EQ(player_state_message(2), 544);
  EXPECT_EQ(player_state_message(0), 545);
  char text[64], want[64];
  player_ping_text(0, 5000, text, sizeof text);
  EXPECT_STREQ(text, "  ---");
  Player[1].Ping = 37;
  // An answer 910 old, measured against the time passed in, still shows its ping; at 911 message
  // 541 takes its place.
  Player[1].Ping_Time = 5000 - 910;
  player_ping_text(1, 5000, text, sizeof text);
  number_message(want, sizeof want, 542, 37);
  EXPECT_STREQ(text, want);
  Player[1].Ping_Time = 5000 - 911;   // the answer is too old
  player_ping_text(1, 5000, text, sizeof text);
  EXPECT_STREQ(text, Game_Message(541));
  memcpy(Player, saved, sizeof saved);
  Local_Player = local;
}

}  // namespace
