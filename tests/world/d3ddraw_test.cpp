// Drawing through the 3D device: fans into the batch, flushes on full
// batches and state changes, points and lines, the fill colours, the float
// tables' indexing, the per-vertex data and the failure paths.
#include "d3ddraw_fixture.h"

#include <cmath>

#include "graphics/raster.h"
#include "world/clip.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/sort.h"
#include "graphics/draw2d.h"

namespace {

using dev_test::Device_Test;

// Checks the 3D device's drawing routines by what they leave behind: the vertex batch, the
// triangle and point counters, the headless host's record of draw calls, and the log. D3DDraw
// holds a scene open for the whole test, so the internal routines can be called directly and their
// batching watched. The stand-alone and face pass tests start with no scene open, because the code
// they run begins and ends its own. The polygon helper fills the shared per-vertex arrays and the
// fixture's single frame, so a second call replaces the polygon before it.
constexpr u32 FIRST_VERTEX = 100;

struct D3DDraw : Device_Test {
  Polygon_Frame frame{};
  void SetUp() override {
    Device_Test::SetUp();
    unlock_screen_buffer();
    ASSERT_EQ(begin_scene(), 1);
    Shading_Mode = 0;
    Texture_Mode = 0;
    // Cleared after the scene has begun, so that the draw calls found later come from the test
    // itself.
    host3d_headless_clear_log();
  }
  void TearDown() override {
    // The scene has to end before the base class releases the device it belongs to.
    end_scene();
    Shading_Mode = 0;
    Texture_Mode = 0;
    Device_Test::TearDown();
  }
  // A convex polygon of n corners on vertices 100.., corner k at screen
  // x = 10 k + 20 pixels, y = 20 + (k % 2) * 15.
  Polygon_Frame &polygon(i32 n, u16 color = 0x7C00, u8 type = 0) {
    // Starts from an empty frame, so changes made by an earlier fill (a type reset to plain, a
    // damaged vertex number) do not carry over.
    frame = Polygon_Frame{};
    frame.Nof_Coordinates = (u8)n;
    frame.Color = color;
    frame.Brightness = 256;
    frame.Type = frame.Type_In_Use = type;
    for (i32 k = 0; k < n; ++k) {
      u32 v = FIRST_VERTEX + (u32)k;
      frame.Coordinate[k] = v;
      // Screen positions carry 9 fraction bits: corner 1 is stored as 30 << 9 and 35 << 9.
      Coordinate_Screen_X[v] = (10 * k + 20) << 9;
      Coordinate_Screen_Y[v] = (20 + (k % 2) * 15) << 9;
      Coordinate_View_Z[v] = 1000 + k;
      Vertex_Rhw[v] = 0.25f;
      for (i32 j = 0; j < 3; ++j) Coordinate_Shade[v][j] = 256;
    }
    return frame;
  }
  static std::vector<Host3DLogEntry> draws() {
    const Host3DLogEntry *e = nullptr;
    int n = host3d_headless_log(&e);
    // Entries are copied out, so a result already taken does not change when more drawing is
    // logged or the log is cleared.
    std::vector<Host3DLogEntry> out;
    for (int k = 0; k < n; ++k)
      if (e[k].call == HOST3D_CALL_DRAW_PRIMITIVE) out.push_back(e[k]);
    return out;
  }
  // Screen x of batch vertex i, back in corner numbers.
  static i32 corner_of(i32 i) { return (i32)std::lround((D3D_Vertex_Batch[i].sx - 20.5f) / 10.0f); }
};

TEST_F(D3DDraw, PolygonsBecomeFansInOneBatch) {
  D3D_internal_fill_polygone(&polygon(5));
  ASSERT_EQ(Nof_D3D_Triangles, 3);
  // A polygon of n corners gives n - 2 triangles that share corner 0; five corners give three
  // triangles, nine batch vertices.
  const i32 want[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(corner_of(i), want[i]) << i;
  // Corner 1 lies at y = 35 and gets the pixel's centre, 35.5. Its depth goes in unscaled, and rhw
  // is the value stored in Vertex_Rhw rather than one worked out from the depth.
  EXPECT_EQ(D3D_Vertex_Batch[1].sy, 35.5f);
  EXPECT_EQ(D3D_Vertex_Batch[1].sz, 1001.0f);
  EXPECT_EQ(D3D_Vertex_Batch[1].rhw, 0.25f);
  EXPECT_EQ(D3D_Vertex_Batch[1].color, 0xFF0000u);   // red 31 widened
  // Filling only collects vertices; nothing reaches the device until a flush.
  EXPECT_TRUE(draws().empty());
  // A triangle of the same kind joins the batch.
  D3D_internal_fill_polygone(&polygon(3));
  EXPECT_EQ(Nof_D3D_Triangles, 4);
  EXPECT_EQ(flush_d3d_triangles(), 1);
  auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].a, (u32)HOST3D_TRIANGLELIST);
  // The logged count is in vertices: 3 + 1 triangles make 12.
  EXPECT_EQ(d[0].b, 12u);
  EXPECT_EQ(Nof_D3D_Triangles, 0);
}

