// What an object is, and how two sides stand to each other.
#include <gtest/gtest.h>

#include "core/objtypes.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/predicates.h"
#include "support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"

namespace {

constexpr i16 ROOT = -32768;

TEST(Predicates, UnitsAndMobileUnits) {
  init_object_types();
  struct {
    u8 klass;
    i32 type, max_speed;
    i16 parent;
    i32 unit, root, mobile, ship, ship_or_cannon;
  } cases[] = {
      {6, 16, 100, ROOT, 1, 1, 1, 1, 1},   // a ship
      {7, 27, 1, ROOT, 1, 1, 1, 1, 0},     // a special ship, slowest that moves
      {8, 21, 0, ROOT, 1, 1, 0, 0, 1},     // a cannon does not move
      {2, 138, 50, ROOT, 1, 1, 1, 0, 0},   // a local teleporter by its type
      {6, 16, 100, 5, 1, 0, 1, 1, 1},      // a part of a unit is a unit, not a root one
      {2, 31, 100, ROOT, 0, 0, 0, 0, 0},   // a building
      {9, 93, 100, ROOT, 0, 0, 0, 0, 0},   // a weapon launcher
      {6, 16, -5, ROOT, 1, 1, 0, 1, 1},
  };
  const i32 o = 5;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << (int)c.klass << " type " << c.type << " parent " << c.parent);
    Object_Class[o] = c.klass;
    Object_Type_No[o] = c.type;
    Object_Max_Speed[o] = c.max_speed;
    Object_Parent[o] = c.parent;
    EXPECT_EQ(is_unit(o), c.unit);
    EXPECT_EQ(is_root_unit(o), c.root);
    EXPECT_EQ(is_mobile_unit(o), c.mobile);
    EXPECT_EQ(is_ship(o), c.ship);
    EXPECT_EQ(is_ship_or_cannon(o), c.ship_or_cannon);
  }
  for (i32 bad : {-1, MAX_OBJECTS}) {
    EXPECT_EQ(is_unit(bad), 0);
    EXPECT_EQ(is_root_unit(bad), 0);
    EXPECT_EQ(is_ship(bad), 0);
    EXPECT_EQ(is_planet_type(bad), 0);
    EXPECT_EQ(is_special_object(bad), 0);
  }
}

TEST(Predicates, SidesPlanetsAndSpecialObjects) {
  const i32 sides[] = {0, 0, 1, 1};
  for (i32 race = 0; race < 4; race++) EXPECT_EQ(get_side_of_race(race), sides[race]) << race;
  const i32 o = 5;
  Object_To_Save[o] = 0;
  for (i32 type = 0; type < NOF_OBJECT_TYPE; type++) {
    Object_Type_No[o] = type;
    bool planet = type >= 6 && type <= 10;
    bool special = type == 15 || type == 20 || type == 21 || type == 28 || type == 30 || type == 32 || type == 33 ||
                   type == 36 || type == 138;
    EXPECT_EQ(is_planet_type(o), planet ? 1 : 0) << type;
    EXPECT_EQ(is_special_object(o), special ? 1 : 0) << type;
  }
  // An object the mission asks to save is special whatever its type.
  Object_Type_No[o] = 16;
  Object_To_Save[o] = 1;
  EXPECT_EQ(is_special_object(o), 1);
  Object_To_Save[o] = 2;
  EXPECT_EQ(is_special_object(o), 0);
}

class AllianceTest : public testing::Test {
 protected:
  void SetUp() override {
    init_object_types();
    wb_reset_world();
    for (i32 f = 0; f < NOF_FLEETS; f++)
      for (i32 g = 0; g < NOF_FLEETS; g++) Fleet[f].Ally[g] = f == g ? 1 : 0;
    Player_Fleet = 0;
  }
  void TearDown() override {
    for (i32 f = 0; f < NOF_FLEETS; f++)
      for (i32 g = 0; g < NOF_FLEETS; g++) Fleet[f].Ally[g] = f == g ? 1 : 0;
    wb_reset_world();
  }
  // An active, targetable unit of the given type and fleet that takes damage.
  static i32 add(i32 type, u8 fleet) {
    i32 o = wb_add_object(1, 1, type);
    Object_Class[o] = (u8)Object_Type.Class[type];
    Object_Fleet_No[o] = fleet;
    Object_Active[o] = 1;
    Object_Targetable[o] = 1;
    Object_Takes_Damage[o] = 1;
    return o;
  }
};

