// The face detail settings and the colour-cycle window.
#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/world_builder.h"
#include "world/frame.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

// Checks two routines that act on global state: apply_face_detail_settings, which goes over the
// loaded faces and objects after a setting changes, and check_color_cycle_window, which stops
// colour cycling during part of a period. The fixture saves the settings and the start of the
// mission world, and resets the world before and after each test. The colour-cycle test stands
// outside the fixture and restores its own globals.
struct Detail : ::testing::Test {
  i32 saved[3] = {0, 0, 0};
  u32 saved_first = 0;
  void SetUp() override {
    saved[0] = Planet_Textures;
    saved[1] = Object_Textures;
    saved[2] = Fake_Background;
    saved_first = First_System_Object;
    wb_reset_world();
  }
  void TearDown() override {
    Planet_Textures = saved[0];
    Object_Textures = saved[1];
    Fake_Background = saved[2];
    First_System_Object = saved_first;
    wb_reset_world();
  }
  // Returns a reference into the shared face pool, so writes through it change what the settings
  // routine sees. k is not checked against the object's face count.
  Face &face(i32 o, i32 k = 0) { return Universe_Face[Object_First_Face[o] + k]; }
};

TEST_F(Detail, TexturedFacesFallBackByTheSettingThatApplies) {
  // object type, face kind as loaded, planet setting, object setting, kind in use
  struct Case { i32 type; u8 kind; i32 planets, objects; u8 used; const char *why; };
  const Case cases[] = {
      {10, 4, 0, 1, 0, "a moon follows the planet setting"},
      {6, 10, 0, 1, 0, "an image sequence on a planet falls back too"},
      {10, 4, 1, 0, 4, "the object setting leaves planets alone"},
      {20, 4, 1, 0, 0, "any other object follows the object setting"},
      {20, 4, 0, 1, 4, "the planet setting leaves other objects alone"},
      {167, 4, 0, 0, 4, "a menu object is never lowered"},
      {20, 5, 0, 0, 5, "only image and image-sequence faces fall back"},
      {20, 4, 1, 1, 4, "both on: as loaded"},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    i32 o = wb_add_object(3, 1, c.type);
    face(o).Type = c.kind;
    // 99 is no expected result, so a face the routine failed to update would show up, including
    // those that should keep their loaded kind.
    face(o).Type_In_Use = 99;
    Planet_Textures = c.planets;
    Object_Textures = c.objects;
    apply_face_detail_settings();
    EXPECT_EQ(face(o).Type_In_Use, c.used) << c.why;
  }
}

TEST_F(Detail, FakeBackgroundOfTheMissionWorldSwitchedBySetting) {
  i32 system_bg = wb_add_object(3, 5, 132);   // below the mission world
  // Taken after the first object is added, so that object's index lies below the boundary and the
  // two added next lie at or above it.
  First_System_Object = Nof_Universe_Object;
  // Has the right type and world but four faces instead of five, so it must be left alone as well.
  i32 small_bg = wb_add_object(3, 4, 132);
  i32 bg = wb_add_object(3, 5, 132);
  for (i32 o : {system_bg, small_bg, bg}) Object_Active[o] = 1;
  Fake_Background = 0;
  apply_face_detail_settings();
  EXPECT_EQ(Object_Active[system_bg], 1);
  EXPECT_EQ(Object_Active[small_bg], 1);
  EXPECT_EQ(Object_Active[bg], 0);
  Fake_Background = 1;
  apply_face_detail_settings();
  EXPECT_EQ(Object_Active[bg], 1);
}

TEST_F(Detail, FaceBoxesAndPlaneStampsAreRedone) {
  i32 o = wb_add_object(3, 1);
  wb_set_coord(o, 0, -5, 7, 100);
  wb_set_coord(o, 1, 20, -3, 90);
  wb_set_coord(o, 2, 4, 11, 130);
  face(o).Plane_Stamp = 55;
  Universe_Face[MAX_FACES - 1].Plane_Stamp = 9;  // a slot not in use
  apply_face_detail_settings();
  // The smallest x, y and z come first, then the largest. The x values -5, 20 and 4 give -5 and
  // 20, for example.
  const i32 box[6] = {-5, -3, 90, 20, 11, 130};
  for (i32 k = 0; k < 6; ++k) EXPECT_EQ(face(o).Box[k], box[k]) << k;
  EXPECT_EQ(face(o).Plane_Stamp, 0u);
  EXPECT_EQ(Universe_Face[MAX_FACES - 1].Plane_Stamp, 0u);
}

TEST(ColorCycleWindow, StopsInsideTheQuietPartOfThePeriod) {
  const i32 saved[3] = {Color_Cycle_Period, Color_Cycle_Off_From, Color_Cycle_Off_To};
  const u32 saved_time = Game_Time.load(), saved_start = Color_Cycle_Period_Start;
  Color_Cycle_Period = 8000;
  Color_Cycle_Off_From = 2000;
  Color_Cycle_Off_To = 7000;
  struct Case { u32 start, time; bool stops; u32 start_after; };
  // The quiet part includes both ends, 2000 and 7000. The start moves on by whole periods only
  // while more than one has elapsed: from 0 at time 16000 it stops at 8000, with exactly 8000
  // left, and at 24001 it reaches 24000.
  const Case cases[] = {
      {0, 10500, true, 8000},    // 2500 into the second period
      {0, 7000, true, 0},        // the last quiet tick
      {0, 7001, false, 0},
      {0, 2000, true, 0},
      {0, 1999, false, 0},
      {0, 16000, false, 8000},   // a whole period is still within it
      {0, 24001, false, 24000},
      {5000, 15500, true, 13000},  // 2500 into the period from 13000
  };
  for (const Case &c : cases) {
    Color_Cycle_Period_Start = c.start;
    Game_Time = c.time;
    // Set before each call, so a 0 afterwards proves that this call cleared it.
    Color_Cycling_Changed = 1;
    check_color_cycle_window();
    EXPECT_EQ(Color_Cycling_Changed, c.stops ? 0 : 1) << c.time;
    EXPECT_EQ(Color_Cycle_Period_Start, c.start_after) << c.time;
  }
  // The checks above are EXPECT, which carry on after a failure, so these restores are still
  // reached.
  Color_Cycle_Period = saved[0];
  Color_Cycle_Off_From = saved[1];
  Color_Cycle_Off_To = saved[2];
  Game_Time = saved_time;
  Color_Cycle_Period_Start = saved_start;
  Color_Cycling_Changed = 0;
}

}  // namespace
