// The twelve windows: definition, cutting to the output, selection.
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"

namespace {

using gfx_test::read_log;

// Each test gets its own log folder, a 64 x 48 buffer of 16-bit pixels as the output (128 bytes a
// line) and a fresh window table. A test defines windows with set_window, then reads Window_Table,
// the log or the pixels. Drawing and hit tests work on the selected window, so select_window comes
// before clear_window and point_in_window.
struct Windows : ::testing::Test {
  gfx_test::TestDir here_;
  std::vector<u16> pixels = std::vector<u16>(64 * 48, 0);
  void SetUp() override {
    set_graphic_output((u8 *)pixels.data(), 64, 48, 128);
    empty_log_file();
    init_windows();
  }
};

TEST_F(Windows, InnerRectangleWithAndWithoutBorder) {
  // Left, top, width, height and border flag follow the colour. The outer rectangle is x 10..29, y
  // 5..14; a border takes one pixel from each side.
  set_window(3, 0x1F, 10, 5, 20, 10, 1);
  const Window &w = Window_Table[3];
  EXPECT_EQ(w.Active, 1u);
  EXPECT_EQ(w.Left, 11);
  EXPECT_EQ(w.Top, 6);
  EXPECT_EQ(w.Right, 28);
  EXPECT_EQ(w.Bottom, 13);
  EXPECT_EQ(w.Center_X, 20);
  EXPECT_EQ(w.Center_Y, 10);
  // The _9 fields hold the same inner edges with nine fraction bits.
  EXPECT_EQ(w.Left_9, 11 << 9);
  EXPECT_EQ(w.Bottom_9, 13 << 9);
  set_window(4, 0x1F, 10, 5, 20, 10, 0);
  EXPECT_EQ(Window_Table[4].Left, 10);
  EXPECT_EQ(Window_Table[4].Right, 29);
  EXPECT_EQ(Window_Table[4].Bottom, 14);
}

TEST_F(Windows, NumberOutOfRangeIsRefused) {
  // The last valid entry is compared byte for byte, since a write for number 12 would land just
  // behind it.
  Window before = Window_Table[11];
  set_window(12, 0x1F, 0, 0, 10, 10, 1);
  set_window(-1, 0x1F, 0, 0, 10, 10, 1);
  EXPECT_NE(read_log().find("Too many window 12 max = 11 "), std::string::npos);
  EXPECT_EQ(memcmp(&before, &Window_Table[11], sizeof before), 0);
}

TEST_F(Windows, RectanglePastTheOutputIsReportedAndCut) {
  // 50 + 30 passes 64, so the width becomes 14; 40 + 20 passes 48, so the height becomes 8. The
  // log shows the sizes asked for.
  set_window(2, 0x1F, 50, 40, 30, 20, 0);
  EXPECT_NE(read_log().find("set_window MaxXY = 63 47 Win: 2 sxy 50 40 lxy 30 20"), std::string::npos);
  const Window &w = Window_Table[2];
  EXPECT_EQ(w.X, 50);
  EXPECT_EQ(w.Width, 14);
  EXPECT_EQ(w.Y, 40);
  EXPECT_EQ(w.Height, 8);
  EXPECT_EQ(w.Right, 63);
  EXPECT_EQ(w.Bottom, 47);
}

TEST_F(Windows, SelectionIgnoresInactiveWindows) {
  set_window(1, 0x1F, 4, 4, 10, 10, 1);
  select_window(1);
  EXPECT_EQ(Selected_Window.Number, 1);
  EXPECT_EQ(Current_Window, &Window_Table[1]);
  EXPECT_EQ(Selected_Window.Face_Clip_Rect.Left, 5 << 9);
  EXPECT_EQ(Selected_Window.Face_Clip_Rect.Right, 12 << 9);
  select_window(5);    // never defined
  select_window(12);   // no such window
  EXPECT_EQ(Selected_Window.Number, 1);
  // The inner rectangle is 5..12 with both ends included; the border pixels at 4 and 13 count as
  // outside.
  EXPECT_EQ(point_in_window(5, 5), 1);
  EXPECT_EQ(point_in_window(4, 5), 0);
  EXPECT_EQ(point_in_window(12, 12), 1);
  EXPECT_EQ(point_in_window(13, 12), 0);
  save_current_window();
  set_window(6, 0, 0, 0, 8, 8, 0);
  select_window(6);
  restore_current_window();
  EXPECT_EQ(Selected_Window.Number, 1);
  // The colour must reach both the table entry and the selected copy.
  set_window_color(0x0400);
  EXPECT_EQ(Window_Table[1].Color, 0x0400);
  EXPECT_EQ(Selected_Window.Color, 0x0400);
}

TEST_F(Windows, ClearWindowOnAMemoryOutput) {
  Background_Color = 0x0011;
  set_window(1, 0x0700, 2, 3, 5, 4, 1);
  select_window(1);
  clear_window();
  for (i32 y = 3; y < 7; y++)
    for (i32 x = 2; x < 7; x++) {
      bool edge = x == 2 || x == 6 || y == 3 || y == 6;
      EXPECT_EQ(pixels[y * 64 + x], edge ? 0x0700 : 0x0011) << x << "," << y;
    }
  // The pixel just above the window's corner keeps its 0.
  EXPECT_EQ(pixels[2 * 64 + 2], 0);
  set_window(2, 0x0700, 10, 10, 4, 4, 0);   // no border: all background
  select_window(2);
  clear_window();
  for (i32 y = 10; y < 14; y++)
    for (i32 x = 10; x < 14; x++) EXPECT_EQ(pixels[y * 64 + x], 0x0011);
}

}  // namespace
