// Static and dynamic lighting: one light's contribution by distance and
// angle, the lighting modes, ambient and clamps, who lights whom, the
// frame lists, vertex normals, and damaged objects and lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "support/world_builder.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/trees.h"

namespace {

// Small worlds of flat panels and lights are built by hand, lit, and read back as numbers worked
// out beforehand. A test adds its objects, usually calls start() to mark the lights and apply the
// ambient, then frame(), and reads three results: a face's Brightness, the cached lit colour of a
// corner and the shade of the current frame. In these results 256 is the neutral level and 511 the
// top. The lighting mode, the eye and the object pools are globals, so the fixture puts them back
// after each test. A second fixture checks the tables that turn pixels and brightness into display
// components.
constexpr i32 ONE = FIXED_ONE_2_30;

// Holds positions in world units as well as normals in 2.30 fixed point, where ONE is a length of
// 1 and ONE / 2 is the cosine of 60 degrees.
struct Vec {
  i32 x, y, z;
};

// The world is reset on both sides of a test, so object indices and pool contents do not carry
// over. An index taken before a wb_reset_world() inside a test must not be used after it.
struct Lighting : ::testing::Test {
  i32 saved_mode = 0;
  i32 saved_eye[3] = {};
  void SetUp() override {
    saved_mode = Lighting_Mode;
    for (i32 k = 0; k < 3; ++k) saved_eye[k] = Eye_Position[k];
    wb_reset_world();
  }
  void TearDown() override {
    Lighting_Mode = saved_mode;
    for (i32 k = 0; k < 3; ++k) Eye_Position[k] = saved_eye[k];
    wb_reset_world();
  }

