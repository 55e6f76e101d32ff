// The keys of the map and look-around play styles, row by row: what each
// does, whether it is taken (1) or left to the dialog (0), and which
// refresh the command panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/command_fixture.h"
#include "fleet/neighbours.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/hud.h"
#include "ui/pilot.h"
#include "ui/views.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

class MapKeys : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ship = fighter(0, 0, 0);
    wing = fighter(0, 5000, 0);
    enemy = fighter(1, 0, 20000);
    Object_Parent[ship] = Object_Parent[wing] = Object_Parent[enemy] = -32768;
    Player_Object = static_cast<u32>(ship);
    Current_View = 10;
    Pilot.Start_View = 5;
    Typed_Line_Active = 0;
    Command_Style_Active = 1;   // panel refreshes ask for the command screen again
    Map_Zoom_Index = 500;
    Scene_Camera_Pitch = 2048, Scene_Camera_Heading = 1000;
    Playground_Size = 100000;
    Playground_Height = 100000;
  }
  void TearDown() override {
    Player_Object = 0;
    Pointed_Unit = 0;
    Typed_Line_Active = 0;
    Command_Mode = 0;
    Command_Menu_Rebuilds = 0;
    // The panels' refreshes ended the dialog: as no dialog had run.
    Exit_Dialog = 1;
    Current_Field = -1;
    init_views();
    CommandTest::TearDown();
  }
  // The key's result, and whether it refreshed the command panels.
  static std::pair<i32, bool> press(i32 key) {
    Command_Menu_Rebuilds = 0;
    const i32 taken = handle_map_key(key);
    return {taken, Command_Menu_Rebuilds == 2};
  }
  static std::vector<i32> aim() { return {Scene_Camera_Target[0], Scene_Camera_Target[1], Scene_Camera_Target[2]}; }
  i32 ship = 0, wing = 0, enemy = 0;
};

TEST_F(MapKeys, TheCameraKeysTurnZoomAndRefreshThePanels) {
  struct Case {
    i32 key;
    i32 pitch, heading, zoom;
  } cases[] = {
      {'q', 2048, 1000 - 455, 500}, {331, 2048, 1000 - 455, 500}, {'W', 2048, 1455, 500},
      {333, 2048, 1455, 500},       {328, 2503, 1000, 500},       {336, 1593, 1000, 500},
      {329, 2048, 1000, 562},       {337, 2048, 1000, 438},
  };
  for (const Case &c : cases) {
    Scene_Camera_Pitch = 2048, Scene_Camera_Heading = 1000, Map_Zoom_Index = 500;
    const auto [taken, refreshed] = press(c.key);
    EXPECT_EQ(taken, 1) << c.key;
    EXPECT_TRUE(refreshed) << c.key;
    EXPECT_EQ(Scene_Camera_Pitch, c.pitch) << c.key;
    EXPECT_EQ(Scene_Camera_Heading, c.heading) << c.key;
    EXPECT_EQ(Map_Zoom_Index, c.zoom) << c.key;
  }
  // The zoom keys stop at the table's ends.
  Map_Zoom_Index = 990;
  press(329);
  EXPECT_EQ(Map_Zoom_Index, 998);
  Map_Zoom_Index = 30;
  press(337);
  EXPECT_EQ(Map_Zoom_Index, 0);
  // Shift+Tab: the overview and back.
  EXPECT_EQ(press(573).first, 1);
  EXPECT_EQ(Overview_Camera_On, 1u);
  EXPECT_EQ(Scene_Camera_Range, Distance_Table[DISTANCE_TABLE_ENTRIES - 1]);
  press(573);
  EXPECT_EQ(Overview_Camera_On, 0u);
  EXPECT_EQ(Scene_Camera_Range, Distance_Table[0]);
}

TEST_F(MapKeys, OrderModeKeysAreLeftToTheDialog) {
  struct Case {
    i32 key, mode;
  } cases[] = {{'A', 0}, {'d', 2}, {'P', 3}, {'f', 4}, {'O', 5}, {'r', 6}};
  for (const Case &c : cases) {
    Command_Mode = 7;
    const auto [taken, refreshed] = press(c.key);
    EXPECT_EQ(taken, 0) << c.key;
    EXPECT_EQ(Command_Mode, c.mode) << c.key;
    EXPECT_TRUE(refreshed) << c.key;
  }
  select({wing});
  EXPECT_EQ(press('S').first, 0);
  EXPECT_EQ(Object_Strategy[wing], STRATEGY_STAY);
  for (i32 key : {i32{'K'}, i32{'t'}}) EXPECT_EQ(press(key), std::make_pair(0, false)) << key;
  // Ctrl+A: every ship of the fleet (not built yet: nothing selected).
  EXPECT_EQ(press(1).first, 0);
}

