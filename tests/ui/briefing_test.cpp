// The briefing player on the manual clock over a small world: each run
// takes the statements up to the next wait and resumes on the line after
// it; camera moves ease out and end exactly; bad statements are reported
// and passed over; the keys and the script's end close the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/groups.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/log_file.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "ui/briefing.h"
#include "ui/dialog.h"
#include "ui/missions.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/strategies.h"

namespace {

// Every script starts at this tick. It is not zero, so a wait compared with the plain number of
// ticks, and not with Game_Time, would show up.
constexpr u32 START = 1000;

// Each test writes a script with script(), then calls run_at() for chosen ticks and reads the
// globals the briefing changed. Those globals are shared by the whole process, so SetUp gives them
// known values and TearDown puts back the ones that would disturb a later test. Nothing runs
// between two run_at() calls, which lets a test check the last tick of a wait and the tick after
// it.
struct Briefing : ::testing::Test {
  ScratchDir dir;
  Service_Recorder recorder;
  i32 ship = 0, rock = 0;
  std::string saved_log;
  void SetUp() override {
    // Comes first because script() writes TEST.BRI by its bare name, into the working folder.
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvbriefing"));
    init_definition_reader();
    register_definition_keywords();
    wb_reset_world();
    First_System_Object = 2;
    ship = wb_add_object(3, 1, 10);
    rock = wb_add_object(3, 1, 10);
    for (i32 o : {ship, rock}) Object_Active[o] = 1;
    snprintf(Object_Name[ship], OBJECT_NAME_SIZE, "%s", "CRUISER");
    snprintf(Object_Name[rock], OBJECT_NAME_SIZE, "%s", "ROCK");
    // Three different non-zero coordinates, so a camera aimed at the rock can be told from one
    // left at the origin; the follow test expects the 4000.
    const i32 at[3] = {4000, 500, -2000};
    memcpy(Write_Position[rock], at, sizeof at);
    Overview_Camera_On = 1;   // the briefing's camera stands at the far distance
    Game_Time = START;
    Paused = 1;
    Quit_Flag = 0;
    Briefing_Result = 1;
    Briefing_With_Buttons = 1;
  }
  void TearDown() override {
    Overview_Camera_On = 0;
    Game_Time = 0;
    Paused = 0;
    Map_Follow_Flag = 0;
    Map_Follow_Object = 0;
    Quit_Flag = 0;
    Exit_Dialog = 1;
    Current_Field = -1;
    dir.leave();
  }
  // The script as the briefing to play, from its first line.
  void script(const std::string &text) {
    write_text("TEST.BRI", text);
    snprintf(Briefing_Script_Name, sizeof Briefing_Script_Name, "%s", "TEST.BRI");
    // Lets one test play several scripts in turn: the next begins at its first line, with no wait
    // left over.
    reset_briefing_state();
    recorder.clear();
    // Opens the dialog again, so closed() gives 0 until the script or a key closes it.
    Exit_Dialog = 0;
    Current_Field = 0;
  }
  // The tick counts from START, not from the previous call: run_at(90) followed by run_at(91) is
  // one tick of progress.
  void run_at(u32 tick) {
    Game_Time = START + tick;
    run_briefing_script();
  }
  // The dialog of the screen was closed (it returns with no field chosen).
  static int closed() { return Exit_Dialog == 1 && Current_Field == -1 ? 1 : 0; }
};

TEST_F(Briefing, TheFirstRunPlacesTheCameraAndADelayEndsTheScriptLater) {
  script("CAMERA_LOOK_AT 100 200 300\nDELAY 1000\nEXIT\n");
  run_at(0);
  EXPECT_EQ(Briefing_Camera_Placed, 1);
  EXPECT_EQ(Scene_Camera_Target[0], 100);
  EXPECT_EQ(Scene_Camera_Target[2], 300);
  EXPECT_EQ(Briefing_Wait, 1);
  EXPECT_EQ(Briefing_Resume_Line, 3);
  // 1000 ms are 91 ticks.
  run_at(90);
  EXPECT_EQ(Briefing_Ended, 0);
  EXPECT_EQ(closed(), 0);
  run_at(91);
  EXPECT_EQ(Briefing_Ended, 1);
  EXPECT_EQ(closed(), 1);
  EXPECT_EQ(Briefing_Result, 1);
}

// A wait stores only a line to resume on, so whatever follows it on its own line is lost: the
// distance stays 700 and never becomes 500.
TEST_F(Briefing, AStatementAfterAWaitOnTheSameLineIsNeverRead) {
  script("CAMERA_DISTANCE 700 DELAY 100 CAMERA_DISTANCE 500\nCAMERA_ANGLE 10 0\nEXIT\n");
  run_at(0);
  EXPECT_EQ(Scene_Camera_Range, 700);
  run_at(9);   // 100 ms: 9 ticks
  EXPECT_EQ(Scene_Camera_Range, 700);
  // A full turn is 16384 units, so 10 degrees are 455 after the integer division.
  EXPECT_EQ(Scene_Camera_Pitch, 10 * 16384 / 360);
  EXPECT_EQ(Briefing_Ended, 1);
}

TEST_F(Briefing, ADamagedLineIsReportedOnceThoughLaterRunsPassOverIt) {
  // A control character on the first line, a wait on the second.
  script("CAMERA_DISTANCE 700 \x01\nDELAY 100\nCAMERA_DISTANCE 500\nDELAY 100\nEXIT\n");
  empty_log_file();
  run_at(0);
  EXPECT_EQ(Scene_Camera_Range, 700);
  run_at(9);
  EXPECT_EQ(Scene_Camera_Range, 500);
  // The second delay starts at tick 9, when the first one ends, and its own 9 ticks run out at 18.
  run_at(18);
  EXPECT_EQ(Briefing_Ended, 1);
  const std::string log = read_log_file();
  const size_t first = log.find("Control character");
  ASSERT_NE(first, std::string::npos) << log;
  // The search starts one character past the first match, so finding nothing proves there was a
  // single report.
  EXPECT_EQ(log.find("Control character", first + 1), std::string::npos) << log;
}

TEST_F(Briefing, ACameraMoveEasesOutAndEndsExactly) {
  script("CAMERA_ANGLE 0 0\nCAMERA_DISTANCE 1000\nNEXT_CAMERA_ANGLE 90 180\nNEXT_CAMERA_DISTANCE 5000\n"
         "NEXT_CAMERA_MOVE_TIME 2000\nEXIT\n");
  run_at(0);
  // Wait 2 is a camera move, where a DELAY gives 1. EXIT is not reached until the move is over.
  EXPECT_EQ(Briefing_Wait, 2);
  EXPECT_EQ(Briefing_Move_End - Briefing_Move_Start, 182);
  // Half the time gone is three quarters of the way: 1 - (1 - 0.5)^2.
  run_at(91);
  // Three quarters of 4096 (90 degrees), and below it of 8192 (180 degrees). The range goes from
  // 1000 to 5000, so it stands at 1000 + 0.75 x 4000 = 4000.
  EXPECT_EQ(Scene_Camera_Pitch, 3072);
  EXPECT_EQ(Scene_Camera_Heading, 6144);
  EXPECT_EQ(Scene_Camera_Range, 4000);
  run_at(181);
  EXPECT_EQ(Briefing_Ended, 0);
  // One tick before the end, the pitch is about 4095.88. It must be cut to 4095, not rounded up to
  // the final 4096.
  EXPECT_LT(Scene_Camera_Pitch, 4096);
  run_at(182);
  EXPECT_EQ(Scene_Camera_Pitch, 4096);
  EXPECT_EQ(Scene_Camera_Heading, 8192);
  EXPECT_EQ(Scene_Camera_Range, 5000);
  EXPECT_EQ(Briefing_Camera_Moving, 0);
  EXPECT_EQ(Briefing_Ended, 1);
  EXPECT_DOUBLE_EQ(briefing_move_progress(0, 182, 91), 0.75);
  // A move of no length counts as finished, which also avoids dividing by zero.
  EXPECT_DOUBLE_EQ(briefing_move_progress(10, 10, 5), 1.0);
}

TEST_F(Briefing, AFollowedObjectKeepsTheTargetWhileTheAnglesMove) {
  script("CAMERA_FOLLOW_OBJECT \"ROCK\" 1\nCAMERA_ANGLE 0 0\nNEXT_CAMERA_ANGLE 20 40\nNEXT_CAMERA_LOOK_AT 0 0 0\n"
         "NEXT_CAMERA_MOVE_TIME 1000\n");
  run_at(0);
  EXPECT_EQ(Map_Follow_Flag, 0u);   // the next look-at stopped the following
  // The same script without the look-at, so the following lasts through the move.
  script("CAMERA_FOLLOW_OBJECT \"ROCK\" 1\nCAMERA_ANGLE 0 0\nNEXT_CAMERA_ANGLE 20 40\nNEXT_CAMERA_MOVE_TIME 1000\n");
  run_at(0);
  EXPECT_EQ(Briefing_Follow, 1);
  EXPECT_EQ(Map_Follow_Flag, 1u);
  EXPECT_EQ(Map_Follow_Object, static_cast<u32>(rock));
  EXPECT_EQ(Briefing_End_Target[0], 4000);
  const i32 target = Scene_Camera_Target[0];
  run_at(45);
  EXPECT_GT(Scene_Camera_Pitch, 0);
  EXPECT_GT(Scene_Camera_Heading, 0);
  EXPECT_EQ(Scene_Camera_Target[0], target);   // the camera step moves it, not the script
}

TEST_F(Briefing, BadStatementsAreReportedAndPassedOver) {
  struct {
    const char *what;
    const char *text;
    u32 reports;
    const char *logged;
  } cases[] = {
      {"an unknown camera object", "CAMERA_LOOK_AT_OBJECT \"NOBODY\" 1\n", 1, "'NOBODY' 1 not found"},
      {"an index below 1", "CAMERA_LOOK_AT_OBJECT \"ROCK\" 0\n", 1, "0 out of range"},
      {"an index past the objects", "POINTER_ZOOM \"ROCK\" 4000\n", 1, "pointer_zoom 4000 out of range"},
      {"no name", "CAMERA_FOLLOW_OBJECT 12\n", 1, "camera_look_at_object string not found"},
      {"another statement's unknown object, logged", "SET_OBJECT_ENERGY \"NOBODY\" 1 77\n", 0,
       "object 'NOBODY' 1 not found"},
      {"no name for an order", "ORDER_ATTACK 3 4\n", 1, "string not found"},
      {"a voice name of nine characters", "VOICE \"ABCDEFGHI\"\n", 1, "voice string 'ABCDEFGHI'"},
      {"a title too long", "MISSION_TITLE \"1234567890123456789012345678901\"\n", 1, "title string"},
      {"a unit outside the fleets", "CREATE_UNIT 16 0\nCREATE_UNIT 0 10\nCREATE_UNIT -1 2\n", 0, nullptr},
      {"words of no statement", "ORDER_STAY_THERE 12 ORDER_FOLLOW \"X\" LINES \"a\" \"b\" LEGEND \"c\"\n", 0,
       nullptr},
  };
  // The reports column is the growth of the error count, and logged is a text the log must hold,
  // or null for no check. The two are separate: the unknown object of SET_OBJECT_ENERGY is logged
  // without being counted.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The statement, then one that must still run.
    script(std::string(c.text) + "CAMERA_DISTANCE 1234\nEXIT\n");
    empty_log_file();
    // The count runs on from case to case, so only the difference is compared.
    const u32 before = Nof_Error_Reports;
    run_at(0);
    EXPECT_EQ(Nof_Error_Reports - before, c.reports);
    if (c.logged) {
      EXPECT_NE(read_log_file().find(c.logged), std::string::npos) << read_log_file();
    }
    // Reaching 1234 shows the bad statement took neither the next line nor the rest of the script
    // with it.
    EXPECT_EQ(Scene_Camera_Range, 1234);
    EXPECT_EQ(Briefing_Ended, 1);
    // script() clears the recorder, so this counts the current case alone; the voice name that is
    // too long must play nothing.
    EXPECT_EQ(recorder.count("play_named_sound"), 0);
  }
  // The object left alone by the statement it was not found for.
  EXPECT_NE(Object_Energy[rock], 77);
}

