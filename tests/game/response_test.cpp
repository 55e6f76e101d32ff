// The response to a collision: pushes, stops and shakes.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "core/fixed.h"
#include "game/collisions.h"
#include "game/response.h"
#include "world/pools.h"

namespace {

// Hit_Face and Nearest_Hit_Distance are globals that feed collision_response alongside its two
// arguments, so they start from known values. A null Hit_Face means a contact between spheres. It
// is cleared again at the end because a test can leave it pointing into the face pool.
class ResponseTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    Hit_Face = nullptr;
    Nearest_Hit_Distance = 0;
  }
  void TearDown() override {
    Hit_Face = nullptr;
    CombatTest::TearDown();
  }
};

TEST_F(ResponseTest, ShakeScale) {
  // The scale is full, 1.0 in 2.30, up to a radius of 500 and then falls as 500 / radius: 1000
  // gives a half, 2000 a quarter. Type 6 gets 0 even at radius 100.
  struct {
    i32 type, radius, want;
  } cases[] = {
      {16, 400, FIXED_ONE_2_30},
      {16, 500, FIXED_ONE_2_30},
      {16, 1000, FIXED_ONE_2_30 / 2},
      {16, 2000, FIXED_ONE_2_30 / 4},
      {6, 100, 0},   // a planet never moves
  };
  for (const auto &c : cases) {
    i32 o = add(c.type, 0, 0, 0, c.radius);
    EXPECT_EQ(shake_scale(o), c.want) << c.type << " " << c.radius;
  }
}

TEST_F(ResponseTest, AShipRunningIntoAPlanetStops) {
  struct {
    bool player;
    i32 speed, after;
  } cases[] = {{true, 1000, -500}, {false, 1000, 0}, {true, -3, 2}};
  // The player's ship bounces back at half its speed, while another ship just stops. For -3 the
  // result is 2, as when the half is rounded down to -2 and then negated.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.player << " " << c.speed);
    wb_reset_world();
    i32 ship = add(16, 0, 0, 0, 100);
    i32 planet = add(6, 0, 0, 5000, 4000);
    Player_Object = c.player ? (u32)ship : 0;
    Object_Speed[ship] = c.speed;
    // Far above five eighths of the summed radii, here 4100 x 5 / 8 = 2562, so the positions stay
    // and the speed alone shows the response.
    Nearest_Hit_Distance = 0x7fffffff;   // a sphere contact with nothing to push
    collision_response(ship, planet);
    EXPECT_EQ(Object_Speed[ship], c.after);
    EXPECT_EQ(Object_Position[ship][2], 0);
    EXPECT_EQ(Object_Position[planet][2], 5000);
  }
}

TEST_F(ResponseTest, AFaceOfAFixedStationPushesAlongItsNormal) {
  i32 station = add(32, 1, 0, 0, 5000, 4, 1);
  ASSERT_EQ(shake_scale(station), 0);
  Face &f = Universe_Face[Object_First_Face[station]];
  f.Object_Normal[0] = f.Object_Normal[1] = 0;
  f.Object_Normal[2] = FIXED_ONE_2_30;   // the plane z = 100
  // The plane constant is the negated distance times 32, so z = 100 is stored as -3200.
  f.Object_Plane_D = -100 * 32;
  // The push is half the ship's radius times its shake scale: 400 / 2 = 200 at full scale.
  struct {
    u8 two_sided;
    i32 previous_z, radius, want_dz;
  } cases[] = {
      {0, 200, 400, -200},    // one-sided: always against the normal
      {1, 200, 400, 200},     // two-sided: back to the side it came from
      {1, 50, 400, -200},
      {1, 200, 1000, 250},    // half the radius, times 500 / 1000
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.two_sided << " " << c.previous_z << " " << c.radius);
    i32 ship = add(16, 0, 0, 100, c.radius);
    // For a two-sided face the previous position decides the direction: 200 lies above the plane
    // at 100 and pushes up, 50 lies below it and pushes down.
    Object_Previous_Position[ship][2] = c.previous_z;
    f.Visible_Sides = c.two_sided;
    Hit_Face = &f;
    Object_Speed[ship] = 300;
    collision_response(ship, station);
    EXPECT_EQ(Object_Position[ship][2], 100 + c.want_dz);
    EXPECT_EQ(Object_Position[ship][0], 0);
    EXPECT_EQ(Object_Speed[ship], 0);
  }
}

