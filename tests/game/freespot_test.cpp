// Free spots: the random walk's distances and draws, the gate grid and its
// fallback, the lattice rings and what blocks a point.
#include <gtest/gtest.h>

#include <vector>

#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/freespot.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/strategies.h"

namespace {

constexpr i32 SHIP = 16, PLANET = 7, MOON = 10, STATION = 32;

class FreeSpot : public testing::Test {
 protected:
  void SetUp() override {
    init_object_types();
    wb_reset_world();
    First_System_Object = 2;
    clear_random_script();
    searcher = add(SHIP, 0, 0, 0, 1000);
  }
  void TearDown() override { clear_random_script(); }
  i32 add(i32 type, i32 x, i32 y, i32 z, i32 r, i32 turns = 1) {
    i32 o = wb_add_object(1, 0, type);
    Object_Active[o] = 1;
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
    Write_Rayon[o] = r;
    Object_Max_Turn_Angle[o] = turns;
    Object_Box_Min_X[o] = x - r;
    Object_Box_Max_X[o] = x + r;
    Object_Box_Min_Y[o] = y - r;
    Object_Box_Max_Y[o] = y + r;
    Object_Box_Min_Z[o] = z - r;
    Object_Box_Max_Z[o] = z + r;
    return o;
  }
  i32 searcher = 0;
};

TEST_F(FreeSpot, ObstaclesAreActiveSolidAndNotPlanets) {
  ASSERT_EQ(Object_Type.Occupies_Space[SHIP], 1);
  i32 ship = add(SHIP, 0, 0, 0, 10);
  EXPECT_EQ(is_spot_obstacle(ship), 1);
  Object_Active[ship] = 0;
  EXPECT_EQ(is_spot_obstacle(ship), 0);
  for (i32 type : {6, 7, 8, 9, 10}) EXPECT_EQ(is_spot_obstacle(add(type, 0, 0, 0, 10)), 0) << type;
  EXPECT_EQ(is_spot_obstacle(-1), 0);
  EXPECT_EQ(is_spot_obstacle(MAX_OBJECTS), 0);
}

// Each try draws dx's value, its sign, dz's value, its sign and which of
// the two goes to the full distance; the distance grows by a quarter and
// an eighth (shifts) each try.
TEST_F(FreeSpot, WalkDistancesGrowAndYStays) {
  add(SHIP, 0, 0, 0, 1000000);   // blocks every candidate of the walk
  std::vector<i32> expected;
  for (i32 d = 1000, k = 0; k < 20; ++k, d = d + (d >> 2) + (d >> 3)) expected.push_back(d);
  EXPECT_EQ(expected[1], 1375);
  EXPECT_EQ(expected[9], 17539);
  EXPECT_EQ(expected[19], 423605);
  // Try by try: dx := d/2 (+), dz := d/2 (-), dx pushed to d; the last
  // try pushes dz instead.
  const i32 centre[3] = {100, -777, 200};
  i32 out[3];
  std::vector<i32> script;
  for (i32 k = 0; k < 20; ++k) {
    i32 d = expected[k];
    for (i32 v : {d / 2, 0, d / 2, 1, k == 19 ? 1 : 0}) script.push_back(v);
  }
  for (size_t i = 0; i < script.size(); i += 5)
    script_random_values({script[i], script[i + 1], script[i + 2], script[i + 3], script[i + 4]});
  ASSERT_EQ(random_script_left(), 100);
  find_spot_near(centre, out, searcher);
  EXPECT_EQ(random_script_left(), 0);
  EXPECT_EQ(out[0], 100 + 423605 / 2);
  EXPECT_EQ(out[1], -777);
  EXPECT_EQ(out[2], 200 - 423605);
}

TEST_F(FreeSpot, WalkStopsAtTheFirstFreeCandidateAndMayWriteOverItsCentre) {
  // A ship 1000 to +x blocks (clearance 2000 + 10); the second try is free.
  add(SHIP, 1100, 0, 0, 10);
  i32 spot[3] = {100, 5, 0};
  script_random_values({600, 0, 500, 0, 0, /* second try */ 700, 1, 700, 1, 1});
  find_spot_near(spot, spot, searcher);   // centre and out are one array
  EXPECT_EQ(random_script_left(), 0);
  // From the centre, not from the first candidate (1100, 5, 500).
  EXPECT_EQ(spot[0], 100 - 700);
  EXPECT_EQ(spot[1], 5);
  EXPECT_EQ(spot[2], -1375);
}

TEST_F(FreeSpot, WalkAvoidsThePointAnotherUnitHeadsFor) {
  i32 other = add(SHIP, 500000, 0, 0, 10);
  Object_Strategy[other] = STRATEGY_GO_TO_POINT;
  Object_Destination[other][0] = 1000;
  const i32 centre[3] = {0, 0, 0};
  i32 out[3];
  script_random_values({1000, 0, 500, 0, 0, 700, 1, 700, 1, 1});
  find_spot_near(centre, out, searcher);
  EXPECT_EQ(out[0], -700);
  EXPECT_EQ(out[2], -1375);
}

TEST_F(FreeSpot, GateGridOrderAndFallback) {
  const i32 centre[3] = {0, 300, 0};
  i32 out[3];
  find_gate_spot(centre, out, searcher);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 300);
  EXPECT_EQ(out[2], 15000);   // row 3 first
  // Row 3 column 0 blocked: the next is column 1 on the -x side.
  add(SHIP, 0, 300, 15000, 10);
  find_gate_spot(centre, out, searcher);
  EXPECT_EQ(out[0], -5000);
  EXPECT_EQ(out[2], 15000);
  // Everything blocked: the walk decides.
  add(STATION, 0, 0, 0, 10000000);
  script_random_values({500, 0, 500, 0, 0});
  for (i32 k = 1; k < 20; ++k) script_random_values({0, 0, 0, 0, 0});
  find_gate_spot(centre, out, searcher);
  EXPECT_EQ(random_script_left(), 0);
  EXPECT_EQ(out[1], 300);
}

