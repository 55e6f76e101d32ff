// The campaign's missions in the built data, started in this process as the
// campaign starts them: the mission list the start-up finds, the universe
// and the player's ship after a start, each race run to its finish with the
// player first, and every briefing and intro script played to its end
// without a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/tokens.h"
#include "fleet/groups.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "sim_run.h"
#include "support/log_file.h"
#include "support/scratch_dir.h"
#include "support/startup_state.h"
#include "fleet/universe.h"
#include "ui/briefing.h"
#include "ui/language.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/startmission.h"
#include "world/objects.h"
#include "world/slots.h"

namespace fs = std::filesystem;

namespace {

// Our missions: each open to one race of each side (0 and 1 against 2 and 3).
struct Our_Mission {
  i32 mission, kind, races[2];
};
const Our_Mission Missions[] = {{0, 0, {0, 2}}, {1, 0, {1, 3}}, {2, 1, {0, 3}}, {3, 1, {1, 2}},
                                {4, 0, {0, 2}}, {5, 0, {1, 3}}, {6, 0, {0, 3}}, {7, 0, {1, 2}}};
constexpr i32 RACE_SHIP = 27;
constexpr i32 NOT_FINISHED = 5999;

struct CampaignStart : ::testing::Test {
  fs::path dir, saved;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kvcampaign-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Every folder too: the intros and briefings play music and voices.
    copy_game_data_to(dir.string(), true);
    saved = fs::current_path();
    change_working_folder(dir.c_str());
  }
  void TearDown() override {
    end_startup_run();
    Game_Time = 0;
    Overview_Camera_On = 0;
    change_working_folder(saved.c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static bool start(i32 mission, i32 race, u32 seed, bool scripted = false) {
    Sim_Setup setup;
    setup.world = "MAPS/MIS" + std::to_string(mission);
    setup.mission = mission;
    setup.race = race;
    setup.seed = seed;
    setup.scripted = scripted;
    return sim_start(setup);
  }
};

TEST_F(CampaignStart, TheListHoldsOurEightMissionsInBothLanguages) {
  ASSERT_TRUE(start(0, 0, 1));
  for (i32 language : {0, 1}) {
    SCOPED_TRACE(language);
    Language = language;
    get_list_of_mission();
    for (const Our_Mission &m : Missions) {
      const Mission_Record &r = Mission[m.mission];
      EXPECT_EQ(r.Defined, 1u) << m.mission;
      EXPECT_EQ(r.Type, static_cast<u32>(m.kind)) << m.mission;
      for (i32 q = 0; q < 4; q++) {
        const bool open = q == m.races[0] || q == m.races[1];
        EXPECT_EQ(r.Race[q], open ? 1u : 0u) << m.mission << " race " << q;
        if (open) {
          EXPECT_GT(strlen(r.Title[q]), 0u) << m.mission << " race " << q;
          EXPECT_LE(strlen(r.Title[q]), 30u);
        }
      }
    }
    for (i32 m = 8; m < NOF_MISSIONS; m++) EXPECT_EQ(Mission[m].Defined, 0u) << m;
  }
  Language = 0;
}

TEST_F(CampaignStart, AStartKeepsThePlaygroundAndNamesThePlayersShip) {
  ASSERT_TRUE(start(6, 3, 2));
  EXPECT_EQ(Pilot.Mission_No, 6u);
  EXPECT_EQ(Pilot.Campaign_Mission[3], 6);
  EXPECT_EQ(Pilot.Nof_Laps, 3u);
  EXPECT_EQ(Background_Loop_State.load(), 28);
  for (i32 a = 0; a < 3; a++) {
    EXPECT_EQ(Start_Playground_Min[a], Playground_Min[a]) << a;
    EXPECT_EQ(Start_Playground_Max[a], Playground_Max[a]) << a;
    EXPECT_LT(Start_Playground_Min[a], Start_Playground_Max[a]) << a;
  }
  // The player's ship: the first root ship of the player's fleet that
  // turns, its race's hull; the player's record names it.
  const u32 ship = Player[Local_Player].Ship;
  ASSERT_GE(ship, First_System_Object);
  EXPECT_EQ(Object_Fleet_No[ship], Player_Fleet);
  EXPECT_EQ(Fleet[Player_Fleet].Race, 3u);
  EXPECT_TRUE(Object_Class[ship] == 6 || Object_Class[ship] == 7);
  EXPECT_GT(Object_Max_Turn_Angle[ship], 0);
  for (u32 o = First_System_Object; o < ship; o++)
    EXPECT_FALSE(Object_Fleet_No[o] == Player_Fleet && Object_Parent[o] == ROOT_PARENT &&
                 (Object_Class[o] == 6 || Object_Class[o] == 7) && Object_Max_Turn_Angle[o] > 0 &&
                 Object_Unit_Type[o] < 47)
        << "an earlier ship " << o;
  // The other race's fleet fights with what it has: no credits.
  EXPECT_EQ(Fleet[1].Race, 0u);
  EXPECT_EQ(Fleet[1].Cdt_Left, 0);
  EXPECT_GT(Fleet[0].Cdt_Left, 0);
}

TEST_F(CampaignStart, EachRaceIsFlownByItsKeyScriptAndThePlayerFinishesFirst) {
  for (i32 m : {2, 3}) {
    for (i32 race : Missions[m].races) {
      for (u32 seed = 1; seed <= 5; seed++) {
        SCOPED_TRACE("mission " + std::to_string(m) + " race " + std::to_string(race) + " seed " +
                     std::to_string(seed));
        ASSERT_TRUE(host_script_open(("MAPS/MIS" + std::to_string(m) + ".KEY").c_str()));
        ASSERT_TRUE(start(m, race, seed, true));
        const u32 player = Player_Object;
        ASSERT_NE(player, 0u);
        ASSERT_EQ(Object_Type_No[player], RACE_SHIP);
        i32 steps = 0;
        while (MisLogicStg < 8 && steps < 3000 && sim_step(nullptr)) steps++;
        ASSERT_EQ(MisLogicStg, 8) << steps;
        // When the player crossed the line no other racer had: each is
        // slower or still racing.
        const i32 own = Object_Race_Time[player];
        EXPECT_LT(own, NOT_FINISHED);
        for (u32 o = First_System_Object; o < Nof_Universe_Object; o++) {
          if (Object_Type_No[o] == RACE_SHIP && o != player) {
            EXPECT_GT(Object_Race_Time[o], own) << o;
          }
        }
        end_startup_run();
      }
    }
  }
}

// Plays the briefing script a run per simulated step (six ticks, the sound
// device playing as the game's would), until its end; false when it never
// ends.
bool play_script_to_its_end(const std::string &name) {
  snprintf(Briefing_Script_Name, sizeof Briefing_Script_Name, "%s", name.c_str());
  begin_briefing();
  Overview_Camera_On = 1;
  for (i32 run = 0; run < 20000 && Briefing_Ended != 1; run++) {
    run_briefing_script();
    sim_step(nullptr);
  }
  return Briefing_Ended == 1;
}

TEST_F(CampaignStart, EveryBriefingPlaysToItsEndWithoutAMessage) {
  for (const Our_Mission &m : Missions)
    for (i32 race : m.races) {
      SCOPED_TRACE("mission " + std::to_string(m.mission) + " race " + std::to_string(race));
      ASSERT_TRUE(start(m.mission, race, 1));
      const u32 reports = Nof_Error_Reports;
      EXPECT_TRUE(play_script_to_its_end("MAPS/MIS" + std::to_string(m.mission) + "_" + std::to_string(race) +
                                         ".BRI"));
      EXPECT_EQ(Nof_Error_Reports, reports);
      // The camera was placed on the script's first line.
      EXPECT_EQ(Briefing_Camera_Placed, 1);
      end_startup_run();
    }
}

// A statement stands at a line's start, followed by a blank, the line's end or the text's end.
bool uses_statement(const std::string &text, const std::string &statement) {
  for (size_t at = text.find("\n" + statement); at != std::string::npos; at = text.find("\n" + statement, at + 1)) {
    const size_t after = at + 1 + statement.size();
    if (after == text.size() || text[after] == ' ' || text[after] == '\r' || text[after] == '\n') return true;
  }
  return false;
}

TEST_F(CampaignStart, EveryIntroPlaysToItsEndWithoutAMessage) {
  ASSERT_TRUE(start(0, 0, 1));
  for (const char *intro : {"gintro0", "cintro0", "cintro1", "cintro2", "cintro3"}) {
    SCOPED_TRACE(intro);
    const i32 saved_state = Background_Loop_State.load();
    Background_Loop_State = 26;
    const u32 reports = Nof_Error_Reports;
    ASSERT_TRUE(prepare_intro_world(intro));
    EXPECT_EQ(GamLogic, 7);
    std::string script = std::string("maps/") + intro + ".bri";
    EXPECT_TRUE(play_script_to_its_end(script));
    EXPECT_EQ(Nof_Error_Reports, reports) << read_log_file();
    Background_Loop_State = saved_state;
  }
  // Between them the intros use every statement of the scripts.
  std::string all;
  for (const char *intro : {"GINTRO0", "CINTRO0", "CINTRO1", "CINTRO2", "CINTRO3"})
    all += "\n" + read_text(std::string("MAPS/") + intro + ".BRI");
  for (const char *statement :
       {"CAMERA_LOOK_AT", "CAMERA_LOOK_AT_OBJECT", "CAMERA_FOLLOW_OBJECT", "CAMERA_ANGLE", "CAMERA_DISTANCE",
        "CAMERA_TURN", "NEXT_CAMERA_LOOK_AT", "NEXT_CAMERA_LOOK_AT_OBJECT", "NEXT_CAMERA_ANGLE",
        "NEXT_CAMERA_DISTANCE", "NEXT_CAMERA_MOVE_TIME", "NEXT_CAMERA_WAIT", "VOICE", "VOICE_WAIT",
        "LONG_VOICE_WAIT", "DELAY", "POINTER_ZOOM", "PAUSE_GAME", "CLEAR_ALL_UNIT", "CREATE_UNIT",
        "TRANSLATE_OBJECT", "SET_OBJECT_ACTIVE", "SET_OBJECT_ENERGY", "FORCE_OBJECT_WEAPON", "ORDER_ATTACK",
        "ORDER_GO_THERE", "DESTROY_OBJECT", "EXIT", "MISSION_TITLE", "MISSION_TYPE", "LINES", "LEGEND", "IMAGE"})
    EXPECT_TRUE(uses_statement(all, statement)) << statement;
}

}  // namespace
