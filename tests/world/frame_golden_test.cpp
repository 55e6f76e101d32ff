// Whole frames of small scenes drawn through the frame's collection, the
// sorts and the software faces, compared in 16-bit pixels; the expected
// values follow from the scenes' geometry and the shade-table arithmetic.
// Every frame also checks that nothing was written outside the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/video.h"
#include "support/guarded_output.h"
#include "support/world_builder.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/sort.h"
#include "world/trees.h"
#include "game/gameloop.h"

namespace {

constexpr i32 W = 160, H = 120, GUARD = 4096, SCALE = 80;
constexpr u16 SENTINEL = 0xBEEF;
constexpr i32 ONE = 0x40000000;

u16 rgb(i32 r, i32 g, i32 b) { return (u16)(r << 10 | g << 5 | b); }
i32 red(u16 p) { return p >> 10 & 31; }
i32 green(u16 p) { return p >> 5 & 31; }
i32 blue(u16 p) { return p & 31; }

// One 5-bit component lit by a shade: clamp(((c x 8 + shade) - 256) x 31
// / 256), the shade tables' rule.
i32 lit(i32 c, i32 shade) { return std::clamp(((c * 8 + shade - 256) * 31) >> 8, 0, 31); }
u16 lit(u16 p, i32 shade) { return rgb(lit(red(p), shade), lit(green(p), shade), lit(blue(p), shade)); }
// A FILTER face of colour c over pixel p: per component
// clamp(((c x 8 + p x 8) - 256) x 31 / 256).
u16 filter(u16 c, u16 p) {
  auto f = [](i32 a, i32 b) { return std::clamp(((a * 8 + b * 8 - 256) * 31) >> 8, 0, 31); };
  return rgb(f(red(c), red(p)), f(green(c), green(p)), f(blue(c), blue(p)));
}

struct Corner { i32 x, y, z; };

struct Golden : ::testing::Test, GuardedOutput {
  Golden() : GuardedOutput(W, H, GUARD, SENTINEL) {}
  Selected_Window_Record saved_selected;
  Window *saved_current = nullptr;
  Graphic_Function_Table saved_slots;
  Graphic_Output saved_output{};
  i32 saved_scale = 0, saved_shift = 0, saved_min = 0, saved_lighting = 0, saved_threshold = 0, saved_images = 0;
  u32 saved_game = 0;

  void SetUp() override {
    saved_selected = Selected_Window;
    saved_current = Current_Window;
    saved_slots = Graphic_Function;
    get_graphic_output(&saved_output);
    saved_scale = Projection_Scale;
    saved_shift = Horizontal_Stretch_Shift;
    saved_min = Min_Object_Screen_Size;
    saved_lighting = Lighting_Mode;
    saved_threshold = Size_Threshold_4;
    saved_images = Nof_Img;
    saved_game = Program_Is_Game;
    Program_Is_Game = 1;
    use_as_output();
    set_rendering_library(0);
    set_window(5, 0, 0, 0, W, H, 0);
    select_window(5);
    Projection_Scale = SCALE;
    Projection_Scale_9 = SCALE << 9;
    Horizontal_Stretch_Shift = 30;  // square pixels: no widening
    Min_Object_Screen_Size = 2;
    Lighting_Mode = 2;
    wb_reset_world();
    for (i32 t : {5, 169, 172}) Type_Object_List[t].Count = 0;
    for (i32 k = 0; k < 3; ++k) Eye_Position[k] = 0;
    Show_Player_Ship = 1;
    Player_Object = 0;
  }
  void TearDown() override {
    Selected_Window = saved_selected;
    Current_Window = saved_current;
    Graphic_Function = saved_slots;
    if (saved_output.Address)
      set_graphic_output(saved_output.Address, saved_output.Width, saved_output.Height, saved_output.Line_Offset);
    Projection_Scale = saved_scale;
    Projection_Scale_9 = saved_scale << 9;
    Horizontal_Stretch_Shift = saved_shift;
    Min_Object_Screen_Size = saved_min;
    Lighting_Mode = saved_lighting;
    Size_Threshold_4 = saved_threshold;
    if (Nof_Img > saved_images && saved_images > 0) free_images_after(saved_images - 1);
    Program_Is_Game = saved_game;
    Nof_Face_Draw = 0;
    Nof_Visible_Object = 0;
    wb_reset_world();
  }