TEST_F(Briefing, ThePauseAndTheDurationsAreHeldInTheirRanges) {
  struct {
    const char *text;
    i32 paused;
  } pauses[] = {{"PAUSE_GAME 5\n", 1}, {"PAUSE_GAME -1\n", 0}, {"PAUSE_GAME 0\n", 0}, {"PAUSE_GAME = 1\n", 1}};
  for (const auto &p : pauses) {
    // Neither 0 nor 1, so a statement that left the pause untouched would fail in every row.
    Paused = 7;
    script(p.text);
    run_at(0);
    EXPECT_EQ(Paused, p.paused) << p.text;
  }
  // A negative delay waits no tick; a huge one stays a future tick.
  script("DELAY -5000\nCAMERA_DISTANCE 3\nDELAY 99999999999\nCAMERA_DISTANCE 4\n");
  run_at(0);
  EXPECT_EQ(Briefing_Wait, 1);
  // The negative delay still ends the first run, but a second run at the same tick gets past it.
  run_at(0);
  EXPECT_EQ(Scene_Camera_Range, 3);
  EXPECT_EQ(Briefing_Wait, 1);
  // Briefing_Wait_Until is a tick of Game_Time, so START is taken off to get the length. The delay
  // is too large for 32 bits, and a wrapped value could land in the past and end the wait at once.
  EXPECT_GT(Briefing_Wait_Until - static_cast<i32>(START), 1000000);
  run_at(100000);
  EXPECT_EQ(Scene_Camera_Range, 3);
}

