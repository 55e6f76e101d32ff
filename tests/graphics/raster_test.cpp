// Software rasteriser: which rows and pixels a polygon covers, the colour
// modes of its spans, the textured spans, and that no input writes outside
// the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/raster.h"
#include "platform/display.h"
#include "world/lighting.h"
#include "world/pools.h"

namespace {

constexpr i32 W = 64, H = 48, GUARD = 4096;
constexpr u16 SENTINEL = 0xBEEF;

struct Layout {
  i32 red, green, blue;
};
const Layout L565 = {11, 6, 0}, L555 = {10, 5, 0};

struct Raster : ::testing::Test {
  std::vector<u16> mem = std::vector<u16>(GUARD + W * H + GUARD, SENTINEL);
  Layout layout = L565;
  Polygon_Frame frame{};
  u32 saved_shading = 0, saved_texture = 0;

  u16 *out() { return mem.data() + GUARD; }
  u16 &at(i32 x, i32 y) { return out()[y * W + x]; }
  void SetUp() override {
    saved_shading = Shading_Mode;
    saved_texture = Texture_Mode;
    use_layout(L565);
    Shading_Mode = 0;
    Texture_Mode = 0;
    frame = Polygon_Frame{};
    frame.Brightness = 256;
  }
  void TearDown() override {
    Shading_Mode = saved_shading;
    Texture_Mode = saved_texture;
    Texture_Pixels = nullptr;
    Clip_UV_Bank = 0;
  }
  void use_layout(Layout l) {
    layout = l;
    Red_Shift = l.red;
    Green_Shift = l.green;
    Blue_Shift = l.blue;
    build_color_tables();
    std::fill(out(), out() + W * H, 0);
    set_graphic_output((u8 *)out(), W, H, W * 2);
  }
  u16 pixel(i32 r, i32 g, i32 b) const {
    return (u16)((r << layout.red) | (g << layout.green) | (b << layout.blue));
  }
  i32 comp(u16 p, i32 shift) const { return (p >> shift) & 31; }
  // Vertices in 23.9 at coordinate slots 0.., in polygon order.
  void polygon(std::initializer_list<std::array<i32, 2>> v) {
    i32 k = 0;
    for (auto &p : v) {
      Coordinate_Screen_X[k] = p[0];
      Coordinate_Screen_Y[k] = p[1];
      for (i32 c = 0; c < 3; ++c) Coordinate_Shade[k][c] = 256;
      frame.Coordinate[k] = (u32)k;
      ++k;
    }
    frame.Nof_Coordinates = (u8)k;
  }
  bool guards_intact() const {
    for (i32 i = 0; i < GUARD; ++i)
      if (mem[i] != SENTINEL || mem[GUARD + W * H + i] != SENTINEL) return false;
    return true;
  }
  // A lit component: clamp((c x 8 + brightness - 256) x 31 / 256).
  static i32 lit_comp(i32 c, i32 b) { return std::clamp((c * 8 + b - 256) * 31 / 256, 0, 31); }
};

TEST_F(Raster, TriangleFromOneTopVertexFillsTheRowsBelowItDownToTheBottomEdge) {
  frame.Color = pixel(31, 0, 31);
  polygon({{20 * 512, 10 * 512}, {40 * 512, 50 * 512 - 512 * 3}, {0, 50 * 512 - 512 * 3}});
  // bottom at row 47 (the output's last row); the edges widen by 20/37 a row
  draw_polygon(&frame);
  u16 lit = pixel(lit_comp(31, 256), 0, lit_comp(31, 256));
  for (i32 y = 0; y < H; ++y) {
    i32 left = W, right = -1;
    if (y >= 11 && y <= 47) {
      i64 k = y - 10;
      // the step is truncated to 16.16, so follow it exactly
      i64 step = ((i64)(20 * 512) << 7) / 37;
      left = (i32)((((i64)20 << 16) - k * step + 32768) >> 16);
      right = (i32)((((i64)20 << 16) + k * step + 32768) >> 16);
    }
    for (i32 x = 0; x < W; ++x) {
      bool inside = x >= left && x <= right;
      EXPECT_EQ(at(x, y), inside ? lit : 0) << x << "," << y;
    }
  }
  EXPECT_TRUE(guards_intact());
}

TEST_F(Raster, PolygonOnOneRowIsDrawnAsItsEdgesSpans) {
  frame.Color = pixel(10, 10, 10);
  polygon({{2 * 512, 5 * 512}, {8 * 512, 5 * 512}, {5 * 512, 5 * 512}});
  draw_polygon(&frame);
  for (i32 y = 0; y < H; ++y)
    for (i32 x = 0; x < W; ++x) EXPECT_EQ(at(x, y) != 0, y == 5 && x >= 2 && x <= 8) << x << "," << y;
}

TEST_F(Raster, FilterDarkensWhatLiesUnderItInBothLayouts) {
  for (Layout l : {L565, L555}) {
    use_layout(l);
    u16 white = pixel(31, 31, 31);
    for (i32 y = 0; y < H; ++y)
      for (i32 x = 0; x < W; ++x) at(x, y) = x < 32 ? white : 0;
    frame.Type_In_Use = 2;
    frame.Color = white;
    polygon({{0, 0}, {63 * 512, 0}, {63 * 512, 47 * 512}, {0, 47 * 512}});
    draw_polygon(&frame);
    // (248 + 248 - 256) x 31 / 256 = 29
    EXPECT_EQ(at(10, 20), pixel(29, 29, 29));
    EXPECT_EQ(at(40, 20), 0);
  }
}

TEST_F(Raster, GouraudSpanReachesTheRightShadeOnItsLastPixel) {
  for (Layout l : {L565, L555}) {
    use_layout(l);
    Shading_Mode = 4;
    frame.Color = pixel(16, 16, 16);
    polygon({{0, 0}, {10 * 512, 0}, {10 * 512, 4 * 512}, {0, 4 * 512}});
    for (i32 k : {1, 2}) Coordinate_Shade[k][0] = 511;  // the right side brighter in red
    draw_polygon(&frame);
    for (i32 y = 0; y <= 4; ++y)
      for (i32 x = 0; x <= 10; ++x) {
        i32 step = (255 << 22) / 11;
        i32 shade = (i32)((((i64)256 << 22) + (i64)(x + 1) * step) >> 22);
        EXPECT_EQ(at(x, y), pixel(lit_comp(16, shade), lit_comp(16, 256), lit_comp(16, 256))) << x << "," << y;
      }
    EXPECT_EQ(comp(at(10, 2), layout.red), lit_comp(16, 511));
  }
}

// Across the whole range of shades, darkening included, and different
// ramps per channel, the shaded span gives each pixel its lit value.
TEST_F(Raster, GouraudSpanFollowsEveryChannelsRampFromBlackToFull) {
  const i32 left[3] = {0, 100, 511}, right[3] = {511, 300, 0};
  for (Layout l : {L565, L555}) {
    use_layout(l);
    Shading_Mode = 4;
    frame.Color = pixel(31, 12, 25);
    polygon({{0, 0}, {63 * 512, 0}, {63 * 512, 3 * 512}, {0, 3 * 512}});
    for (i32 c = 0; c < 3; ++c) {
      Coordinate_Shade[0][c] = Coordinate_Shade[3][c] = (u16)left[c];
      Coordinate_Shade[1][c] = Coordinate_Shade[2][c] = (u16)right[c];
    }
    draw_polygon(&frame);
    const i32 base[3] = {31, 12, 25}, shift[3] = {l.red, l.green, l.blue};
    for (i32 x = 0; x < 64; ++x)
      for (i32 c = 0; c < 3; ++c) {
        i64 step = ((i64)(right[c] - left[c]) << 22) / 64;
        i32 shade = (i32)((((i64)left[c] << 22) + (x + 1) * step) >> 22);
        ASSERT_EQ(comp(at(x, 1), shift[c]), lit_comp(base[c], shade)) << "x " << x << " channel " << c;
      }
  }
}

// Where the shade tables are linear the shaded spans compute them in vector
// lanes, through their own walk of the edges; every vector width the
// processor has gives the pixels of the per-pixel table look-ups, spans cut
// by the output's edges and spans far longer than it included, and leaves
// what lies beside the spans as it was.
TEST_F(Raster, ShadedPolygonsAreTheSameInEveryVectorWidth) {
  std::mt19937 rng(11);
  auto coord = [&](i32 limit) -> i32 {
    if (rng() % 5 == 0) return (i32)(rng() % 0x7fffffffu);  // far off, or a span millions of pixels long
    return (i32)(rng() % (u32)(limit * 512 * 2)) - limit * 256;
  };
  std::vector<u16> want(W * H);
  auto background = [&] {
    for (i32 i = 0; i < W * H; ++i) out()[i] = (u16)(0x1234 + i * 77);
  };
  for (Layout l : {L565, L555}) {
    use_layout(l);
    Shading_Mode = 4;
    for (i32 round = 0; round < 1500; ++round) {
      i32 n = 3 + (i32)(rng() % 8);
      for (i32 k = 0; k < n; ++k) {
        Coordinate_Screen_X[k] = coord(W);
        Coordinate_Screen_Y[k] = coord(H);
        for (i32 c = 0; c < 3; ++c) Coordinate_Shade[k][c] = (u16)(rng() % 600);
        frame.Coordinate[k] = (u32)k;
      }
      frame.Nof_Coordinates = (u8)n;
      frame.Color = (u16)rng();
      set_raster_vector_bits(0);
      background();
      draw_polygon(&frame);
      std::copy(out(), out() + W * H, want.begin());
      for (i32 bits : {128, 256}) {
        if (set_raster_vector_bits(bits) != bits) continue;
        background();
        draw_polygon(&frame);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), out())) << "round " << round << ", " << bits << " bits";
      }
      ASSERT_TRUE(guards_intact());
    }
  }
  set_raster_vector_bits(1 << 30);
}