TEST_F(FreeSpot, LatticeCentreRaisedStepsAndFirstFree) {
  const i32 low[3] = {50, -90000, 70};
  i32 out[3];
  EXPECT_EQ(find_free_spot(low, out, searcher), 1);
  EXPECT_EQ(out[0], 50);
  EXPECT_EQ(out[1], 500 + 3000);   // lattice bottom raised to half the radius
  EXPECT_EQ(out[2], 70);

  // A moving ship over the centre point: the first free point in x, y, z
  // order, ring 1 (step 3000).
  const i32 centre[3] = {0, 100000, 0};
  i32 ship = add(SHIP, 0, 100000, 0, 100);
  EXPECT_EQ(find_free_spot(centre, out, searcher), 1);
  EXPECT_EQ(Free_Spot_Grid[13], 1);
  EXPECT_EQ(Free_Spot_Grid[0], 0);
  EXPECT_EQ(out[0], -3000);
  EXPECT_EQ(out[1], 97000);
  EXPECT_EQ(out[2], -3000);

  // A planet over the whole ring never blocks.
  Object_Active[ship] = 0;
  add(PLANET, 0, 100000, 0, 1000000, 0);
  add(MOON, 0, 100000, 0, 1000000, 1);
  EXPECT_EQ(find_free_spot(centre, out, searcher), 1);
  EXPECT_EQ(out[1], 100000);
}

TEST_F(FreeSpot, FixedStructuresBlockByBoxRingsGrowThenGiveUp) {
  const i32 centre[3] = {0, 100000, 0};
  i32 out[3];
  // A fixed box reaching 6000 out: rings 1 and 2 overlap it (cubes of
  // half-side 3000); ring 3's corner cube only touches its face, which the
  // strict test leaves free.
  i32 station = add(STATION, 0, 100000, 0, 6000, 0);
  EXPECT_EQ(find_free_spot(centre, out, searcher), 1);
  EXPECT_EQ(out[0], -9000);
  EXPECT_EQ(out[1], 91000);
  EXPECT_EQ(out[2], -9000);
  // Grown past ring 3: no spot, the own position.
  Object_Box_Min_X[station] = Object_Box_Min_Z[station] = -20000;
  Object_Box_Max_X[station] = Object_Box_Max_Z[station] = 20000;
  Object_Box_Min_Y[station] = 80000;
  Object_Box_Max_Y[station] = 120000;
  Write_Position[searcher][0] = 42;
  EXPECT_EQ(find_free_spot(centre, out, searcher), 0);
  EXPECT_EQ(out[0], 42);
  EXPECT_EQ(out[1], 0);
}

TEST_F(FreeSpot, AGoToPointBlocksTheLattice) {
  const i32 centre[3] = {0, 100000, 0};
  i32 out[3];
  i32 ship = add(SHIP, 900000, 0, 0, 100);
  Object_Strategy[ship] = STRATEGY_GO_TO_POINT;
  Object_Destination[ship][0] = 0;
  Object_Destination[ship][1] = 100000;
  Object_Destination[ship][2] = 0;
  EXPECT_EQ(find_free_spot(centre, out, searcher), 1);
  EXPECT_EQ(out[0], -3000);
  Object_Strategy[ship] = STRATEGY_PENDING_ATTACK;
  EXPECT_EQ(find_free_spot(centre, out, searcher), 1);
  EXPECT_EQ(out[0], 0);
}

}  // namespace
