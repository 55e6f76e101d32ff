// Fonts and text: font selection, cursor rules, glyph drawing in the four
// modes, the print placements and the real font files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "graphics/messages.h"

namespace {

// A memory output with a guard band of sentinel pixels after it.
struct TextOutput : ::testing::Test {
  static constexpr u16 SENTINEL = 0x1234;
  // Packed 5-5-5 with the shifts that SetUp sets. FG, BG and SENTINEL all differ, so a pixel shows
  // whether ink, paper or nothing was written to it.
  static constexpr u16 FG = (31 << 10) | (20 << 5) | 3;
  static constexpr u16 BG = (2 << 10) | (4 << 5) | 6;
  std::vector<u16> pixels;
  i32 width = 0, height = 0;

  void SetUp() override {
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    use_output(64, 32);
  }
  // Makes a new output with a pitch of w * 2 bytes. assign can move the vector's memory, so the
  // address is handed over after it. The tests call set_font next, which works out the row and
  // column limits from the new size.
  void use_output(i32 w, i32 h) {
    width = w;
    height = h;
    pixels.assign((size_t)w * h + 64, SENTINEL);
    set_graphic_output((u8 *)pixels.data(), w, h, w * 2);
  }
  u16 at(i32 x, i32 y) const { return pixels[(size_t)y * width + x]; }
};

// Puts a test glyph into font 2 (8 x 8): an 8-row pattern, MSB leftmost.
const u8 TEST_GLYPH[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};
// Font_Table counts from 0, so font 2 is entry 1, and each glyph takes 8 bytes there. The pattern
// overwrites shared font data and nothing here puts the old glyph back.
void install_test_glyph(i32 code) {
  memcpy(Font_Table[1].Data + code * 8, TEST_GLYPH, 8);
}
// Bit 7 is x = 0: row 4 holds 0xF0, so x 0..3 are ink and 4..7 paper. Both arguments must lie in
// 0..7.
bool test_ink(i32 x, i32 y) { return TEST_GLYPH[y] & (0x80 >> x); }

TEST_F(TextOutput, SetFontSelectsTheTableFontAndResetsModeAndCursor) {
  struct Case { i32 n, font, w, h; } cases[] = {
    {0, 2, 8, 8}, {8, 2, 8, 8}, {-1, 2, 8, 8}, {1, 1, 5, 7}, {3, 3, 8, 10},
    {4, 4, 8, 12}, {5, 5, 10, 12}, {6, 6, 10, 14}, {7, 7, 16, 16},
  };
  for (const Case &c : cases) {
    // Leaves mode 3 and a cursor away from the origin behind, so that the checks below can see
    // set_font reset them.
    set_font(2);
    set_text_mode(3);
    set_text_cursor(1, 1);
    set_font(c.n);
    EXPECT_EQ(Current_Font, c.font) << c.n;
    EXPECT_EQ(Char_Width, c.w) << c.n;
    EXPECT_EQ(Char_Height, c.h) << c.n;
    EXPECT_EQ(Font_Row_Bytes, c.w > 8 ? 2u : 1u) << c.n;
    EXPECT_EQ(Text_Mode, 0) << c.n;
    EXPECT_EQ(Graphic_Function.Draw_Char, &draw_char) << c.n;
    EXPECT_EQ(Text_Row, 0u);
    EXPECT_EQ(Text_Column, 0u);
    EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data());
    // The limits are last indexes, not counts: font 6 on 64 x 32 gives 64 / 10 - 1 = 5 and 32 / 14
    // - 1 = 1, so a partial cell at the edge is not used.
    EXPECT_EQ(Max_Text_Column, (u32)(64 / c.w - 1)) << c.n;
    EXPECT_EQ(Max_Text_Row, (u32)(32 / c.h - 1)) << c.n;
  }
  // Mode 5 does not exist and leaves mode 0 in force. The mode also picks the function behind
  // Draw_Char, so callers that go through the pointer follow it.
  set_text_mode(5);
  EXPECT_EQ(Text_Mode, 0);
  EXPECT_EQ(Graphic_Function.Draw_Char, &draw_char);
  set_text_mode(2);
  EXPECT_EQ(Graphic_Function.Draw_Char, &draw_char_additive);
}