// A shaded polygon inside the output lit alike at every corner is one
// colour: it covers the pixels a polygon of the same corners lit unevenly
// covers, each with the corners' lit colour.
TEST_F(Raster, AnEvenlyLitPolygonIsOneColourOverTheShadedPolygonsPixels) {
  std::mt19937 rng(5);
  // Two backgrounds no pixel has alike: a pixel is covered when it left
  // either.
  auto background = [&](u16 flip) {
    for (i32 i = 0; i < W * H; ++i) out()[i] = (u16)((0x1234 + i * 77) ^ flip);
  };
  for (Layout l : {L565, L555}) {
    use_layout(l);
    Shading_Mode = 4;
    for (i32 round = 0; round < 400; ++round) {
      i32 n = 3 + (i32)(rng() % 6);
      const u16 shade[3] = {(u16)(rng() % 505), (u16)(rng() % 505), (u16)(rng() % 505)};
      for (i32 k = 0; k < n; ++k) {
        Coordinate_Screen_X[k] = (i32)(rng() % (u32)(W * 512 - 256));
        Coordinate_Screen_Y[k] = (i32)(rng() % (u32)(H * 512 - 256));
        for (i32 c = 0; c < 3; ++c) Coordinate_Shade[k][c] = (u16)(shade[c] + (k == 0 ? 7 : 0));
        frame.Coordinate[k] = (u32)k;
      }
      frame.Nof_Coordinates = (u8)n;
      frame.Color = (u16)rng();
      std::vector<bool> covered(W * H);
      for (u16 flip : {0, 0x5555}) {
        background(flip);
        draw_polygon(&frame);
        for (i32 i = 0; i < W * H; ++i)
          if (out()[i] != (u16)((0x1234 + i * 77) ^ flip)) covered[i] = true;
      }
      for (i32 c = 0; c < 3; ++c) Coordinate_Shade[0][c] = shade[c];
      background(0);
      draw_polygon(&frame);
      // The lit colour as a shaded span looks each component up.
      auto c8 = [](u16 c, i32 shift) { return (i32)((c >> shift) & 31) * 8; };
      const u16 want = (u16)(Shade_Red[c8(frame.Color, l.red) + shade[0]] | Shade_Green[c8(frame.Color, l.green) + shade[1]] |
                             Shade_Blue[c8(frame.Color, l.blue) + shade[2]]);
      for (i32 i = 0; i < W * H; ++i)
        ASSERT_EQ(out()[i], covered[i] ? want : (u16)(0x1234 + i * 77)) << "round " << round << " pixel " << i;
      ASSERT_TRUE(guards_intact());
    }
  }
}

