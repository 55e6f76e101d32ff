// The view a request gives, what the pilot keeps of it, the view keys and
// the look-around view that opens facing where the ship faces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/angles.h"
#include "core/fixed.h"
#include "fleet/command_fixture.h"
#include "fleet/neighbours.h"
#include "game/camera.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/steering.h"
#include "platform/startup.h"
#include "support/trig_tables.h"
#include "ui/controls.h"
#include "ui/pilot.h"
#include "ui/views.h"
#include "world/neighbours.h"
#include "world/objects.h"

namespace {

class ViewKeys : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ship = fighter(0, 0, 0);
    enemy = fighter(1, 0, 20000);
    Player_Object = static_cast<u32>(ship);
    Current_View = 3;
    Pilot.Start_View = 4;
    Typed_Line_Active = 0;
    saved_setup_[0] = ::Setup[SETUP_SPACE_HEARING_RANGE], saved_setup_[1] = ::Setup[SETUP_MAP_HEARING_RANGE];
    ::Setup[SETUP_SPACE_HEARING_RANGE] = 75000, ::Setup[SETUP_MAP_HEARING_RANGE] = 30000;
  }
  void TearDown() override {
    ::Setup[SETUP_SPACE_HEARING_RANGE] = saved_setup_[0], ::Setup[SETUP_MAP_HEARING_RANGE] = saved_setup_[1];
    Player_Object = 0;
    GamLogic = 0;
    MisLogicStg = 0;
    Pilot.Start_View = 3;
    init_views();
    CommandTest::TearDown();
  }
  i32 ship = 0, enemy = 0;
  i32 saved_setup_[2] = {0, 0};
};

// The fallback is view 5 in game logics 4 and 6, else 3. Requests 0 and 1
// from a view they do not name keep the maps and give the fallback
// elsewhere; the pilot keeps only a flight view 3..9.
TEST_F(ViewKeys, ARequestGivesItsViewAndThePilotKeepsOnlyFlightViews) {
  struct Case {
    i32 logic, stage, view, request;
    bool target;
    i32 result;
  } cases[] = {
      {0, 0, 2, 1, false, 3},   {0, 0, 6, 1, false, 7},   {0, 0, 7, 1, true, 9},    {0, 0, 7, 1, false, 3},
      {4, 0, 7, 1, false, 5},   {0, 0, 8, 1, false, 9},   {0, 0, 9, 1, true, 3},    {0, 0, 10, 1, false, 3},
      {6, 0, 11, 1, false, 5},  {0, 0, 0, 1, false, 3},   {0, 0, 12, 1, true, 3},   {0, 0, 5, 0, false, 5},
      {0, 0, 9, 0, true, 9},    {0, 0, 9, 0, false, 3},   {0, 0, 10, 0, false, 10}, {0, 0, 11, 0, false, 11},
      {0, 0, 1, 0, false, 3},   {4, 0, 12, 0, false, 5},  {0, 0, 8, 3, false, 3},   {6, 0, 8, 3, false, 5},
      {0, 0, 4, 9, false, 4},   {0, 0, 4, 9, true, 9},    {0, 0, 4, 10, false, 10}, {0, 0, 4, 2, false, 2},
      {0, 0, 4, 57, false, 57},
      // A story mission's scenes take the request as it is.
      {5, 6, 7, 1, false, 1},   {5, 9, 10, 0, false, 0},  {5, 10, 10, 0, false, 10},
  };
  for (const Case &c : cases) {
    GamLogic = c.logic;
    MisLogicStg = c.stage;
    Current_View = c.view;
    Object_Target[ship] = c.target ? enemy : 0;
    Pilot.Start_View = 6;
    SELECT_VIEW(c.request);
    const std::string what = std::to_string(c.logic) + "/" + std::to_string(c.view) + " <- " + std::to_string(c.request);
    EXPECT_EQ(Current_View, c.result) << what;
    EXPECT_EQ(Pilot.Start_View, c.result >= 3 && c.result <= 9 ? static_cast<u32>(c.result) : 6u) << what;
    EXPECT_EQ(Redraw_All, 1u);
  }
}