TEST_F(D3DDraw, FewerThanThreeCornersAreRefused) {
  for (i32 n : {0, 1, 2}) {
    D3D_internal_fill_polygone(&polygon(n));
    EXPECT_EQ(Nof_D3D_Triangles, 0);
  }
  EXPECT_TRUE(log_has("D3D_internal_fill_polygone Nof_Coord = 2 "));
  // Vertex numbers past the per-vertex arrays are not read.
  polygon(3).Coordinate[1] = MAX_COORDINATES;
  // Passes the frame itself, because another call to polygon() would put a valid vertex number
  // back.
  D3D_internal_fill_polygone(&frame);
  EXPECT_EQ(Nof_D3D_Triangles, 0);
}

TEST_F(D3DDraw, AFullBatchFlushesInsideAPolygonAndTheFanGoesOn) {
  // Leaves room for two more triangles in a batch of 1000. The pentagon needs three, so the batch
  // fills up in the middle of its fan.
  for (i32 k = 0; k < 998; ++k) D3D_internal_fill_polygone(&polygon(3));
  ASSERT_EQ(Nof_D3D_Triangles, 998);
  u32 states = host3d_headless_counters()->set_render_state;
  D3D_internal_fill_polygone(&polygon(5));
  auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  // The 998 triangles and the pentagon's first two go out together: 1000 x 3 vertices. Its last
  // triangle, corners 0, 3 and 4, opens the next batch.
  EXPECT_EQ(d[0].b, 3000u);
  ASSERT_EQ(Nof_D3D_Triangles, 1);
  EXPECT_EQ(corner_of(0), 0);
  EXPECT_EQ(corner_of(1), 3);
  EXPECT_EQ(corner_of(2), 4);
  // The rest of the fan keeps the batch's states.
  EXPECT_EQ(host3d_headless_counters()->set_render_state, states);
}

TEST_F(D3DDraw, ADifferentTypeShadingOrTextureFlushesTheBatch) {
  add_image(0, 32, 32);
  struct Step { u8 type; u32 shading; bool textured; };
  // Two triangles are filled one after the other per case. They may share a batch only when type,
  // shading and texture all match; the last two cases are alike except for the texture of the
  // second triangle.
  struct Case { Step first, second; bool flush; } cases[] = {
      {{0, 0, false}, {0, 0, false}, false},
      {{0, 0, false}, {1, 0, false}, true},
      {{0, 2, false}, {0, 4, false}, true},
      {{4, 2, true}, {4, 2, true}, false},
      {{4, 2, true}, {4, 2, false}, true},   // the texture entry differs
  };
  for (const Case &c : cases) {
    host3d_headless_clear_log();
    for (const Step &s : {c.first, c.second}) {
      Shading_Mode = s.shading;
      Texture_Mode = s.textured ? 1 : 0;
      Texture_Image = 0;
      Texture_Width = Texture_Height = 32;
      // Texture coordinates have 12 fraction bits, so 32 texels end at (32 << 12) - 1. Dividing by
      // that number brings the last position to exactly 1.0.
      Texel_Reciprocal_U = Texel_Reciprocal_V = 1.0f / ((32 << 12) - 1);
      D3D_internal_fill_polygone(&polygon(3, 0x7C00, s.type));
    }
    EXPECT_EQ(draws().size(), c.flush ? 1u : 0u) << (int)c.first.type << " " << c.second.type;
    // After a flush only the second triangle is waiting; without one, both are.
    EXPECT_EQ(Nof_D3D_Triangles, c.flush ? 1 : 2);
    // Empties the batch so that the next case is not compared with this one's state.
    flush_d3d_triangles();
  }
}

