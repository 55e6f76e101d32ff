// Palette ramps, screen pixels of the numbered colours and colour cycles.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/palette.h"
#include "platform/display.h"
#include "platform/timer.h"

namespace {

// Checks the 256-entry colour table built for a brightness level, the display pixels derived from
// it and the colour cycles whose entries start at 235. The fixture sets the shifts first because
// the pixels are packed with them, and each test builds the tables before reading them. A cycle
// holds palette indexes and a current step; advancing it puts the colour at the new step into its
// own entry. This state is global and outlives a test.
struct PaletteTest : ::testing::Test {
  void SetUp() override {
    Red_Shift = 11;
    Green_Shift = 6;
    Blue_Shift = 0;
  }
};

// Entry 0 lies before the ramps, hence the 1, and each base colour takes 18 shades: base 2, shade
// 14 is 1 + 36 + 14 = 51.
i32 entry(i32 base, i32 shade) { return 1 + 18 * base + shade; }

// Shades 0, 14 and 17 pin each ramp to its three base colours, percentages scaled to 0..63 with
// the fraction dropped, so 10 becomes 630 / 100 = 6.
TEST_F(PaletteTest, LevelTenRampsRunFromDarkThroughFullToHighlight) {
  build_brightness_tables(10);
  for (i32 b = 0; b < NOF_BASE_COLORS; b++) {
    for (i32 k = 0; k < 3; k++) {
      EXPECT_EQ(Palette[entry(b, 0)][k], (u8)(Base_Color[b][0][k] * 63 / 100)) << b << " " << k;
      EXPECT_EQ(Palette[entry(b, 14)][k], (u8)(Base_Color[b][1][k] * 63 / 100)) << b << " " << k;
      EXPECT_EQ(Palette[entry(b, 17)][k], (u8)(Base_Color[b][2][k] * 63 / 100)) << b << " " << k;
    }
  }
  // The grey ramp of base 0, worked out by hand from the ramp formula.
  const u8 grey[18] = {5, 8, 11, 14, 17, 20, 23, 26, 28, 32, 35, 38, 40, 44, 47, 52, 57, 63};
  for (i32 s = 0; s < 18; s++) EXPECT_EQ(Palette[entry(0, s)][0], grey[s]) << s;
  for (i32 i : {0, 254, 255}) EXPECT_EQ(get_palette_entry(i), 0u) << i;
  EXPECT_EQ(get_palette_entry(entry(2, 14)), 63u | (6u << 8) | (6u << 16));   // full red 100, 10, 10
}

// Dividing by 100 instead of 63 means that the brightest entry gives 19 in a 5-bit component, not
// 31.
TEST_F(PaletteTest, ScreenPixelsDivideBySixtyThreeHundredths) {
  build_brightness_tables(10);
  // Entry (63, 63, 63) gives 63 * 31 / 100 = 19 in each component.
  u16 white = Palette_Pixel[entry(0, 17)];
  EXPECT_EQ((white >> 11) & 31, 19);
  EXPECT_EQ((white >> 6) & 31, 19);
  EXPECT_EQ(white & 31, 19);
  EXPECT_EQ(Palette_Pixel[0], 0);
  // Red of entry 14 of base 2: trunc(100 * 0.63) = 63 -> 19; green 6 -> 1.
  u16 red = Palette_Pixel[entry(2, 14)];
  EXPECT_EQ(red, (u16)((19 << 11) | (1 << 6) | 1));
}

TEST_F(PaletteTest, LevelsOutsideOneToTenAreClamped) {
  // The ramps, entries 0..234 (the cycle entries follow the previous pixels).
  const size_t ramps = 235 * 3;
  u8 low[256][3], high[256][3];
  build_brightness_tables(1);
  memcpy(low, Palette, sizeof low);
  build_brightness_tables(10);
  memcpy(high, Palette, sizeof high);
  EXPECT_NE(memcmp(low, high, ramps), 0);   // level 1 darkens the ramps
  build_brightness_tables(0);
  EXPECT_EQ(memcmp(low, Palette, ramps), 0);
  build_brightness_tables(11);
  EXPECT_EQ(memcmp(high, Palette, ramps), 0);
}

TEST_F(PaletteTest, CyclesStartInPhaseAndKeepIndexesInsideThePalette) {
  build_brightness_tables(10);
  build_brightness_tables(10);   // the second build reads the pixels of the first
  const u16 ten[10] = {133, 130, 127, 124, 121, 118, 117, 116, 125, 129};
  // Cycles 0 to 9 share one list of indexes and differ in their starting step, so neighbours show
  // neighbouring colours of it.
  for (i32 c = 0; c <= 9; c++) {
    EXPECT_EQ(Color_Cycle[c].Count, 10);
    EXPECT_EQ(Color_Cycle[c].Step, c);
    for (i32 i = 0; i < 10; i++) EXPECT_EQ(Color_Cycle[c].Index[i], ten[i]);
  }
  // These start in reverse order, at steps 5 down to 0, inside their six entries.
  for (i32 c = 10; c <= 15; c++) EXPECT_EQ(Color_Cycle[c].Step, 15 - c);
  const i32 counts[19] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 6, 6, 6, 6, 6, 6, 6, 4, 8};
  for (i32 c = 0; c < NOF_COLOR_CYCLES; c++) {
    EXPECT_EQ(Color_Cycle[c].Count, counts[c]);
    for (i32 i = 0; i < Color_Cycle[c].Count; i++) EXPECT_LT(Color_Cycle[c].Index[i], 256) << c;
    const u8 *want = Palette[Color_Cycle[c].Index[Color_Cycle[c].Step]];
    EXPECT_EQ(memcmp(Palette[235 + c], want, 3), 0) << c;
  }
  // v = low byte of pixel 50; cycle 10's indexes are v, v - 4, v - 12 ... modulo 256.
  i32 v = Palette_Pixel[50] & 0xFF;
  // The mask wraps a negative difference back into the palette: a v of 5 would give -7 & 255 =
  // 249.
  EXPECT_EQ(Color_Cycle[10].Index[2], (u16)((v - 12) & 255));
  EXPECT_EQ(Color_Cycle[18].Index[0], (u16)((Palette_Pixel[68] + 4) & 255));
}

