// The map camera's position, moves and zoom.
#include <gtest/gtest.h>

#include <vector>

#include "core/angles.h"
#include "fleet/groups.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "support/world_builder.h"
#include "ui/views.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/slots.h"
#include "support/recorder.h"

namespace {

// The map camera orbits its target: the tables' entries it uses are set
// here (cos and sin of 0, 45 and 90 degrees in 2.30), the expected places
// worked out by hand.
class MapCamera : public testing::Test {
 protected:
  static constexpr i32 ONE = 1 << 30, HALF_ROOT2 = 759250125;   // 2^30 x sqrt(2) / 2, rounded
  void SetUp() override {
    saved_cos = std::vector<i32>(Cos_Table, Cos_Table + ANGLE_TURN);
    saved_sin = std::vector<i32>(Sin_Table, Sin_Table + ANGLE_TURN);
    saved_table = std::vector<i32>(Distance_Table, Distance_Table + DISTANCE_TABLE_ENTRIES);
    Cos_Table[0] = ONE, Sin_Table[0] = 0;
    Cos_Table[2048] = Sin_Table[2048] = HALF_ROOT2;
    Cos_Table[4096] = 0, Sin_Table[4096] = ONE;
    for (i32 k = 0; k < DISTANCE_TABLE_ENTRIES; ++k) Distance_Table[k] = 1000 + 100 * k;
    Overview_Camera_On = 0;
    Map_Zoom_Index = 90;   // 10,000
    Scene_Camera_Pitch = 0, Scene_Camera_Heading = 0;
    for (i32 k = 0; k < 3; ++k) Playground_Min[k] = -100000, Playground_Max[k] = 100000;
  }
  void TearDown() override {
    std::copy(saved_cos.begin(), saved_cos.end(), Cos_Table);
    std::copy(saved_sin.begin(), saved_sin.end(), Sin_Table);
    std::copy(saved_table.begin(), saved_table.end(), Distance_Table);
    Scene_Camera_Pitch = SCENE_CAMERA_START_PITCH, Scene_Camera_Heading = 0;
    Map_Zoom_Index = 998;
    for (i32 k = 0; k < 3; ++k) Scene_Camera_Position[k] = Scene_Camera_Target[k] = 0;
  }
  static void target(i32 x, i32 y, i32 z) {
    Scene_Camera_Target[0] = x, Scene_Camera_Target[1] = y, Scene_Camera_Target[2] = z;
  }
  static std::vector<i32> position() { return {Scene_Camera_Position[0], Scene_Camera_Position[1], Scene_Camera_Position[2]}; }
  static std::vector<i32> aim() { return {Scene_Camera_Target[0], Scene_Camera_Target[1], Scene_Camera_Target[2]}; }
  std::vector<i32> saved_cos, saved_sin, saved_table;
};

TEST_F(MapCamera, ThePositionFollowsFromTargetAnglesAndRange) {
  struct Case {
    i32 pitch, heading;
    std::vector<i32> expected;
  } cases[] = {
      {0, 0, {500, 200, -10000 - 300}},          // level, behind the target in z
      {4096, 0, {500, 200 + 10000, -300}},       // straight above
      {0, 4096, {500 + 10000, 200, -300}},       // turned a quarter: beside it in x
      {2048, 0, {500, 200 + 7071, -300 - 7071}}, // 45 degrees: 10,000 x 0.7071..., truncated
  };
  for (const Case &c : cases) {
    target(500, 200, -300);
    Scene_Camera_Pitch = c.pitch, Scene_Camera_Heading = c.heading;
    change_view_coord(0, 0, 0);
    EXPECT_EQ(Scene_Camera_Range, 10000);
    EXPECT_EQ(position(), c.expected) << c.pitch << " " << c.heading;
    EXPECT_EQ(aim(), (std::vector<i32>{500, 200, -300}));
  }
  // The overview looks from the far entry.
  Scene_Camera_Pitch = 0;
  Overview_Camera_On = 1;
  set_far_camera_distance(400000);
  EXPECT_EQ(Scene_Camera_Range, 400000);
  EXPECT_EQ(position(), (std::vector<i32>{500, 200, -300 - 400000}));
  Overview_Camera_On = 0;
}

TEST_F(MapCamera, MovesAreClampedIntoThePlaygroundAndTakeTheTargetAlong) {
  struct Case {
    i32 mode, a, b;
    std::vector<i32> position, target;
  } cases[] = {
      {1, 30000, -40000, {30000, 5000, -40000}, {31000, 0, -39000}},
      {1, 250000, -250000, {100000, 5000, -100000}, {101000, 0, -99000}},   // stops at the edge
      {2, 7000, -8000, {8000, 5000, -6000}, {9000, 0, -5000}},
      {2, 150000, 0, {100000, 5000, 2000}, {101000, 0, 3000}},
      {3, 7000, 7000, {1000, 5000, 2000}, {2000, 0, 3000}},                 // no such mode
  };
  for (const Case &c : cases) {
    Scene_Camera_Position[0] = 1000, Scene_Camera_Position[1] = 5000, Scene_Camera_Position[2] = 2000;
    target(2000, 0, 3000);
    change_view_coord(c.mode, c.a, c.b);
    EXPECT_EQ(position(), c.position) << c.mode << " " << c.a;
    EXPECT_EQ(aim(), c.target) << c.mode << " " << c.a;
  }
}

TEST_F(MapCamera, ZoomForADistanceTakesTheFirstLongerEntry) {
  struct Case {
    i32 distance, zoom;
  } cases[] = {{0, 0}, {999, 0}, {1000, 1}, {1050, 1}, {50000, 491}, {100700, 998}, {100800, 998}, {5000000, 998}};
  for (const Case &c : cases) {
    set_map_zoom_for_distance(c.distance);
    EXPECT_EQ(Map_Zoom_Index, c.zoom) << c.distance;
    EXPECT_EQ(Scene_Camera_Range, Distance_Table[c.zoom]) << c.distance;
  }
  // The overview is switched off first.
  Service_Recorder rec;
  Overview_Camera_On = 1;
  set_map_zoom_for_distance(50000);
  ASSERT_EQ(rec.count("set_overview_camera"), 1);
  EXPECT_EQ(rec.calls_of("set_overview_camera")[0].args, std::vector<i32>{0});
}

TEST_F(MapCamera, CentringOnAnObjectLooksAtItFromARangeKeptInBounds) {
  wb_reset_world();
  const i32 o = wb_add_object(3, 1, 6);
  Write_Position[o][0] = 60000, Write_Position[o][1] = -500, Write_Position[o][2] = 70000;
  struct Case {
    i32 zoom, range;
  } cases[] = {{10, 15100}, {300, 31000}, {900, 75100}};   // 2,000 is below the bounds, 91,000 above
  for (const Case &c : cases) {
    Map_Zoom_Index = c.zoom;
    change_view_coord(0, 0, 0);
    if (c.zoom == 10) Map_Zoom_Index = 10, Scene_Camera_Range = 2000;
    if (c.zoom == 900) Scene_Camera_Range = 91000;
    centre_map_on_object(o);
    EXPECT_EQ(Scene_Camera_Range, c.range) << c.zoom;
    EXPECT_EQ(aim(), (std::vector<i32>{60000, -500, 70000}));
    EXPECT_EQ(position(), (std::vector<i32>{60000, -500, 70000 - c.range})) << c.zoom;
  }
}

}  // namespace