TEST_F(D3DDraw, PointsOnOnePixelKeepTheLastColour) {
  D3D_internal_draw_point(0x7C00, 5, 6);
  D3D_internal_draw_point(0x001F, 7, 6);
  D3D_internal_draw_point(0x03E0, 5, 6);
  // The third point falls on the same pixel as the first and replaces its colour in place, so the
  // batch holds two points and keeps their order.
  ASSERT_EQ(Nof_D3D_Points, 2);
  EXPECT_EQ(D3D_Vertex_Batch[0].color, 0x00FF00u);
  EXPECT_EQ(D3D_Vertex_Batch[1].color, 0x0000FFu);
  // Points keep the whole pixel position, without the half pixel that polygon corners get. Depth
  // 1000 and rhw 1/1000 are the same for points wherever they lie.
  EXPECT_EQ(D3D_Vertex_Batch[0].sx, 5.0f);
  EXPECT_EQ(D3D_Vertex_Batch[0].sz, 1000.0f);
  EXPECT_EQ(D3D_Vertex_Batch[0].rhw, 0.001f);
  EXPECT_EQ(flush_d3d_points(), 1);
  auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].a, (u32)HOST3D_POINTLIST);
  EXPECT_EQ(d[0].b, 2u);
}

TEST_F(D3DDraw, ThreeThousandPointsFillABatch) {
  // Walking x from 0 to 999 and then stepping y gives 3001 different pixels. None is merged with
  // another, and x stays below 1023, where positions are clamped.
  for (i32 k = 0; k < 3001; ++k) D3D_internal_draw_point(0x7FFF, k % 1000, k / 1000);
  auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].b, 3000u);
  // The point past the full batch is kept and waits for the next flush.
  EXPECT_EQ(Nof_D3D_Points, 1);
}

TEST_F(D3DDraw, KindsNeverShareTheBatchAndALineComesLast) {
  D3D_internal_fill_polygone(&polygon(3));
  D3D_internal_draw_point(0x7FFF, 1, 1);      // flushes the triangle
  EXPECT_EQ(Nof_D3D_Triangles, 0);
  D3D_internal_draw_point(0x7FFF, 2, 1);
  D3D_internal_fill_polygone(&polygon(4));    // flushes the points
  EXPECT_EQ(Nof_D3D_Points, 0);
  D3D_internal_draw_point(0x7FFF, 3, 1);
  // The line first sends the waiting point, then goes out at once in a call of its own. That keeps
  // drawing order, so later primitives cover earlier ones, and leaves nothing waiting.
  D3D_internal_draw_line(0x7C00, 1, 2, 30, 40);
  auto d = draws();
  ASSERT_EQ(d.size(), 5u);
  const u32 want[5][2] = {{HOST3D_TRIANGLELIST, 3}, {HOST3D_POINTLIST, 2}, {HOST3D_TRIANGLELIST, 6},
                          {HOST3D_POINTLIST, 1}, {HOST3D_LINELIST, 2}};
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(d[k].a, want[k][0]) << k;
    EXPECT_EQ(d[k].b, want[k][1]) << k;
  }
  EXPECT_EQ(Nof_D3D_Points + Nof_D3D_Triangles, 0);
  // Drawing resets the counters but not the vertex array, so the line's end point can still be
  // read here.
  EXPECT_EQ(D3D_Vertex_Batch[1].sx, 30.0f);
  EXPECT_EQ(D3D_Vertex_Batch[1].sy, 40.0f);
  EXPECT_EQ(D3D_Vertex_Batch[1].color, 0xFF0000u);
}

TEST_F(D3DDraw, FloatTablesAreIndexedFromScreenPositions) {
  // The table advances in half pixels: 256 of the 512 units in a pixel reach the next entry, 255
  // do not. It ends at 1023.0, so pixel 1023 does not get its centre, 1023.5.
  struct Case { i32 fixed9; f32 want; } cases[] = {
      {10 << 9, 10.5f},             // a pixel's centre
      {(10 << 9) + 256, 11.0f},     // half a pixel on
      {(10 << 9) + 255, 10.5f},
      {0, 0.5f},
      {-512, 0.5f},                 // held to the table
      {1023 << 9, 1023.0f},
      {5000 << 9, 1023.0f},
  };
  for (const Case &c : cases) {
    polygon(3);
    // Has to follow polygon(), which writes this same vertex.
    Coordinate_Screen_X[FIRST_VERTEX] = c.fixed9;
    D3D_internal_fill_polygone(&frame);
    EXPECT_EQ(D3D_Vertex_Batch[0].sx, c.want) << c.fixed9;
    flush_d3d_triangles();
  }
  // Points are indexed by whole pixels and held to the range 0 to 1023, so -3 gives 0 and 4000
  // gives 1023.
  struct Point { i32 x; f32 want; } points[] = {{0, 0.0f}, {639, 639.0f}, {-3, 0.0f}, {4000, 1023.0f}};
  for (const Point &p : points) {
    D3D_internal_draw_point(0x7FFF, p.x, 4);
    EXPECT_EQ(D3D_Vertex_Batch[0].sx, p.want) << p.x;
    flush_d3d_points();
  }
}