  // An object at position p holding the given faces, each of corners in
  // object space. A face given a normal is one-sided, its corners put in
  // the order that shows its front towards the normal; the others are
  // two-sided.
  i32 add_object(Corner p, const std::vector<std::vector<Corner>> &faces, const std::vector<Corner> &normals = {}) {
    i32 coords = 0;
    for (const auto &f : faces) coords += (i32)f.size();
    i32 o = wb_add_object(coords, (i32)faces.size());
    Write_Position[o][0] = p.x;
    Write_Position[o][1] = p.y;
    Write_Position[o][2] = p.z;
    Object_Active[o] = 1;
    Object_Shading[o] = 1;
    Object_Point_Size[o] = 0;
    for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = k % 4 == 0 ? ONE : 0;
    i64 reach = 1;
    i32 c = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      std::vector<Corner> f = faces[i];
      if (i < normals.size()) {
        // fronts run counter-clockwise on the screen: seen from the
        // normal's side, (b - a) x (c - b) . n < 0
        const Corner &a = f[0], &b = f[1], &d = f[2], &n = normals[i];
        i64 ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = d.x - b.x, vy = d.y - b.y, vz = d.z - b.z;
        i64 dot = (uy * vz - uz * vy) * n.x + (uz * vx - ux * vz) * n.y + (ux * vy - uy * vx) * n.z;
        if (dot > 0) std::reverse(f.begin(), f.end());
      }
      Face &face = Universe_Face[Object_First_Face[o] + (i32)i];
      face.Nof_Sides = (u8)f.size();
      face.Visible_Sides = i < normals.size() ? 0 : 1;
      for (size_t k = 0; k < f.size(); ++k, ++c) {
        wb_set_coord(o, c, f[k].x, f[k].y, f[k].z);
        face.Coord[k] = (u32)(Object_First_Coord[o] + c);
        reach = std::max<i64>(reach, std::max({std::abs((i64)f[k].x), std::abs((i64)f[k].y), std::abs((i64)f[k].z)}));
      }
    }
    Write_Rayon[o] = (i32)std::min<i64>(reach * 2, 2000000000);
    return o;
  }
  Face &face(i32 o, i32 k) { return Universe_Face[Object_First_Face[o] + k]; }

  void draw() {
    collect_frame_objects();
    sort_visible_objects();
    build_face_draw_list();
    sort_object_faces();
    draw_fake_background_faces();
    draw_scene_faces();
    draw_fake_foreground_faces();
  }
  i32 count(u16 value) const {
    return (i32)std::count(mem.begin() + GUARD, mem.begin() + GUARD + W * H, value);
  }
};

// A quadrilateral of the plane through the given corners.
std::vector<Corner> quad(Corner a, Corner b, Corner c, Corner d) { return {a, b, c, d}; }