// One row per situation: the fleet asking, the object's type and fleet and
// its flags, and the answer of every alliance test from that fleet (a's row
// for are_not_allied, with a a war ship of the asking fleet).
TEST_F(AllianceTest, EveryTestReadsTheAskingFleetsRow) {
  // Fleet 1 counts fleet 2 as an ally, fleet 2 counts fleet 1 as an enemy;
  // fleet 3's flag towards fleet 1 is 2: neither allied nor not allied.
  Fleet[1].Ally[2] = 1;
  Fleet[3].Ally[1] = 2;
  struct Row {
    const char *what;
    i32 fleet, type, object_fleet;
    u8 targetable, takes_damage, active;
    i32 enemy, allied_unit, not_allied, allied_special, enemy_special, attack, select;
  } rows[] = {
      {"own war ship", 0, 16, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1},
      {"enemy war ship", 0, 16, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1},
      {"own race ship", 0, 27, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1},
      {"planet of an enemy: not attackable", 0, 6, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0},
      {"ally one way: 1 sees 2 as ally", 1, 16, 2, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1},
      {"ally one way: 2 sees 1 as enemy", 2, 16, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1},
      {"flag 2 is neither", 3, 32, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1},
      {"enemy station", 0, 32, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1},
      {"own station", 0, 32, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1},
      {"cloaked enemy", 0, 16, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0},
      {"cloaked own unit stays selectable", 0, 16, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1},
      {"enemy that takes no damage", 0, 16, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0},
      {"switched-off enemy", 0, 16, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0},
      {"fleet outside the table", 0, 16, 16, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    wb_reset_world();
    i32 asker = add(16, (u8)r.fleet);
    i32 o = add(r.type, (u8)r.object_fleet);
    Object_Targetable[o] = r.targetable;
    Object_Takes_Damage[o] = r.takes_damage;
    Object_Active[o] = r.active;
    EXPECT_EQ(is_enemy(r.fleet, o), r.enemy);
    EXPECT_EQ(is_allied_unit(r.fleet, o), r.allied_unit);
    EXPECT_EQ(are_not_allied(asker, o), r.not_allied);
    EXPECT_EQ(is_allied_special_object(r.fleet, o), r.allied_special);
    EXPECT_EQ(is_enemy_special_object(r.fleet, o), r.enemy_special);
    EXPECT_EQ(can_attack_target(asker, o), r.attack);
    EXPECT_EQ(is_selectable_target(asker, o), r.select);
    // No object is its own target.
    EXPECT_EQ(can_attack_target(o, o), 0);
    EXPECT_EQ(is_selectable_target(o, o), 0);
  }
  // An asking fleet outside the table finds no ally and no enemy.
  wb_reset_world();
  i32 o = add(16, 1);
  EXPECT_EQ(is_enemy(16, o), 0);
  EXPECT_EQ(is_enemy(-1, o), 0);
  EXPECT_EQ(is_allied_unit(16, o), 0);
}

TEST_F(AllianceTest, CommandPointerMarks) {
  i32 enemy = add(16, 1);
  i32 own = add(16, 0);
  i32 light = add(134, 0);
  EXPECT_EQ(is_enemy_of_player_or_light(enemy), 1);
  EXPECT_EQ(is_enemy_of_player_or_light(own), 0);
  EXPECT_EQ(is_enemy_of_player_or_light(light), 1);   // even a light of the player's fleet
  Player_Fleet = 1;
  EXPECT_EQ(is_enemy_of_player_or_light(own), 1);
  EXPECT_EQ(is_enemy_of_player_or_light(enemy), 0);
  // Objects 0 and 1 and numbers past the universe are never marked, even a
  // race ship left behind in the table.
  for (i32 bad : {0, 1}) {
    Object_Type_No[bad] = 27;
    EXPECT_EQ(is_enemy_of_player_or_light(bad), 0) << bad;
    Object_Type_No[bad] = 0;
  }
  i32 past = (i32)Nof_Universe_Object;
  Object_Type_No[past] = 27;
  EXPECT_EQ(is_enemy_of_player_or_light(past), 0);
  Object_Type_No[past] = 0;
  EXPECT_EQ(is_enemy_of_player_or_light(-5), 0);
}

}  // namespace