TEST_F(TextOutput, NormalAndLargeFontsFollowTheVideoMode) {
  struct Case { i32 mode, normal, large; } cases[] = {{-1, 1, 2}, {0, 1, 2}, {1, 6, 7}, {2, 6, 7}, {3, 1, 2}};
  i32 saved = Video_Mode_No;
  for (const Case &c : cases) {
    Video_Mode_No = c.mode;
    set_normal_font();
    EXPECT_EQ(Current_Font, c.normal) << c.mode;
    set_large_font_transparent();
    EXPECT_EQ(Current_Font, c.large) << c.mode;
    EXPECT_EQ(Text_Mode, 3);
  }
  Video_Mode_No = saved;
}

// Modes 0 and 1 write the whole cell, modes 2 and 3 only the ink. Ink is the plain foreground
// except in mode 2, which mixes it with the pixel already there.
TEST_F(TextOutput, GlyphModesWriteInkPaperOrLeavePixels) {
  install_test_glyph('Z');
  for (i32 mode = 0; mode <= 3; mode++) {
    use_output(16, 8);
    for (i32 y = 0; y < 8; y++)
      for (i32 x = 0; x < 16; x++) pixels[(size_t)y * 16 + x] = (u16)((5 << 10) | (6 << 5) | 7);
    set_font(2);
    set_text_mode(mode);
    Foreground_Color = FG;
    Background_Color = BG;
    set_text_cursor_pixel(3, 0);
    Graphic_Function.Draw_Char('Z');
    for (i32 y = 0; y < 8; y++) {
      for (i32 x = 0; x < 16; x++) {
        u16 old = (u16)((5 << 10) | (6 << 5) | 7);
        u16 want = old;
        i32 gx = x - 3;
        if (gx >= 0 && gx < 8) {
          // With ink (31, 20, 3) on (5, 6, 7), red is 36 * 31 / 32 = 34 and is held at 31, green
          // is 26 * 31 / 32 = 25 and blue 10 * 31 / 32 = 9.
          if (test_ink(gx, y)) {
            // additive: each component (f + d) * 31 / 32, at most 31
            want = mode == 2 ? (u16)((((31 + 5) * 31 / 32 > 31 ? 31 : (31 + 5) * 31 / 32) << 10) |
                                     (((20 + 6) * 31 / 32) << 5) | ((3 + 7) * 31 / 32))
                             : FG;
          } else if (mode <= 1) {
            want = BG;
          }
        }
        EXPECT_EQ(at(x, y), want) << "mode " << mode << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(pixels[16 * 8], SENTINEL);
  }
}

// 31 * 31 / 32 is 30 in whole numbers, so full white over black stays one step short of white.
TEST_F(TextOutput, AdditiveWhiteOnBlackGivesThirty) {
  install_test_glyph('W');
  use_output(8, 8);
  std::fill(pixels.begin(), pixels.begin() + 64, 0);
  set_font_additive(2);
  Foreground_Color = 0x7FFF;
  Graphic_Function.Draw_Char('W');
  EXPECT_EQ(at(0, 0), (u16)((30 << 10) | (30 << 5) | 30));
  EXPECT_EQ(at(1, 0), 0);
}

TEST_F(TextOutput, CursorRulesOnA320By200Output) {
  use_output(320, 200);
  set_font(2);
  ASSERT_EQ(Max_Text_Row, 24u);
  ASSERT_EQ(Max_Text_Column, 39u);
  // Each coordinate is checked by itself: row 30 falls back to 0 while column 5 is kept, 5 * 8 * 2
  // = 80 bytes into the output.
  set_text_cursor(30, 5);   // row beyond the grid becomes 0
  EXPECT_EQ(Text_Row, 0u);
  EXPECT_EQ(Text_Column, 5u);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data() + 5 * 8 * 2);
  set_text_cursor(3, 40);   // column beyond the grid becomes 0
  EXPECT_EQ(Text_Column, 0u);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data() + 3 * 8 * 320 * 2);
  set_text_cursor(3, 0x10005);   // taken as 16 bits
  EXPECT_EQ(Text_Column, 5u);

  // The last column continues on the next row, the last row at the top left.
  set_text_cursor(0, 39);
  draw_char('x');
  EXPECT_EQ(Text_Row, 1u);
  EXPECT_EQ(Text_Column, 0u);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data() + 8 * 320 * 2);
  set_text_cursor(24, 39);
  draw_char('x');
  EXPECT_EQ(Text_Row, 0u);
  EXPECT_EQ(Text_Column, 0u);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data());

  // A pixel position rounds the cell up.
  set_text_cursor_pixel(9, 17);
  // 17 / 8 rounds up to row 3 and 9 / 8 to column 2, while the address stays exact, at pixel (9,
  // 17). That call takes x before y.
  EXPECT_EQ(Text_Row, 3u);
  EXPECT_EQ(Text_Column, 2u);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data() + (17 * 320 + 9) * 2);
}