  // A switched-on triangle seen 50 pixels large whose corner 0 is at the
  // origin, facing along n (the side a light must stand on is -n).
  i32 add_panel(Vec n = {0, 0, ONE}) {
    i32 o = wb_add_object(3, 1);
    wb_set_coord(o, 0, 0, 0, 0);
    wb_set_coord(o, 1, 100, 0, 0);
    wb_set_coord(o, 2, 0, 100, 0);
    // Starting from the neutral 256 everywhere leaves a vertex base of 256 and a face base of (5 *
    // 3 * 256) >> 4 = 240, the two numbers most expectations below build on.
    reset_object_lighting(o);
    Object_Active[o] = 1;
    // Shading 4 takes light per face in mode 2 and per vertex in mode 4, so one panel serves both.
    Object_Shading[o] = 4;
    Object_Screen_Size[o] = 50;
    Write_Rayon[o] = 200;
    // A turn angle of zero makes the object count as static, so its light may be cached; a test
    // sets it to 1 to get a moving object.
    Object_Max_Turn_Angle[o] = 0;
    // Elements 0, 4 and 8 form the diagonal, so this is the identity and the object normal is also
    // the normal in the world.
    for (i32 k = 0; k < 9; ++k) Object_Steer_Matrix[o][k] = (k % 4 == 0) ? ONE : 0;
    Face &f = face_of(o);
    f.Object_Normal[0] = n.x;
    f.Object_Normal[1] = n.y;
    f.Object_Normal[2] = n.z;
    return o;
  }
  // The kind decides whom the light reaches: 0 every object, 1 its own parent, 2 every object but
  // anew each frame, 3 none. Colours are signed, so a light can also darken.
  i32 add_light(i32 kind, Vec at, i32 radius, i16 r = 64, i16 g = 64, i16 b = 64) {
    i32 l = wb_add_object(0, 0);
    Object_Active[l] = 1;
    Object_Light_Rendering[l] = (u8)kind;
    Write_Position[l][0] = at.x;
    Write_Position[l][1] = at.y;
    Write_Position[l][2] = at.z;
    Object_Light_Radius[l] = radius;
    Object_Light_Color[l][0] = r;
    Object_Light_Color[l][1] = g;
    Object_Light_Color[l][2] = b;
    return l;
  }
  static Face &face_of(i32 o) { return Universe_Face[Object_First_Face[o]]; }
  // The static result, kept from frame to frame while Object_Static_Update is 1. Both this and
  // shade() point at the three components of the object's corner 0.
  static u16 *lit(i32 o) { return Coordinate_Lit_Color[Object_First_Coord[o]]; }
  // What the current frame shows: the lit colour plus the lights that are worked out each frame.
  static u16 *shade(i32 o) { return Coordinate_Shade[Object_First_Coord[o]]; }
  // The range runs from 2, the first index these tests use, to the last object present, so call
  // this after everything has been added.
  static void frame() {
    update_static_lighting(2, (i32)Nof_Universe_Object - 1);
  }
  // Needed before the first frame(): it marks the lights for relighting and works the ambient into
  // the vertex colours.
  static void start() {
    relight_world(2, (i32)Nof_Universe_Object - 1);
  }
};

// A light of colour (64, 64, 64) gives a face I = (5 * 8 * 192) >> 4 = 480
// and each vertex component I = 8 * 64 = 512; the point receives
// floor(I * f) with f = (1 - dist / radius)^2 * cos, the sum at most 511.
TEST_F(Lighting, ContributionFallsWithDistanceSquaredAndCosine) {
  // Together with a z component of ONE / 2 this makes a unit normal, so the light straight ahead
  // meets the face with a cosine of 0.5.
  const i32 sin60 = (i32)std::lround(std::sqrt(3.0) / 2 * ONE);
  struct Case {
    const char *what;
    Vec normal, light;
    i32 radius;
    // The expected share of the light. At 250 of 1000 it is 0.75 squared = 0.5625; at 500 and 60
    // degrees it is 0.25 * 0.5 = 0.125.
    f64 f;
  } cases[] = {
      {"half the radius, facing", {0, 0, ONE}, {0, 0, -500}, 1000, 0.25},
      {"a quarter of the radius", {0, 0, ONE}, {0, 0, -250}, 1000, 0.5625},
      {"half the radius at 60 degrees", {sin60, 0, ONE / 2}, {0, 0, -500}, 1000, 0.125},
      {"exactly at the radius", {0, 0, ONE}, {0, 0, -1000}, 1000, 0},
      {"beyond the radius", {0, 0, ONE}, {0, 0, -1100}, 1000, 0},
      {"behind the face", {0, 0, ONE}, {0, 0, 500}, 1000, 0},
      {"edge on", {ONE, 0, 0}, {0, 0, -500}, 1000, 0},
      {"on the point itself", {0, 0, ONE}, {0, 0, 0}, 1000, 0},
      {"zero radius", {0, 0, ONE}, {0, 0, 0}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 mode : {2, 4}) {
      SCOPED_TRACE(mode);
      wb_reset_world();
      Lighting_Mode = mode;
      i32 o = add_panel(c.normal);
      // A large object radius keeps the lights at 1000 and 1100 from being rejected by the reach
      // test for the whole object, so the zero has to come from the falloff at the point.
      Write_Rayon[o] = 2000;
      add_light(0, c.light, c.radius);
      start();
      frame();
      if (mode == 2) {
        // At a quarter of the radius this is 240 + 270 = 510, still below the clamp; the vertex
        // sum of the same case, 256 + 288 = 544, does reach it.
        EXPECT_EQ(face_of(o).Brightness, 240 + (i32)std::floor(480 * c.f));
      } else {
        for (i32 k = 0; k < 3; ++k) {
          EXPECT_EQ(lit(o)[k], std::min(511, 256 + (i32)std::floor(512 * c.f)));
          // The one light is of kind 0 and the panel is static, so the cached colour holds all the
          // light and the shade has nothing to add.
          EXPECT_EQ(shade(o)[k], lit(o)[k]);
        }
      }
    }
  }
}

TEST_F(Lighting, EachComponentTakesItsOwnColourAndTheSumStopsAt511) {
  Lighting_Mode = 4;
  i32 o = add_panel();
  // The third component gets 2400 / 4 = 600, and 256 + 600 stops at 511 without changing the other
  // two.
  add_light(0, {0, 0, -500}, 1000, 32, 16, 300);  // a quarter of 256, 128 and 2400
  start();
  frame();
  EXPECT_EQ(lit(o)[0], 256 + 64);
  EXPECT_EQ(lit(o)[1], 256 + 32);
  EXPECT_EQ(lit(o)[2], 511);

  wb_reset_world();
  Lighting_Mode = 2;
  o = add_panel();
  add_light(0, {0, 0, -500}, 1000, 300, 300, 300);
  // The opposite light shows where the clamp sits. Clamping after each light would give 240 + 562
  // = 802, cut to 511, then 511 - 563, cut to 0, instead of 239.
  add_light(0, {0, 0, -500}, 1000, -300, -300, -300);
  start();
  frame();
  // The face's sum is clamped once, after both lights: 240 + 562 - 563
  // (a quarter of 2250 and of -2250, rounded down).
  EXPECT_EQ(face_of(o).Brightness, 239);
}

// Light at half the radius: a quarter of 480 per face, of 512 per vertex.
TEST_F(Lighting, TheModeChoosesPerFacePerVertexOrNone) {
  struct Case {
    i32 mode, shading;
    i32 face, lit, shade;
  } cases[] = {
      {0, 4, 256, 256, 256},  // nothing is lit
      {1, 4, 240, 256, 256},  // per-face base values only
      {2, 4, 360, 256, 256},
      {2, 2, 360, 256, 256},
      {3, 4, 256, 256, 256},  // per-vertex base values only
      {4, 4, 256, 384, 384},
      // Per-face object under per-vertex lighting: the light goes to the
      // vertices (as drawn) and the face keeps its base value.
      {4, 2, 240, 384, 384},
  };
  // A face lit here gets 240 + 120 = 360 and a vertex 256 + 128 = 384. A value of 256 means that
  // the mode left that result neutral.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shading " << c.shading);
    wb_reset_world();
    Lighting_Mode = c.mode;
    i32 o = add_panel();
    Object_Shading[o] = (u8)c.shading;
    add_light(0, {0, 0, -500}, 1000);
    start();
    // Were the light added again on each frame, the face would stand at 240 + 2 * 120 = 480 after
    // the second one.
    for (i32 n = 0; n < 3; ++n) frame();  // nothing piles up over frames
    EXPECT_EQ(face_of(o).Brightness, c.face);
    EXPECT_EQ(lit(o)[0], c.lit);
    EXPECT_EQ(shade(o)[0], c.shade);
  }
}