// The last pixels of the output's last row end its memory: spans there are
// written without reading or writing past them (the sanitised build checks).
TEST_F(Raster, SpansEndingTheOutputStayInsideItsMemory) {
  std::vector<u16> exact(W * H, 0);
  set_graphic_output((u8 *)exact.data(), W, H, W * 2);
  for (i32 bits : {0, 128, 256}) {
    set_raster_vector_bits(bits);
    for (u32 mode : {2u, 4u})
      for (i32 width = 1; width <= 12; ++width) {
        std::fill(exact.begin(), exact.end(), 0);
        Shading_Mode = mode;
        frame.Color = pixel(20, 20, 20);
        polygon({{(W - width) * 512, (H - 2) * 512}, {(W - 1) * 512, (H - 2) * 512}, {(W - 1) * 512, (H - 1) * 512},
                 {(W - width) * 512, (H - 1) * 512}});
        draw_polygon(&frame);
        EXPECT_NE(exact[W * H - 1], 0);
        EXPECT_NE(exact[W * H - width], 0);
        if (width < W) {
          EXPECT_EQ(exact[W * H - width - 1], 0) << width;
        }
      }
  }
  set_raster_vector_bits(1 << 30);
  set_graphic_output((u8 *)out(), W, H, W * 2);
}

struct RasterTexture : Raster {
  u16 tex[4 * 4];
  void SetUp() override {
    Raster::SetUp();
    for (i32 i = 0; i < 16; ++i) tex[i] = (u16)(0x1000 + i * 0x111);
    Texture_Pixels = tex;
    Texture_Width = 4;
    Texture_Height = 4;
    Texture_Mode = 1;
  }
  // A square from (x0, y0) of side pixels, its corners on texel centres.
  void square(i32 x0, i32 y0, i32 side, i32 texels) {
    polygon({{x0 * 512, y0 * 512}, {(x0 + side) * 512, y0 * 512}, {(x0 + side) * 512, (y0 + side) * 512},
             {x0 * 512, (y0 + side) * 512}});
    i32 lo = 2048, hi = texels * 4096 + 2048;
    i32 uv[4][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    for (i32 k = 0; k < 4; ++k) {
      Clip_UV[k][0] = uv[k][0];
      Clip_UV[k][1] = uv[k][1];
    }
  }
};

TEST_F(RasterTexture, ColourKeyedSquareCopiesTheTextureTexelForTexel) {
  frame.Type_In_Use = 5;
  tex[5] = 0;  // keyed out
  at(11, 21) = 0x7777;
  square(10, 20, 3, 3);
  draw_polygon(&frame);
  for (i32 y = 0; y < 4; ++y)
    for (i32 x = 0; x < 4; ++x) EXPECT_EQ(at(10 + x, 20 + y), y * 4 + x == 5 ? 0x7777 : tex[y * 4 + x]) << x << "," << y;
  EXPECT_EQ(at(14, 20), 0);
  EXPECT_EQ(at(10, 24), 0);
}

// Lit texels follow the shade tables exactly, for any texel colour and
// brightness, in both layouts.
TEST_F(RasterTexture, LitTexelsMatchTheShadeTablesForEveryBrightness) {
  std::vector<u16> big(16 * 16);
  std::mt19937 rng(7);
  for (u16 &t : big) t = (u16)rng();
  Texture_Pixels = big.data();
  Texture_Width = Texture_Height = 16;
  frame.Type_In_Use = 4;
  for (Layout l : {L565, L555})
    for (i32 b : {0, 37, 255, 256, 300, 511}) {
      use_layout(l);
      frame.Brightness = (u16)b;
      square(0, 0, 15, 15);
      draw_polygon(&frame);
      for (i32 y = 0; y < 16; ++y)
        for (i32 x = 0; x < 16; ++x) {
          u16 t = big[y * 16 + x];
          u16 want = (u16)(Shade_Red[Pixel_Red8[t] + b] | Shade_Green[Pixel_Green8[t] + b] |
                           Shade_Blue[Pixel_Blue8[t] + b]);
          ASSERT_EQ(at(x, y), want) << x << "," << y << " brightness " << b << " red shift " << l.red;
        }
    }
}

TEST_F(RasterTexture, AdditiveTexelsSaturateAndTexelZeroLeavesTheBackground) {
  std::fill(std::begin(tex), std::end(tex), pixel(20, 1, 0));
  tex[0] = 0;
  at(0, 0) = pixel(3, 3, 3);
  frame.Type_In_Use = 6;
  for (i32 pass = 0; pass < 2; ++pass) {
    square(0, 0, 3, 3);
    draw_polygon(&frame);
  }
  EXPECT_EQ(at(0, 0), pixel(3, 3, 3));
  // red: 20 + 20 saturates at 31; green: the first pass adds 1 to black,
  // the second adds 1 to what the first left
  i32 g1 = std::clamp((8 + 0 + 256 - 256) * 31 / 256, 0, 31);
  i32 g2 = std::clamp((8 + g1 * 8 + 256 - 256) * 31 / 256, 0, 31);
  EXPECT_EQ(at(2, 2), pixel(31, g2, 0));
}

TEST_F(RasterTexture, SpanReachingTheOutputWidthIsLeftOut) {
  frame.Type_In_Use = 5;
  square(W - 4, 0, 3, 3);  // right edge on the last column: drawn
  draw_polygon(&frame);
  EXPECT_EQ(at(W - 1, 1), tex[4 + 3]);
  std::fill(out(), out() + W * H, 0);
  square(W - 3, 10, 3, 3);  // right edge at x = W: every row left out
  draw_polygon(&frame);
  for (i32 i = 0; i < W * H; ++i) ASSERT_EQ(out()[i], 0) << i;
  EXPECT_TRUE(guards_intact());
}

TEST_F(RasterTexture, NothingIsWrittenOutsideTheOutputWhateverTheInput) {
  std::mt19937 rng(7);
  const i32 extremes[] = {0, -1, 1, 0x7fffffff, (i32)0x80000000, -512 * 100, W * 512 + 300, H * 512 - 1,
                          W * 512, 1 << 30};
  auto coord = [&](i32 limit) {
    switch (rng() % 3) {
      case 0: return extremes[rng() % std::size(extremes)];
      case 1: return (i32)(rng() % (u32)(limit * 512 * 3)) - limit * 512;
      default: return (i32)rng();
    }
  };
  const u8 types[] = {0, 2, 4, 5, 6, 11, 12};
  for (i32 round = 0; round < 4000; ++round) {
    i32 n = 3 + (i32)(rng() % 8);
    for (i32 k = 0; k < n; ++k) {
      Coordinate_Screen_X[k] = coord(W);
      Coordinate_Screen_Y[k] = coord(H);
      for (i32 c = 0; c < 3; ++c) Coordinate_Shade[k][c] = (u16)rng();
      Clip_UV[k][0] = coord(8 * 4096);
      Clip_UV[k][1] = coord(8 * 4096);
      frame.Coordinate[k] = (u32)k;
    }
    frame.Nof_Coordinates = (u8)n;
    frame.Brightness = (u16)rng();
    frame.Type_In_Use = types[rng() % std::size(types)];
    Shading_Mode = rng() % 2 ? 4 : 2;
    Texture_Mode = rng() % 2;
    draw_polygon(&frame);
    ASSERT_TRUE(guards_intact()) << "round " << round;
  }
}

TEST(RasterArithmetic, DivisionsOfTheEdgeWalk) {
  EXPECT_EQ(div_saturate(0, 0), 0);
  EXPECT_EQ(div_saturate(5, 0), 0x7fffffff);
  EXPECT_EQ(div_saturate(-5, 0), (i32)0x80000001);
  EXPECT_EQ(div_saturate(-7, 2), -3);
  // 10 pixels across 4 rows: 2.5 pixels a row in 16.16
  EXPECT_EQ(edge_x_step(0, 10 * 512, 0, 4 * 512), 163840);
  EXPECT_EQ(edge_x_step(0, 10 * 512, 512, 512 + 255), 0);  // same pixel row
  EXPECT_EQ(edge_x_step(7, 7, 0, 4 * 512), 0);
  EXPECT_EQ(edge_x_step(0, -3 * 512, 0, 2 * 512), -98304);
}

}  // namespace