// The limit here is the pixel where a whole glyph still fits, 640 - 10 = 630 across and 480 - 14 =
// 466 down, not the rounded-up cell.
TEST_F(TextOutput, PixelCursorBeyondTheLastCellGoesToZero) {
  use_output(640, 480);
  set_font(6);   // 10 x 14
  set_text_cursor_pixel(634, 0);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data());
  set_text_cursor_pixel(630, 466);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data() + (466 * 640 + 630) * 2);
  set_text_cursor_pixel(-1, 467);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data());
}

// Half of 63 - 100 is negative, so the start column is held at 0.
TEST_F(TextOutput, CentringALongTextStartsAtTheLeftEdge) {
  install_test_glyph('Q');
  use_output(512, 16);   // 64 columns of the 8-pixel font
  set_font(2);
  Foreground_Color = FG;
  Background_Color = BG;
  ASSERT_EQ(Max_Text_Column, 63u);
  std::string text(100, 'Q');
  print_centered_at_row(0, text.c_str());
  for (i32 x = 0; x < 8; x++) EXPECT_EQ(at(x, 4), test_ink(x, 4) ? FG : BG) << x;

  use_output(512, 16);
  set_font(2);
  print_centered_at_row(1, "QQ");   // (63 - 2) / 2 = column 30
  EXPECT_EQ(at(30 * 8, 8 + 4), test_ink(0, 4) ? FG : BG);
  EXPECT_EQ(at(30 * 8 - 1, 8 + 4), SENTINEL);
  print_right_aligned_at_row(0, "QQ");   // column 63 - 2
  EXPECT_EQ(at(61 * 8 + 4, 4), test_ink(4, 4) ? FG : BG);
  EXPECT_EQ(at(61 * 8 - 1, 4), SENTINEL);
}

// a and b fill columns 3 and 4 of row 1, the return goes to column 0 without a new row, and Q
// leaves the cursor at column 1.
TEST_F(TextOutput, CarriageReturnGoesBackToColumnZeroOfTheRow) {
  install_test_glyph('Q');
  use_output(64, 16);
  set_font(2);
  Foreground_Color = FG;
  Background_Color = BG;
  print_text_at_cell(1, 3, "ab\rQ");
  EXPECT_EQ(Text_Row, 1u);
  EXPECT_EQ(Text_Column, 1u);
  for (i32 x = 0; x < 8; x++) EXPECT_EQ(at(x, 8 + 4), test_ink(x, 4) ? FG : BG);
}

TEST_F(TextOutput, PrintInWindowKeepsTextInsideTheWindow) {
  install_test_glyph('Q');
  use_output(200, 60);
  set_font(2);
  Foreground_Color = FG;
  Background_Color = BG;
  set_window(3, 0, 20, 10, 60, 30, 0);   // inner rectangle x 20..79, y 10..39
  select_window(3);
  std::vector<u16> before = pixels;
  print_in_window(20, 20, "%s", "QQQQ");   // x on the left edge: nothing
  EXPECT_EQ(pixels, before);
  print_in_window(30, 38, "%s", "QQ");     // too low: nothing
  EXPECT_EQ(pixels, before);
  print_in_window(30, 20, "%s", "QQQQQQQQQQQQ");   // cut to (79 - 30) / 8 = 6 characters
  for (i32 x = 30; x < 30 + 6 * 8; x++) EXPECT_NE(at(x, 20 + 4), SENTINEL) << x;
  for (i32 x = 30 + 6 * 8; x < 200; x++) EXPECT_EQ(at(x, 20 + 4), SENTINEL) << x;
}

