// The in-game keys that order the selected units, hand the player another
// ship, and keep and recall groups.
#include <gtest/gtest.h>

#include "fleet/command_fixture.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "world/strategies.h"
#include "ui/controls.h"
#include "ui/pilot.h"
#include "world/objects.h"

namespace {

class OrderKeys : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ship = fighter(0, 0, 0);
    wing = fighter(0, 5000, 0);
    enemy = fighter(1, 0, 20000);
    Player_Object = static_cast<u32>(ship);
    Current_View = 3;   // flying the ship from the cockpit
    Pilot.Start_View = 3;
    Typed_Line_Active = 0;
  }
  void TearDown() override {
    Player_Object = 0;
    CommandTest::TearDown();
  }
  i32 ship = 0, wing = 0, enemy = 0;
};

TEST_F(OrderKeys, AttackAndStayGoToTheSelection) {
  // Without a selection the orders change nothing.
  Object_Target[ship] = enemy;
  i32 before = Object_Target[wing];
  handle_game_key('a');
  EXPECT_EQ(Object_Target[wing], before);

  select({wing});
  handle_game_key('a');
  EXPECT_EQ(Object_Target[wing], enemy);
  handle_game_key('S');
  EXPECT_EQ(Object_Strategy[wing], STRATEGY_STAY);
  // M steps the combat mode 1, 2, 3 and round to 1 again.
  Order_Combat_Mode = 2;
  handle_game_key('M');
  EXPECT_EQ(Object_Combat_Mode[wing], 3);
  handle_game_key('M');
  EXPECT_EQ(Object_Combat_Mode[wing], 1);
}

TEST_F(OrderKeys, TabHandsThePlayerTheNextUnitOfHisFleet) {
  handle_game_key(9);
  EXPECT_EQ(Player_Object, static_cast<u32>(wing));
  EXPECT_EQ(Object_Team_Ordered[wing], 0);
  EXPECT_EQ(Current_View, 3);
  // From the last unit of the fleet it wraps round past the enemy.
  handle_game_key(9);
  EXPECT_EQ(Player_Object, static_cast<u32>(ship));
  handle_game_key(573);
  EXPECT_EQ(Player_Object, static_cast<u32>(wing));
}

TEST_F(OrderKeys, TabWithoutAnotherUnitKeepsTheShip) {
  Object_Active[wing] = 0;
  handle_game_key(9);
  EXPECT_EQ(Player_Object, static_cast<u32>(ship));
}

TEST_F(OrderKeys, GroupsAreKeptAndRecalled) {
  select({wing});
  handle_game_key(563);   // Ctrl+3
  clear_selection();
  // The digits are speed keys in flight; the second table recalls groups
  // (the map keys reach it).
  EXPECT_EQ(do_game_command('3'), 1);
  ASSERT_EQ(Nof_Selected_Unit, 1);
  EXPECT_EQ(Selected_Unit[0], static_cast<u32>(wing));
  EXPECT_EQ(do_game_command('Q'), 0);
}

}  // namespace