TEST_F(ViewKeys, TheHearingRangeFollowsTheViewAndAWaitingStageMovesOn) {
  for (i32 request : {3, 10, 2, 11}) {
    MisLogicStg = 7;
    SELECT_VIEW(request);
    EXPECT_EQ(Sound_Hearing_Range, request == 10 || request == 11 ? 30000 : 75000) << request;
    EXPECT_EQ(MisLogicStg, 4u);
  }
}

TEST_F(ViewKeys, TheFunctionKeysChooseTheViews) {
  struct Case {
    i32 logic, key;
    bool target;
    i32 view;
  } cases[] = {
      {0, 316, false, 3}, {4, 316, false, 5}, {0, 317, false, 4}, {0, 320, false, 7},
      {0, 321, false, 8}, {0, 322, true, 9},  {0, 322, false, 6}, {0, 315, false, 10},
  };
  for (const Case &c : cases) {
    GamLogic = c.logic;
    Current_View = 6;
    Object_Target[ship] = c.target ? enemy : 0;
    Camera_Ring_Write = 5;
    handle_game_key(c.key);
    EXPECT_EQ(Current_View, c.view) << c.key;
    // F8 starts the target camera again on the target.
    EXPECT_EQ(Camera_Ring_Write, c.key == 322 && c.target ? 1 : 5) << c.key;
  }
  // No map in a gate race or in the cockpit-only game style.
  Current_View = 3;
  const u32 style = Pilot.Game_Style;
  Pilot.Game_Style = 3;
  handle_game_key(315);
  EXPECT_EQ(Current_View, 3);
  Pilot.Game_Style = style;
}

// Space opens the look-around view facing where the ship faces, whatever
// its heading: an object dead ahead of the ship is dead ahead in view 2.
// The ship's angles come from its nose by the game's approximate
// horizontal length (within an eighth), so a climbing ship's pitch is
// seen that much short.
TEST_F(ViewKeys, TheLookAroundViewOpensFacingTheShipsWay) {
  build_real_trig_tables();
  struct Case {
    i32 pitch, yaw;
  } cases[] = {{0, 0}, {0, 4096}, {0, 11000}, {0, 15500}, {1500, 3000}, {15000, 9000}};
  auto folded = [](i32 a) { return a > 8192 ? a - 16384 : a; };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + " " + std::to_string(c.yaw));
    build_rotation_matrix(Object_Matrix[ship], c.pitch, c.yaw, 0);
    std::memcpy(Object_Steer_Matrix[ship], Object_Matrix[ship], sizeof Object_Matrix[ship]);
    transpose_matrix(Object_Steer_Matrix[ship]);
    // The enemy 20,000 ahead along the ship's nose.
    Work_Vector[0] = 0, Work_Vector[1] = 0, Work_Vector[2] = 20000;
    rotate_vector(Object_Matrix[ship]);
    for (i32 k = 0; k < 3; k++) Write_Position[enemy][k] = Object_Position[ship][k] + Work_Vector[k];
    Current_View = 3;
    handle_game_key(32);
    ASSERT_EQ(Current_View, 2);
    relative_angles_from_view(0, enemy);
    EXPECT_LE(std::abs(folded(Yaw_Offset)), 8);
    EXPECT_LE(std::abs(folded(Pitch_Offset)), 8 + std::abs(folded(c.pitch)) / 8);
    // Level, the view looks as the cockpit does.
    if (c.pitch == 0) {
      for (i32 k = 0; k < 9; k++) EXPECT_NEAR(Binocular_Matrix[k], Object_Steer_Matrix[ship][k], 1 << 20) << k;
    }
  }
  // From there the look-around keys turn it on without a jump.
  const i32 yaw = Binocular_Yaw;
  rotate_map_camera(0, 455);
  EXPECT_EQ(Binocular_Yaw, (yaw + 455) & 16383);
  rotate_map_camera(0, -455);
  EXPECT_EQ(Binocular_Yaw, yaw);
  relative_angles_from_view(0, enemy);
  EXPECT_LE(std::abs(folded(Yaw_Offset)), 8);
}

}  // namespace