// While On_Timer_Thread is set, the five formatted prints must leave the output alone. The flag is
// global and has to be cleared before the last print can draw.
TEST_F(TextOutput, FormattedPrintsDrawNothingOnTheTimerThread) {
  set_font(2);
  Foreground_Color = FG;
  Background_Color = BG;
  set_window(2, 0, 0, 0, 64, 32, 0);
  select_window(2);
  On_Timer_Thread = 1;
  print_at_pixel(0, 0, "%s", "AB");
  print_at_cell(1, 1, "%d", 42);
  print_at_cursor("%s", "x");
  print_in_window(8, 8, "%s", "AB");
  print_last_row("%s", "AB");
  On_Timer_Thread = 0;
  for (u16 p : pixels) EXPECT_EQ(p, SENTINEL);
  print_at_cell(1, 1, "%d", 42);   // the main thread draws
  EXPECT_EQ(at(8, 8 + 7), BG);
}

// A 16 x 16 glyph does not fit into 4 x 4 pixels, and 4 / 16 - 1 gives no valid last row or
// column. Nothing may be written, guard band included.
TEST_F(TextOutput, OutputSmallerThanACellIsNeverWrittenPast) {
  use_output(4, 4);
  set_font(7);
  Foreground_Color = FG;
  Background_Color = BG;
  print_text_at_pixel(0, 0, "AB");
  print_text_at_cell(0, 0, "AB");
  print_centered("AB");
  for (u16 p : pixels) EXPECT_EQ(p, SENTINEL);
}

TEST_F(TextOutput, ClearTextRowAndClearScreenUseTheBackground) {
  use_output(32, 16);
  set_font(2);
  Background_Color = BG;
  clear_text_row(1);
  for (i32 x = 0; x < 32; x++) {
    EXPECT_EQ(at(x, 0), SENTINEL);
    EXPECT_EQ(at(x, 12), BG);
  }
  set_text_cursor(1, 2);
  clear_screen();
  EXPECT_EQ(Text_Cursor_Address, (u8 *)pixels.data());
  for (i32 i = 0; i < 32 * 16; i++) EXPECT_EQ(pixels[i], BG);
}

// ---------------------------------------------------------------- real fonts

// One glyph design read from a glyph source, as a person drew it.
struct GlyphSource {
  i32 width = 0, height = 0;
  std::vector<std::string> glyph[256];
};

// Reads lines of three kinds: a size, a glyph code that opens a new glyph, and pixel rows of # and
// . that go to the glyph opened last. Other lines are skipped.
GlyphSource read_glyph_source(const std::string &name) {
  GlyphSource src;
  FILE *f = fopen(name.c_str(), "r");
  EXPECT_TRUE(f) << name;
  if (!f) return src;
  char line[256];
  i32 current = -1;
  while (fgets(line, sizeof line, f)) {
    line[strcspn(line, "\r\n")] = 0;
    if (sscanf(line, "size %d %d", &src.width, &src.height) == 2) continue;
    if (sscanf(line, "glyph %d", &current) == 1) continue;
    // An empty line would pass the strspn test with 0 == 0, so it is ruled out first.
    if (current >= 0 && line[0] && strspn(line, "#.") == strlen(line)) src.glyph[current].push_back(line);
  }
  fclose(f);
  return src;
}

// load_font looks for its file in the working folder, which belongs to the whole process, so SetUp
// moves to the built data and TearDown goes back.
struct FontFiles : TextOutput {
  char saved_dir[4096];
  void SetUp() override {
    TextOutput::SetUp();
    ASSERT_TRUE(getcwd(saved_dir, sizeof saved_dir));
    ASSERT_EQ(change_working_folder(KV_BUILD_DATA_DIR), 0);
  }
  void TearDown() override {
    EXPECT_EQ(change_working_folder(saved_dir), 0);
  }
};