TEST_F(PaletteTest, AdvancingCyclesWrapsAndShowsTheNewColour) {
  build_brightness_tables(10);
  stop_color_cycling();
  EXPECT_EQ(Color_Cycling_Changed, 0);
  Palette[254][0] = 9;
  u16 steps[NOF_COLOR_CYCLES];
  for (i32 c = 0; c < NOF_COLOR_CYCLES; c++) steps[c] = Color_Cycle[c].Step;
  // An advance of zero moves no step, yet still blackens entry 254 and raises the changed flag.
  advance_color_cycling(0);
  for (i32 c = 0; c < NOF_COLOR_CYCLES; c++) EXPECT_EQ(Color_Cycle[c].Step, steps[c]);
  EXPECT_EQ(Palette[254][0], 0);
  EXPECT_EQ(Color_Cycling_Changed, 1);

  ASSERT_EQ(Color_Cycle[9].Step, 9);
  advance_color_cycling(1);   // cycle 9 wraps from step 9 to 0, index 133
  EXPECT_EQ(Color_Cycle[9].Step, 0);
  EXPECT_EQ(memcmp(Palette[235 + 9], Palette[133], 3), 0);
  advance_color_cycling(3);
  EXPECT_EQ(Color_Cycle[9].Step, 3);
  // One step and then three make a full turn of this cycle's four entries, so it is back at step
  // 0.
  EXPECT_EQ(Color_Cycle[17].Step, (0 + 4) % 4);
  EXPECT_EQ(memcmp(Palette[235 + 9], Palette[124], 3), 0);
  update_animations();
  EXPECT_EQ(Color_Cycling_Changed, 0);
}

TEST_F(PaletteTest, AStepTakesAtMostFourCountedSteps) {
  build_brightness_tables(10);
  u16 step = Color_Cycle[0].Step;
  Color_Cycling_On = 1;
  Color_Cycle_Steps = 5;
  Face_Sequence_Steps = 5;
  // Of five counted steps four are taken, and one stays counted for the next call.
  step_animations();
  EXPECT_EQ(Color_Cycle_Steps.load(), 1);
  EXPECT_EQ(Face_Sequence_Steps.load(), 1);
  EXPECT_EQ(Color_Cycle[0].Step, (step + 4) % 10);
  Color_Cycling_On = 0;   // cycling off: the cycle steps wait
  Color_Cycle_Steps = 3;
  // Face steps do not depend on Color_Cycling_On, so the one left over is taken here.
  step_animations();
  EXPECT_EQ(Color_Cycle_Steps.load(), 3);
  EXPECT_EQ(Face_Sequence_Steps.load(), 0);
  Color_Cycling_On = 1;
  Color_Cycle_Steps = 0;
}

}  // namespace
