// The second table's purchase and unit-class keys, the help key's pause and
// the leave key, in a running mission.
#include <gtest/gtest.h>

#include "fleet/command_fixture.h"
#include "fleet/neighbours.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include <filesystem>
#include <string>

#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "ui/language.h"
#include "game/hits.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "platform/mouse.h"
#include "world/menu3d.h"
#include "world/objects.h"

namespace {

class CommandKeys : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ship = fighter(0, 0, 0);
    wing = fighter(0, 5000, 0);
    enemy = fighter(1, 0, 20000);
    Object_Unit_No[wing] = 3;
    Object_Unit_No[enemy] = 3;
    Player_Object = static_cast<u32>(ship);
    Current_View = 3;
    Pilot.Start_View = 3;
    Typed_Line_Active = 0;
    // Slot 2 can be bought (limit 1 at level 1) and costs 100; slot 5 cannot.
    Pilot_Level = 1;
    Fleet[0].Build_Limit[2] = 1;
    Fleet[0].Build_Limit[5] = 0;
    Fleet[0].Unit_Object_No[2] = static_cast<u32>(wing);
    Fleet[0].Unit_Cost[1] = 100;
    Fleet[0].Cdt_Left = 150;
  }
  void TearDown() override {
    Player_Object = 0;
    CommandTest::TearDown();
  }
  static bool shown(const Service_Recorder &rec, i32 message) {
    EXPECT_STRNE(Game_Message(message), "") << message;
    for (const auto &c : rec.calls_of("screen_message"))
      if (c.text == Game_Message(message)) return true;
    return false;
  }
  i32 ship = 0, wing = 0, enemy = 0;
};

TEST_F(CommandKeys, CtrlFunctionKeysBuyWhatTheCreditsAndLimitsAllow) {
  // The game's own English texts.
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvbuykeys"));
  for (const char *f : {"lib0.BIN", "l0.BIN"})
    std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/" + f, f);
  Language = 0;
  Init_language();
  Service_Recorder rec;
  EXPECT_EQ(do_game_command(352), 1);   // Ctrl+F3: slot 2
  EXPECT_EQ(Fleet[0].Production_Count[2], 1u);
  EXPECT_EQ(Fleet[0].Cdt_Left, 50);
  EXPECT_TRUE(shown(rec, 1671));
  // 50 left is not above the cost: nothing bought, and the player is told.
  rec.clear();
  do_game_command(352);
  EXPECT_EQ(Fleet[0].Production_Count[2], 1u);
  EXPECT_EQ(Fleet[0].Cdt_Left, 50);
  EXPECT_TRUE(shown(rec, 1573));
  // A slot the fleet may not build.
  rec.clear();
  do_game_command(355);
  EXPECT_EQ(Fleet[0].Production_Count[5], 0u);
  EXPECT_TRUE(shown(rec, 1580));
  // On the map the keys press the command screen's unit buttons with the
  // left button, whatever the last mouse press was.
  Current_View = 10;
  Fleet[0].Cdt_Left = 1000;
  Mouse_State.Press_Button = 1;
  rec.clear();
  do_game_command(352);
  EXPECT_EQ(Fleet[0].Production_Count[2], 2u);
  EXPECT_EQ(Fleet[0].Cdt_Left, 900);
  EXPECT_FALSE(shown(rec, 1671));
  Mouse_State.Press_Button = 0;
}

TEST_F(CommandKeys, AltDigitsSelectTheOwnUnitsOfOneSlot) {
  select({ship});
  EXPECT_EQ(do_game_command(553), 1);   // Alt+3
  ASSERT_EQ(Nof_Selected_Unit, 1);      // the earlier selection is gone
  EXPECT_EQ(Selected_Unit[0], static_cast<u32>(wing));
  do_game_command(551);                 // Alt+1: the player's own ship
  ASSERT_EQ(Nof_Selected_Unit, 1);
  EXPECT_EQ(Selected_Unit[0], static_cast<u32>(ship));
  do_game_command(559);                 // no unit of slot 9
  EXPECT_EQ(Nof_Selected_Unit, 0);
}

TEST_F(CommandKeys, TheHelpKeyPausesAndResumesAndTheLeaveKeyKeepsTheMission) {
  // Nobody answers the help dialog or the leave box here: the program is
  // quitting, so both end at once whatever state earlier tests left.
  u32 paused_at = static_cast<u32>(Game_Time.load());
  Quit_Flag = 1;
  handle_game_key('?');
  EXPECT_EQ(Pause_Time, paused_at);
  EXPECT_EQ(paused_by, Local_Player);
  EXPECT_EQ(Paused, 0);
  // On the map the same key pauses for the help, the map stays and the
  // style's screen is built again.
  const i32 state = Background_Loop_State.load();
  Background_Loop_State.store(28);   // in play: the help returns to the view it left
  for (i32 view : {10, 2}) {
    SCOPED_TRACE(view);
    Current_View = view;
    paused_at = static_cast<u32>(Game_Time.load());
    Pause_Time = paused_at + 12345;
    Exit_Dialog = 0;
    EXPECT_EQ(handle_map_key('?'), 1);
    EXPECT_EQ(Pause_Time, paused_at);
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(Current_View, view);
    EXPECT_EQ(Exit_Dialog, 1);
  }
  Background_Loop_State.store(state);
  Exit_Dialog = 0;
  Current_View = 3;
  MisLogicStg = 7;
  handle_game_key(528);   // Alt+Q: nobody chooses to leave
  EXPECT_EQ(MisLogicStg, 7u);
  Quit_Flag = 0;
  // The leave box's buttons opened a menu scene that its quitting run
  // never closed.
  end_menu3d();
}

// Space on the map steps the camera from own unit to own unit; in the
// binocular view it drops the waiting shots and leads back to the
// player's view.
TEST_F(CommandKeys, MapSpaceCyclesOwnUnitsAndLeavesTheBinocularView) {
  Object_Parent[ship] = Object_Parent[wing] = Object_Parent[enemy] = -32768;
  Write_Rayon[ship] = 300;
  Write_Rayon[wing] = 700;
  Write_Position[wing][1] = -4000;
  const i32 off = fighter(0, 9000, 0);   // switched off: passed over
  Object_Parent[off] = -32768;
  Object_Active[off] = 0;
  const i32 far = fighter(0, 0, 150000);   // outside the playground
  Object_Parent[far] = -32768;
  const i32 size = Playground_Size;
  Playground_Size = 100000;
  ASSERT_LT(ship, wing);
  Service_Recorder rec;
  Current_View = 10;
  Last_Cycled_Unit = ship;
  for (i32 expected : {wing, ship, wing}) {
    rec.clear();
    EXPECT_EQ(handle_map_key(32), 1);
    EXPECT_EQ(Last_Cycled_Unit, expected);
    auto zoom = rec.calls_of("set_map_zoom_for_distance");
    ASSERT_EQ(zoom.size(), 1u);
    EXPECT_EQ(zoom[0].args, std::vector<i32>{Object_Position[expected][1] + 2 * Object_Rayon[expected] + 50000});
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Scene_Camera_Target[k], Object_Position[expected][k]);
    EXPECT_EQ(rec.count("change_view_coord"), 1);
  }
  EXPECT_EQ(Current_View, 10);

  Current_View = 2;
  Fire_Counter.store(2);
  EXPECT_EQ(handle_map_key(32), 1);
  EXPECT_EQ(Fire_Counter.load(), 0);
  EXPECT_EQ(Current_View, 3);
  Playground_Size = size;
}

}  // namespace
