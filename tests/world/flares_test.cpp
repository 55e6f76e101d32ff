// Lens flares on the line from the sun through the screen centre, their
// vanishing when no sun is seen, the blast shading of vertex lights with
// its floors and ceiling, and the map grid switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/fixed.h"
#include "graphics/update.h"
#include "support/world_builder.h"
#include "world/flares.h"
#include "world/frame.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

// Object type numbers. They choose the row of Type_Object_List that an object is added to and the
// type it is built with.
constexpr i32 SUN = 5, LENS_FLARE = 169, MAP_GRID = 178, FAKE_BACKGROUND = 132, LOCAL_TELEPORTER = 138;
constexpr i32 P = 300;   // projection scale of these tests

// Matrix entries are fixed point with 30 fraction bits, so FIXED_ONE_2_30 is 1.0. Rows give the
// view axes: view x is row 0 times the offset from the eye.
const i32 Identity[9] = {FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30};
// A quarter turn about y: world +x is straight ahead.
const i32 Quarter_Turn[9] = {0, 0, -FIXED_ONE_2_30, 0, FIXED_ONE_2_30, 0, FIXED_ONE_2_30, 0, 0};

struct V3 { f64 x, y, z; };

// Places suns at chosen view-space points, runs the flare steps and turns the resulting world
// positions back into view space for checking. Camera, eye and projection scale are globals, saved
// in SetUp and restored in TearDown. The eye is kept away from the origin so that a forgotten eye
// offset shows up as a wrong position.
class LensFlares : public ::testing::Test {
 protected:
  i32 saved_scale_ = 0;
  i32 saved_matrix_[9] = {}, saved_inverse_[9] = {}, saved_eye_[3] = {};
  std::vector<i32> flares_;

  void SetUp() override {
    wb_reset_world();
    saved_scale_ = Projection_Scale;
    for (i32 k = 0; k < 9; k++) {
      saved_matrix_[k] = Camera_Matrix[k];
      saved_inverse_[k] = Camera_Inverse_Matrix[k];
    }
    for (i32 k = 0; k < 3; k++) saved_eye_[k] = Eye_Position[k];
    Projection_Scale = P;
    camera(Identity);
    Eye_Position[0] = 1000;
    Eye_Position[1] = 2000;
    Eye_Position[2] = 3000;
    init_lens_flare_ratios();
    // The order in the row decides which ratio a flare gets, so flares_[k] is the object that uses
    // Lens_Flare_Ratio[k].
    for (i32 k = 0; k < 16; k++) flares_.push_back(add_to_row(LENS_FLARE, wb_add_object(1, 1, LENS_FLARE)));
    Nof_Visible_Object = 0;
  }
  void TearDown() override {
    Projection_Scale = saved_scale_;
    for (i32 k = 0; k < 9; k++) {
      Camera_Matrix[k] = saved_matrix_[k];
      Camera_Inverse_Matrix[k] = saved_inverse_[k];
    }
    for (i32 k = 0; k < 3; k++) Eye_Position[k] = saved_eye_[k];
    Nof_Visible_Object = 0;
    wb_reset_world();
  }
  // The tests fill the type row themselves, and entries keep the order in which they were added.
  // Several tests depend on that order.
  static i32 add_to_row(i32 type, i32 object) {
    Type_Object_Row &row = Type_Object_List[type];
    row.Object[row.Count++] = (u32)object;
    return object;
  }
  static void camera(const i32 *m) {
    for (i32 r = 0; r < 3; r++)
      for (i32 c = 0; c < 3; c++) {
        Camera_Matrix[3 * r + c] = m[3 * r + c];
        // The inverse of a pure rotation is its transpose, so swapping row and column is enough. A
        // matrix with scale or shear would not work here.
        Camera_Inverse_Matrix[3 * c + r] = m[3 * r + c];
      }
  }
  // A sun seen at the given view-space point this frame.
  i32 sun_at_view(V3 v, u8 active = 1, i32 screen_size = 40) {
    i32 o = add_to_row(SUN, wb_add_object(1, 1, SUN));
    // world = camera inverse x view + eye
    const f64 w[3] = {v.x, v.y, v.z};
    for (i32 r = 0; r < 3; r++) {
      f64 s = 0;
      for (i32 c = 0; c < 3; c++) s += Camera_Inverse_Matrix[3 * r + c] / (f64)FIXED_ONE_2_30 * w[c];
      Write_Position[o][r] = (i32)std::lround(s) + Eye_Position[r];
    }
    Object_Active[o] = active;
    Object_Screen_Size[o] = screen_size;
    return o;
  }
  // Where an object lies in view space.
  static V3 view_of(i32 o) {
    f64 d[3], v[3];
    for (i32 k = 0; k < 3; k++) d[k] = (f64)Object_Position[o][k] - Eye_Position[k];
    for (i32 r = 0; r < 3; r++) {
      v[r] = 0;
      for (i32 c = 0; c < 3; c++) v[r] += Camera_Matrix[3 * r + c] / (f64)FIXED_ONE_2_30 * d[c];
    }
    return {v[0], v[1], v[2]};
  }
  // The flare steps of one frame, whose visible list starts empty.
  void frame() {
    Nof_Visible_Object = 0;
    reset_lens_flares();
    place_lens_flares();
  }
  void expect_all_off() {
    for (i32 f : flares_) {
      EXPECT_EQ(Object_Active[f], 0) << f;
      EXPECT_EQ(Object_Screen_Size[f], 0) << f;
    }
    EXPECT_EQ(Nof_Visible_Object, 0);
  }
};

