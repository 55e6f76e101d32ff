// The map camera: its position, moves, zoom, overview and turns, centring
// on the selection and the fleet, the binocular camera and the playground.
#include <gtest/gtest.h>

#include <vector>

#include "core/angles.h"
#include "fleet/groups.h"
#include "game/gameloop.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "fleet/neighbours.h"
#include "graphics/messages.h"
#include "ui/controls.h"
#include "ui/startmission.h"
#include "game/camera.h"
#include "support/log_file.h"
#include "support/scratch_dir.h"
#include "support/trig_tables.h"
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

TEST_F(MapCamera, TheOverviewLooksFromTheFarEntryAndComesBackToTheSavedPlace) {
  target(2000, 0, 3000);
  change_view_coord(0, 0, 0);   // level, 10,000 behind: (2000, 0, -7000)
  set_overview_camera(1);
  EXPECT_EQ(Overview_Camera_On, 1u);
  EXPECT_EQ(std::vector<i32>(Saved_Camera_Position, Saved_Camera_Position + 3), (std::vector<i32>{2000, 0, -7000}));
  // Moved over the origin (the target by as much: -2000, +7000), then
  // 100,900 (the far entry) behind the target.
  EXPECT_EQ(aim(), (std::vector<i32>{0, 0, 10000}));
  EXPECT_EQ(Scene_Camera_Range, 100900);
  EXPECT_EQ(position(), (std::vector<i32>{0, 0, 10000 - 100900}));
  // Off: back over the saved place (the target by +2000, +83,900), at the
  // zoom's range again.
  set_overview_camera(0);
  EXPECT_EQ(Overview_Camera_On, 0u);
  EXPECT_EQ(aim(), (std::vector<i32>{2000, 0, 93900}));
  EXPECT_EQ(Scene_Camera_Range, 10000);
  EXPECT_EQ(position(), (std::vector<i32>{2000, 0, 83900}));
}

// Pitch is held within 20..90 degrees, heading wraps round the turn; the
// deltas are summed in 64 bits.
TEST_F(MapCamera, TurnsAreHeldWithinTheirRange) {
  struct Case {
    i32 pitch, heading, d_pitch, d_heading, times;
    i32 pitch_after, heading_after;
  } cases[] = {
      {2048, 0, 455, 0, 10, 4096, 0},       {2048, 0, -455, 0, 20, 910, 0},
      {4000, 0, 2147483647, 0, 1, 4096, 0}, {1000, 0, -2147483647 - 1, 0, 1, 910, 0},
      {2048, 100, 0, 455, 36, 2048, (100 + 36 * 455) % 16384},
      {2048, 100, 0, -455, 36, 2048, (100 - 36 * 455 + 16384) % 16384},
      {2048, 16383, 0, 2147483647, 1, 2048, (16383 + 2147483647LL) % 16384},
  };
  for (const Case &c : cases) {
    Scene_Camera_Pitch = c.pitch, Scene_Camera_Heading = c.heading;
    for (i32 k = 0; k < c.times; ++k) set_camera_zoom_heading(c.d_pitch, c.d_heading);
    EXPECT_EQ(Scene_Camera_Pitch, c.pitch_after) << c.pitch << " " << c.d_pitch;
    EXPECT_EQ(Scene_Camera_Heading, c.heading_after) << c.heading << " " << c.d_heading;
  }
  // Straight above after the last turn up.
  Scene_Camera_Pitch = 4000, Scene_Camera_Heading = 0;
  target(500, 200, -300);
  set_camera_zoom_heading(455, 0);
  EXPECT_EQ(position(), (std::vector<i32>{500, 200 + 10000, -300}));
}