TEST_F(Briefing, TheScriptSetsObjectsAndMovesThem) {
  script("SET_OBJECT_ENERGY \"ROCK\" 1 4321\nTRANSLATE_OBJECT \"CRUISER\" 1 10 20 30\n"
         "SET_OBJECT_ACTIVE \"ROCK\" 1 0\nEXIT\n");
  run_at(0);
  EXPECT_EQ(Object_Energy[rock], 4321);
  // The statement sets the maximum along with the energy, so the object counts as undamaged at its
  // new value.
  EXPECT_EQ(Object_Max_Energy[rock], 4321);
  EXPECT_EQ(Object_Position[ship][1], 20);
  // The previous position moves too, so the two agree after the jump.
  EXPECT_EQ(Object_Previous_Position[ship][2], 30);
  EXPECT_EQ(Object_Strategy[ship], STRATEGY_STAY);
  EXPECT_EQ(Object_Combat_Mode[ship], 1);
  EXPECT_EQ(Object_Active[rock], 0);
  // A switched-off object is found again to switch it on.
  script("SET_OBJECT_ACTIVE \"ROCK\" 1 1\nEXIT\n");
  run_at(0);
  EXPECT_EQ(Object_Active[rock], 1);
}

TEST_F(Briefing, AMissingScriptEndsTheBriefingWithTheMissionReady) {
  // Set by hand because script() would create the file.
  snprintf(Briefing_Script_Name, sizeof Briefing_Script_Name, "%s", "NONE.BRI");
  reset_briefing_state();
  Exit_Dialog = 0;
  const u32 before = Nof_Error_Reports;
  empty_log_file();
  run_briefing_script();
  EXPECT_GT(Nof_Error_Reports, before);
  EXPECT_NE(read_log_file().find("NONE.BRI"), std::string::npos);
  EXPECT_EQ(Briefing_Ended, 1);
  EXPECT_EQ(closed(), 1);
}

TEST_F(Briefing, EnterAndSpacePlayEscapeDoesNot) {
  const struct {
    i32 key, used, result;
  } cases[] = {{13, 1, 1}, {32, 1, 1}, {27, 1, 0}, {'a', 0, 1}, {315, 0, 1}};
  // The dialog must close exactly for the keys that are used. Of those, only 27 turns the result
  // to 0; an unused key leaves both the result and the dialog alone.
  for (const auto &c : cases) {
    // Set again for each key, or the 0 left by Escape would carry over into the rows after it.
    Briefing_Result = 1;
    Exit_Dialog = 0;
    Current_Field = 0;
    EXPECT_EQ(briefing_key(c.key), c.used) << c.key;
    EXPECT_EQ(Briefing_Result, c.result) << c.key;
    EXPECT_EQ(closed(), c.used) << c.key;
  }
}

}  // namespace