// The vertex value is light + ambient - 256, clamped. The face starts from the sum before that
// clamp: 400 and 400 make 544, so the vertex stops at 511 while the face gets (15 * 544) >> 4 =
// 510. A file light of 0xffff counts as -1 and gives 0, not the maximum.
TEST_F(Lighting, AmbientAddsToTheFileLightWithinZeroTo511) {
  struct Case {
    u16 light;
    i16 ambient;
    i32 lit, face;  // face: (5 * 3 * (light + ambient - 256)) >> 4, clamped
  } cases[] = {
      {256, 256, 256, 240}, {100, 100, 0, 0},   {400, 400, 511, 510}, {256, 300, 300, 281},
      {0xffff, 256, 0, 0},  {256, -300, 0, 0},  {300, 256, 300, 281}, {511, 511, 511, 511},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "light " << c.light << " ambient " << c.ambient);
    wb_reset_world();
    Lighting_Mode = 2;
    i32 o = add_panel();
    for (i32 k = 0; k < 3; ++k) Object_Ambient[o][k] = c.ambient;
    for (i32 i = 0; i < 3; ++i)
      for (i32 k = 0; k < 3; ++k) Coordinate_Light[Object_First_Coord[o] + i][k] = c.light;
    // A leftover value, to show that apply_object_ambient() puts the face back to 256 and that the
    // base value comes with the next frame.
    face_of(o).Brightness = 77;
    apply_object_ambient(o);
    for (i32 k = 0; k < 3; ++k) {
      EXPECT_EQ(lit(o)[k], c.lit);
      EXPECT_EQ(shade(o)[k], c.lit);
    }
    EXPECT_EQ(face_of(o).Brightness, 256);
    EXPECT_EQ(Object_Static_Update[o], 0);
    frame();
    EXPECT_EQ(face_of(o).Brightness, c.face);
    // The second half checks that a per-vertex frame rebuilds the same base by itself, starting
    // from wrong lit colours.
    Lighting_Mode = 4;
    for (i32 i = 0; i < 3; ++i)
      for (i32 k = 0; k < 3; ++k) Coordinate_Lit_Color[Object_First_Coord[o] + i][k] = 5;
    // With the flag still set the frame would take the 5s for a finished static result and keep
    // them.
    Object_Static_Update[o] = 0;
    frame();
    EXPECT_EQ(lit(o)[0], c.lit);
    EXPECT_EQ(shade(o)[0], c.lit);
  }
}