// Textured corners are modulated by grey or by the vertex light; the
// light above full goes to the specular colour.
TEST_F(D3DDraw, TexturedCornerColours) {
  add_image(0, 32, 32);
  // Shading 0 ignores brightness and stays white. Otherwise brightness up to 256 becomes the grey
  // level, with 255 and 256 both giving 0xFF, and the part above 256 goes to specular: 300 - 256 =
  // 44, or 0x2C. Brightness 100 is 0x64 with no specular.
  struct Case { u32 shading; u16 brightness; u32 color, specular; } cases[] = {
      {0, 300, 0xFFFFFF, 0},
      {2, 300, 0xFFFFFF, 0x2C2C2C},
      {1, 300, 0xFFFFFF, 0x2C2C2C},
      {2, 100, 0x646464, 0},
      {2, 256, 0xFFFFFF, 0},
      {2, 255, 0xFFFFFF, 0},
      {2, 254, 0xFEFEFE, 0},
  };
  for (const Case &c : cases) {
    Shading_Mode = c.shading;
    Texture_Mode = 1;
    Texture_Image = 0;
    Texture_Width = Texture_Height = 32;
    // Corner k takes its texture coordinates from Clip_UV[bank + k], here entries 10 to 12.
    Clip_UV_Bank = 10;
    Texel_Reciprocal_U = Texel_Reciprocal_V = 1.0f / ((32 << 12) - 1);
    polygon(3, 0x7C00, 4).Brightness = c.brightness;
    Clip_UV[10][0] = 0;
    Clip_UV[11][0] = (32 << 12) - 1;
    Clip_UV[12][1] = (16 << 12);
    D3D_internal_fill_polygone(&frame);
    ASSERT_EQ(Nof_D3D_Triangles, 1);
    for (i32 k = 0; k < 3; ++k) {
      EXPECT_EQ(D3D_Vertex_Batch[k].color, c.color) << c.shading << " " << c.brightness;
      EXPECT_EQ(D3D_Vertex_Batch[k].specular, c.specular) << c.shading << " " << c.brightness;
    }
    // Corner 1 has u = 131071, the last position of a 32 texel row, which the reciprocal turns
    // into exactly 1.0.
    EXPECT_EQ(D3D_Vertex_Batch[1].tu, 1.0f);
    // Texel 16 of 32 comes out slightly above one half, 65536 / 131071, because the divisor is one
    // less than the full width.
    EXPECT_NEAR(D3D_Vertex_Batch[2].tv, 16.0 * 4096 / (32 * 4096 - 1), 1e-6);
    flush_d3d_triangles();
  }
  // Gouraud: the per-vertex colours computed for the frame.
  Shading_Mode = 4;
  polygon(3, 0x7C00, 4);
  for (i32 k = 0; k < 3; ++k) {
    // Different values at the three corners show that each batch vertex takes the colour of its
    // own vertex number. The frame's brightness of 256 plays no part.
    Vertex_Diffuse[FIRST_VERTEX + k] = 0x102030u + (u32)k;
    Vertex_Specular[FIRST_VERTEX + k] = 0x010203u * (u32)k;
  }
  D3D_internal_fill_polygone(&frame);
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(D3D_Vertex_Batch[k].color, 0x102030u + (u32)k);
    EXPECT_EQ(D3D_Vertex_Batch[k].specular, 0x010203u * (u32)k);
  }
}

