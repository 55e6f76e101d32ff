// The frame's object collection: which objects are listed, their view
// position, screen position and size, the target's brackets, the energy a
// sun gives, and the lens flares at the end of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "support/world_builder.h"
#include "world/flares.h"
#include "world/frame.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/sort.h"
#include "world/trees.h"

namespace {

// Drives collect_frame_objects with a few hand-placed objects, then reads back the globals it
// fills: the visible list, view and screen positions, sizes, target brackets and the player's
// energy. The fixture sets a tiny window, a scale of 32 and an eye at the origin, so the expected
// numbers can be worked out by hand. Positions, radii and flags go into the world arrays first,
// then comes the call, then the checks. All of this is global state, so the fixture resets the
// world around each test, and loops over placements reset it again for each case.
constexpr i32 ONE = 0x40000000;
enum { SUN = 5, PLANET = 10, FAKE_BACKGROUND = 132, FAKE_FOREGROUND = 133, LENS_FLARE = 169 };

// p(a, b) = a x scale / b rounded half away from zero, computed apart from
// the fixed-point helpers.
i32 project(i64 a, i64 b, i64 scale) {
  i64 num = a * scale;
  bool neg = (num < 0) != (b < 0);
  i64 q = (std::llabs(num) * 2 + std::llabs(b)) / (2 * std::llabs(b));
  return (i32)(neg ? -q : q);
}

struct Collect : ::testing::Test {
  Window window{};
  Window *saved_window = nullptr;
  i32 saved_scale = 0, saved_shift = 0, saved_min = 0;
  u32 saved_time = 0;
  // The globals set here are read by the collection directly, so each test starts from the same
  // view and changes only what it is about.
  void SetUp() override {
    saved_window = Current_Window;
    saved_scale = Projection_Scale;
    saved_shift = Horizontal_Stretch_Shift;
    saved_min = Min_Object_Screen_Size;
    saved_time = Game_Time.load();
    wb_reset_world();
    for (i32 k = 0; k < 3; ++k) Eye_Position[k] = 0;
    // The collection takes suns and flares from these per-type lists, so an entry left by an
    // earlier test would add objects this one never made; the lens flare test fills them by hand.
    for (i32 t : {(i32)SUN, (i32)LENS_FLARE, 172}) Type_Object_List[t].Count = 0;
    // a 64 x 48 window: half width 31, half height 23, centre (32, 24)
    window.Width = 64;
    window.Height = 48;
    window.Right = 63;
    window.Bottom = 47;
    window.Center_X = 32;
    window.Center_Y = 24;
    Current_Window = &window;
    Projection_Scale = 32;
    // Projection_Scale_9 is the same scale shifted left by 9 and has to change together with
    // Projection_Scale. TearDown relies on that pairing and rebuilds it from the one saved value.
    Projection_Scale_9 = 32 << 9;
    Horizontal_Stretch_Shift = 30;  // no widening unless a test asks
    Min_Object_Screen_Size = 2;
    Show_Player_Ship = 1;
    Player_Object = 0;
    // Recharge times are measured from this tick, so zero makes a test's Game_Time equal to the
    // ticks elapsed.
    Last_Sun_Recharge = 0;
  }
  void TearDown() override {
    Current_Window = saved_window;
    Projection_Scale = saved_scale;
    Projection_Scale_9 = saved_scale << 9;
    Horizontal_Stretch_Shift = saved_shift;
    Min_Object_Screen_Size = saved_min;
    Game_Time = saved_time;
    Show_Player_Ship = 1;
    Player_Object = 0;
    for (i32 t : {(i32)SUN, (i32)LENS_FLARE, 172}) Type_Object_List[t].Count = 0;
    wb_reset_world();
    Nof_Visible_Object = 0;
    Nof_Face_Draw = 0;
  }
  // Returns the index of an active object with three coordinates and one face. Position and radius
  // go into the Write_ arrays, from which the collection works out the object's place.
  i32 add(i32 x, i32 y, i32 z, i32 r, i32 type = PLANET) {
    i32 o = wb_add_object(3, 1, type);
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
    Write_Rayon[o] = r;
    Object_Active[o] = 1;
    // Entries 0, 4 and 8 are the diagonal of the 3 x 3 matrix, so the object is unrotated.
    for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = k % 4 == 0 ? ONE : 0;
    return o;
  }
  // Searches only the first Nof_Visible_Object entries; indices left behind them by an earlier
  // frame do not count.
  bool listed(i32 o) const {
    return std::find(Visible_Object_List, Visible_Object_List + Nof_Visible_Object, o) !=
           Visible_Object_List + Nof_Visible_Object;
  }
  // Writes only two diagonal entries, so it gives a half turn only while the rest of the camera
  // matrix is still the identity.
  void turn_camera_around() {  // half a turn about y: x and z change sign
    Camera_Matrix[0] = -ONE;
    Camera_Matrix[8] = -ONE;
  }
};

TEST_F(Collect, DistanceCullAndNearLimit) {
  struct Case { i32 x, y, z, r; bool listed; const char *why; };
  // The huge radii keep the edge tests from rejecting an object, so the distance test alone
  // decides those cases. The limit applies to each axis and includes 32000000 itself.
  const Case cases[] = {
      {0, 0, 32000000, 10, true, "exactly at the cull distance is tested further"},
      {0, 0, 32000001, 10, false, "one unit beyond the cull distance"},
      {32000000, 0, 0, 32000000, true, "a huge object at the cull distance on x"},
      {32000001, 0, 0, 2000000000, false, "beyond the cull distance on x, however large"},
      {0, -32000001, 100, 2000000000, false, "beyond the cull distance on y"},
      {0, 0, -5, 10, true, "centre behind the near limit, sphere reaching it"},
      {0, 0, -11, 10, false, "z + 2r = 9: wholly behind the near limit"},
      {0, 0, -10, 10, true, "z + 2r = 10: reaches the near limit"},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    i32 o = add(c.x, c.y, c.z, c.r);
    collect_frame_objects();
    EXPECT_EQ(listed(o), c.listed) << c.why;
    // A rejected object must also lose its old size, or later code could take it for one still on
    // the screen.
    if (!c.listed) {
      EXPECT_EQ(Object_Screen_Size[o], 0) << c.why;
    }
  }
}

// With the centre at depth -5 a division by depth gives no usable size, so the size is pinned to
// 32767, the top of the range, while the true view depth is kept.
TEST_F(Collect, SphereInFrontOfTheNearLimitGetsTheLargestSize) {
  i32 o = add(0, 0, -5, 10);
  collect_frame_objects();
  ASSERT_TRUE(listed(o));
  EXPECT_EQ(Object_Screen_Size[o], 32767);
  EXPECT_EQ(Object_View_Position[o][2], -5);
}

TEST_F(Collect, EdgeTestsProjectTheSphereAtItsNearDepth) {
  // r = 10 at z = 90: the sphere's near side at depth 100 projects a at
  // a x 32 / 100; skipped once it lies beyond half the window (31, 23)
  struct Case { i32 x, y; bool listed; const char *why; };
  const Case cases[] = {
      {107, 0, true, "left edge 97 -> 31: on the edge"},
      {110, 0, false, "left edge 100 -> 32: beyond the right half"},
      {-107, 0, true, "right edge -97 -> -31"},
      {-110, 0, false, "right edge -100 -> -32: beyond the left half"},
      {0, 81, true, "bottom edge 71 -> 23"},
      {0, 85, false, "bottom edge 75 -> 24: above the top half"},
      {0, -81, true, "top edge -71 -> -23"},
      {0, -85, false, "top edge -75 -> -24: below the bottom half"},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    i32 o = add(c.x, c.y, 90, 10);
    collect_frame_objects();
    EXPECT_EQ(listed(o), c.listed) << c.why;
  }
}

TEST_F(Collect, ScreenPositionAndSize) {
  struct Case { i32 x, y, z, r; };
  // The first case gives 50 x 32 / 100 = 16 for the size, x 32 + 6 = 38 and y 24 + 3 = 27. The
  // second gives 0.77, rounded to 1, and the third has radius 0, raised to 1; both fall below the
  // minimum of 2. The last is large but still under the 32767 cap.
  const Case cases[] = {{20, -10, 100, 25}, {-37, 13, 250, 3}, {5, 5, 400, 0}, {0, 0, 10, 1000}};
  for (const Case &c : cases) {
    wb_reset_world();
    i32 o = add(c.x, c.y, c.z, c.r);
    collect_frame_objects();
    ASSERT_TRUE(listed(o)) << c.x;
    i32 size = std::clamp(project(2 * (i64)c.r, c.z, 32), 1, 32767);
    EXPECT_EQ(Object_Screen_Size[o], size) << c.x;
    EXPECT_EQ(Object_Screen_X[o], 32 + project(c.x, c.z, 32)) << c.x;
    EXPECT_EQ(Object_Screen_Y[o], 24 - project(c.y, c.z, 32)) << c.x;
    // below the minimum size only the colour-average point is projected
    EXPECT_EQ(Object_Projected[o], size >= 2 ? 1 : 0) << c.x;
  }
}

TEST_F(Collect, ViewXIsWidenedBeforeTheTests) {
  // A shift of 2 adds a quarter of x: 80 becomes 80 + 20 = 100. The centre then lands on x 64,
  // just past the last column 63, yet the object stays listed because its left edge, 95 at depth
  // 105, projects to 29.
  Horizontal_Stretch_Shift = 2;
  i32 o = add(80, 0, 100, 5);
  i32 out = add(90, 0, 100, 5);  // widened to 112: its left edge 107 -> 34 > 31
  collect_frame_objects();
  ASSERT_TRUE(listed(o));
  EXPECT_EQ(Object_View_Position[o][0], 100);
  EXPECT_EQ(Object_Screen_X[o], 32 + 32);
  EXPECT_FALSE(listed(out));
}

TEST_F(Collect, FakeBackgroundAndForegroundIgnoreTheCamera) {
  // Moving the camera tells the types apart: the plain object's depth drops by 1000 and is still
  // over the limit, while the background must keep exactly 40000000.
  Camera_Z = 1000;
  i32 background = add(0, 0, 40000000, 10, FAKE_BACKGROUND);
  i32 foreground = add(0, 0, 40000000, 10, FAKE_FOREGROUND);
  i32 plain = add(0, 0, 40000000, 10);
  collect_frame_objects();
  EXPECT_TRUE(listed(background)) << "no distance cull, no camera translation";
  EXPECT_EQ(Object_View_Position[background][2], 40000000);
  EXPECT_TRUE(listed(foreground));
  EXPECT_FALSE(listed(plain)) << "39,999,000 away";

  // turned half round: the background turns with the camera and is now
  // behind it; the foreground stays fixed in the view
  turn_camera_around();
  collect_frame_objects();
  EXPECT_FALSE(listed(background));
  EXPECT_EQ(Object_View_Position[background][2], -40000000);
  EXPECT_TRUE(listed(foreground));
  EXPECT_EQ(Object_View_Position[foreground][2], 40000000);
}

TEST_F(Collect, HiddenOwnShipTakesItsDirectChildrenOnly) {
  i32 ship = add(0, 0, 100, 10);
  i32 child = add(0, 0, 100, 10);
  i32 grandchild = add(0, 0, 100, 10);
  wb_link(ship, child);
  wb_link(child, grandchild);
  Player_Object = (u32)ship;
  collect_frame_objects();
  // Shows that all three pass every other test, so what disappears below is due to
  // Show_Player_Ship alone.
  EXPECT_TRUE(listed(ship) && listed(child) && listed(grandchild));
  Show_Player_Ship = 0;
  collect_frame_objects();
  EXPECT_FALSE(listed(ship));
  EXPECT_FALSE(listed(child));
  // The grandchild's parent is the child, not the ship, so hiding does not pass further down the
  // tree.
  EXPECT_TRUE(listed(grandchild));
  EXPECT_EQ(Object_Screen_Size[ship], 0);
}

TEST_F(Collect, TargetBracketsFollowTheTargetInFront) {
  i32 ship = add(0, 0, -1000, 10);  // behind the camera: not listed itself
  i32 target = add(20, -10, 100, 25);
  Player_Object = (u32)ship;
  Object_Target[ship] = target;
  collect_frame_objects();
  ASSERT_TRUE(listed(target));
  // The centre is at 32 + 6 = 38 and 24 + 3 = 27. The corner one radius right and up, (45, 15),
  // projects to 46 and 19, so both half sizes are 8 >> 1 = 4.
  i32 sx = 32 + project(20, 100, 32), sy = 24 - project(-10, 100, 32);
  EXPECT_EQ(Target_Screen_X, sx);
  EXPECT_EQ(Target_Screen_Y, sy);
  EXPECT_EQ(Target_Half_Width, std::abs(sx - (32 + project(45, 100, 32))) >> 1);
  EXPECT_EQ(Target_Half_Height, std::abs(sy - (24 - project(15, 100, 32))) >> 1);

  // listed through its sphere, but its centre is behind the camera
  Write_Position[target][0] = 0;
  Write_Position[target][1] = 0;
  Write_Position[target][2] = -5;
  collect_frame_objects();
  EXPECT_TRUE(listed(target));
  // -1000 marks that there are no brackets to draw; being listed is not enough, the target's
  // centre must be in front.
  EXPECT_EQ(Target_Screen_X, -1000);
  EXPECT_EQ(Target_Screen_Y, -1000);
}

TEST_F(Collect, SunGivesEnergyOncePerPeriodUpToTheMaximum) {
  i32 ship = add(0, 0, 500, 10);
  i32 sun = add(0, 0, -400, 100, SUN);  // behind the camera: never listed
  Player_Object = (u32)ship;
  Object_Energy[ship] = 50;
  Object_Max_Energy[ship] = 60;
  struct Step { u32 time; i32 energy; const char *why; };
  // A gift is 6 units and needs more than 91 ticks since the last one. At 192 the sum 56 + 6 = 62
  // is cut to 60. The ship is 900 from the sun, inside ten radii of 100.
  const Step steps[] = {
      {100, 56, "first gift: 100 ticks since tick 0"},
      {191, 56, "91 ticks later: too soon"},
      {192, 60, "92 ticks later: cut back to the maximum"},
      {400, 60, "never beyond the maximum"},
  };
  for (const Step &s : steps) {
    Game_Time = s.time;
    collect_frame_objects();
    EXPECT_FALSE(listed(sun));
    EXPECT_EQ(Object_Energy[ship], s.energy) << s.why;
  }
  // The period restarts even when the ship is already full and gains nothing.
  EXPECT_EQ(Last_Sun_Recharge, 400u);

  // ten radii away exactly: no gift
  Object_Energy[ship] = 0;
  Write_Position[ship][2] = 600;
  // 600 ticks have passed since the last gift, so only the distance, now exactly 1000, can refuse
  // this one.
  Game_Time = 1000;
  collect_frame_objects();
  EXPECT_EQ(Object_Energy[ship], 0);
}

TEST_F(Collect, TwoSunsShareOnePeriod) {
  i32 ship = add(0, 0, 500, 10);
  add(0, 0, 600, 100, SUN);
  add(0, 0, 700, 100, SUN);
  Player_Object = (u32)ship;
  Object_Energy[ship] = 0;
  Object_Max_Energy[ship] = 1000;
  Game_Time = 5000;
  collect_frame_objects();
  // Both suns are in range, at 100 and 200 units, but the first gift uses up the period, so the
  // gain is 6 and not 12.
  EXPECT_EQ(Object_Energy[ship], 6);
}

TEST_F(Collect, LensFlaresComeLastAndNeverThroughTheLoop) {
  // Created first and placed in plain view, so an ordinary pass in index order would list it ahead
  // of the sun.
  i32 flare = add(0, 0, 100, 10, LENS_FLARE);
  i32 sun = add(0, 0, 5000, 100, SUN);
  i32 planet = add(10, 0, 200, 10);
  Type_Object_List[SUN].Count = 1;
  Type_Object_List[SUN].Object[0] = (u32)sun;
  Type_Object_List[LENS_FLARE].Count = 1;
  Type_Object_List[LENS_FLARE].Object[0] = (u32)flare;
  collect_frame_objects();
  ASSERT_EQ(Nof_Visible_Object, 3);
  EXPECT_EQ(Visible_Object_List[0], sun);
  EXPECT_EQ(Visible_Object_List[1], planet);
  EXPECT_EQ(Visible_Object_List[2], flare);
  // Projecting its radius would give 20 x 32 / 100 = 6; the 100 shows that flares get their size
  // another way.
  EXPECT_EQ(Object_Screen_Size[flare], 100);

  // without a sun on the screen the flare stays off and unlisted
  Write_Position[sun][2] = -5000;
  collect_frame_objects();
  EXPECT_FALSE(listed(flare));
  EXPECT_EQ(Object_Active[flare], 0);
}

TEST_F(Collect, ChildrenAreTestedWhereTheirParentsPutThemThisFrame) {
  // the parent moved to depth 100 since the child was last placed: the
  // child, 10 units to the parent's right, is judged at its new place
  i32 parent = add(0, 0, 100, 10);
  i32 child = add(0, 0, -5000, 5);
  wb_link(parent, child);
  // The offset from the parent decides the child's place, so the stale depth of -5000 must be
  // overwritten before the culling tests run.
  Object_Translate[child][0] = 10;
  collect_frame_objects();
  ASSERT_TRUE(listed(child));
  EXPECT_EQ(Object_Position[child][2], 100);
  EXPECT_EQ(Object_Screen_X[child], 32 + project(10, 100, 32));
  EXPECT_EQ(Object_Screen_Size[child], project(10, 100, 32));
}

// Unlike a culled object, whose size is set to 0, an inactive one is skipped before its size is
// touched.
TEST_F(Collect, SwitchedOffObjectsKeepTheirSize) {
  i32 o = add(0, 0, 100, 10);
  Object_Screen_Size[o] = 77;
  Object_Active[o] = 0;
  collect_frame_objects();
  EXPECT_FALSE(listed(o));
  EXPECT_EQ(Object_Screen_Size[o], 77);
}

TEST_F(Collect, FrameStartEmptiesTheLists) {
  // The world is empty here, so these leftovers can only be cleared by the start of the frame
  // itself.
  Nof_Face_Draw = 12;
  Target_Screen_X = Target_Screen_Y = 5;
  collect_frame_objects();
  EXPECT_EQ(Nof_Visible_Object, 0);
  EXPECT_EQ(Nof_Face_Draw, 0);
  EXPECT_EQ(Target_Screen_X, -1000);
  EXPECT_EQ(Target_Screen_Y, -1000);
}

}  // namespace