TEST_F(Golden, LitCubeShowsThreeFacesInTheirShades) {
  // a cube of 40 units at (45, -45, 100): from the eye at the origin its
  // near face (z 80), its left face (x 25) and its top face (y -25) show
  const i32 h = 20;
  std::vector<std::vector<Corner>> faces = {
      quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}),  // near
      quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}),      // far
      quad({-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}),  // left
      quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}),      // right
      quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}),      // top
      quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}),  // bottom
  };
  std::vector<Corner> normals = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  i32 cube = add_object({45, -45, 100}, faces, normals);
  // the face brightness a static light left: near as loaded, left darker,
  // top brighter
  const u16 colour[6] = {rgb(31, 0, 0), rgb(9, 9, 9), rgb(0, 31, 0), rgb(9, 9, 9), rgb(0, 0, 16), rgb(9, 9, 9)};
  const i32 shade[6] = {256, 256, 160, 256, 320, 256};
  for (i32 k = 0; k < 6; ++k) {
    face(cube, k).Color = colour[k];
    face(cube, k).Brightness = (u16)shade[k];
  }
  draw();
  EXPECT_EQ(Nof_Face_Draw, 3) << "the three faces turned away are culled";
  EXPECT_TRUE(guards_intact());

  const u16 near = lit(colour[0], 256), left = lit(colour[2], 160), top = lit(colour[4], 320);
  EXPECT_EQ(near, rgb(30, 0, 0));
  EXPECT_EQ(left, rgb(0, 18, 0));
  EXPECT_EQ(top, rgb(7, 7, 23)) << "a brightness above 256 lifts the dark components too";
  // near face: x 80 + 80 x (25..65) / 80 = 105..145, rows 85..125 (cut at
  // the bottom of the window)
  struct Probe { i32 x, y; u16 want; const char *where; };
  const Probe probes[] = {
      {125, 100, near, "near face"},       {107, 88, near, "near face, corner"},
      {143, 119, near, "near face, last row"},
      {100, 95, left, "left face: x 25 at depth 100, y -43.75"},
      {115, 80, top, "top face: y -25 at depth 100, x 43.75"},
      {100, 70, 0, "above the left face"}, {50, 30, 0, "far from the cube"},
      {150, 100, 0, "right of the near face"},
  };
  for (const Probe &p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << p.where;
}