// Plain faces: unshaded, the face's colour widened to 8 bits; shaded, the
// colour the software rasteriser would put on the screen, widened.
TEST_F(D3DDraw, PlainCornerColoursMatchTheSoftwareShading) {
  Shading_Mode = 0;
  D3D_internal_fill_polygone(&polygon(3, 0x4321));   // red 16, green 25, blue 1
  // Channel by channel this is 131, 205 and 8, or 0x83CD08; the division rounds down just as
  // Color_5_To_8 does.
  EXPECT_EQ(D3D_Vertex_Batch[2].color, (u32)(16 * 255 / 31) << 16 | (25 * 255 / 31) << 8 | (1 * 255 / 31));
  flush_d3d_triangles();
  static u16 pixels[64 * 64];
  Graphic_Output saved{};
  get_graphic_output(&saved);
  // The brightness of 400 and the shades above 256 push channels past full, and a shade of 0 puts
  // one out, so both renderers must also agree on how they limit a colour.
  struct Case { u32 shading; u16 color; u16 brightness; u16 shade[3]; } cases[] = {
      {2, 0x4321, 256, {256, 256, 256}},
      {2, 0x4321, 200, {256, 256, 256}},
      {2, 0x7FFF, 400, {256, 256, 256}},
      {4, 0x4321, 256, {100, 300, 511}},
      {4, 0x1F, 256, {600, 0, 256}},
  };
  for (const Case &c : cases) {
    // The software picture of the same polygon, all corners alike.
    set_graphic_output((u8 *)pixels, 64, 64, 128);
    std::fill(pixels, pixels + 64 * 64, 0);
    Shading_Mode = c.shading;
    Texture_Mode = 0;
    polygon(3, c.color);
    frame.Brightness = c.brightness;
    // A right triangle whose long edge runs along x + y = 42, so pixel (10, 10), sampled below,
    // lies well inside it.
    const i32 xy[3][2] = {{2, 2}, {40, 2}, {2, 40}};
    for (i32 k = 0; k < 3; ++k) {
      u32 v = FIRST_VERTEX + (u32)k;
      Coordinate_Screen_X[v] = xy[k][0] << 9;
      Coordinate_Screen_Y[v] = xy[k][1] << 9;
      // With equal light at the three corners the Gouraud fill has one colour throughout, and a
      // single pixel can stand for the whole picture.
      for (i32 j = 0; j < 3; ++j) Coordinate_Shade[v][j] = c.shade[j];
    }
    // The software fill works on a copy, so whatever it changes in the frame cannot affect the
    // device's fill of the same polygon.
    Polygon_Frame copy = frame;
    draw_polygon(&copy);
    u16 soft = pixels[10 * 64 + 10];
    u32 want = (u32)(((soft >> 10) & 31) * 255 / 31) << 16 | (u32)(((soft >> 5) & 31) * 255 / 31) << 8 |
               (u32)((soft & 31) * 255 / 31);
    D3D_internal_fill_polygone(&frame);
    for (i32 k = 0; k < 3; ++k) {
      EXPECT_EQ(D3D_Vertex_Batch[k].color, want) << c.shading << " " << c.color;
      // Plain corners carry all their light in the colour, even with brightness 400, and have no
      // texture coordinates.
      EXPECT_EQ(D3D_Vertex_Batch[k].specular, 0u);
      EXPECT_EQ(D3D_Vertex_Batch[k].tu, 0.0f);
    }
    flush_d3d_triangles();
  }
  // Puts back the output that was current before the small test picture took its place.
  set_saved_graphic_output(&saved);
}

TEST_F(D3DDraw, AMissingTextureDrawsThePolygonPlain) {
  add_image(0, 64, 64);
  host3d_headless_set_video_memory(host3d_video_memory_used());   // no room
  // Rebuilt before each attempt, because a fill that falls back to plain clears both Texture_Mode
  // and the frame's Type_In_Use.
  auto textured = [&] {
    Shading_Mode = 0;
    Texture_Mode = 1;
    Texture_Image = 0;
    Texture_Width = Texture_Height = 64;
    polygon(3, 0x7C00, 6);
  };
  textured();
  D3D_internal_fill_polygone(&frame);
  EXPECT_EQ(Nof_D3D_Triangles, 1);
  // The fallback changes the shared state and not just this draw: the frame is now of plain type
  // and texturing is off.
  EXPECT_EQ(frame.Type_In_Use, 0);
  EXPECT_EQ(Texture_Mode, 0u);
  EXPECT_EQ(D3D_Vertex_Batch[0].color, 0xFF0000u);
  EXPECT_TRUE(log_has("Frame#7 could not create texture in video"));
  flush_d3d_triangles();
  // While faces are drawn with eviction off, no texture is even tried.
  host3d_headless_set_video_memory(host3d_video_memory_used() + 65536);
  // There is free video memory again, so what keeps the texture out now is the switch alone.
  set_texture_eviction(0, 0);
  textured();
  D3D_internal_fill_polygone(&frame);
  EXPECT_EQ(Nof_D3D_Triangles, 1);
  EXPECT_EQ(texture_ready(0), 0);
  EXPECT_TRUE(log_has("Frame#7 texture not in video"));
  flush_d3d_triangles();
  // With eviction on again the fill makes the texture itself.
  set_texture_eviction(1, 0);
  textured();
  D3D_internal_fill_polygone(&frame);
  EXPECT_EQ(texture_ready(0), 1);
  // With the texture made, type and mode stay as they were set, so no fallback took place.
  EXPECT_EQ(frame.Type_In_Use, 6);
  EXPECT_EQ(Texture_Mode, 1u);
}