TEST_F(FontFiles, EveryFontHoldsItsDesignAtTheRightCodes) {
  const std::string dir = std::string(KV_TEST_DATA_DIR) + "/../../data/fonts/";
  GlyphSource small = read_glyph_source(dir + "glyphs5x7.txt");
  GlyphSource large = read_glyph_source(dir + "glyphs8x8.txt");
  ASSERT_EQ(small.width, 5);
  ASSERT_EQ(large.width, 8);
  // font, design, scale, last code in the file
  struct Case { i32 font; const GlyphSource *src; i32 scale; i32 last; } cases[] = {
    {1, &small, 1, 191}, {2, &large, 1, 255}, {3, &large, 1, 191}, {4, &large, 1, 191},
    {5, &large, 1, 191}, {6, &large, 1, 191}, {7, &large, 2, 191},
  };
  const i32 codes[] = {32, 'A', 'g', 'z', '0', '~', 130, 131, 133, 135, 136, 137, 138, 139,
                       140, 147, 150, 151};
  for (const Case &c : cases) {
    ASSERT_EQ(load_font(c.font), 1) << c.font;
    const Font_Info &font = Font_Table[c.font - 1];
    i32 dw = c.src->width * c.scale, dh = c.src->height * c.scale;
    // The design sits in the middle of the cell: 8 x 8 in font 6, 10 x 14, gives left 1 and top 3.
    // Font 7 doubles it to 16 x 16 and has no margin.
    i32 left = (font.Width - dw) / 2, top = (font.Height - dh) / 2;
    for (i32 code : codes) {
      const std::vector<std::string> &rows = c.src->glyph[code];
      ASSERT_EQ((i32)rows.size(), c.src->height) << "font " << c.font << " code " << code;
      const u8 *glyph = font.Data + code * font.Row_Bytes * font.Height;
      for (i32 y = 0; y < font.Height; y++) {
        for (i32 x = 0; x < font.Width; x++) {
          i32 sx = x - left, sy = y - top;
          bool ink = sx >= 0 && sy >= 0 && sx < dw && sy < dh && rows[sy / c.scale][sx / c.scale] == '#';
          bool bit = glyph[y * font.Row_Bytes + x / 8] & (0x80 >> (x % 8));
          EXPECT_EQ(bit, ink) << "font " << c.font << " code " << code << " at " << x << "," << y;
        }
      }
    }
    // Codes below 32 and after the file's last glyph stay blank.
    for (i32 code : {0, 5, 31, c.last + 1}) {
      // Font 2 runs to code 255, so its c.last + 1 has no glyph in the table.
      if (code > 255) continue;
      const u8 *glyph = font.Data + code * font.Row_Bytes * font.Height;
      for (i32 i = 0; i < font.Row_Bytes * font.Height; i++) EXPECT_EQ(glyph[i], 0) << c.font << " " << code;
    }
  }
}

TEST_F(FontFiles, AControlCodeDrawsAnEmptyCellInTheBackground) {
  ASSERT_EQ(load_font(6), 1);
  use_output(20, 14);
  set_font_solid(6);
  Foreground_Color = FG;
  Background_Color = BG;
  print_text_at_pixel(0, 0, "\x05");
  for (i32 y = 0; y < 14; y++)
    for (i32 x = 0; x < 20; x++) EXPECT_EQ(at(x, y), x < 10 ? BG : SENTINEL);
}

TEST_F(FontFiles, MissingOrShortFontStaysBlank) {
  char dir[] = "/tmp/kvfontXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  ASSERT_EQ(change_working_folder(dir), 0);
  EXPECT_EQ(load_font(1), 0);
  for (i32 i = 0; i < 256 * 7; i++) ASSERT_EQ(Font_Table[0].Data[i], 0);
  FILE *f = fopen("font57.fon", "wb");
  ASSERT_TRUE(f);
  // 100 bytes of 0xFF are too few for the font; a loader that kept what it had read would leave
  // nonzero bytes behind.
  std::vector<u8> part(100, 0xFF);
  fwrite(part.data(), 1, part.size(), f);
  fclose(f);
  EXPECT_EQ(load_font(1), 0);
  for (i32 i = 0; i < 256 * 7; i++) ASSERT_EQ(Font_Table[0].Data[i], 0);
  remove("font57.fon");
  // rmdir takes only an empty folder, so the files go first; remove simply fails for one that is
  // not there.
  remove("prepkv.dat");
  remove("error.out");
  ASSERT_EQ(change_working_folder(KV_BUILD_DATA_DIR), 0);
  rmdir(dir);
}

}  // namespace