TEST_F(MapCamera, TheSelectionsMiddleAtHeightZeroOrTheOriginWithoutOne) {
  wb_reset_world();
  const i32 a = wb_add_object(3, 1, 151), b = wb_add_object(3, 1, 151), off = wb_add_object(3, 1, 151);
  const i32 edge = wb_add_object(3, 1, 151);
  Object_Active[a] = Object_Active[b] = Object_Active[edge] = 1;
  Object_Active[off] = 0;
  auto place = [](i32 o, i32 x, i32 y, i32 z, i32 r) {
    Write_Position[o][0] = x, Write_Position[o][1] = y, Write_Position[o][2] = z;
    Write_Rayon[o] = r;
  };
  place(a, 1000, 500, -2000, 100);
  place(b, 5000, -700, 4000, 300);
  place(off, 900000, 0, 900000, 10);
  place(edge, 2147483000, 0, -2147483000, 5000);
  struct Case {
    std::vector<i32> units;
    std::vector<i32> target;
  } cases[] = {
      {{a, b, off}, {(900 + 5300) / 2, 0, (-2100 + 4300) / 2}},   // the box of a and b
      {{}, {0, 0, 0}},
      {{off}, {0, 0, 0}},
      {{edge}, {2147483000, 0, -2147483000}},   // the box reaches past 32 bits
  };
  for (const Case &c : cases) {
    Nof_Selected_Unit = static_cast<i32>(c.units.size());
    for (size_t k = 0; k < c.units.size(); ++k) Selected_Unit[k] = static_cast<u32>(c.units[k]);
    target(7, 7, 7);
    center_map_on_selection();
    EXPECT_EQ(aim(), c.target) << c.units.size();
  }
  Nof_Selected_Unit = 0;
}

TEST_F(MapCamera, TheFleetKeyLooksFromTheFleetAtTheNearestHostileGate) {
  build_real_trig_tables();
  const u32 saved_fleet = Player_Fleet;
  Player_Fleet = 0;
  for (i32 f = 0; f < NOF_FLEETS; ++f) {
    Fleet[f].Active = 0;
    for (i32 g = 0; g < NOF_FLEETS; ++g) Fleet[f].Ally[g] = f == g;
  }
  auto fleet = [](i32 f, i32 x, i32 z, bool active = true) {
    Fleet[f].Active = active;
    Fleet[f].Gate_Position[0] = x, Fleet[f].Gate_Position[1] = 0, Fleet[f].Gate_Position[2] = z;
  };
  Fleet[0].Active = 1;
  Fleet[0].Mid_Position[0] = 1000, Fleet[0].Mid_Position[1] = 300, Fleet[0].Mid_Position[2] = 1000;
  fleet(1, 21000, 1000);                     // 20,000 away toward +x
  fleet(2, 1000, 21000);                     // as far, toward +z: the first of the tie wins
  fleet(3, 1000, 2000);                      // nearer, but allied
  Fleet[0].Ally[3] = 1;
  fleet(4, 2000, 1000, false);               // nearer, not in the game
  Scene_Camera_Heading = 777;
  Scene_Camera_Pitch = 4096;
  center_map_on_fleet();
  // The heading of +x from +z (yaw 0 looks along +z): three quarters round.
  EXPECT_EQ(Scene_Camera_Heading, 12288);
  EXPECT_EQ(aim(), (std::vector<i32>{1000, 300, 1000}));
  EXPECT_EQ(position(), (std::vector<i32>{1000, 300 + 10000, 1000}));
  // With no hostile fleet the heading stays; the camera looks at the fleet.
  Fleet[1].Active = Fleet[2].Active = 0;
  Scene_Camera_Heading = 777;
  center_map_on_fleet();
  EXPECT_EQ(Scene_Camera_Heading, 777);
  EXPECT_EQ(aim(), (std::vector<i32>{1000, 300, 1000}));
  for (i32 f = 0; f < NOF_FLEETS; ++f) Fleet[f].Active = 0;
  Player_Fleet = saved_fleet;
}

