// Colour arithmetic and pixel merging, under both 16-bit layouts so that no
// function assumes where a component sits.
#include <gtest/gtest.h>

#include "graphics/colors.h"
#include "platform/display.h"

namespace {

struct Layout { i32 r, g, b; const char *name; };
const Layout LAYOUTS[] = {{10, 5, 0, "5-5-5"}, {11, 6, 0, "5-6-5"}};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Layout.
// Failures then show the layout's name instead of raw bytes.
void PrintTo(const Layout &layout, std::ostream *os) { *os << layout.name; }

struct Colors : ::testing::TestWithParam<Layout> {
  void SetUp() override {
    Red_Shift = GetParam().r;
    Green_Shift = GetParam().g;
    Blue_Shift = GetParam().b;
  }
  // Reads the shifts at run time, so the same expected values serve both layouts. Components must
  // be 0..31, as nothing is clamped; in 5-6-5 the lowest green bit stays 0.
  static u16 rgb(i32 r, i32 g, i32 b) {
    return (u16)((r << Red_Shift) | (g << Green_Shift) | (b << Blue_Shift));
  }
};

TEST_P(Colors, IntensityOfBlackWhiteAndRed) {
  EXPECT_EQ(color_intensity(rgb(0, 0, 0)), 0);
  EXPECT_EQ(color_intensity(rgb(31, 31, 31)), 100);
  EXPECT_EQ(color_intensity(rgb(31, 0, 0)), 58);   // 31 * 190 / 100
  EXPECT_EQ(color_intensity(rgb(0, 0, 10)), 19);
}

TEST_P(Colors, ComponentArithmetic) {
  // Results are truncated, not rounded. Normalizing (10, 5, 0) brings the largest component to 31
  // and the green to 5 * 31 / 10 = 15. Scaling 31 by 80 percent gives 24, and multiplying 20 by 15
  // gives 300 / 31 = 9. Pure red has intensity 58, so setting 29 gives 31 * 29 / 58 = 15.
  struct Case { const char *what; u16 got, want; } cases[] = {
    {"normalize (10,5,0)", normalize_color(rgb(10, 5, 0)), rgb(31, 15, 0)},
    {"normalize black", normalize_color(0), 0},
    {"scale 120", scale_color(rgb(20, 20, 20), 120), rgb(24, 24, 24)},
    {"scale 200", scale_color(rgb(20, 20, 20), 200), rgb(31, 31, 31)},
    {"scale 80", scale_color(rgb(20, 10, 31), 80), rgb(16, 8, 24)},
    {"scale negative stays inside its components", scale_color(rgb(20, 20, 20), -50), 0},
    {"average", average_colors(rgb(3, 10, 31), rgb(4, 0, 30)), rgb(3, 5, 30)},
    {"add", add_colors(rgb(20, 1, 5), rgb(20, 2, 5)), rgb(31, 3, 10)},
    {"subtract", subtract_colors(rgb(5, 5, 5), rgb(10, 0, 10)), rgb(0, 5, 0)},
    {"multiply", multiply_colors(rgb(31, 10, 20), rgb(31, 31, 15)), rgb(31, 10, 9)},
    {"set intensity", set_color_intensity(rgb(31, 0, 0), 29), rgb(15, 0, 0)},
    {"set intensity of black", set_color_intensity(0, 50), 0},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_P(Colors, DarkerAndBrighterBreakTiesDifferently) {
  u16 a = rgb(31, 0, 0), b = rgb(0, 31, 0);   // equal intensity
  // On a tie the darker choice keeps its first argument and the brighter one its second, so the
  // argument order matters to callers.
  EXPECT_EQ(darker_color(a, b), a);
  EXPECT_EQ(brighter_color(a, b), b);
  u16 dim = rgb(5, 5, 5), lit = rgb(25, 25, 25);
  EXPECT_EQ(darker_color(lit, dim), dim);
  EXPECT_EQ(darker_color(dim, lit), dim);
  EXPECT_EQ(brighter_color(lit, dim), lit);
  EXPECT_EQ(brighter_color(dim, lit), lit);
}

TEST_P(Colors, MergeOperations) {
  u16 p = rgb(5, 5, 5);
  u16 grey = rgb(10, 10, 10);
  // A colour of 0 means no colour for AVG and MSK, and the pixel comes back as it was, even when
  // it is 0. SUB and MUL results that come out as zero become (1,1,1) instead. For CL1, 31 * 32 /
  // 58 gives 17; for IN1, 31 * 30 / 100 gives 9.
  struct Case { i32 op; u16 pixel, color, want; const char *what; } cases[] = {
    {0, p, 0, p, "AVG without colour"},
    {0, 0, 0, 0, "AVG of a zero pixel without colour"},
    {0, rgb(10, 20, 30), rgb(20, 0, 30), rgb(15, 10, 30), "AVG"},
    {1, rgb(30, 1, 0), rgb(5, 1, 0), rgb(31, 2, 0), "ADD"},
    {2, p, grey, rgb(1, 1, 1), "SUB to zero becomes (1,1,1)"},
    {2, grey, p, p, "SUB"},
    {3, p, 0, p, "MSK without colour"},
    {3, 0, 0, 0, "MSK of a zero pixel without colour"},
    {3, p, grey, grey, "MSK"},
    {4, p, grey, p, "MIN"},
    {5, p, grey, grey, "MAX"},
    {6, rgb(1, 1, 1), rgb(1, 1, 1), rgb(1, 1, 1), "MUL to zero becomes (1,1,1)"},
    {6, rgb(31, 31, 31), grey, grey, "MUL"},
    // CL1: the pixel's hue (31,0,0) at the colour's intensity 32 (grey 10)
    {7, rgb(10, 0, 0), grey, rgb(17, 0, 0), "CL1"},
    // CL2: the colour's hue (0,31,0) at the pixel's intensity 15 (grey 5)
    {8, p, rgb(0, 4, 0), rgb(0, 7, 0), "CL2"},
    // IN1: hue (31,31,31) at 15 * 100 / 50 = 30
    {11, p, rgb(31, 31, 31), rgb(9, 9, 9), "IN1"},
  };
  for (const Case &c : cases) EXPECT_EQ(merge_pixel(c.op, c.pixel, c.color), c.want) << c.what;
}

TEST_P(Colors, MergeOperationNamesAreInTableOrder) {
  const char *names[] = {"AVG", "ADD", "SUB", "MSK", "MIN", "MAX", "MUL",
                         "CL1", "CL2", "VA1", "VA2", "IN1", "IN2"};
  // The operation numbers used in MergeOperations are indices into this table, such as 7 for CL1
  // and 11 for IN1. A new operation needs its name added above, or the loop reads past the array.
  for (i32 i = 0; i < NOF_MERGE_OPERATIONS; i++) EXPECT_STREQ(Merge_Operation_Name[i], names[i]);
}

// Test names may hold only letters, digits and underscores, so "5-5-5" cannot serve. They must
// also differ, so a third layout needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Layouts, Colors, ::testing::ValuesIn(LAYOUTS),
                         [](const auto &info) { return std::string(info.param.r == 10 ? "Rgb555" : "Rgb565"); });

TEST(Pcx, RunsAreCutAtTheEndOfTheRow) {
  FILE *f = tmpfile();
  ASSERT_TRUE(f);
  // A byte with its top two bits set is a run whose length is in the low six bits. The run of 5
  // and the literal 9 fill six of the seven pixels, so the run of 3 writes just one 4.
  const unsigned char bytes[] = {0xC5, 7, 9, 0xC3, 4, 0xC2, 1};   // run of 5, literal, run of 3 ...
  fwrite(bytes, 1, sizeof bytes, f);
  // C requires a repositioning call between writing and reading on one stream, and the decoder has
  // to start at the first byte.
  rewind(f);
  // The eighth element lies past the 7-pixel row and shows any write beyond its end.
  u16 row[8] = {0, 0, 0, 0, 0, 0, 0, 0xBEEF};
  decode_pcx_line(row, 7, f);
  const u16 want[8] = {7, 7, 7, 7, 7, 9, 4, 0xBEEF};
  for (i32 i = 0; i < 8; i++) EXPECT_EQ(row[i], want[i]) << i;
  fclose(f);
}

}  // namespace
