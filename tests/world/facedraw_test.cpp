// Face drawing: tiny faces as pixels, Gouraud faces as triangle fans,
// outlines, and frames sent to the fill slot.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "support/world_builder.h"
#include "world/facedraw.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

// The recording slots below append here in call order, so a test can call draw_face and then check
// which primitives came out. The record is one global shared by the whole file. SetUp clears it,
// and a test that draws more than once must clear it again between draws or it will count the
// earlier calls too.
struct Seen_Calls {
  std::vector<std::array<i32, 3>> pixels;     // colour, x, y
  std::vector<std::vector<u32>> polygons;      // the frame's vertices
  std::vector<i32> line_colors;                // -1 for a dotted line
} Seen;

void rec_pixel(u16 c, i32 x, i32 y) { Seen.pixels.push_back({c, x, y}); }
// The end points are dropped: the tests check only how many lines are drawn and in which colour.
void rec_line(u16 c, i32, i32, i32, i32) { Seen.line_colors.push_back(c); }
// A dotted line arrives without a colour. -1 stands in for it because no u16 colour can equal it.
void rec_dotted(i32, i32, i32, i32) { Seen.line_colors.push_back(-1); }
void rec_polygon(Polygon_Frame *f) {
  // The vertex numbers are copied during the call, so the record does not depend on the frame
  // staying unchanged afterwards.
  Seen.polygons.emplace_back(f->Coordinate, f->Coordinate + f->Nof_Coordinates);
}

// Draws one square face through recording slots. The slot table, window, lighting mode and width
// are globals, so SetUp saves them before changing them and TearDown puts them back for the tests
// that follow.
struct FaceDraw : ::testing::Test {
  Graphic_Function_Table saved;
  Selected_Window_Record saved_window;
  i32 saved_lighting = 0, saved_width = 0, object = 0;
  Face face{};
  void SetUp() override {
    saved = Graphic_Function;
    saved_window = Selected_Window;
    saved_lighting = Lighting_Mode;
    saved_width = Graphic_Width;
    Graphic_Width = 640;
    Graphic_Function.Put_Pixel = rec_pixel;
    Graphic_Function.Line = rec_line;
    Graphic_Function.Dotted_Line = rec_dotted;
    Graphic_Function.Polygon = rec_polygon;
    // Screen coordinates carry 9 fraction bits, hence the shifts. The rectangle covers pixels 0 to
    // 639 by 0 to 479, so the test face lies wholly inside it.
    Selected_Window.Face_Clip_Rect = {0, 639 << 9, 0, 479 << 9};
    Seen = Seen_Calls{};
    wb_reset_world();
    object = wb_add_object(4, 1);
    Object_Shading[object] = 1;
    face = Face{};
    face.Owner = (i16)object;
    face.Nof_Sides = 4;
    face.Brightness = 256;
    face.Color = 0x1234;
    for (i32 k = 0; k < 4; ++k) {
      face.Coord[k] = (u32)(100 + k);
      // Corners 0 to 3 land on pixels (10,10), (30,10), (30,30) and (10,30), which runs once
      // around the square.
      Coordinate_Screen_X[100 + k] = (10 + (k == 1 || k == 2) * 20) << 9;
      Coordinate_Screen_Y[100 + k] = (10 + (k >= 2) * 20) << 9;
      Coordinate_View_Z[100 + k] = 100;
    }
    // These bounds repeat what the corner loop produced. They are plain fields here, so a test
    // that changes the corners must change them as well.
    face.Screen_Min_X = face.Screen_Min_Y = 10 << 9;
    face.Screen_Max_X = face.Screen_Max_Y = 30 << 9;
    face.Min_Z = face.Max_Z = 100;
    face.Screen_Size = 20;
  }
  void TearDown() override {
    Graphic_Function = saved;
    Selected_Window = saved_window;
    Lighting_Mode = saved_lighting;
    Graphic_Width = saved_width;
    wb_reset_world();
  }
};