TEST_F(MapCamera, TheBinocularCameraTurnsByItsAnglesWrapped) {
  Service_Recorder rec;
  Binocular_Pitch = 16000, Binocular_Yaw = 300;
  rotate_map_camera(1000, -500);
  EXPECT_EQ(Binocular_Pitch, 616);
  EXPECT_EQ(Binocular_Yaw, 16184);
  EXPECT_EQ(rec.count("rotate_map_camera"), 1);
  // A turn of a quarter about the vertical: the camera's x axis takes the
  // world's z.
  Binocular_Pitch = Binocular_Yaw = 0;
  rotate_map_camera(0, 4096);
  EXPECT_EQ(std::vector<i32>(Binocular_Matrix, Binocular_Matrix + 9),
            (std::vector<i32>{0, 0, -ONE, 0, ONE, 0, ONE, 0, 0}));
  init_views();
}

// The playground: the box of the objects that count, 10,000 wider, its
// radius 1.15 times its reach in x and z, its height at most 40,000.
class Playground : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch_.enter("kv_playground_"));
    wb_reset_world();
    First_System_Object = 2;
    saved_far_ = Distance_Table[DISTANCE_TABLE_ENTRIES - 1];
  }
  void TearDown() override {
    scratch_.leave();
    Distance_Table[DISTANCE_TABLE_ENTRIES - 1] = saved_far_;
    Playground_Size = Playground_Height = Playground_Radius = 0;
    for (i32 k = 0; k < 3; ++k) Playground_Min[k] = Playground_Max[k] = 0;
  }
  static i32 object(i32 x, i32 y, i32 z, i32 r, u8 active = 1) {
    const i32 o = wb_add_object(3, 1, 151);
    Object_Class[o] = 6;
    Object_Active[o] = active;
    Write_Position[o][0] = x, Write_Position[o][1] = y, Write_Position[o][2] = z;
    Write_Rayon[o] = r;
    return o;
  }
  i32 saved_far_ = 0;
  ScratchDir scratch_;
};

TEST_F(Playground, TheBoxCoversTheObjectsThatCount) {
  struct Case {
    std::vector<std::vector<i32>> objects;   // x, y, z, radius, active
    i32 radius, min_y, max_y, height, far;
  } cases[] = {
      // Nothing that counts: the box of one point at the origin.
      {{}, 11500, -10000, 10000, 10000, 34500},
      {{{0, 0, 0, 0, 0}}, 11500, -10000, 10000, 10000, 34500},
      // Reach 30,000 + 500 + 10,000 in x.
      {{{30000, 2000, -5000, 500, 1}, {-1000, -3000, 8000, 200, 1}}, 46575, -13200, 12500, 13200, 139725},
      {{{0, 60000, 0, 100, 1}}, 11615, 49900, 70100, 40000, 34845},
      // Far out: the radius held at 1,000,000,000, the far entry at the
      // largest 32-bit value.
      {{{2000000000, 0, -2000000000, 0, 1}}, 1000000000, -10000, 10000, 10000, 2147483647},
  };
  for (const auto &c : cases) {
    wb_reset_world();
    empty_log_file();
    for (const auto &o : c.objects) object(o[0], o[1], o[2], o[3], static_cast<u8>(o[4]));
    compute_playground_bounds();
    EXPECT_EQ(Playground_Radius, c.radius);
    EXPECT_EQ(Playground_Size, 2 * c.radius);
    EXPECT_EQ(Playground_Min[0], -2 * c.radius);
    EXPECT_EQ(Playground_Max[2], 2 * c.radius);
    EXPECT_EQ(Playground_Min[1], c.min_y);
    EXPECT_EQ(Playground_Max[1], c.max_y);
    EXPECT_EQ(Playground_Height, c.height);
    EXPECT_EQ(Distance_Table[DISTANCE_TABLE_ENTRIES - 1], c.far) << c.radius;
    const bool deep = c.max_y > 40000;
    EXPECT_EQ(read_log_file().find("Playground depth 70100 too high") != std::string::npos, deep);
  }
}

}  // namespace
