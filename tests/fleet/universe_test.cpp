// Object budgets and the universe of a mission: reservations and their
// limits, the fleets' runs, gates from markers or on the default ring, units
// from markers, the generators' pools and the map grid.
#include "fleet_world.h"
#include "world/effect_slots.h"

#include <cmath>

using namespace fleet_test;

namespace {

// Drives the reservation and mission set-up functions against the global object, coordinate, face
// and waypoint tables, then reads the tables back. Reservations append at the running
// Nof_Universe_ counters, so a test notes a counter first and expects its new objects from that
// index on. In the fleet and gate tests the order of steps matters: templates first, then
// First_System_Object as the boundary above them, then the fleets, then the reservation, then the
// units. Refusals show as log text or as counters that have not moved.
class Budgets : public FleetWorld {};

// A sum has to stay strictly below the maximum: 4990 + 9 = 4999 objects are accepted, 4990 + 10 =
// 5000 are refused.
TEST_F(Budgets, ReservationsStayBelowThePoolSizes) {
  struct Case {
    u32 objects, coords, faces;
    i32 n, c, f;
    bool ok;
    const char *message;
  } cases[] = {
      {4990, 100, 100, 9, 0, 0, true, nullptr},
      {4990, 100, 100, 10, 0, 0, false, "Too many objects NOW 4990 ADD 10 MAX 5000 ..."},
      {100, 48990, 100, 1, 9, 0, true, nullptr},
      {100, 48990, 100, 1, 10, 0, false, "Too many coords NOW 48990 ADD 10 MAX 49000 ..."},
      {100, 100, 40990, 1, 0, 10, false, "Too many polys NOW 40990 ADD 10 MAX 41000 ..."},
  };
  for (const Case &c : cases) {
    empty_log_file();
    Nof_Universe_Object = c.objects;
    Nof_Universe_Coordinate = c.coords;
    Nof_Universe_Face = c.faces;
    i32 first = (i32)c.objects;
    EXPECT_EQ(reserve_object_resources(4, first, c.n, c.c, c.f, 0), c.ok ? 1 : 0) << c.objects;
    // A refusal takes nothing at all: in the coordinate and polygon rows the one object would
    // still fit, yet the object counter stays where it was.
    EXPECT_EQ(Nof_Universe_Object, c.ok ? c.objects + c.n : c.objects);
    EXPECT_EQ(Nof_Universe_Coordinate, c.ok ? c.coords + c.c : c.coords);
    if (c.message) {
      EXPECT_TRUE(logged(c.message)) << log();
    }
    if (c.ok) {
      EXPECT_EQ(Object_Parent[first], ROOT_PARENT);
      EXPECT_EQ(Object_Type_No[first], 151);
      EXPECT_EQ(Object_Fleet_No[first], 4);
      EXPECT_EQ(Object_Unit_Type[first], 47);
      EXPECT_EQ(Object_First_Coord[first], (i32)c.coords);
      EXPECT_EQ(Object_Active[first], 0);
      if (c.n > 1) {
        EXPECT_EQ(Object_Parent[first + 1], first);
        EXPECT_EQ(Object_Type_No[first + 1], 130);
      }
    }
  }
}

// A run gets its waypoints only while the table stays below 671.
TEST_F(Budgets, WaypointRuns) {
  // Eight waypoints on top of 662 make 670, still below 671; on top of 663 they make 671, and the
  // object goes without.
  struct Case {
    u32 in_use;
    bool given;
  } cases[] = {{0, true}, {662, true}, {663, false}, {664, false}};
  for (const Case &c : cases) {
    empty_log_file();
    Nof_Waypoint = c.in_use;
    i32 o = (i32)Nof_Universe_Object;
    // The reservation succeeds either way and logs nothing, so its return value does not tell a
    // caller that the waypoints are missing.
    ASSERT_EQ(reserve_object_resources(0, o, 1, 0, 0, 8), 1);
    EXPECT_EQ(Object_Nof_Waypoint[o], c.given ? 8 : 0) << c.in_use;
    EXPECT_EQ(Nof_Waypoint, c.given ? c.in_use + 8 : c.in_use);
    if (c.given) {
      EXPECT_EQ(Object_Last_Waypoint[o], (i32)c.in_use + 7);
    }
    EXPECT_EQ(messages(), "");
  }
}

TEST_F(Budgets, FleetRunsAreSizedForTheLargestTemplate) {
  i32 big = add_template(0, 0, 149, 6);
  i32 part = wb_add_object(9, 1, 130);
  Object_Parent[part] = (i16)big;
  wb_link(big, part);
  add_template(1, 1, 151, 2);
  First_System_Object = Nof_Universe_Object;
  Fleet[0].Active = Fleet[1].Active = 1;
  Fleet[0].Max_Units = 2;
  Fleet[1].Max_Units = 0;
  Pilot.Nof_Fleets = 2;
  // Shared between the two fleets and truncated: 9 / 2 = 4.
  Pilot.Fleet_Setting_1 = 9;
  u32 start = Nof_Universe_Object, coords = Nof_Universe_Coordinate;
  reserve_fleet_resources();
  EXPECT_EQ(Pilot.Fleet_Setting_2, 4u);
  EXPECT_EQ(Fleet[0].First_Object, start);
  EXPECT_EQ(Fleet[0].Objects_Per_Unit, 2u);
  // Last_Object is the root of the last unit, not the end of the run: with two objects a unit the
  // roots are start and start + 2, and the last part is start + 3.
  EXPECT_EQ(Fleet[0].Last_Object, start + 2);
  EXPECT_EQ(Nof_Universe_Object, start + 4);
  // The largest tree: 4 + 1 and 9 + 1 coordinates.
  EXPECT_EQ(Nof_Universe_Coordinate, coords + 2 * 15);
  EXPECT_EQ(Object_Parent[start + 3], (i16)(start + 2));
  EXPECT_STREQ(Object_Name[start + 2], "Flt0 U1");
  EXPECT_EQ(find_free_unit_object(0), (i32)start);
  EXPECT_EQ(find_free_unit_object(1), -1) << "no runs for a fleet of no units";
  // No fleet taken: nothing to share out or place.
  Pilot.Nof_Fleets = 0;
  u32 now = Nof_Universe_Object;
  reserve_fleet_resources();
  create_units_from_universe();
  EXPECT_EQ(Nof_Universe_Object, now);
}

TEST_F(Budgets, LongRunNamesKeepEightCharacters) {
  add_template(0, 0);
  First_System_Object = Nof_Universe_Object;
  Pilot.Nof_Fleets = 13;
  // Eleven units are numbered 0 to 10. "Flt12 U10" has nine characters and loses the last, so the
  // eleventh unit ends up with the same name as the second: run names are not unique.
  Fleet[12].Max_Units = 11;
  reserve_fleet_resources();
  EXPECT_STREQ(Object_Name[Fleet[12].Last_Object], "Flt12 U1");
  EXPECT_STREQ(Object_Name[Fleet[12].First_Object + 9], "Flt12 U9");
}

// ---------------------------------------------------------------- gates and units

class Gates : public FleetWorld {
 protected:
  void SetUp() override {
    FleetWorld::SetUp();
    for (i32 race = 0; race < 4; race++)
      for (i32 type : {UNIT_GATE_TYPE, AMMO_GATE_TYPE, ENERGY_GATE_TYPE}) {
        i32 g = wb_add_object(4, 2, type);
        Object_Class[g] = 3;
        Object_Fleet_No[g] = (u8)race;
        Object_Active[g] = 0;
      }
    // Race 2, slot 4 is unit type 2 * 10 + 4 = 24, the index used for its price and in the checks
    // of the tests.
    slot4_ = add_template(2, 4, 155, 2);
    Unit_Definition.Cost[24] = 10;
    First_System_Object = Nof_Universe_Object;
    build_race_unit_tables();
  }
  // Starts at the boundary, so templates are passed over, and returns the first match or -1; check
  // the result before using it as an index.
  static i32 find(const char *name) {
    for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
      if (strcmp(Object_Name[o], name) == 0) return (i32)o;
    return -1;
  }
  // Call this after SetUp has set the boundary, or the marker would lie among the templates. It
  // stays inactive, being a request for a gate or unit and not a working object.
  static i32 marker(const char *name, i32 fleet, i32 type = 0) {
    i32 o = wb_add_object(3, 1, type);
    snprintf(Object_Name[o], OBJECT_NAME_SIZE, "%s", name);
    Object_Fleet_No[o] = (u8)fleet;
    Object_Active[o] = 0;
    return o;
  }
  static void take_fleets(i32 n) {
    for (i32 f = 0; f < n; f++) {
      Fleet[f].Active = 1;
      Fleet[f].Race = (u32)(f % 4);
    }
    Pilot.Nof_Fleets = (u32)n;
  }
  i32 slot4_ = 0;
};

TEST_F(Gates, TheDefaultRing) {
  take_fleets(4);
  create_units_from_universe();
  const i64 r = 1500000;
  // A full turn is 16384 units, so four fleets stand 4096 apart. Angle 0 puts fleet 0 at x =
  // -1500000, z = 0; angle 4096 puts fleet 1 at x = 0, z = -1500000.
  i32 angles[4] = {0, 4096, 8192, 12288};
  for (i32 f = 0; f < 4; f++) {
    char name[16];
    snprintf(name, sizeof name, "Flt%dG135", f);
    i32 unit = find(name);
    ASSERT_GE(unit, 0) << name;
    f64 a = angles[f] * 2 * M_PI / 16384;
    EXPECT_NEAR(Object_Position[unit][0], -r * std::cos(a), 2) << f;
    EXPECT_NEAR(Object_Position[unit][2], -r * std::sin(a), 2) << f;
    EXPECT_EQ(Object_Fleet_No[unit], f);
    EXPECT_EQ(Object_Active[unit], 1);
    snprintf(name, sizeof name, "Flt%dG137", f);
    i32 energy = find(name);
    snprintf(name, sizeof name, "Flt%dG136", f);
    i32 ammo = find(name);
    ASSERT_GE(energy, 0);
    ASSERT_GE(ammo, 0);
    // These offsets follow the world axes and do not turn with the fleet's angle.
    EXPECT_EQ(Object_Position[energy][0], Object_Position[unit][0] - 10000);
    EXPECT_EQ(Object_Position[energy][2], Object_Position[unit][2] - 20000);
    EXPECT_EQ(Object_Position[ammo][0], Object_Position[unit][0] + 10000);
    EXPECT_EQ(Object_Position[ammo][2], Object_Position[unit][2] - 20000);
    EXPECT_EQ(Fleet[f].Gate_Position[0], Object_Position[unit][0]);
    EXPECT_EQ(Effect_State[unit][3], EFFECT_SWITCHING_ON_OWN) << "the shift effect switches on";
    // The centre of the three gates.
    EXPECT_EQ(Fleet[f].Mid_Position[2], (Object_Position[unit][2] + Object_Position[ammo][2]) >> 1);
  }
}

TEST_F(Gates, TheRingStepsOutOfTheWay) {
  i32 rock = wb_add_object(3, 1, 13);
  Object_Active[rock] = 1;
  Write_Position[rock][0] = -1505000;   // on the ring where fleet 0's gate would go
  // With this radius the rock covers x from -1515000 to -1495000. A gate at -1530000 would still
  // be only 15000 from its surface; at -1540000 the gap is 25000.
  Write_Rayon[rock] = 10000;
  take_fleets(1);
  create_units_from_universe();
  i32 gate = find("Flt0G135");
  ASSERT_GE(gate, 0);
  // 1,500,000 and 1,510,000 are within 20,000 of the rock's surface.
  EXPECT_EQ(Object_Position[gate][0], -1540000);
}

TEST_F(Gates, MarkersAskForGatesAndUnits) {
  i32 unit_gate = marker("GATEDEF", 1, UNIT_GATE_TYPE);
  Write_Position[unit_gate][0] = 7000;
  i32 other_style = marker("gatedef", 1, AMMO_GATE_TYPE);
  Write_Position[other_style][2] = 3000;
  i32 unit = marker("UNITDEF2", 3);
  // The digit in the name picks the race and Unit_No the slot, so this asks for type 24 even
  // though take_fleets gives fleet 3 race 3. The marker's fleet number decides who owns the unit.
  Object_Unit_No[unit] = 4;
  for (i32 a = 0; a < 3; a++) Write_Position[unit][a] = 1000 * (a + 1);
  i32 bad = marker("UNITDEF7", 3);
  Object_Unit_No[bad] = 0;
  take_fleets(4);
  create_units_from_universe();
  EXPECT_EQ(Object_Active[unit_gate], 0) << "a used marker is switched off";
  i32 gate = find("Flt1G135");
  ASSERT_GE(gate, 0);
  EXPECT_EQ(Object_Position[gate][0], 7000);
  EXPECT_GE(find("Flt1G136"), 0);
  EXPECT_LT(find("Flt1G137"), 0) << "a fleet with marked gates gets no default ones";
  EXPECT_GE(find("Flt0G137"), 0);
  // Race 2's slot 4 template, for fleet 3, at the marker's place.
  i32 built = -1;
  for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
    if (Object_Unit_Type[o] == 24 && Object_Active[o] == 1) built = (i32)o;
  ASSERT_GE(built, 0);
  EXPECT_EQ(Object_Fleet_No[built], 3);
  EXPECT_EQ(Object_Position[built][1], 2000);
  EXPECT_EQ(Object_Destination[built][2], 3000);
  EXPECT_TRUE(logged("in .3D Unit Race 7 & Unit_No 0 ?"));
  EXPECT_EQ(Object_Active[bad], 0);
}

TEST_F(Gates, GameStyles) {
  i32 mark = marker("GATEDEF", 0, UNIT_GATE_TYPE);
  Write_Position[mark][0] = 7000;
  take_fleets(2);
  Pilot.Game_Style = 2;
  create_units_from_universe();
  i32 gate = find("Flt0G135");
  ASSERT_GE(gate, 0);
  EXPECT_EQ(Object_Position[gate][0], -1500000) << "style 2 ignores the markers";
  EXPECT_GE(find("Flt0G137"), 0);
  // Cuts the universe back to the marker alone, which was the first object added above the
  // boundary. The gates of the style 2 run are dropped, so find cannot return one of them.
  Nof_Universe_Object = First_System_Object + 1;
  mark = (i32)First_System_Object;
  Object_Active[mark] = 0;
  Pilot.Game_Style = 3;
  create_units_from_universe();
  gate = find("Flt0G135");
  ASSERT_GE(gate, 0);
  EXPECT_EQ(Object_Position[gate][0], 7000);
  EXPECT_LT(find("Flt1G135"), 0) << "no default gates in style 3";
}

// Start units go into the fleet's runs, never into another of its
// switched-off units.
TEST_F(Gates, StartUnitsFillTheRuns) {
  // Added before the runs and so at a lower index: a search for just any switched-off unit of
  // fleet 0 would meet it first.
  i32 sleeping = add_unit(151, 1);
  Object_Fleet_No[sleeping] = 0;
  take_fleets(1);
  Fleet[0].Race = 2;
  Fleet[0].Max_Units = 2;
  // Three are wanted but only two runs exist, so Nof_Units ends at 2.
  Fleet[0].Start_Units[4] = 3;
  copy_race_tables_to_fleets();
  reserve_fleet_resources();
  create_units_from_universe();
  EXPECT_EQ(Object_Active[sleeping], 0);
  i32 first = (i32)Fleet[0].First_Object;
  EXPECT_EQ(Object_Active[first], 1);
  EXPECT_EQ(Object_Active[first + 1], 1);
  EXPECT_EQ(Object_Unit_Type[first + 1], 24);
  EXPECT_EQ(Fleet[0].Nof_Units, 2u);
  for (i32 o : {first, first + 1})
    for (i32 a = 0; a < 3; a++) EXPECT_EQ(Object_Position[o][a], Object_Destination[o][a]);
}

// ---------------------------------------------------------------- pools and grid

class TemporaryObjects : public FleetWorld {};

TEST_F(TemporaryObjects, GeneratorsGetTheirPools) {
  i32 smoke = wb_add_object(5, 3, 130);
  i32 g = wb_add_object(3, 1, 10);
  Object_Generate[g] = 1;
  Object_Nof_Generated_Object[g] = 1;
  Generated_Object_List[g][0] = (i16)smoke;
  // Zero is logged and raised to 1, so the generator still gets a pool, whose first and last index
  // are then the same.
  Generated_At_Once[g] = 0;
  snprintf(Object_Name[g], OBJECT_NAME_SIZE, "smoker");
  u32 n = Nof_Universe_Object, c = Nof_Universe_Coordinate, f = Nof_Universe_Face;
  reserve_temporary_objects();
  EXPECT_TRUE(logged("'smoker' Generated_At_Once = 0 ???"));
  EXPECT_EQ(Generated_At_Once[g], 1);
  EXPECT_EQ(Object_First_Generated[g], (i32)n);
  EXPECT_EQ(Object_Last_Generated[g], (i32)n);
  EXPECT_EQ(Nof_Universe_Object, n + 1);
  EXPECT_EQ(Nof_Universe_Coordinate, c + 6);
  EXPECT_EQ(Nof_Universe_Face, f + 4);
  char name[16];
  snprintf(name, sizeof name, "TmpOf%d", g);
  EXPECT_STREQ(Object_Name[n], name);
  EXPECT_EQ(Object_Type_No[n], 130);

  // Too many at once: refused, nothing reserved.
  empty_log_file();
  Object_First_Generated[g] = Object_Last_Generated[g] = 0;
  Generated_At_Once[g] = 5000;
  n = Nof_Universe_Object;
  reserve_temporary_objects();
  EXPECT_TRUE(logged("Too many temp objects NOW"));
  EXPECT_EQ(Nof_Universe_Object, n);
}

// A generator of generators uses the objects already named after them; when
// they are not all there it stops generating.
TEST_F(TemporaryObjects, ExistingObjectsMustAllBeThere) {
  i32 inner = wb_add_object(3, 1, 130);
  snprintf(Object_Name[inner], OBJECT_NAME_SIZE, "spray");
  // Being a generator itself is what makes the outer object look for existing namesakes instead of
  // getting a new pool.
  Object_Generate[inner] = 1;
  Generated_At_Once[inner] = 1;
  Object_Nof_Generated_Object[inner] = 1;
  Generated_Object_List[inner][0] = (i16)inner;
  i32 copies[3];
  for (i32 &k : copies) {
    k = wb_add_object(3, 1, 130);
    snprintf(Object_Name[k], OBJECT_NAME_SIZE, "spray");
  }
  i32 g = wb_add_object(3, 1, 10);
  snprintf(Object_Name[g], OBJECT_NAME_SIZE, "outer");
  Object_Generate[g] = 1;
  Object_Nof_Generated_Object[g] = 1;
  Generated_Object_List[g][0] = (i16)inner;
  Generated_At_Once[g] = 3;
  reserve_temporary_objects();
  // The pool is counted back from the last namesake: copies[2] - 3 + 1 is copies[0], because the
  // copies were added one after another.
  EXPECT_EQ(Object_Generate[g], 1);
  EXPECT_EQ(Object_Last_Generated[g], copies[2]);
  EXPECT_EQ(Object_First_Generated[g], copies[0]);
  Generated_At_Once[g] = 6;   // would reach back before the first copy
  reserve_temporary_objects();
  EXPECT_EQ(Object_Generate[g], 0);
  EXPECT_TRUE(logged("Cant find all resources for object 'outer'"));
  // No namesake at all (a template below the universe's objects): the
  // last is 1, and nothing below object 2 is read as a pool.
  Object_Generate[g] = 1;
  // Counting back from last = 1 gives 1 - 1 + 1 = 1, which is below object 2, so the generator is
  // switched off.
  Generated_At_Once[g] = 1;
  Generated_Object_List[g][0] = 1;
  Object_Generate[1] = 1;
  snprintf(Object_Name[1], OBJECT_NAME_SIZE, "nowhere");
  empty_log_file();
  reserve_temporary_objects();
  EXPECT_EQ(Object_Generate[g], 0);
  EXPECT_TRUE(logged("last 1 at once 1"));
}

TEST_F(FleetWorld, TheMapGridHoldsFiftySquaresASide) {
  u32 n = Nof_Universe_Object, f = Nof_Universe_Face;
  // Half size 1,500,000 asks for 75 squares a side.
  build_map_grid(1500000, (i32)((i64)1500000 * 2 / 40000));
  ASSERT_EQ(Nof_Universe_Object, n + 1);
  i32 grid = (i32)n;
  EXPECT_STREQ(Object_Name[grid], "MAPGRID");
  EXPECT_EQ(Object_Type_No[grid], 178);
  // Of the 75 squares a side asked for, 50 are given: 2500 squares on 51 * 51 = 2601 points, plus
  // one extra face and four extra coordinates.
  EXPECT_EQ(Object_Nof_Face[grid], 1 + 50 * 50);
  EXPECT_EQ(Object_Nof_Coord[grid], 4 + 51 * 51);
  EXPECT_EQ(Universe_Face[f].Nof_Sides, 1);
  EXPECT_EQ(Universe_Face[f + 1].Color, (u16)(6 << 5));
  EXPECT_EQ(Universe_Face[f + 1].Nof_Sides, 4);
  // The margin is that of the size asked for: 75 * 75 + 1 = 5626 faces would bring the count to
  // 40999, and no grid is added. The 2501 faces of a 50-square grid would have reached only 37874.
  Nof_Universe_Face = 40999 - 5626;
  build_map_grid(1500000, 75);
  EXPECT_EQ(Nof_Universe_Object, n + 1);
}

}  // namespace