TEST_F(Golden, OverlappingFilterFacesDarkenWhatLiesBehind) {
  // three panels facing the camera, farthest first: a plain backdrop at
  // depth 200, filter A at 150, filter B at 120 reaching past the backdrop
  const u16 backdrop = rgb(31, 20, 10), a = rgb(24, 31, 16), b = rgb(31, 12, 31);
  i32 back = add_object({0, 0, 200}, {quad({-100, -80, 0}, {100, -80, 0}, {100, 80, 0}, {-100, 80, 0})});
  i32 fa = add_object({0, 0, 150}, {quad({-60, -30, 0}, {20, -30, 0}, {20, 30, 0}, {-60, 30, 0})});
  i32 fb = add_object({0, 0, 120}, {quad({-10, -20, 0}, {90, -20, 0}, {90, 40, 0}, {-10, 40, 0})});
  face(back, 0).Color = backdrop;
  for (i32 o : {fa, fb}) {
    face(o, 0).Type = face(o, 0).Type_In_Use = 2;  // FILTER
  }
  face(fa, 0).Color = a;
  face(fb, 0).Color = b;
  draw();
  EXPECT_TRUE(guards_intact());

  const u16 lit_back = lit(backdrop, 256);
  EXPECT_EQ(lit_back, rgb(30, 19, 9));
  // screen x: backdrop 40..120, A 48..90.7, B 73.3..140; rows: backdrop
  // 28..92, A 44..76, B 33.3..73.3
  struct Probe { i32 x, y; u16 want; const char *where; };
  const Probe probes[] = {
      {44, 60, lit_back, "backdrop alone"},
      {60, 60, filter(a, lit_back), "A over the backdrop"},
      {85, 60, filter(b, filter(a, lit_back)), "B over A over the backdrop"},
      {100, 60, filter(b, lit_back), "B over the backdrop"},
      {130, 60, 0, "B over the empty sky stays black"},
      {60, 100, 0, "below everything"},
      {60, 80, lit_back, "below A"},
  };
  for (const Probe &p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << p.where;
}

TEST_F(Golden, TexturedPanelAcrossTheNearPlaneIsCutThere) {
  // a floor 20 units below the eye from depth 5 to 85, x -40..40, showing
  // a 64 x 64 image whose left half is red and right half green
  i32 img = create_image(64, 64);
  ASSERT_GE(img, 0);
  for (i32 r = 0; r < 64; ++r)
    for (i32 c = 0; c < 64; ++c) Image_Table[img].Lines[r][c] = c < 32 ? rgb(31, 0, 0) : rgb(0, 31, 0);
  Size_Threshold_4 = 0;
  i32 floor = add_object({0, -20, 45}, {quad({-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40})});
  Face &f = face(floor, 0);
  f.Type = f.Type_In_Use = 4;  // IMAGE
  f.First_Image = (i16)img;
  f.Image = (i16)img;
  const i32 top = (64 << 12) - 1;
  const i32 uv[4][2] = {{0, 0}, {top, 0}, {top, top}, {0, top}};
  for (i32 k = 0; k < 4; ++k)
    for (i32 j = 0; j < 2; ++j) f.UV[k][j].Texel = uv[k][j];
  draw();
  ASSERT_EQ(Nof_Face_Draw, 1);
  EXPECT_TRUE(guards_intact());

  const u16 A = lit(rgb(31, 0, 0), 256), B = lit(rgb(0, 31, 0), 256);
  // the far edge at depth 85 lies on row 60 + 20 x 80 / 85 = 78.8; the cut
  // at depth 10 on row 220, below the window, so the floor reaches the
  // bottom row; left of the centre line the red half, right of it green
  struct Probe { i32 x, y; u16 want; const char *where; };
  const Probe probes[] = {
      {70, 100, A, "left half"},   {90, 100, B, "right half"},
      {50, 85, A, "left, far"},    {110, 85, B, "right, far"},
      {75, 119, A, "bottom row"},  {85, 119, B, "bottom row"},
      {80, 75, 0, "above the far edge"}, {10, 85, 0, "left of the floor at depth 64"},
  };
  for (const Probe &p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << p.where;
  for (i32 y = 0; y < 76; ++y)
    for (i32 x = 0; x < W; ++x) ASSERT_EQ(at(x, y), 0) << x << "," << y;
}

TEST_F(Golden, FacesAtTheEdgesBehindDegenerateAndHuge) {
  const u16 colour = rgb(31, 31, 31), drawn = lit(colour, 256);
  struct Case {
    const char *what;
    std::vector<Corner> corners;
    i32 z;
    i32 covered;   // pixels of the colour, -1 when not checked
  };
  const i32 big = 2000000000;
  const Case cases[] = {
      {"exactly the window: 80 x 60 at depth 80 is x 0..160, y 0..120", {{-80, -60, 0}, {80, -60, 0}, {80, 60, 0}, {-80, 60, 0}}, 80, W * H},
      {"far beyond every edge", {{-100000, -100000, 0}, {100000, -100000, 0}, {100000, 100000, 0}, {-100000, 100000, 0}}, 100, W * H},
      {"at the 32-bit limits", {{-big, -big, 0}, {big, -big, 0}, {big, big, 0}, {-big, big, 0}}, 100, W * H},
      {"wholly behind the camera", {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}, -100, 0},
      {"one point", {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, 100, -1},
      {"a line", {{-30, 0, 0}, {0, 0, 0}, {30, 0, 0}}, 100, -1},
      {"a sliver across the camera plane", {{-big, 1, -50}, {big, 1, 50}, {big, 2, 50}, {-big, 2, -50}}, 0, -1},
      {"huge, reaching from behind to far ahead", {{-big, -big, -big}, {big, -big, big}, {big, big, big}, {-big, big, -big}}, 0, -1},
      {"left edge only", {{-200, -10, 0}, {-80, -10, 0}, {-80, 10, 0}, {-200, 10, 0}}, 80, -1},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    std::fill(mem.begin(), mem.end(), SENTINEL);
    std::fill(out(), out() + W * H, 0);
    i32 o = add_object({0, 0, c.z}, {c.corners});
    face(o, 0).Color = colour;
    Write_Rayon[o] = 2000000000;
    draw();
    EXPECT_TRUE(guards_intact()) << c.what;
    if (c.covered >= 0) {
      EXPECT_EQ(count(drawn), c.covered) << c.what;
    }
    EXPECT_EQ(count(drawn) + count(0), W * H) << c.what << ": only the face's colour is written";
  }
}

}  // namespace
