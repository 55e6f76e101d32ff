// Software primitives on a small memory output, compared pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/text.h"

namespace {

// A W x H output with a line offset wider than the row, so writes past a
// row's end land in the gap and show up.
struct MemoryOutput : ::testing::Test {
  static constexpr i32 W = 16, H = 10, PITCH = 20;
  std::vector<u16> pixels = std::vector<u16>(PITCH * H + PITCH, 0x1234);

  void SetUp() override {
    set_graphic_output((u8 *)pixels.data(), W, H, PITCH * 2);
    Foreground_Color = 0x7C00;
    Background_Color = 0x0011;
  }
  u16 at(i32 x, i32 y) const { return pixels[(size_t)y * PITCH + x]; }
  // Every pixel inside the output that is not the fill value.
  std::set<std::pair<i32, i32>> written(u16 fill = 0x1234) const {
    std::set<std::pair<i32, i32>> s;
    for (i32 y = 0; y < H; y++)
      for (i32 x = 0; x < W; x++)
        if (at(x, y) != fill) s.insert({x, y});
    return s;
  }
  bool gaps_untouched() const {
    for (i32 y = 0; y < H; y++)
      for (i32 x = W; x < PITCH; x++)
        if (at(x, y) != 0x1234) return false;
    for (size_t i = (size_t)PITCH * H; i < pixels.size(); i++)
      if (pixels[i] != 0x1234) return false;
    return true;
  }
};

using Points = std::set<std::pair<i32, i32>>;

TEST_F(MemoryOutput, PixelsOutsideTheOutputAreIgnored) {
  put_pixel(0x0001, -1, 0);
  put_pixel(0x0001, 0, -1);
  put_pixel(0x0001, W, 0);
  put_pixel(0x0001, 0, H);
  EXPECT_TRUE(written().empty());
  put_pixel(0x0042, W - 1, H - 1);
  EXPECT_EQ(at(W - 1, H - 1), 0x0042);
  EXPECT_EQ(get_pixel(W - 1, H - 1), 0x0042);
  EXPECT_EQ(get_pixel(W, 0), 0);
  EXPECT_EQ(get_pixel(-1, 0), 0);
}

// Expected points from the stepping rule: after k steps the minor axis has
// moved once per carry of a 32-bit accumulator that starts at one half and
// gains floor(minor * 2^32 / major) a step (all bits set when minor equals
// major), lines drawn from the left end.
static Points expected_line(i32 x1, i32 y1, i32 x2, i32 y2) {
  if (x2 < x1) { std::swap(x1, x2); std::swap(y1, y2); }
  i64 dx = x2 - x1, dy = y2 - y1, ady = dy < 0 ? -dy : dy;
  i32 sy = dy < 0 ? -1 : 1;
  i64 major = dx > ady ? dx : ady, minor = dx > ady ? ady : dx;
  u64 fraction = major == 0 ? 0 : dx == ady ? 0xFFFFFFFFull : ((u64)minor << 32) / (u64)major;
  Points p;
  p.insert({x1, y1});
  for (i64 k = 1; k <= major; k++) {
    i32 m = (i32)((0x80000000ull + (u64)k * fraction) >> 32);
    if (dx >= ady)
      p.insert({x1 + (i32)k, y1 + sy * m});
    else
      p.insert({x1 + m, y1 + sy * (i32)k});
  }
  return p;
}

TEST_F(MemoryOutput, LinesAreDrawnWholeOrNotAtAll) {
  struct Case { i32 x1, y1, x2, y2; bool drawn; };
  const Case cases[] = {
      {-1, 0, 5, 5, false}, {0, 0, W, 3, false}, {2, 2, 3, H, false},
      {0, 0, 4, 1, true},   {0, 0, 15, 0, true}, {3, 9, 3, 0, true},
      {0, 0, 9, 9, true},   {12, 1, 2, 8, true}, {5, 5, 5, 5, true}, {1, 9, 14, 2, true},
  };
  for (const Case &c : cases) {
    std::fill(pixels.begin(), pixels.end(), 0x1234);
    draw_line(0x0300, c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    if (!c.drawn) {
      EXPECT_TRUE(written().empty());
      continue;
    }
    EXPECT_EQ(written(), expected_line(c.x1, c.y1, c.x2, c.y2));
    EXPECT_TRUE(gaps_untouched());
  }
}

TEST_F(MemoryOutput, ShallowLineCarriesAtTheHalf) {
  draw_line(0x0300, 0, 0, 4, 1);
  EXPECT_EQ(written(), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}));
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  draw_line(0x0300, 0, 0, 5, 5);   // 45 degrees: diagonal on every step
  EXPECT_EQ(written(), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
}

TEST_F(MemoryOutput, DottedLinePattern) {
  draw_dotted_line(1, 2, 9, 2);
  const u16 F = 0x7C00;
  const u16 expected[9] = {0xFFFF, F, 0, 0, F, F, 0, 0, F};
  for (i32 i = 0; i < 9; i++) EXPECT_EQ(at(1 + i, 2), expected[i]) << i;
  EXPECT_EQ(at(0, 2), 0x1234);
  EXPECT_EQ(at(10, 2), 0x1234);
}

TEST_F(MemoryOutput, ClearOutputCoversOddWidth) {
  u16 odd[7 * 3 + 1];
  for (u16 &p : odd) p = 0x1234;
  set_graphic_output((u8 *)odd, 7, 3, 14);
  clear_output();
  for (i32 i = 0; i < 21; i++) EXPECT_EQ(odd[i], 0x0011) << i;
  EXPECT_EQ(odd[21], 0x1234);
}

TEST_F(MemoryOutput, FillRectangle) {
  fill_rectangle(1, 1, 2, 5, 0x0700);   // too low
  fill_rectangle(1, 1, 5, 2, 0x0700);   // too narrow
  fill_rectangle(5, 1, 6, 4, 0x0700);   // runs past the bottom
  fill_rectangle(1, 13, 3, 4, 0x0700);  // runs past the right edge
  EXPECT_TRUE(written().empty());
  fill_rectangle(2, 3, 3, 3, 0x0700);
  Points border, inside;
  for (i32 y = 2; y < 5; y++)
    for (i32 x = 3; x < 6; x++) {
      if (x == 4 && y == 3)
        EXPECT_EQ(at(x, y), 0x0011);
      else
        EXPECT_EQ(at(x, y), 0x0700);
    }
  EXPECT_EQ(written().size(), 9u);
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  fill_rectangle(0, 0, H, W, 0x0700);   // the whole output
  EXPECT_EQ(written().size(), (size_t)(W * H));
  EXPECT_TRUE(gaps_untouched());
}

TEST_F(MemoryOutput, ImageCopyCentringAndTransparency) {
  u16 img_pixels[4 * 4];
  for (i32 i = 0; i < 16; i++) img_pixels[i] = (i % 3 == 0) ? 0 : (u16)(0x100 + i);
  Image img{};
  img.Width = 4;
  img.Height = 4;
  img.Bmp = img_pixels;
  draw_image_at(0, 0, &img, 3, 0);   // centred on (0, 0): (-2, -2) becomes (0, 0)
  for (i32 y = 0; y < 4; y++)
    for (i32 x = 0; x < 4; x++) {
      u16 v = img_pixels[y * 4 + x];
      EXPECT_EQ(at(x, y), v ? v : 0x1234) << x << "," << y;
    }
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  draw_image_at(6, 6, &img, 2, 0);   // opaque, centred: from (4, 4)
  for (i32 y = 0; y < 4; y++)
    for (i32 x = 0; x < 4; x++) EXPECT_EQ(at(4 + x, 4 + y), img_pixels[y * 4 + x]);
  // Placed partly outside: only what lies inside is written.
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  draw_image_at(W - 2, H - 1, &img, 0, 0);
  EXPECT_EQ(written().size(), 2u);
  EXPECT_EQ(at(14, 9), 0);   // opaque: the zero pixel is copied
  EXPECT_EQ(at(15, 9), img_pixels[1]);
  EXPECT_TRUE(gaps_untouched());
}

TEST_F(MemoryOutput, FramesThroughTheLineSlot) {
  draw_rectangle_unclipped(0x0300, 2, 1, 6, 4);
  Points expected;
  for (i32 x = 2; x <= 6; x++) expected.insert({x, 1}), expected.insert({x, 4});
  for (i32 y = 1; y <= 4; y++) expected.insert({2, y}), expected.insert({6, y});
  EXPECT_EQ(written(), expected);
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  fill_box(0x0300, 1, 1, 3, 2);
  EXPECT_EQ(written(), (Points{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  draw_octagon_frame(0x0300, 0, 0, 6, 6);
  Points oct = written();
  EXPECT_EQ(oct.count({0, 0}), 0u);   // corners cut
  EXPECT_EQ(oct.count({1, 1}), 1u);   // the diagonal
  EXPECT_EQ(oct.count({3, 0}), 1u);
  EXPECT_EQ(oct.count({6, 3}), 1u);
}

TEST_F(MemoryOutput, ClippedLinesAndRoundedFrames) {
  set_window(0, 0, 0, 0, W, H, 0);
  select_window(0);
  draw_clipped_line(DOTTED_COLOR, 2, 3, 6, 3);   // 88 selects the dotted line
  const u16 F = Foreground_Color;
  EXPECT_EQ(at(2, 3), 0xFFFF);
  EXPECT_EQ(at(3, 3), F);
  EXPECT_EQ(at(4, 3), 0);
  EXPECT_EQ(at(5, 3), 0);
  EXPECT_EQ(at(6, 3), F);
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  draw_rounded_rectangle(0x0300, 1, 1, 5, 4);
  Points expected;
  for (i32 x = 2; x <= 4; x++) expected.insert({x, 1}), expected.insert({x, 4});
  for (i32 y = 2; y <= 3; y++) expected.insert({1, y}), expected.insert({5, y});
  EXPECT_EQ(written(), expected);   // the four corners stay empty
  std::fill(pixels.begin(), pixels.end(), 0x1234);
  draw_rectangle(0x0300, 1, 1, 5, 4);
  EXPECT_EQ(written().size(), 14u);
}

TEST_F(MemoryOutput, GaugeFillsTheFraction) {
  // Half of (x2 - x1) = 8 is 4: the bar runs over x 0..4.
  draw_gauge(0x0001, 0x0002, 1 << 29, 0, 0, 8, 0);
  for (i32 x = 0; x <= 8; x++) EXPECT_EQ(at(x, 0), x <= 4 ? 0x0002 : 0x0001) << x;
  draw_gauge(0x0001, 0x0002, 0, 0, 1, 8, 1);
  for (i32 x = 0; x <= 8; x++) EXPECT_EQ(at(x, 1), 0x0001) << x;
}

}  // namespace