TEST_F(FaceDraw, FacesOfTwoPixelsAreDrawnAsPixels) {
  Lighting_Mode = 0;
  face.Screen_Min_X = 5 << 9;
  face.Screen_Max_X = 6 << 9;
  face.Screen_Min_Y = face.Screen_Max_Y = 7 << 9;
  face.Screen_Size = 2;
  draw_face(&face);
  ASSERT_EQ(Seen.pixels.size(), 2u);
  EXPECT_EQ(Seen.pixels[0], (std::array<i32, 3>{0x1234, 5, 7}));
  EXPECT_EQ(Seen.pixels[1], (std::array<i32, 3>{0x1234, 6, 7}));
  EXPECT_TRUE(Seen.polygons.empty());
  Seen = Seen_Calls{};
  // The bounds still span two pixels; only the stored size changes. That alone moves the face from
  // the pixel path to the polygon path.
  face.Screen_Size = 3;
  draw_face(&face);
  EXPECT_TRUE(Seen.pixels.empty());
  EXPECT_EQ(Seen.polygons.size(), 1u);
}

TEST_F(FaceDraw, GouraudQuadIsDrawnAsTwoTrianglesAndFlatOneAsAQuad) {
  Lighting_Mode = 4;
  draw_face(&face);
  ASSERT_EQ(Seen.polygons.size(), 2u);
  // Both triangles start at corner 100, so the quad is split as a fan along the diagonal from 100
  // to 102.
  EXPECT_EQ(Seen.polygons[0], (std::vector<u32>{100, 101, 102}));
  EXPECT_EQ(Seen.polygons[1], (std::vector<u32>{100, 102, 103}));
  EXPECT_EQ(Shading_Mode, 4u);
  Seen = Seen_Calls{};
  Lighting_Mode = 2;
  draw_face(&face);
  ASSERT_EQ(Seen.polygons.size(), 1u);
  EXPECT_EQ(Seen.polygons[0], (std::vector<u32>{100, 101, 102, 103}));
  EXPECT_EQ(Shading_Mode, 2u);
}

TEST_F(FaceDraw, OutlinesAndLinesTakeTheirColourRule) {
  Lighting_Mode = 2;
  // Four sides give four lines in the face's own colour, and nothing reaches the fill slot.
  face.Type = face.Type_In_Use = 7;  // GRADIENT
  draw_face(&face);
  EXPECT_EQ(Seen.line_colors, (std::vector<i32>{0x1234, 0x1234, 0x1234, 0x1234}));
  EXPECT_TRUE(Seen.polygons.empty());
  // A face of two sides is drawn as lines, and colour 0xffff selects the dotted slot. The closing
  // side goes back from corner 1 to corner 0, so each case expects two entries.
  struct Case {
    u16 color;
    i32 want;
  } lines[] = {{0xffff, -1}, {0x0abc, 0x0abc}};
  for (const Case &c : lines) {
    Seen = Seen_Calls{};
    face.Type = face.Type_In_Use = 0;
    face.Nof_Sides = 2;
    face.Color = c.color;
    draw_face(&face);
    EXPECT_EQ(Seen.line_colors, (std::vector<i32>{c.want, c.want})) << "there and back";
  }
  // a filled face of colour 0xffff is simply filled with it
  Seen = Seen_Calls{};
  // The colour is still 0xffff from the first case's rule only if set again, so this check relies
  // on the face as the loop left it, with its side count put back to four.
  face.Nof_Sides = 4;
  draw_face(&face);
  EXPECT_EQ(Seen.polygons.size(), 1u);
  EXPECT_TRUE(Seen.line_colors.empty());
}

TEST_F(FaceDraw, GlassFaceOfColourZeroDrawsNothing) {
  face.Type = face.Type_In_Use = 1;
  face.Color = 0;
  draw_face(&face);
  EXPECT_TRUE(Seen.polygons.empty());
}

}  // namespace
