// The output stack, selection of outputs and the sizes derived from them.
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/video.h"

namespace {

using gfx_test::read_log;

// Switches the library's global graphic output between memory buffers and the screen, then checks
// the globals that follow from it: buffer address, extents, row offsets, text cursor and scaled
// sizes. The fixture starts with an empty output stack, a 320 x 200 screen and two 100 x 60
// buffers. Pitches are in bytes, so 100 pixels of u16 take 200. An empty output stack, a null
// record or an image number out of range falls back to the screen, which shows as
// Graphic_Buffer_Is_Video being 1. This state outlives a test, so what SetUp does not reset is set
// or restored by the tests themselves.
struct Outputs : ::testing::Test {
  gfx_test::TestDir here_;
  std::vector<u16> a = std::vector<u16>(100 * 60, 0), b = std::vector<u16>(100 * 60, 0);
  std::vector<u16> screen = std::vector<u16>(320 * 200, 0);
  void SetUp() override {
    empty_log_file();
    Nof_Saved_Graphic_Output = 0;
    Current_Video_Mode.Buffer = screen.data();
    Current_Video_Mode.Width = 320;
    Current_Video_Mode.Height = 200;
    Current_Video_Mode.Line_Offset = 640;
    set_font(2);   // 8 x 8
  }
};

TEST_F(Outputs, SameSizeKeepsTheCursorOffsetOtherSizeHomesIt) {
  set_graphic_output((u8 *)a.data(), 100, 60, 200);
  set_text_cursor(2, 3);
  ptrdiff_t offset = Text_Cursor_Address - (u8 *)a.data();
  // Row 2 starts 16 pixel lines down and column 3 starts 24 pixels in: 3200 + 48 = 3248 bytes.
  EXPECT_EQ(offset, 2 * 8 * 200 + 3 * 8 * 2);
  set_graphic_output((u8 *)b.data(), 100, 60, 200);
  EXPECT_EQ(Text_Cursor_Address - (u8 *)b.data(), offset);
  EXPECT_EQ(Graphic_Buffer, (u8 *)b.data());
  // Only the width differs from the output before, and that alone homes the cursor.
  set_graphic_output((u8 *)a.data(), 80, 60, 200);
  EXPECT_EQ(Text_Cursor_Address, (u8 *)a.data());
  EXPECT_EQ(Text_Row, 0u);
  EXPECT_EQ(Text_Column, 0u);
  EXPECT_EQ(Graphic_Max_X, 79);
  // The centres are the maxima halved and rounded down: 79 / 2 = 39 and 59 / 2 = 29.
  EXPECT_EQ(Graphic_Center_X, 39);
  EXPECT_EQ(Graphic_Max_Y, 59);
  EXPECT_EQ(Graphic_Center_Y, 29);
  EXPECT_EQ(Graphic_Buffer_Is_Video, 0);
}

TEST_F(Outputs, RowTableFollowsTheOutput) {
  std::vector<u16> tall((size_t)4 * MAX_OUTPUT_ROWS, 0);
  set_graphic_output((u8 *)tall.data(), 3, MAX_OUTPUT_ROWS, 8);
  EXPECT_EQ(Row_Offset[MAX_OUTPUT_ROWS - 1], (u32)(MAX_OUTPUT_ROWS - 1) * 8);
  // The table has an entry past the tallest output, and it reads 0.
  EXPECT_EQ(Row_Offset[MAX_OUTPUT_ROWS], 0u);
  set_graphic_output((u8 *)a.data(), 100, 60, 200);
  EXPECT_EQ(Row_Offset[59], 59u * 200);
  // Rows below the new height read 0, so offsets of the taller output do not linger.
  EXPECT_EQ(Row_Offset[60], 0u);
  EXPECT_EQ(Row_Offset[480], 0u);
}

TEST_F(Outputs, EmptyOrTooTallOutputsAreRefused) {
  set_graphic_output((u8 *)a.data(), 100, 60, 200);
  // The refused calls pass b or null, so finding a still selected with its old extents proves that
  // none took effect, not even in part.
  set_graphic_output((u8 *)b.data(), 0, 60, 200);
  set_graphic_output((u8 *)b.data(), 100, 0, 200);
  set_graphic_output((u8 *)b.data(), 100, MAX_OUTPUT_ROWS + 1, 200);
  set_graphic_output(nullptr, 100, 60, 200);
  set_graphic_output((u8 *)b.data(), 100, 60, 100);   // rows would overlap
  EXPECT_EQ(Graphic_Buffer, (u8 *)a.data());
  EXPECT_EQ(Graphic_Max_X, 99);
  EXPECT_EQ(Graphic_Max_Y, 59);
}

TEST_F(Outputs, EmptyScreenDescriptionSelectsTheMemoryScreen) {
  Video_Mode saved = Current_Video_Mode;
  Current_Video_Mode = Video_Mode{};
  set_graphic_output_to_screen();
  // The memory screen is 640 x 480 and still counts as video.
  EXPECT_EQ(Graphic_Buffer, (u8 *)Static_Screen_Buffer);
  EXPECT_EQ(Graphic_Max_X, 639);
  EXPECT_EQ(Graphic_Max_Y, 479);
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);
  Current_Video_Mode = saved;
}

TEST_F(Outputs, PopWithNothingSavedSelectsTheScreen) {
  set_graphic_output((u8 *)a.data(), 100, 60, 200);
  pop_graphic_output();
  EXPECT_EQ(Graphic_Buffer, (u8 *)screen.data());
  EXPECT_EQ(Graphic_Width, 320);
  EXPECT_EQ(Graphic_Height, 200);
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);
}