TEST_F(Lighting, ResetMakesEverythingNeutral) {
  i32 o = add_panel();
  for (i32 k = 0; k < 3; ++k) {
    Object_Ambient[o][k] = 10;
    lit(o)[k] = shade(o)[k] = Coordinate_Light[Object_First_Coord[o]][k] = 3;
  }
  face_of(o).Brightness = 3;
  // The reset has to clear this flag, otherwise the old static light would still count as valid.
  Object_Static_Update[o] = 1;
  reset_object_lighting(o);
  EXPECT_EQ(Object_Static_Update[o], 0);
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(Object_Ambient[o][k], 256);
    EXPECT_EQ(Coordinate_Light[Object_First_Coord[o]][k], 256);
    EXPECT_EQ(lit(o)[k], 256);
    EXPECT_EQ(shade(o)[k], 256);
  }
  EXPECT_EQ(face_of(o).Brightness, 256);
}

TEST_F(Lighting, OnlySwitchedOnLightsAndObjectsSeenLargeEnoughTakePart) {
  Lighting_Mode = 2;
  i32 big = add_panel();
  i32 edge = add_panel();
  // Exactly at the limit still takes part; one below it does not.
  Object_Screen_Size[edge] = Min_Lit_Screen_Size;
  i32 small = add_panel();
  Object_Screen_Size[small] = Min_Lit_Screen_Size - 1;
  i32 off = add_panel();
  Object_Active[off] = 0;
  i32 flat = add_panel();
  // Shading 1 takes no light at all, so this object stays off the list although it is switched on
  // and large enough.
  Object_Shading[flat] = 1;
  i32 l0 = add_light(0, {0, 0, -500}, 1000);
  add_light(3, {0, 0, -500}, 1000);
  i32 dark = add_light(2, {0, 0, -500}, 1000);
  Object_Active[dark] = 0;
  // Stands 2000 away with a radius of 1000 and reaches no panel. It is listed all the same, since
  // the list goes by kind and switch and not by reach, and the faces stay at 240 + 120 = 360.
  i32 l2 = add_light(2, {0, 0, -2000}, 1000);
  start();
  // Set after start(), which would overwrite it with 256. A frame that touched these objects would
  // not leave 300 behind.
  for (i32 o : {small, off, flat}) face_of(o).Brightness = 300;
  frame();
  // Both lists hold object indices in rising order.
  EXPECT_EQ(std::vector<i32>(Light_List, Light_List + Nof_Light_List), (std::vector<i32>{l0, l2}));
  EXPECT_EQ(std::vector<i32>(Lit_Object_List, Lit_Object_List + Nof_Lit_Object), (std::vector<i32>{big, edge}));
  EXPECT_EQ(face_of(big).Brightness, 360);
  EXPECT_EQ(face_of(edge).Brightness, 360);
  for (i32 o : {small, off, flat}) EXPECT_EQ(face_of(o).Brightness, 300) << o;
}

// Who lights whom, seen on a panel's corner 0 under per-vertex lighting
// (a quarter of 512 when lit): the static result is the lit colour, this
// frame's is the shade.
TEST_F(Lighting, LightKindsReachStaticAndMovingObjects) {
  struct Case {
    const char *what;
    i32 kind;
    bool child, moving, out_of_reach;
    i32 lit, shade;
  } cases[] = {
      {"every object, static", 0, false, false, false, 384, 384},
      {"every object, moving: each frame", 0, false, true, false, 256, 384},
      {"every object, out of reach", 0, false, false, true, 256, 256},
      {"own parent, static", 1, true, false, false, 384, 384},
      {"own parent, moving, reach not needed", 1, true, true, true, 384, 384},
      {"own parent, static, out of reach", 1, true, false, true, 256, 256},
      {"someone else's", 1, false, false, false, 256, 256},
      {"someone else's, moving", 1, false, true, false, 256, 256},
      {"every frame, static", 2, false, false, false, 256, 384},
      {"every frame, moving", 2, false, true, false, 256, 384},
      {"not a light", 3, false, false, false, 256, 256},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    Lighting_Mode = 4;
    i32 o = add_panel();
    // Any turn rate above zero is enough to make the object moving, and a light of kind 0 then
    // goes into the shade and stays out of the cached colour.
    if (c.moving) Object_Max_Turn_Angle[o] = 1;
    // The object's centre far from its corner: only the reach test fails.
    if (c.out_of_reach) Write_Position[o][2] = -5000;
    // With the object's centre at -5000 the light is 4500 away from it, beyond the light's radius
    // 1000 plus the panel's 200, while corner 0 is still only 500 away and would be lit.
    i32 l = add_light(c.kind, {0, 0, -500}, 1000);
    if (c.child) wb_link(o, l);
    start();
    frame();
    // The second frame shows that the shade starts again from the lit colour: adding onto the last
    // shade would give 256 + 2 * 128, cut to 511, instead of 384.
    frame();
    EXPECT_EQ(lit(o)[0], c.lit);
    EXPECT_EQ(shade(o)[0], c.shade);
  }
}

