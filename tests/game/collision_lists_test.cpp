// Collision preparation: the per-step flags by effect, who collides, the
// three candidate lists and the box refresh; and the field zones.
#include <gtest/gtest.h>

#include <vector>

#include "core/objtypes.h"
#include "fleet/units.h"
#include "game/collisions.h"
#include "game/zones.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/objects.h"

namespace {

// Worlds of a few hand-placed objects go through the preparation and zone passes, and the global
// arrays those passes write are compared with expected values. The fixture's add() appends objects
// to Active_Object_List, and the candidate lists are expected in that same order. The list
// builders share one output array, so a result has to be read before the next builder runs. Zone
// checks read Effect_State instead, where a ready slot shows by its new value what a field asked
// of it.
constexpr i32 WAR_SHIP = 16, MINE = 93, GATE_TYPE = 135;

class CollisionLists : public testing::Test {
 protected:
  void SetUp() override {
    init_object_types();
    wb_reset_world();
    clear_random_script();
    // add() writes at this index, so without the zero the passes would walk entries of an earlier
    // test.
    Nof_Active_Object = 0;
  }
  void TearDown() override { clear_random_script(); }
  // The class is written over whatever the builder gave, so a case can pair type and class freely.
  i32 add(i32 type, u8 klass) {
    i32 o = wb_add_object(1, 0, type);
    Object_Class[o] = klass;
    Object_Active[o] = 1;
    Active_Object_List[Nof_Active_Object++] = static_cast<u32>(o);
    return o;
  }
  // Returns a copy, since the next builder overwrites Collision_Candidate in place.
  std::vector<u32> list() const {
    return std::vector<u32>(Collision_Candidate, Collision_Candidate + Nof_Collision_Candidate);
  }
};

// The flags and can_collide are separate answers: a ship cloaked at rest has all three flags down
// and still collides, while an engaged slot 3 stops a ship from colliding but leaves the gate as
// it was. With slot 1 engaged the scripted draw decides whether the ship is targetable, 7 for yes
// and 0 for no, unless slot 0 or 3 rules it out.
TEST_F(CollisionLists, FlagsByEngagedEffect) {
  struct {
    const char *what;
    u8 klass;
    std::vector<std::pair<i32, u8>> slots;   // slot, state
    i32 speed;
    std::vector<i32> draws;
    u8 radar, targetable, hittable;
    i32 collides;
  } cases[] = {
      {"nothing", 6, {}, 0, {}, 1, 1, 1, 1},
      {"cloak at rest", 6, {{0, 5}}, 0, {}, 0, 0, 0, 1},
      {"cloak moving", 6, {{0, 6}}, 300, {}, 1, 0, 0, 1},
      {"cloak switching on", 6, {{0, 4}}, 0, {}, 1, 1, 1, 1},
      {"stealth, draw 7", 6, {{1, 7}}, 0, {7}, 0, 1, 0, 1},
      {"stealth, draw 0", 6, {{1, 5}}, 0, {0}, 0, 0, 0, 1},
      {"shifted ship", 6, {{3, 5}}, 0, {}, 0, 0, 0, 0},
      {"shifted gate", 3, {{3, 5}}, 0, {}, 1, 1, 1, 1},
      {"stealth and shift", 6, {{1, 5}, {3, 6}}, 10, {7}, 0, 0, 0, 0},
      {"cloak moving and stealth", 6, {{0, 5}, {1, 5}}, 10, {7}, 0, 0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    Nof_Active_Object = 0;
    i32 o = add(c.klass == 3 ? GATE_TYPE : WAR_SHIP, c.klass);
    for (auto [slot, state] : c.slots) Effect_State[o][slot] = state;
    Object_Speed[o] = c.speed;
    for (i32 d : c.draws) script_random_values({d});
    prepare_collisions();
    // Nothing left over means the draw was taken, also in the last two cases, where it cannot
    // change the outcome.
    EXPECT_EQ(random_script_left(), 0);
    EXPECT_EQ(Object_Radar_Visible[o], c.radar);
    EXPECT_EQ(Object_Targetable[o], c.targetable);
    EXPECT_EQ(Object_Hittable[o], c.hittable);
    EXPECT_EQ(can_collide(o), c.collides);
  }
}

// One world holds all the cases, so the comparison checks order as well as membership. Beam and
// shot share type 55 and class 9; strategy 43 alone makes the beam a collider.
TEST_F(CollisionLists, MembershipOfEachBuilder) {
  struct {
    const char *what;
    i32 type;
    u8 klass, strategy;
    i32 look, shot, collider;
  } cases[] = {
      {"ship", WAR_SHIP, 6, 0, 1, 1, 1},
      {"mine", MINE, 9, 0, 0, 1, 0},
      {"shot", 55, 9, 0, 0, 0, 0},
      {"beam in its active state", 55, 9, 43, 0, 0, 1},
      {"gate", GATE_TYPE, 3, 0, 0, 1, 0},
      {"pick-up", 40, 4, 0, 0, 1, 1},
      {"field", 161, 10, 0, 0, 0, 0},
      {"debris", 3, 1, 0, 1, 0, 1},
      {"explosion", 1, 2, 0, 1, 0, 1},
      {"space form", 11, 2, 0, 0, 0, 0},
      {"race pole", 37, 2, 0, 0, 1, 1},
      {"warp field", 157, 2, 0, 0, 0, 1},
      {"worm hole", 131, 2, 0, 1, 0, 1},
      {"nebula", 123, 2, 0, 1, 0, 0},
      {"shock wave", 156, 2, 0, 1, 1, 0},
      {"star (never collides)", 0, 2, 0, 0, 0, 0},
  };
  std::vector<u32> look, shot, collider;
  for (const auto &c : cases) {
    i32 o = add(c.type, c.klass);
    Object_Strategy[o] = c.strategy;
    if (c.look) look.push_back(static_cast<u32>(o));
    if (c.shot) shot.push_back(static_cast<u32>(o));
    if (c.collider) collider.push_back(static_cast<u32>(o));
  }
  prepare_collisions();
  EXPECT_EQ(list(), look);
  build_shot_target_list();
  EXPECT_EQ(list(), shot);
  build_collider_list();
  EXPECT_EQ(list(), collider);
  // Each builder raises the list's stamp, also when it writes the same list
  // again: readers keep what they derived from the list while it stands.
  for (void (*build)() : {prepare_collisions, prepare_collisions, build_shot_target_list, build_collider_list,
                          build_field_list, build_field_list}) {
    const u32 before = Collision_Candidate_Stamp;
    build();
    EXPECT_NE(Collision_Candidate_Stamp, before);
  }
}

// 77 marks an untouched box: at (1000, -50, 0) with radius 200 a refresh gives 800 to 1200 in x
// and -250 as the lowest y. A fixed root keeps the mark although it was moved, so whoever moves
// such an object cannot count on this pass for its box.
TEST_F(CollisionLists, BoxesRefreshOnlyForObjectsThatCanChangeThem) {
  struct {
    const char *what;
    i32 turn;
    u8 generated, scale_vary;
    bool child, refreshed;
  } cases[] = {
      {"fixed root", 0, 0, 0, false, false},
      {"turning", 1, 0, 0, false, true},
      {"generated", 0, 1, 0, false, true},
      {"child", 0, 0, 0, true, true},
      {"scale varies", 0, 0, 1, false, true},
  };
  i32 parent = add(22, 2);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Cuts the active list back to the parent, so objects of earlier cases drop out.
    Nof_Active_Object = 1;
    i32 o = add(22, 2);
    Object_Max_Turn_Angle[o] = c.turn;
    Generated_Flag[o] = c.generated;
    Object_Scale_Vary[o] = c.scale_vary;
    if (c.child) wb_link(parent, o);
    Object_Box_Min_X[o] = Object_Box_Max_X[o] = 77;
    Write_Position[o][0] = 1000;
    Write_Position[o][1] = -50;
    Write_Rayon[o] = 200;
    build_collider_list();
    update_collision_boxes();
    if (c.refreshed) {
      EXPECT_EQ(Object_Box_Min_X[o], 800);
      EXPECT_EQ(Object_Box_Max_X[o], 1200);
      EXPECT_EQ(Object_Box_Min_Y[o], -250);
      EXPECT_EQ(Object_Box_Max_Z[o], 200);
    } else {
      EXPECT_EQ(Object_Box_Min_X[o], 77);
      EXPECT_EQ(Object_Box_Max_X[o], 77);
    }
  }
}

// ---- field zones

constexpr i32 CLOAKING_FIELD = 161, STEALTH_FIELD = 163, ENERGY_BOOSTER_FIELD = 159;

class FieldZones : public CollisionLists {
 protected:
  void SetUp() override {
    CollisionLists::SetUp();
    // With the table cleared, the three entries below for unit type 4 alone decide what a zone may
    // serve. The served values 1 and 3 share the lowest bit, which 2 lacks.
    for (auto &row : Unit_Definition.Unit_Effect_Available)
      for (u32 &m : row) m = 0;
    Unit_Definition.Unit_Effect_Available[4][0] = 1;   // cloaking by zones
    Unit_Definition.Unit_Effect_Available[4][1] = 3;   // stealth by zones
    Unit_Definition.Unit_Effect_Available[4][2] = 2;   // not by zones
  }
  i32 ship(i32 fleet, i32 x) {
    i32 o = add(WAR_SHIP, 6);
    Object_Fleet_No[o] = static_cast<u8>(fleet);
    Object_Unit_Type[o] = 4;
    Write_Position[o][0] = x;
    Write_Rayon[o] = 100;
    for (i32 k = 0; k < 3; ++k) Effect_State[o][k] = EFFECT_READY;
    return o;
  }
  i32 field(i32 type, i32 fleet, i32 x, i32 r) {
    i32 f = add(type, 10);
    Object_Fleet_No[f] = static_cast<u8>(fleet);
    Write_Position[f][0] = x;
    Write_Rayon[f] = r;
    return f;
  }
  // After one pass, the states of slots 0..2 of each object: a ready slot
  // (1) that a field asks to switch on is switching on for the field (4).
  std::vector<std::vector<i32>> pass(std::initializer_list<i32> objects) {
    apply_field_zones();
    std::vector<std::vector<i32>> out;
    for (i32 o : objects) out.push_back({Effect_State[o][0], Effect_State[o][1], Effect_State[o][2]});
    return out;
  }
};

// All three ships lie within the field's reach of 5000, so distance cannot explain the difference:
// the friend's slot 0 goes to 4, the enemy's stays at 1 for its fleet and the carrier's for being
// the field's parent.
TEST_F(FieldZones, OwnFleetZonesReachOtherFleetsDoNot) {
  i32 carrier = ship(1, 0);
  i32 zone = field(CLOAKING_FIELD, 1, 0, 5000);
  wb_link(carrier, zone);
  i32 friend_ship = ship(1, 3000);
  i32 enemy_ship = ship(2, 3000);
  using V = std::vector<std::vector<i32>>;
  // The carrier's own field never counts; slot 2 is not served by zones.
  EXPECT_EQ(pass({carrier, friend_ship, enemy_ship}), (V{{1, 1, 1}, {4, 1, 1}, {1, 1, 1}}));
  // The field's box was set from its sphere.
  EXPECT_EQ(Object_Box_Min_X[zone], -5000);
  EXPECT_EQ(Object_Box_Max_X[zone], 5000);
}

// The corner ship is about 1645 from the centre (950 times the root of 3), beyond the radius of
// 1000, yet within 1000 on each axis. The object with unit type 255 gets nothing even at the
// centre.
TEST_F(FieldZones, BoxCornerCountsAndOnlyZoneSlotsAreServed) {
  i32 zone = field(STEALTH_FIELD, 1, 0, 1000);
  field(ENERGY_BOOSTER_FIELD, 1, 0, 100000);
  // Near the box's corner, outside the field's sphere.
  i32 corner = ship(1, 950);
  Write_Position[corner][1] = 950;
  Write_Position[corner][2] = -950;
  i32 no_unit = ship(1, 0);
  Object_Unit_Type[no_unit] = 255;
  for (i32 k = 0; k < 3; ++k) Effect_State[no_unit][k] = EFFECT_READY;
  Effect_State[no_unit][4] = EFFECT_READY;
  using V = std::vector<std::vector<i32>>;
  EXPECT_EQ(pass({corner, no_unit}), (V{{1, 4, 1}, {1, 1, 1}}));
  EXPECT_EQ(Effect_State[no_unit][4], EFFECT_READY);   // the energy booster gives nothing
  // Every step again: a repeated request changes nothing more.
  EXPECT_EQ(pass({corner}), (V{{1, 4, 1}}));
  // Out of the zone: the request to switch off.
  Write_Position[zone][0] = 5000;
  // The zone's box now begins at x = 4000, well clear of the ship at 950.
  EXPECT_EQ(pass({corner}), (V{{1, 8, 1}}));
}

// The objects share the field's fleet 0 and have slot 0 ready, so what separates them is what they
// are. The building is served without being of class 6; the rock and the ship that cannot collide
// are passed over.
TEST_F(FieldZones, WhoIsServed) {
  i32 building = add(31, 2);        // a building by its type
  Object_Unit_Type[building] = 4;
  i32 rock = add(14, 2);            // takes no damage, is no unit
  Object_Unit_Type[rock] = 4;
  i32 shifted = ship(1, 0);         // does not collide now
  Effect_State[shifted][3] = EFFECT_ENGAGED_OWN;
  i32 zone = field(CLOAKING_FIELD, 0, 0, 100000);
  Object_Fleet_No[building] = Object_Fleet_No[rock] = 0;
  Object_Fleet_No[shifted] = 0;
  for (i32 o : {building, rock}) Effect_State[o][0] = EFFECT_READY;
  apply_field_zones();
  EXPECT_EQ(Effect_State[building][0], EFFECT_SWITCHING_ON_OUTSIDE);
  EXPECT_EQ(Effect_State[rock][0], EFFECT_READY);
  EXPECT_EQ(Effect_State[shifted][0], EFFECT_READY);
  (void)zone;
}

}  // namespace