TEST_F(D3DDraw, TextureSizesNotMultiplesOfEightAreNotDrawn) {
  add_image(2, 20, 32);
  Texture_Mode = 1;
  Texture_Image = 2;
  Texture_Width = 20;
  Texture_Height = 32;
  // A width of 20 leaves a remainder of 4 when divided by 8. Unlike a missing texture, this gives
  // no plain polygon either: the quad is dropped and the image named in the log.
  D3D_internal_fill_polygone(&polygon(4, 0x7C00, 4));
  EXPECT_EQ(Nof_D3D_Triangles, 0);
  EXPECT_TRUE(log_has("D3D_internal_fill_polygone with image 2 'TEX2' (20 x 32) "));
}

TEST_F(D3DDraw, ARefusedDrawIsLoggedAndDrawingGoesOn) {
  D3D_internal_fill_polygone(&polygon(3));
  // One failure is armed, so the first flush is refused and the second goes through.
  host3d_headless_fail(HOST3D_OP_DRAW_PRIMITIVE, HOST_ERR_GENERIC, 1);
  EXPECT_EQ(flush_d3d_triangles(), 0);
  // The batch is emptied even though the draw failed; otherwise the refused triangle would go out
  // again with the next one.
  EXPECT_EQ(Nof_D3D_Triangles, 0);
  EXPECT_TRUE(log_has("Error 'IDirect3DDevice2::DrawPrimitive ' : '"));
  D3D_internal_fill_polygone(&polygon(3));
  EXPECT_EQ(flush_d3d_triangles(), 1);
}

TEST_F(D3DDraw, DrawFlagsAskToWaitOnRequest) {
  EXPECT_EQ(Draw_Primitive_Flags, 4u);
  // An argument of 1 adds the lowest bit, 4 + 1 = 5. The argument 2 counts as off, not as any
  // nonzero value.
  set_draw_primitive_wait(1);
  EXPECT_EQ(Draw_Primitive_Flags, 5u);
  set_draw_primitive_wait(2);
  EXPECT_EQ(Draw_Primitive_Flags, 4u);
}

// ---------------------------------------------------------------- per-vertex data

TEST_F(D3DDraw, VertexDataOfTheVisibleObjects) {
  // Objects 2 and 3 sit on either side of this limit. Size 99 is below it, so its vertices all get
  // the fixed rhw 0.001; size 100 reaches it and gets 1 / z.
  Size_Threshold_100 = 100;
  Nof_Visible_Object = 2;
  Visible_Object_List[0] = 2;
  Visible_Object_List[1] = 3;
  Object_First_Coord[2] = 200;
  Object_Nof_Coord[2] = 3;
  Object_Screen_Size[2] = 99;    // small: every vertex far
  Object_First_Coord[3] = 300;
  Object_Nof_Coord[3] = 3;
  Object_Screen_Size[3] = 100;
  // Depths of zero and below have no usable reciprocal and fall back to 0.001; only 400 is really
  // divided, giving 0.0025.
  const i32 z[3] = {400, 0, -5};
  for (i32 o : {200, 300})
    for (i32 k = 0; k < 3; ++k) {
      Coordinate_View_Z[o + k] = z[k];
      Coordinate_Shade[o + k][0] = 100;
      Coordinate_Shade[o + k][1] = 256;
      Coordinate_Shade[o + k][2] = (u16)(450 + k);
    }
  compute_d3d_vertex_data();
  for (i32 k = 0; k < 3; ++k) EXPECT_EQ(Vertex_Rhw[200 + k], 0.001f);
  EXPECT_EQ(Vertex_Rhw[300], 1.0f / 400);
  EXPECT_EQ(Vertex_Rhw[301], 0.001f);
  EXPECT_EQ(Vertex_Rhw[302], 0.001f);
  // One vertex from the small object and one from the large: the size limit affects rhw alone, and
  // light is converted for both.
  for (i32 v : {200, 302}) {
    // The three shades go through the table separately and are packed as red at bit 16, green at 8
    // and blue at 0.
    u32 d = (u32)Light_To_Diffuse[100] << 16 | (u32)Light_To_Diffuse[256] << 8 |
            (u32)Light_To_Diffuse[Coordinate_Shade[v][2]];
    u32 s = (u32)Light_To_Specular[100] << 16 | (u32)Light_To_Specular[256] << 8 |
            (u32)Light_To_Specular[Coordinate_Shade[v][2]];
    EXPECT_EQ(Vertex_Diffuse[v], d);
    EXPECT_EQ(Vertex_Specular[v], s);
  }
  // Clipped corners: the vertices 0.. of the frame, 1/z always from depth.
  Polygon_Frame f{};
  f.Nof_Coordinates = 3;
  // The reciprocals are 1 / 8 = 0.125 and 1 / 2 = 0.5; the zero between them takes the fixed
  // 0.001.
  Coordinate_View_Z[0] = 8;
  Coordinate_View_Z[1] = 0;
  Coordinate_View_Z[2] = 2;
  compute_clip_vertex_data(&f);
  EXPECT_EQ(Vertex_Rhw[0], 0.125f);
  EXPECT_EQ(Vertex_Rhw[1], 0.001f);
  EXPECT_EQ(Vertex_Rhw[2], 0.5f);
  // The base class does not reset this count, so the two made-up objects are removed here.
  Nof_Visible_Object = 0;
}