TEST_F(MapKeys, TheCentringKeysLookAtTheUnitTheSelectionOrTheFleet) {
  // C: the unit under the pointer, when it is a live object in the playground.
  Pointed_Unit = enemy;
  EXPECT_EQ(press('c'), std::make_pair(1, true));
  EXPECT_EQ(aim(), (std::vector<i32>{0, 20000, 20000}));
  for (i32 pointed : {0, 1, 9999}) {
    Pointed_Unit = pointed;
    Scene_Camera_Target[0] = 77;
    EXPECT_EQ(press('C'), std::make_pair(1, false)) << pointed;
    EXPECT_EQ(Scene_Camera_Target[0], 77);
  }
  Pointed_Unit = wing;
  Write_Position[wing][0] = 500000;   // outside the playground
  EXPECT_EQ(press('C'), std::make_pair(1, false));
  EXPECT_EQ(Scene_Camera_Target[0], 77);
  Write_Position[wing][0] = 5000;
  // V: the selection's middle at height 0; nothing without a selection.
  EXPECT_EQ(press('V'), std::make_pair(1, false));
  EXPECT_EQ(Scene_Camera_Target[0], 77);
  select({wing, enemy});
  Write_Rayon[wing] = Write_Rayon[enemy] = 0;
  EXPECT_EQ(press('v'), std::make_pair(1, true));
  EXPECT_EQ(aim(), (std::vector<i32>{2500, 0, 10000}));
  // Home: the player's fleet's middle.
  Fleet[0].Mid_Position[0] = 123, Fleet[0].Mid_Position[1] = 456, Fleet[0].Mid_Position[2] = 789;
  EXPECT_EQ(press(327).first, 1);
  EXPECT_EQ(aim(), (std::vector<i32>{123, 456, 789}));
}

TEST_F(MapKeys, EscapeAndTheViewKeysLeadBackToTheShip) {
  struct Case {
    i32 key, view;
  } cases[] = {{27, 5}, {316, 3}, {318, 5}, {321, 8}};
  for (const Case &c : cases) {
    Current_View = 10;
    EXPECT_EQ(press(c.key), std::make_pair(1, true)) << c.key;
    EXPECT_EQ(Current_View, c.view) << c.key;
  }
  // Without a ship of his own the player stays on the map.
  Object_Active[ship] = 0;
  for (i32 key : {27, 316, 322}) {
    Current_View = 10;
    EXPECT_EQ(press(key), std::make_pair(0, false)) << key;
    EXPECT_EQ(Current_View, 10);
  }
  Object_Active[ship] = 1;
  // Space outside the map and the look-around view does nothing.
  Current_View = 11;
  EXPECT_EQ(press(32).first, 1);
  EXPECT_EQ(Current_View, 11);
}

TEST_F(MapKeys, TheGameKeysAndTheSecondTableComeLast) {
  // Keys of the game's own table.
  const i32 log = Debug_Log_On;
  EXPECT_EQ(press(523), std::make_pair(1, true));   // Alt+L
  EXPECT_EQ(Debug_Log_On, log == 1 ? 0 : 1);
  Debug_Log_On = log;
  select({wing});
  Order_Combat_Mode = 1;
  EXPECT_EQ(press('m').first, 1);
  EXPECT_EQ(Object_Combat_Mode[wing], 2);
  // L: the next launch style of every selected unit.
  EXPECT_EQ(press('L').first, 1);
  // The second table: groups, zoom, unit classes; any other key is left.
  EXPECT_EQ(press('Z').first, 1);
  EXPECT_EQ(Map_Zoom_Index, 500 - 124);
  EXPECT_EQ(press(552).first, 1);   // Alt+2: the own units of slot 2 (none)
  EXPECT_EQ(Nof_Selected_Unit, 0);
  for (i32 key : {i32{'J'}, i32{'B'}, 999, -5, 100000}) EXPECT_EQ(press(key).first, 0) << key;
  // Enter opens the typed line on the map as in flight; while it is open
  // it takes every key as typed.
  EXPECT_EQ(press(13).first, 1);
  EXPECT_EQ(Typed_Line_Active, 1);
  EXPECT_EQ(press('q'), std::make_pair(1, false));
  EXPECT_EQ(std::string(Typed_Line), "q");
  EXPECT_EQ(Scene_Camera_Heading, 1000);
  press(27);
  EXPECT_EQ(Typed_Line_Active, 0);
}

}  // namespace