TEST_F(Lighting, StaticResultsStayUntilTheLightIsMarked) {
  Lighting_Mode = 4;
  i32 o = add_panel();
  i32 near = add_panel();
  // When the light is marked it stands at z = -250, about 934 from this centre and so within its
  // radius of 1000; the centre of the far panel is about 5006 away.
  Write_Position[near][0] = 900;   // reached by the light
  i32 far = add_panel();
  Write_Position[far][0] = 5000;   // out of its reach
  i32 l = add_light(0, {0, 0, -500}, 1000, 32, 32, 32);  // I = 256
  start();
  frame();
  EXPECT_EQ(lit(o)[0], 256 + 64);
  EXPECT_EQ(Object_Static_Update[o], 1);
  // Moved without a mark: the cached static light stays.
  Write_Position[l][2] = -250;
  frame();
  EXPECT_EQ(lit(o)[0], 256 + 64);
  EXPECT_EQ(shade(o)[0], 256 + 64);
  // Marked: the objects it reaches are lit again, the others keep theirs.
  Object_Static_Update[far] = 1;
  // The mark is a request for one frame: update_static_lighting() clears the cached state of the
  // objects in reach and then the mark itself.
  Object_Relight[l] = 1;
  Object_Screen_Size[far] = 0;  // not drawn, so only the mark can change it
  // If it were still drawn, the same frame would light it again and set the flag back to 1, hiding
  // that it had been cleared.
  Object_Screen_Size[near] = 0;
  frame();
  EXPECT_EQ(Object_Relight[l], 0);
  EXPECT_EQ(Object_Static_Update[near], 0);
  EXPECT_EQ(Object_Static_Update[far], 1);
  // This panel is still drawn, so it is lit again in the same frame, from the base 256 and not
  // from the old 320. At 250 of 1000 the share is 9 / 16.
  EXPECT_EQ(lit(o)[0], 256 + 144);  // 256 * 9 / 16
}

// Both panels lie in the same place, so reach cannot tell them apart; the link to the parent is
// what decides.
TEST_F(Lighting, OwnLightMarkInvalidatesOnlyTheParent) {
  Lighting_Mode = 4;
  i32 a = add_panel();
  i32 b = add_panel();
  i32 l = add_light(1, {0, 0, -500}, 1000);
  wb_link(a, l);
  start();
  frame();
  EXPECT_EQ(lit(a)[0], 384);
  EXPECT_EQ(lit(b)[0], 256);
  // Neither is drawn any more, so the flags below show what the mark did and not a relighting that
  // followed it.
  Object_Screen_Size[a] = Object_Screen_Size[b] = 0;
  Object_Static_Update[b] = 1;
  Object_Relight[l] = 1;
  frame();
  EXPECT_EQ(Object_Static_Update[a], 0);
  EXPECT_EQ(Object_Static_Update[b], 1);
}

TEST_F(Lighting, RelightMarksEveryLightAndAppliesTheAmbient) {
  i32 o = add_panel();
  for (i32 k = 0; k < 3; ++k) Object_Ambient[o][k] = 300;
  // One light of each kind; the index in the array is the kind.
  i32 lights[4];
  for (i32 kind = 0; kind < 4; ++kind) lights[kind] = add_light(kind, {0, 0, 0}, 10);
  relight_world(2, (i32)Nof_Universe_Object - 1);
  for (i32 kind = 0; kind < 4; ++kind) EXPECT_EQ(Object_Relight[lights[kind]], kind == 3 ? 0 : 1) << kind;
  EXPECT_EQ(lit(o)[0], 300);
  EXPECT_EQ(shade(o)[0], 300);
  // Only the range given.
  Object_Relight[lights[0]] = 0;
  // Both ends of a range are included, so stopping one index before the light leaves it unmarked,
  // and a range from the light to itself marks it.
  relight_objects(2, lights[0] - 1);
  EXPECT_EQ(Object_Relight[lights[0]], 0);
  relight_object_range(lights[0], lights[0]);
  EXPECT_EQ(Object_Relight[lights[0]], 1);
}