TEST_F(D3DDraw, ClippedCornersGetTheirVertexDataWhileTheDeviceDrawsFaces) {
  for (i32 library : {0, 1}) {
    Face_Rendering_Library = library;
    polygon(3);
    // The first corner behind the near plane: the clipper makes four corners.
    const i32 z[3] = {2, 200, 400};
    for (i32 k = 0; k < 3; ++k) {
      u32 v = FIRST_VERTEX + (u32)k;
      Coordinate_View_X[v] = 10 * k;
      Coordinate_View_Y[v] = 5;
      Coordinate_View_Z[v] = z[k];
      Coordinate_Shade[v][0] = (u16)(300 + k);
    }
    // No reciprocal of a positive depth is negative, so -1 left in place shows that an entry was
    // not written.
    for (i32 k = 0; k < FRAME_MAX_VERTICES; ++k) Vertex_Rhw[k] = -1;
    // Cutting off one corner of a triangle replaces it with two on the plane, hence four corners.
    // The clipped corners occupy vertices 0 to 3, no longer 100 to 102.
    clip_polygon_near(&frame);
    ASSERT_EQ(frame.Nof_Coordinates, 4);
    for (i32 k = 0; k < 4; ++k) {
      // With faces drawn in software nobody needs the device's vertex data, and the clipper leaves
      // it alone.
      if (library == 0) {
        EXPECT_EQ(Vertex_Rhw[k], -1.0f);
        continue;
      }
      EXPECT_EQ(Vertex_Rhw[k], 1.0f / (f32)Coordinate_View_Z[k]) << k;
      EXPECT_EQ(Vertex_Diffuse[k] >> 16, (u32)Light_To_Diffuse[Coordinate_Shade[k][0]]) << k;
      EXPECT_EQ(Vertex_Specular[k] >> 16, (u32)Light_To_Specular[Coordinate_Shade[k][0]]) << k;
    }
  }
  Face_Rendering_Library = 0;
}

// ---------------------------------------------------------------- stand-alone routines

struct D3DStandAlone : Device_Test {};

TEST_F(D3DStandAlone, EachPrimitiveHasItsOwnSceneWithTheBufferUnlocked) {
  // Starts from a locked buffer, so the routines have to unlock it for their scene and lock it
  // again afterwards.
  lock_screen_buffer();
  ASSERT_EQ(Screen_Locked, 1);
  host3d_headless_clear_log();
  D3D_draw_point(0x7C00, 12, 9);
  D3D_draw_line(0x03E0, 20, 30, 40, 30);
  EXPECT_EQ(Screen_Locked, 1);
  const Host3DCounters *c = host3d_headless_counters();
  EXPECT_EQ(c->begin_scene, 2u);
  EXPECT_EQ(c->end_scene, 2u);
  EXPECT_EQ(c->draw_primitive, 2u);
  // The back buffer shows both.
  const u16 *rows = (const u16 *)Lock_Desc.memory;
  // The pitch is in bytes and pixels take two, so half of it is the step from row to row.
  i32 pitch = Lock_Desc.pitch / 2;
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows[9 * pitch + 12], 0x7C00);
  EXPECT_EQ(rows[30 * pitch + 30], 0x03E0);
}

TEST_F(D3DStandAlone, AFailedSceneDrawsNothingAndRelocks) {
  lock_screen_buffer();
  // Three failures are armed, one each for the point, the line and the polygon below.
  host3d_headless_fail(HOST3D_OP_BEGIN_SCENE, HOST_ERR_GENERIC, 3);
  host3d_headless_clear_log();
  D3D_draw_point(0x7C00, 1, 1);
  D3D_draw_line(0x7C00, 1, 1, 5, 5);
  Polygon_Frame f{};
  D3D_fill_polygone(&f);
  EXPECT_EQ(host3d_headless_counters()->draw_primitive, 0u);
  EXPECT_EQ(Screen_Locked, 1);
  EXPECT_TRUE(log_has("IDirect3DDevice2::BeginScene"));
}

}  // namespace

// ---------------------------------------------------------------- the face pass