TEST_F(Outputs, SavedScreenRecordTakesTheScreensCurrentAddress) {
  set_graphic_output_to_screen();
  push_graphic_output();
  set_graphic_output((u8 *)a.data(), 100, 60, 200);
  // The pushed record holds the old address; drawing after the pop must reach the buffer that
  // Current_Video_Mode names by then.
  std::vector<u16> moved(320 * 200, 0);
  Current_Video_Mode.Buffer = moved.data();   // the back buffer moved meanwhile
  pop_graphic_output();
  EXPECT_EQ(Graphic_Buffer, (u8 *)moved.data());
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);
  Current_Video_Mode.Buffer = screen.data();
}

TEST_F(Outputs, StackKeepsTwentyAndLosesTheTwentyFirst) {
  std::vector<std::vector<u16>> bufs(21, std::vector<u16>(16 * 16, 0));
  for (i32 i = 0; i < 21; i++) {
    set_graphic_output((u8 *)bufs[i].data(), 16, 16, 32);
    push_graphic_output();
  }
  // The 21st push is dropped instead of replacing an entry, so the first pop below gives bufs[19]
  // and bufs[20] does not come back.
  EXPECT_EQ(Nof_Saved_Graphic_Output, 20);
  for (i32 i = 19; i >= 0; i--) {
    pop_graphic_output();
    EXPECT_EQ(Graphic_Buffer, (u8 *)bufs[i].data()) << i;
  }
  pop_graphic_output();
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);
}

TEST_F(Outputs, InvalidSavedRecordIsLoggedAndSelectsTheScreen) {
  // Ten pixels fit the 20-byte pitch, so the null buffer alone makes the record invalid.
  Graphic_Output bad{nullptr, 10, 10, 20, 0};
  set_saved_graphic_output(&bad);
  EXPECT_NE(read_log().find("set_saved_graphic_output() 0 10 10 20 "), std::string::npos);
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);
}

TEST_F(Outputs, ImageNumberOutOfRangeSelectsTheScreen) {
  // A memory output first, so that the video flag can only become 1 through the fallback.
  set_graphic_output((u8 *)a.data(), 100, 60, 200);
  set_graphic_output_to_image(-1);
  EXPECT_EQ(Graphic_Buffer_Is_Video, 1);
  std::string expected = "set_output_to(Image_No = " + std::to_string(Nof_Img) + ") range 0 - " +
                         std::to_string(Nof_Img - 1) + " ";
  set_graphic_output_to_image(Nof_Img);
  EXPECT_NE(read_log().find("set_output_to(Image_No = -1) range 0 - "), std::string::npos);
  EXPECT_NE(read_log().find(expected), std::string::npos);
}

TEST_F(Outputs, UpdateStackRereadsItsFirstEntryWhenEmpty) {
  // SetUp does not clear this stack's counter.
  Nof_Saved_Update = 0;
  set_auto_update(1);
  push_auto_update();
  set_auto_update(0);
  push_auto_update();
  set_auto_update(5);
  pop_auto_update();
  EXPECT_EQ(Update_After_Print, 0);
  pop_auto_update();
  EXPECT_EQ(Update_After_Print, 1);
  // The 7 differs from both saved values, so reading 1 after the pop shows that entry 0 was
  // fetched again.
  set_auto_update(7);
  pop_auto_update();   // empty: entry 0 again
  EXPECT_EQ(Update_After_Print, 1);
  set_auto_update(0);
}

TEST(LibrarySizes, ScaledToTheWidth) {
  // One row at the widest case, 1280 pixels, needs 1280 elements.
  std::vector<u16> buf(640 * 2, 0);
  struct Case { i32 width; i32 t4, t100, min_size, t32, t320; };
  // The sizes are proportional to the width, with 640 as the base, except that the minimum object
  // size stays at 2 for 320 instead of halving to 1.
  const Case cases[] = {{640, 4, 100, 2, 32, 320}, {320, 2, 50, 2, 16, 160}, {1280, 8, 200, 4, 64, 640}};
  for (const Case &c : cases) {
    set_graphic_output((u8 *)buf.data(), c.width, 1, c.width * 2);
    scale_sizes_to_width();
    EXPECT_EQ(Size_Threshold_4, c.t4) << c.width;
    EXPECT_EQ(Size_Threshold_100, c.t100) << c.width;
    EXPECT_EQ(Min_Object_Screen_Size, c.min_size) << c.width;
    EXPECT_EQ(Size_Threshold_32, c.t32) << c.width;
    EXPECT_EQ(Size_Threshold_320, c.t320) << c.width;
  }
}

TEST(LibraryBuffering, UnknownModeBecomesBlit) {
  gfx_test::TestDir here;
  empty_log_file();
  set_screen_buffering(0);
  EXPECT_EQ(Screen_Buffering_Mode, 0);
  // Saves mode 0, which the restore must bring back after the unknown mode 3 has become 1.
  save_screen_buffering();
  set_screen_buffering(3);
  EXPECT_EQ(Screen_Buffering_Mode, 1);
  EXPECT_NE(read_log().find("Unknown screen buffering mode 3 "), std::string::npos);
  restore_screen_buffering();
  EXPECT_EQ(Screen_Buffering_Mode, 0);
  set_screen_buffering(1);
}

}  // namespace