TEST_F(Lighting, FakeForegroundObjectsAreLitWhereTheyAreSeen) {
  Lighting_Mode = 4;
  for (i32 k = 0; k < 3; ++k) Eye_Position[k] = 0;
  // The panel's corner 0 is at 0 relative to the eye and so at x = 7000 in the world, 500 from the
  // light. Without adding the eye position it would be far out of reach.
  Eye_Position[0] = 7000;
  i32 o = add_panel();
  Object_Type_No[o] = OBJECT_TYPE_FAKE_FOREGROUND;  // position and corners relative to the eye
  i32 l = add_light(2, {7000, 0, -500}, 1000);
  start();
  frame();
  EXPECT_EQ(shade(o)[0], 384);
  // The same light now takes the static path, so the eye offset is checked there too. The mark is
  // needed because the panel's static result is already cached.
  Object_Light_Rendering[l] = 0;
  Object_Relight[l] = 1;
  frame();
  EXPECT_EQ(lit(o)[0], 384);
  // The eye offset may be used for the calculation but must not remain in the object's own
  // position.
  EXPECT_EQ(Object_Position[o][0], 0);
}

// One coordinate met by n faces of the given normals: the reduced normals
// (rounded >> 5) summed, divided by n (a shift for 2, 4 and 8, else a
// truncating division), times 32.
TEST_F(Lighting, VertexNormalsAverageTheFacesMeetingThere) {
  struct Case {
    std::vector<Vec> normals;
    Vec expected;
  } cases[] = {
      {{{0, 0, ONE}}, {0, 0, ONE}},
      {{{ONE, 0, 0}, {0, 0, ONE}}, {ONE / 2, 0, ONE / 2}},
      {{{ONE, 0, 0}, {0, ONE, 0}, {0, 0, ONE}}, {(ONE / 32 / 3) * 32, (ONE / 32 / 3) * 32, (ONE / 32 / 3) * 32}},
      {{{-48, 0, 0}, {0, 0, 0}}, {-32, 0, 0}},                       // -1 >> 1
      {{{-48, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}},              // -1 / 3
      {{{-48, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {-32, 0, 0}},  // -1 >> 2
      {{{-48, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
      {{{47, 0, 0}}, {32, 0, 0}},  // 47 rounds to 1
  };
  // Rounding gives (-48 + 16) >> 5 = -1 and (47 + 16) >> 5 = 1. With two or four faces -1 is
  // shifted and stays -1, times 32 = -32; with three or five it is divided and becomes 0. Faces
  // with a zero normal still count in n.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.normals.size());
    wb_reset_world();
    i32 o = wb_add_object(4, (i32)c.normals.size());
    for (size_t i = 0; i < c.normals.size(); ++i) {
      Face &f = Universe_Face[Object_First_Face[o] + i];
      // All faces share the same three corners, so each of these corners meets every normal of the
      // case.
      for (i32 k = 0; k < 3; ++k) f.Coord[k] = (u32)(Object_First_Coord[o] + k);
      f.Object_Normal[0] = c.normals[i].x;
      f.Object_Normal[1] = c.normals[i].y;
      f.Object_Normal[2] = c.normals[i].z;
    }
    // A leftover in the fourth coordinate, which no face uses; the calculation has to clear it and
    // not just skip it.
    Coordinate_Normal[Object_First_Coord[o] + 3][0] = 99;
    compute_vertex_normals(o);
    const i32 *n = Coordinate_Normal[Object_First_Coord[o]];
    EXPECT_EQ(n[0], c.expected.x);
    EXPECT_EQ(n[1], c.expected.y);
    EXPECT_EQ(n[2], c.expected.z);
    EXPECT_EQ(Coordinate_Normal_Count[Object_First_Coord[o]], c.normals.size());
    // A coordinate no face uses.
    EXPECT_EQ(Coordinate_Normal[Object_First_Coord[o] + 3][0], 0);
    EXPECT_EQ(Coordinate_Normal_Count[Object_First_Coord[o] + 3], 0);
    EXPECT_EQ(Object_Normals_Ready[o], 1);
  }
}

// The dump: a heading at cell (0, 0), then one row per coordinate from
// row 8, at most 15 of them.
TEST_F(Lighting, PrintShowsAtMostFifteenCoordinates) {
  // Differs from both the foreground and the background colour, so a cell counts as written even
  // where just its background was painted.
  constexpr u16 SENTINEL = 0x1234;
  constexpr i32 W = 640, H = 200;
  static u16 pixels[W * H];
  Window *saved_window = Current_Window;
  // The last argument is the length of a row in bytes, two for each 16-bit pixel.
  set_graphic_output((u8 *)pixels, W, H, W * 2);
  set_font(2);
  Foreground_Color = 0x7fff;
  Background_Color = 0;
  set_window(2, 0, 0, 0, W, H, 0);
  select_window(2);
  auto row_written = [&](i32 row) {
    for (i32 x = 0; x < W; ++x)
      if (pixels[(row * 8 + 4) * W + x] != SENTINEL) return true;
    return false;
  };
  for (i32 nof : {3, 20}) {
    SCOPED_TRACE(nof);
    wb_reset_world();
    i32 o = wb_add_object(nof, 1);
    std::fill(pixels, pixels + W * H, SENTINEL);
    print_object_lighting(o);
    EXPECT_TRUE(row_written(0));
    for (i32 row = 1; row < 8; ++row) EXPECT_FALSE(row_written(row)) << row;
    // With 20 coordinates rows 8 to 22 are filled and row 23 must stay untouched.
    i32 shown = std::min(nof, 15);
    for (i32 i = 0; i < shown; ++i) EXPECT_TRUE(row_written(8 + i)) << i;
    EXPECT_FALSE(row_written(8 + shown));
  }
  Current_Window = saved_window;
  set_graphic_output_to_screen();
}

TEST_F(Lighting, DamagedObjectsAndListsStayInsideThePools) {
  i32 o = add_panel();
  i32 runs = add_panel();
  // Two entries are left in the pool but a million are claimed, so the loop has to stop at the end
  // of the pool and not at the count.
  Object_First_Coord[runs] = MAX_COORDINATES - 2;
  Object_Nof_Coord[runs] = 1000000;
  Object_First_Face[runs] = MAX_FACES - 1;
  // First face plus this count does not fit in 32 bits, so an end worked out by plain addition
  // would wrap to a negative number.
  Object_Nof_Face[runs] = INT_MAX;
  Face &edge = Universe_Face[MAX_FACES - 1];
  edge = Face{};
  edge.Nof_Sides = 200;
  // Very large as unsigned and negative as signed (-1 to -4), so a check against the upper end
  // alone, made on a signed copy, would let them through.
  for (i32 k = 0; k < 4; ++k) edge.Coord[k] = 0xffffffffu - k;
  edge.Owner = (i16)runs;
  i32 negative = add_panel();
  // Negative starts and counts, the opposite of the ranges that run past the end.
  Object_First_Coord[negative] = -5;
  Object_First_Face[negative] = -7;
  Object_Nof_Face[negative] = -3;
  face_of(o).Coord[1] = 0x80000000u;
  face_of(o).Nof_Sides = 9;
  // The distance from such a position to a panel does not fit in 32 bits, and the most negative
  // colour goes with it.
  i32 wild = add_light(0, {INT_MIN, INT_MAX, INT_MIN}, INT_MAX, -32768, -32768, -32768);
  Write_Rayon[wild] = INT_MAX;
  Object_Parent[wild] = 31000;
  i32 wild2 = add_light(1, {INT_MAX, INT_MIN, 0}, INT_MAX, 32767, 32767, 32767);
  Object_Parent[wild2] = -2;
  for (i32 obj : {o, runs, negative}) {
    Write_Position[obj][0] = INT_MAX;
    Write_Rayon[obj] = INT_MAX;
  }
  // 7 and -1 are outside the modes 0 to 4 used elsewhere.
  for (i32 mode : {0, 1, 2, 3, 4, 7, -1}) {
    SCOPED_TRACE(mode);
    Lighting_Mode = mode;
    relight_world(-100, INT_MAX);
    update_static_lighting(INT_MIN, INT_MAX);
    update_static_lighting(2, (i32)Nof_Universe_Object - 1);
    for (i32 i = 0; i < Nof_Light_List; ++i) EXPECT_TRUE(Light_List[i] >= 0 && Light_List[i] < MAX_OBJECTS);
    EXPECT_LE(face_of(o).Brightness, 511);
    for (i32 k = 0; k < 3; ++k) EXPECT_LE(shade(o)[k], 511);
    // Includes the indices just outside the table on both sides.
    for (i32 obj : {o, runs, negative, wild, -1, MAX_OBJECTS}) {
      compute_vertex_normals(obj);
      apply_object_ambient(obj);
      reset_object_lighting(obj);
      apply_static_light(obj, wild);
      apply_dynamic_light(obj, wild2);
      // Light and object change places here, so an object with no faces or coordinates is lit by
      // one that may be a damaged panel.
      apply_dynamic_light(wild, obj);
    }
  }
  // Lists left damaged by someone else are read within the table.
  Nof_Lit_Object = INT_MAX;
  Nof_Light_List = INT_MAX;
  Lit_Object_List[0] = -4;
  Lit_Object_List[1] = MAX_OBJECTS + 3;
  Light_List[0] = INT_MIN;
  apply_static_lights();
  apply_dynamic_lights();
  // The counts are emptied again so that nothing later walks the damaged lists.
  Nof_Lit_Object = Nof_Light_List = 0;
}

}  // namespace

namespace {

// The tables are built from the three shifts, so restoring the shifts is not enough: they must be
// rebuilt afterwards or later tests would read tables of the last layout.
struct ColorTables : ::testing::Test {
  i32 saved[3] = {};
  void SetUp() override {
    saved[0] = Red_Shift;
    saved[1] = Green_Shift;
    saved[2] = Blue_Shift;
  }
  void TearDown() override {
    Red_Shift = saved[0];
    Green_Shift = saved[1];
    Blue_Shift = saved[2];
    build_color_tables();
  }
};

TEST_F(ColorTables, PixelComponentsAndShadesFollowTheDisplayLayout) {
  struct Layout {
    i32 red, green, blue;
  } layouts[] = {{11, 6, 0}, {10, 5, 0}, {0, 5, 10}};
  // Green moves between bit 6 and bit 5, and the last layout swaps red and blue, so a fixed
  // position for a component would show up.
  for (const Layout &d : layouts) {
    SCOPED_TRACE(testing::Message() << d.red << "/" << d.green << "/" << d.blue);
    Red_Shift = d.red;
    Green_Shift = d.green;
    Blue_Shift = d.blue;
    build_color_tables();
    // Components 31, 17, 1 (and any bits outside them) read back times 8.
    u32 p = (31u << d.red) | (17u << d.green) | (1u << d.blue);
    EXPECT_EQ(Pixel_Red8[p], 248);
    EXPECT_EQ(Pixel_Green8[p], 136);
    EXPECT_EQ(Pixel_Blue8[p], 8);
    // Red is taken out while green and blue stay set, so a result of 0 shows that they do not leak
    // into it.
    EXPECT_EQ(Pixel_Red8[p & ~(31u << d.red)], 0);
    // Shade entry i: clamp((i - 256) * 31 / 256, 0, 31) at the component.
    struct Shade {
      i32 index, value;
    } shades[] = {{0, 0}, {255, 0}, {256, 0}, {264, 0}, {265, 1}, {504, 30}, {511, 30}, {520, 31}, {760, 31}};
    // 264 gives 8 * 31 / 256 = 0 and 265 gives 9 * 31 / 256 = 1. Indices go beyond 511 because a
    // component times 8 is added to a brightness: 248 + 511 = 759, which has to stop at 31.
    for (const Shade &s : shades) {
      EXPECT_EQ(Shade_Red[s.index], s.value << d.red) << s.index;
      EXPECT_EQ(Shade_Green[s.index], s.value << d.green) << s.index;
      EXPECT_EQ(Shade_Blue[s.index], s.value << d.blue) << s.index;
    }
  }
}

TEST_F(ColorTables, BrightnessSplitsIntoDiffuseAndSpecular) {
  build_color_tables();
  struct Case {
    i32 brightness, diffuse, specular;
  } cases[] = {{0, 0, 0},     {128, 16, 0},   {192, 81, 0},   {255, 252, 0},
               {256, 255, 1}, {300, 255, 44}, {511, 255, 255}};
  // The diffuse values fit 256 * (brightness / 256) to the fourth power, rounded down and held at
  // 255: 128 gives 256 / 16 = 16. Above 256 the rest goes to the specular part, 300 - 256 = 44,
  // while 256 itself already gives 1.
  for (const Case &c : cases) {
    EXPECT_EQ(Light_To_Diffuse[c.brightness], c.diffuse) << c.brightness;
    EXPECT_EQ(Light_To_Specular[c.brightness], c.specular) << c.brightness;
  }
}

}  // namespace