TEST_F(ResponseTest, ARammedShipIsPushedOnAndTheRammerBack) {
  // Both heading +z; a runs into b from behind. Radii 100 + 100: the
  // contact at 25 is 125 - 25 = 100 short of five eighths of the sum.
  i32 a = add(16, 0, 0, 0, 100);
  i32 b = add(16, 0, 0, 150, 100);
  Object_Speed[a] = 400;
  Object_Speed[b] = 100;
  Nearest_Hit_Distance = 25;
  // Both radii are below 500, so both ships move the full 100: a from 0 to -100, b from 150 to
  // 250.
  collision_response(a, b);
  EXPECT_EQ(Object_Position[a][2], -100);
  EXPECT_EQ(Object_Speed[a], 0);
  EXPECT_EQ(Object_Position[b][2], 250);
  EXPECT_EQ(Object_Speed[b], 100);
  // A contact at five eighths of the sum or more pushes nothing.
  Write_Position[a][2] = 0;
  Write_Position[b][2] = 150;
  Object_Speed[a] = 400;
  // 200 x 5 / 8 = 125, so the shortfall is 0. The rammer still stops, because stopping does not
  // depend on a push.
  Nearest_Hit_Distance = 125;
  collision_response(a, b);
  EXPECT_EQ(Object_Position[a][2], 0);
  EXPECT_EQ(Object_Position[b][2], 150);
  EXPECT_EQ(Object_Speed[a], 0);
}

TEST_F(ResponseTest, ShakesFollowTheViewAndTheDrawnSize) {
  struct {
    const char *what;
    bool player;
    i32 view_logic, screen_size;
    bool shaken;
  } cases[] = {
      {"a ship drawn larger than 4 pixels", false, 2, 5, true},
      {"a ship too small on screen", false, 2, 4, false},
      {"the player's ship, any size", true, 2, 0, true},
      {"the player's ship under view logic 4", true, 4, 50, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    i32 ship = add(16, 0, 0, 0, 100);
    i32 rock = add(23, 0, 0, 5000, 100);   // a fixed target does not move
    Player_Object = c.player ? (u32)ship : 0;
    View_Logic = c.view_logic;
    Object_Screen_Size[ship] = c.screen_size;
    Object_Speed[ship] = 100;
    Object_Transformed[ship] = 1;
    Nearest_Hit_Distance = 0x7fffffff;
    // The record of asked ranges must start empty, or draws from an earlier case would show up in
    // the cases that expect none.
    clear_random_script();
    collision_response(ship, rock);
    const auto &asked = random_ranges_asked();
    if (c.shaken) {
      // 910 angle and 8 x the speed before the stop as the spin.
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked[0], std::make_pair(-910, 910));
      EXPECT_EQ(asked.back(), std::make_pair(-800, 800));
    } else {
      EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(Object_Transformed[ship], 0);
  }
}

TEST_F(ResponseTest, TwoFixedObjectsHaveNoResponse) {
  i32 a = add(23, 0, 0, 0, 100), b = add(31, 0, 0, 10, 100);
  Object_Speed[a] = 50;
  // Set to 1 because a response clears this flag, as the test above shows; finding it still set
  // proves the pair was skipped.
  Object_Transformed[a] = Object_Transformed[b] = 1;
  collision_response(a, b);
  EXPECT_EQ(Object_Speed[a], 50);
  EXPECT_EQ(Object_Position[a][2], 0);
  EXPECT_EQ(Object_Transformed[a], 1);
  EXPECT_EQ(Object_Transformed[b], 1);
}

}  // namespace