TEST_F(LensFlares, RatiosRunFromTheSunToBothEnds) {
  const i32 percent[16] = {100, 50, 0, 17, 20, 23, 30, 45, 55, 70, 73, 76, 82, 85, 90, 100};
  // The tolerance of 1 allows for rounding of shares such as 17 percent. The full and zero shares
  // have exact values and are checked without tolerance below.
  for (i32 k = 0; k < 16; k++) EXPECT_NEAR(Lens_Flare_Ratio[k], percent[k] * (f64)FIXED_ONE_2_30 / 100, 1) << k;
  EXPECT_EQ(Lens_Flare_Ratio[0], FIXED_ONE_2_30);
  EXPECT_EQ(Lens_Flare_Ratio[2], 0);
}

// Flares are set at fixed shares of the way from the sun to one of two ends, and the expected
// points are worked out here independently in floating point.
TEST_F(LensFlares, FlaresLieOnTheLineThroughTheScreenCentre) {
  const i32 percent[16] = {100, 50, 0, 17, 20, 23, 30, 45, 55, 70, 73, 76, 82, 85, 90, 100};
  struct Case {
    const char *what;
    const i32 *matrix;
    V3 sun;
  } cases[] = {
      {"straight camera", Identity, {3000, -1500, 60000}},
      {"turned camera", Quarter_Turn, {-2000, 1000, 40000}},
      {"sun near the screen edge", Identity, {-25000, 19000, 30000}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    camera(c.matrix);
    // Drops the sun of the previous case. It would otherwise come first in the row and be the one
    // used.
    Type_Object_List[SUN].Count = 0;
    sun_at_view(c.sun);
    Nof_Visible_Object = 0;
    frame();
    // The sun's screen offset from the centre.
    f64 su = P * c.sun.x / c.sun.z, sv = P * c.sun.y / c.sun.z;
    // The sun moved to depth 8P, and the two ends: A at depth 2P, mirrored
    // at twice the distance; B at 9P, at 10/9 of it.
    V3 s{su * 8, sv * 8, 8.0 * P};
    V3 a{-2 * su * 2, -2 * sv * 2, 2.0 * P};
    V3 b{su * 10 / 9 * 9, sv * 10 / 9 * 9, 9.0 * P};
    ASSERT_EQ(Nof_Visible_Object, 16);
    for (i32 k = 0; k < 16; k++) {
      i32 f = flares_[k];
      EXPECT_EQ(Visible_Object_List[k], f);
      EXPECT_EQ(Object_Active[f], 1);
      EXPECT_EQ(Object_Screen_Size[f], 100);
      // Only flares 0 and 1 lie beyond the sun towards B; the other fourteen run towards A.
      const V3 &end = k < 2 ? b : a;
      f64 t = percent[k] / 100.0;
      // In the first case flare 7 goes 45 percent of the way to A: x = 120 - 180 * 0.45 = 39 and z
      // = 2400 - 1800 * 0.45 = 1590.
      V3 want{s.x + (end.x - s.x) * t, s.y + (end.y - s.y) * t, s.z + (end.z - s.z) * t};
      V3 got = view_of(f);
      // Positions are whole world units, so a few units of rounding are allowed.
      EXPECT_NEAR(got.x, want.x, 3) << "flare " << k;
      EXPECT_NEAR(got.y, want.y, 3) << "flare " << k;
      EXPECT_NEAR(got.z, want.z, 3) << "flare " << k;
    }
    // Flare 2 shows on the sun.
    V3 on_sun = view_of(flares_[2]);
    EXPECT_NEAR(P * on_sun.x / on_sun.z, su, 0.01);
    EXPECT_NEAR(P * on_sun.y / on_sun.z, sv, 0.01);
  }
}

TEST_F(LensFlares, FlaresMoveWithTheSun) {
  i32 sun = sun_at_view({1000, 0, 50000});
  frame();
  // Flare 15 has ratio 1 and therefore sits exactly on end A, which shows at minus twice the sun's
  // offset.
  f64 before = P * view_of(flares_[15]).x / view_of(flares_[15]).z;
  // The sun moves right: the far flare moves left, twice as far.
  Write_Position[sun][0] += 2000;
  frame();
  f64 after = P * view_of(flares_[15]).x / view_of(flares_[15]).z;
  // The sun's offset grows from 6 to 18 pixels, so the flare goes from -12 to -36, a change of
  // -24.
  EXPECT_NEAR(after - before, -2 * P * 2000.0 / 50000, 0.2);
  EXPECT_EQ(Nof_Visible_Object, 16);
}

// Each case breaks one condition for a usable sun: being listed, in front of the camera, active
// and on screen. A depth of zero counts as not in front, since the projection divides by depth.
TEST_F(LensFlares, NoSunSeenLeavesTheFlaresOff) {
  struct Case {
    const char *what;
    V3 sun;
    u8 active;
    i32 screen_size;
    bool listed;
  } cases[] = {
      {"no sun at all", {0, 0, 1000}, 1, 40, false},
      {"sun behind the camera", {100, 100, -50000}, 1, 40, true},
      {"sun level with the camera", {5000, 0, 0}, 1, 40, true},
      {"sun switched off", {100, 100, 50000}, 0, 40, true},
      {"sun not on screen this frame", {100, 100, 50000}, 1, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Type_Object_List[SUN].Count = 0;
    if (c.listed) sun_at_view(c.sun, c.active, c.screen_size);
    // The flares start switched on, so the test fails if the steps merely leave them alone.
    for (i32 f : flares_) {
      Object_Active[f] = 1;   // as a frame with a sun left them
      Object_Screen_Size[f] = 100;
    }
    Nof_Visible_Object = 0;
    frame();
    expect_all_off();
  }
}

// The first sun is passed over for its screen size of 0. The second gives offsets 6 and 3, while
// the third would give -24 for both, so the checks tell them apart.
TEST_F(LensFlares, OnlyTheFirstSunSeenMakesFlares) {
  sun_at_view({9000, 9000, 20000}, 1, 0);   // listed first but not on screen
  sun_at_view({1000, 500, 50000});
  sun_at_view({-4000, -4000, 50000});
  frame();
  V3 on_sun = view_of(flares_[2]);
  EXPECT_NEAR(P * on_sun.x / on_sun.z, P * 1000.0 / 50000, 0.01);
  EXPECT_NEAR(P * on_sun.y / on_sun.z, P * 500.0 / 50000, 0.01);
}

TEST_F(LensFlares, FlaresPastTheSixteenthStayOff) {
  i32 extra = add_to_row(LENS_FLARE, wb_add_object(1, 1, LENS_FLARE));
  sun_at_view({1000, 500, 50000});
  Object_Active[extra] = 1;
  // The two steps are called directly because frame() empties the visible list, and this test
  // needs an entry in it before the flares are added.
  reset_lens_flares();
  Visible_Object_List[0] = 2;
  Nof_Visible_Object = 1;
  place_lens_flares();
  EXPECT_EQ(Object_Active[extra], 0);
  // One earlier entry and sixteen flares make 17. The extra flare adds none.
  ASSERT_EQ(Nof_Visible_Object, 17);
  // The frame's other objects come first.
  EXPECT_EQ(Visible_Object_List[0], 2);
  for (i32 k = 0; k < 16; k++) EXPECT_EQ(Visible_Object_List[1 + k], flares_[k]);
}

// ------------------------------------------------------------------ blast shading

class BlastShading : public ::testing::Test {
 protected:
  i32 saved_limit_[2] = {};
  void SetUp() override {
    wb_reset_world();
    saved_limit_[0] = Unit_Light_Limit[3][0];
    saved_limit_[1] = Unit_Light_Limit[3][1];
    Unit_Light_Limit[3][0] = 0x7ABC0000 | 200;   // only the low half is the floor
    Nof_Active_Object = 0;
  }
  void TearDown() override {
    Unit_Light_Limit[3][0] = saved_limit_[0];
    Unit_Light_Limit[3][1] = saved_limit_[1];
    Nof_Active_Object = 0;
    wb_reset_world();
  }
  // An active object at the origin with vertex 0 at the origin and vertex
  // 1 far out, all lights at `light`.
  i32 object(i32 type, u8 takes_damage, u16 light, u8 object_class = 0) {
    i32 o = wb_add_object(2, 1, type);
    Object_Class[o] = object_class;
    Object_Takes_Damage[o] = takes_damage;
    Write_Rayon[o] = 100;
    Object_Static_Update[o] = 1;
    wb_set_coord(o, 0, 0, 0, 0);
    wb_set_coord(o, 1, 0, 0, 1000000);
    for (i32 k = 0; k < 2; k++)
      for (i32 c = 0; c < 3; c++) Coordinate_Light[Object_First_Coord[o] + k][c] = light;
    // The newest object is the last entry in the active list, so lowering the count by one takes
    // out exactly that object.
    Active_Object_List[Nof_Active_Object++] = (u32)o;
    return o;
  }
  static u16 light(i32 o, i32 k, i32 c = 0) { return Coordinate_Light[Object_First_Coord[o] + k][c]; }
};

// Strength is the radius divided by 8, and up to 10 nothing happens. Objects that take no damage
// lose half the strength, at most 31; the others lose the full strength, at most 63. Radius 200
// gives 25, so the drops are 12 and 25.
TEST_F(BlastShading, DarkeningByStrength) {
  struct Case {
    i32 radius;
    u8 takes_damage;
    i32 drop;
  } cases[] = {
      {80, 0, 0},   {80, 1, 0},                   // strength 10: nothing
      {88, 0, 5},   {88, 1, 11},                  // strength 11
      {200, 0, 12}, {200, 1, 25},                 // strength 25
      {800, 0, 31}, {800, 1, 63},                 // strength 100
      {1000, 0, 31}, {1000, 1, 63},               // strength 125
  };
  const i32 point[3] = {0, 0, 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " damage " << (int)c.takes_damage);
    wb_reset_world();
    Nof_Active_Object = 0;
    // Starting at 400 leaves room for two of the largest drops, 400 - 126 = 274, so the floor of
    // 128 cannot hide a wrong drop.
    i32 o = object(10, c.takes_damage, 400);
    shade_near_lights(point, c.radius);
    for (i32 k = 0; k < 3; k++) EXPECT_EQ(light(o, 0, k), 400 - c.drop) << k;
    EXPECT_EQ(light(o, 1), 400) << "a vertex out of reach keeps its light";
    EXPECT_EQ(Object_Static_Update[o], c.drop ? 0 : 1);
    // The marks stay and add up.
    shade_near_lights(point, c.radius);
    EXPECT_EQ(light(o, 0), 400 - 2 * c.drop);
  }
}

// The drop is 63 throughout, and the result is then limited: 150 - 63 = 87 rises to 128, 220 - 63
// = 157 rises to 200, and 600 - 63 = 537 comes down to 511. Starting from 20 the difference is
// negative, so it must be limited before it is stored as an unsigned value.
TEST_F(BlastShading, LightsStayBetweenTheFloorAndTheCeiling) {
  struct Case {
    const char *what;
    i32 type;
    u8 object_class;
    u8 unit_type;
    u16 start;
    u16 expected;
  } cases[] = {
      {"an object falls to half light", 10, 0, 3, 150, 128},
      {"a unit falls to its type's first limit", 10, 6, 3, 220, 200},
      {"a unit of class 8 likewise", 10, 8, 3, 220, 200},
      {"a teleporter with no unit type falls to half light", LOCAL_TELEPORTER, 0, 255, 150, 128},
      {"a light above the ceiling comes down to it", 10, 0, 3, 600, 511},
      {"a light already below the floor is raised to it", 10, 0, 3, 20, 128},
  };
  const i32 point[3] = {0, 0, 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    Nof_Active_Object = 0;
    i32 o = object(c.type, 1, c.start, c.object_class);
    // Set after object() because that helper builds the object anew and takes no unit type.
    Object_Unit_Type[o] = c.unit_type;
    shade_near_lights(point, 1000);
    for (i32 k = 0; k < 3; k++) EXPECT_EQ(light(o, 0, k), c.expected) << k;
  }
}

TEST_F(BlastShading, OnlyActiveObjectsWithinReachAreShaded) {
  const i32 point[3] = {0, 0, 0};
  i32 near = object(10, 0, 400);
  i32 fake = object(FAKE_BACKGROUND, 0, 400);
  i32 far = object(10, 0, 400);
  // The gap is about 50000 less its radius of 100, well over 1000. The object is rejected as a
  // whole, so its vertex at the blast is not looked at.
  Write_Position[far][0] = 50000;   // its vertex 0 still at the point
  i32 big = object(10, 0, 400);
  Write_Position[big][0] = 50000;
  // Centre distance less radius is about 50, which is within reach, so its vertices are tested one
  // by one.
  Write_Rayon[big] = 49950;   // its surface reaches the blast
  i32 idle = object(10, 0, 400);
  // This works only while the idle object is the last one added.
  Nof_Active_Object--;   // not updated this step
  shade_near_lights(point, 1000);
  EXPECT_EQ(light(near, 0), 400 - 31);
  EXPECT_EQ(light(fake, 0), 400);
  EXPECT_EQ(light(far, 0), 400);
  EXPECT_EQ(light(big, 0), 400 - 31);
  EXPECT_EQ(light(idle, 0), 400);
  EXPECT_EQ(Object_Static_Update[far], 1);
}

// The shading keeps what it learnt of each object's corners between blasts.
// Whatever changes between them (corners moved or shifted a little, a run
// taken over by another object, a run moved, lists with repeats and bad
// entries, far-out points and corners), every light and mark must equal a
// plain walk of every corner of every listed object.
TEST_F(BlastShading, EqualsAPlainWalkOfEveryCornerAsTheWorldChanges) {
  constexpr i32 OBJECTS = 60, ROUNDS = 400;
  // A fixed seed makes every run identical, so a failing round can be repeated.
  u64 seed = 12345;
  auto draw = [&seed](i32 lo, i32 hi) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // Both ends are included. The span is computed in 64 bits because -2000000000 to 2000000000
    // does not fit in 32. The shift skips the lowest bits, which repeat quickly in this kind of
    // generator.
    return (i32)(lo + (i64)((seed >> 16) % (u64)((i64)hi - lo + 1)));
  };
  std::vector<i32> objects;
  for (i32 k = 0; k < OBJECTS; k++) {
    i32 o = wb_add_object(draw(1, 12), 1, 10);
    Object_Class[o] = 0;
    Object_Takes_Damage[o] = (u8)draw(0, 1);
    objects.push_back(o);
  }
  // Mostly ordinary values, with rare extremes: positions near the 32-bit limits, huge, tiny or
  // negative radii, and widely spread corners. Corners are drawn without regard to the radius, so
  // an object's radius says nothing reliable about where its corners are.
  auto scatter = [&](i32 o) {
    const i32 spread = draw(0, 9) == 0 ? 400000000 : 3000;
    for (i32 k = 0; k < 3; k++)
      Write_Position[o][k] = draw(0, 15) == 0 ? draw(-2000000000, 2000000000) : draw(-20000, 20000);
    Write_Rayon[o] = draw(0, 5) == 0 ? draw(-50, 50) : draw(0, 15) == 0 ? draw(600000000, 2100000000) : draw(50, 3000);
    for (i32 v = 0; v < Object_Nof_Coord[o]; v++)
      for (i32 k = 0; k < 3; k++)
        Universe_Coordinate[Object_First_Coord[o] + v][k] =
            (i32)std::clamp<i64>((i64)Object_Position[o][k] + draw(-spread, spread), INT32_MIN, INT32_MAX);
  };
  for (i32 o : objects) scatter(o);
  // The range starts below the floor of 128 and ends above the ceiling of 511, so both limits come
  // into play.
  for (i32 v = 0; v < (i32)Nof_Universe_Coordinate; v++)
    for (i32 k = 0; k < 3; k++) Coordinate_Light[v][k] = (u16)draw(0, 600);

  // The reference keeps nothing between calls. It works on copies of the lights and marks, so the
  // real tables stay untouched for the function under test.
  auto plain = [](const i32 *point, i32 radius, std::vector<u16> &lights, std::vector<u8> &marks) {
    const i32 strength = radius >> 3;
    if (strength <= 10) return;
    for (u32 i = 0; i < Nof_Active_Object; i++) {
      const u32 o = Active_Object_List[i];
      // Entries past the object tables must be skipped before they are used as an index.
      if (o >= (u32)MAX_OBJECTS) continue;
      // Differences saturate because far-apart points would overflow 32 bits and could wrap round
      // to look near.
      const i32 gap = approx_length3(sat_sub(Object_Position[o][0], point[0]), sat_sub(Object_Position[o][1], point[1]),
                                     sat_sub(Object_Position[o][2], point[2]));
      // Widened to 64 bits since a negative radius makes the difference larger than the gap
      // itself.
      if ((i64)gap - Object_Rayon[o] >= radius) continue;
      i32 d = Object_Takes_Damage[o] == 0 ? std::min(strength >> 1, 31) : std::clamp(strength, 10, 63);
      for (i32 v = Object_First_Coord[o]; v < Object_First_Coord[o] + Object_Nof_Coord[o]; v++) {
        // Lights change once per list entry and owner. An object listed twice is darkened twice,
        // and so is a corner that lies in the runs of two listed objects.
        const i32 *c = Universe_Coordinate[v];
        if (approx_length3(sat_sub(c[0], point[0]), sat_sub(c[1], point[1]), sat_sub(c[2], point[2])) >= radius)
          continue;
        // The floor is simply 128 because the objects here are of class 0 and type 10, so no unit
        // limit applies.
        for (i32 k = 0; k < 3; k++) lights[3 * v + k] = (u16)std::clamp((i32)lights[3 * v + k] - d, 128, 511);
        // Cleared only when a corner was reached. An object that passes the radius test but has no
        // corner in range keeps its mark.
        marks[o] = 0;
      }
    }
  };

  for (i32 round = 0; round < ROUNDS; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // Draws 4 and 5 fall to the default, so about a third of the rounds change no geometry and
    // test reuse of unchanged corners.
    switch (draw(0, 5)) {
      case 0: scatter(objects[draw(0, OBJECTS - 1)]); break;
      case 1: {   // one corner nudged by a unit
        i32 o = objects[draw(0, OBJECTS - 1)];
        i32 &c = Universe_Coordinate[Object_First_Coord[o] + draw(0, Object_Nof_Coord[o] - 1)][draw(0, 2)];
        // At either end of the range the nudge goes inwards, since stepping outwards would
        // overflow.
        c = c == INT32_MAX ? c - 1 : c == INT32_MIN ? c + 1 : c + (draw(0, 1) ? 1 : -1);
        break;
      }
      case 2: {   // another object's run, or part of it, is taken over
        i32 a = objects[draw(0, OBJECTS - 1)], b = objects[draw(0, OBJECTS - 1)];
        // The runs now overlap and share corners. If b starts at 40 with 6 corners and the offset
        // is 2, a different object a starts at 42 and gets 1 to 4 corners.
        Object_First_Coord[a] = Object_First_Coord[b] + draw(0, Object_Nof_Coord[b] - 1);
        Object_Nof_Coord[a] = draw(1, Object_First_Coord[b] + Object_Nof_Coord[b] - Object_First_Coord[a]);
        break;
      }
      case 3: {   // the whole object moves, corners and all
        i32 o = objects[draw(0, OBJECTS - 1)], dx = draw(-5000, 5000);
        // The sum is taken in 64 bits and then limited, as corners may already lie at the edge of
        // the range.
        auto shift = [dx](i32 &c) { c = (i32)std::clamp<i64>((i64)c + dx, INT32_MIN, INT32_MAX); };
        shift(Write_Position[o][0]);
        for (i32 v = 0; v < Object_Nof_Coord[o]; v++) shift(Universe_Coordinate[Object_First_Coord[o] + v][0]);
        break;
      }
      default: break;   // nothing moves: what was learnt holds
    }
    Nof_Active_Object = 0;
    // Each object is listed with a chance of four in five, so the set of active objects changes
    // from round to round.
    for (i32 o : objects)
      if (draw(0, 4) != 0) Active_Object_List[Nof_Active_Object++] = (u32)o;
    Active_Object_List[Nof_Active_Object++] = (u32)objects[draw(0, OBJECTS - 1)];   // listed twice
    Active_Object_List[Nof_Active_Object++] = (u32)MAX_OBJECTS + 7;                  // a bad entry
    i32 point[3];
    for (i32 k = 0; k < 3; k++) point[k] = draw(0, 19) == 0 ? draw(-2000000000, 2000000000) : draw(-20000, 20000);
    // Radii from 80 to 87 give strength 10, which must change nothing, so the draw covers both
    // sides of that threshold.
    const i32 radius = draw(0, 3) == 0 ? draw(80, 400) : draw(400, 12000);

    // The lights are copied before shading and carry over from round to round, while the marks are
    // set back to 1 each time.
    std::vector<u16> lights(3 * Nof_Universe_Coordinate);
    for (u32 v = 0; v < Nof_Universe_Coordinate; v++)
      for (i32 k = 0; k < 3; k++) lights[3 * v + k] = Coordinate_Light[v][k];
    std::vector<u8> marks(MAX_OBJECTS, 1);
    for (i32 o : objects) Object_Static_Update[o] = 1;
    plain(point, radius, lights, marks);
    shade_near_lights(point, radius);
    // Every corner is compared, including those of unlisted objects, so a write to the wrong place
    // is caught too.
    for (u32 v = 0; v < Nof_Universe_Coordinate; v++)
      for (i32 k = 0; k < 3; k++) ASSERT_EQ(Coordinate_Light[v][k], lights[3 * v + k]) << "corner " << v;
    for (i32 o : objects) ASSERT_EQ(Object_Static_Update[o], marks[o]) << "object " << o;
  }
}

// Other objects are added between and after the two grids. The switch must therefore pick the last
// object of the grid type, not simply the last object in the world.
TEST(MapGrid, TheLastGridIsSwitched) {
  wb_reset_world();
  show_map_grid(1);   // no grid: nothing happens
  i32 first = wb_add_object(1, 1, MAP_GRID);
  wb_add_object(1, 1, 10);
  i32 last = wb_add_object(1, 1, MAP_GRID);
  wb_add_object(1, 1, 10);
  // Both start switched off, so the checks show that only the later grid reacts.
  Object_Active[first] = Object_Active[last] = 0;
  show_map_grid(1);
  EXPECT_EQ(Object_Active[last], 1);
  EXPECT_EQ(Object_Active[first], 0);
  show_map_grid(0);
  EXPECT_EQ(Object_Active[last], 0);
  wb_reset_world();
}

}  // namespace