struct D3DFacePass : Device_Test {
  // The draw list keeps a pointer to this face, so it is a member and outlives the helper that
  // fills it.
  Face face{};
  Selected_Window_Record saved_selected{};
  Window *saved_current = nullptr;
  void SetUp() override {
    Device_Test::SetUp();
    saved_selected = Selected_Window;
    saved_current = Current_Window;
    set_window(5, 0, 0, 0, 200, 100, 0);
    select_window(5);
  }
  void TearDown() override {
    Selected_Window = saved_selected;
    Current_Window = saved_current;
    Current_Rendering_Library = 0;
    // Empties the list before the face it points to goes away with the fixture.
    Nof_Face_Draw = 0;
    Device_Test::TearDown();
  }
  // One plain triangle on the screen, corners at scratch vertices 100..102.
  void one_face() {
    const i32 p[3][2] = {{10, 10}, {10, 40}, {40, 10}};
    face = Face{};
    Object_Shading[0] = 0;   // its owner, object 0, flat: the face keeps its colour
    face.Nof_Sides = 3;
    face.Type_In_Use = 0;
    face.Base_Color = face.Color = 0x7C00;
    face.Brightness = 256;
    face.Min_Z = 100;
    // The box from 10 to 40 covers 31 pixels, counting both ends; size and limits have to match
    // the corners below.
    face.Screen_Size = 31;
    face.Screen_Min_X = face.Screen_Min_Y = 10 << 9;
    face.Screen_Max_X = face.Screen_Max_Y = 40 << 9;
    for (i32 k = 0; k < 3; ++k) {
      face.Coord[k] = 100 + (u32)k;
      Coordinate_Screen_X[100 + k] = p[k][0] << 9;
      Coordinate_Screen_Y[100 + k] = p[k][1] << 9;
      Coordinate_View_Z[100 + k] = 100;
      // The per-frame vertex pass is not run here, so its results are written by hand: 1 / 100 for
      // depth 100, white light and no specular.
      Vertex_Rhw[100 + k] = 0.01f;
      Vertex_Diffuse[100 + k] = 0xFFFFFF;
      Vertex_Specular[100 + k] = 0;
    }
    Face_Draw_List[0] = &face;
    Nof_Face_Draw = 1;
  }
};

TEST_F(D3DFacePass, TheListIsDrawnInOneSceneAndTheSlotsComeBack) {
  one_face();
  Current_Rendering_Library = 1;
  // The slots hold the stand-alone routines, which open a scene for each primitive; the pass has
  // to switch to the internal ones while its own scene is open and put these back at the end.
  Graphic_Function.Polygon = D3D_fill_polygone;
  Graphic_Function.Line = D3D_draw_line;
  Graphic_Function.Put_Pixel = D3D_draw_point;
  lock_screen_buffer();
  host3d_headless_clear_log();
  draw_sorted_faces();
  const Host3DCounters *c = host3d_headless_counters();
  EXPECT_EQ(c->begin_scene, 1u);
  EXPECT_EQ(c->end_scene, 1u);
  EXPECT_EQ(c->draw_primitive, 1u);
  EXPECT_EQ(Graphic_Function.Polygon, &D3D_fill_polygone);
  EXPECT_EQ(Graphic_Function.Line, &D3D_draw_line);
  EXPECT_EQ(Graphic_Function.Put_Pixel, &D3D_draw_point);
  EXPECT_EQ(Screen_Locked, 1);
  // Eviction must be on again after the pass, or later fills could not create textures they lack.
  EXPECT_EQ(Texture_Eviction_Enabled, 1u);
  const u16 *rows = (const u16 *)Lock_Desc.memory;
  ASSERT_NE(rows, nullptr);
  // At (15, 15) the sum 30 is below 50, the long edge's x + y, so the pixel lies inside.
  EXPECT_EQ(rows[15 * (Lock_Desc.pitch / 2) + 15], 0x7C00) << "inside the triangle";
}

TEST_F(D3DFacePass, AFailedSceneDrawsNoFaceButRestoresTheSlots) {
  one_face();
  Current_Rendering_Library = 1;
  Graphic_Function.Polygon = D3D_fill_polygone;
  lock_screen_buffer();
  // The single armed failure hits the scene that the pass opens for the whole list, so not one
  // face may be sent.
  host3d_headless_fail(HOST3D_OP_BEGIN_SCENE, HOST_ERR_GENERIC, 1);
  host3d_headless_clear_log();
  draw_sorted_faces();
  EXPECT_EQ(host3d_headless_counters()->draw_primitive, 0u);
  EXPECT_EQ(Graphic_Function.Polygon, &D3D_fill_polygone);
  EXPECT_EQ(Screen_Locked, 1);
}
