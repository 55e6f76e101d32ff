// The status line: where it is drawn, when it only logs, and that it waits.
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/iolib.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace {

using gfx_test::read_log;


struct StatusLine : ::testing::Test {
  gfx_test::TestDir here_;
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    gfx_test::copy_fonts_and_messages();
    if (!Library_Ready) init_library();
    ASSERT_EQ(init_direct_draw(), 1);
    init_display(2);
    lock_screen_buffer();
    ASSERT_EQ(Screen_Locked, 1);
    set_screen_buffering(1);
    Current_Page = 0;
    for (i32 p = 0; p < 2; p++) Caret_On[p] = Pointer_Visible[p] = Tooltip_Visible[p] = 0;
    reset_key_ring();
    Quit_Flag = 0;
    empty_log_file();
  }
  void TearDown() override {
    unlock_screen_buffer();
    release_direct_draw();
    Quit_Flag = 0;
  }
  // Presented pixels that differ from black in rows y1..y2, columns x1..x2.
  int inked_front_pixels(int y1 = 457, int y2 = 470, int x1 = 0, int x2 = 639) const {
    int w, h, pitch, n = 0;
    const u16 *f = host_headless_front(&w, &h, &pitch);
    for (int y = y1; y <= y2 && y < h; y++)
      for (int x = x1; x <= x2 && x < w; x++) n += f[(size_t)y * pitch + x] != 0;
    return n;
  }
};

TEST_F(StatusLine, ShownAtItsPlaceWaitsAndIsClearedFromTheBackBuffer) {
  set_graphic_output_to_screen();
  Background_Color = 0;
  clear_output();
  copy_screen_buffer_to_screen();
  push_key(13);   // the key the message waits for
  status_error_message("Cannot read %s", "x%dy");
  EXPECT_EQ(key_available(), 0);   // the key was taken
  EXPECT_NE(read_log().find("Cannot read x%dy\n"), std::string::npos);
  // It was presented in the 10 x 14 font from pixel (10, 457), nowhere else.
  EXPECT_GT(inked_front_pixels(457, 470, 10, 639), 0);
  EXPECT_EQ(inked_front_pixels(0, 456), 0);
  EXPECT_EQ(inked_front_pixels(471, 479), 0);
  EXPECT_EQ(inked_front_pixels(457, 470, 0, 9), 0);
  for (i32 y = 457; y < 457 + Char_Height; y++)
    for (i32 x = 0; x < 640; x++) ASSERT_EQ(get_pixel(x, y), 0) << x << "," << y;
}

TEST_F(StatusLine, OnlyLoggedWhenTheScreenIsNotUsable) {
  unlock_screen_buffer();
  push_key(13);
  status_error_message("not shown %d", 1);
  EXPECT_EQ(key_available(), 1);   // nothing waited
  EXPECT_NE(read_log().find("not shown 1"), std::string::npos);
  reset_key_ring();
  lock_screen_buffer();
}

TEST_F(StatusLine, ErrorBoxInTheMainModeOnlyLogs) {
  push_key(13);
  error_message("box %d", 2);   // video mode 2: logged, no wait
  EXPECT_EQ(key_available(), 1);
  EXPECT_NE(read_log().find("box 2"), std::string::npos);
  reset_key_ring();
}

TEST_F(StatusLine, ErrorBoxIn640x400IsCentredAndWaits) {
  init_display(1);
  lock_screen_buffer();
  ASSERT_EQ(Video_Mode_No, 1);
  set_graphic_output_to_screen();
  Background_Color = 0;
  clear_output();
  copy_screen_buffer_to_screen();
  i32 font = Current_Font;
  push_key(13);
  error_message("Box %d", 5);
  EXPECT_EQ(key_available(), 0);
  // The normal font of this mode is 10 x 14: 28 rows, the box over rows 12
  // to 14 (y 168..209), centred on the text's 5 characters and its frame.
  EXPECT_GT(inked_front_pixels(168, 209, 0, 639), 0);
  EXPECT_EQ(inked_front_pixels(0, 167), 0);
  EXPECT_EQ(inked_front_pixels(210, 399), 0);
  EXPECT_EQ(inked_front_pixels(168, 209, 0, 279), 0);
  EXPECT_EQ(inked_front_pixels(168, 209, 360, 639), 0);
  EXPECT_EQ(Current_Font, font);
}

TEST_F(StatusLine, NothingDrawnOnTheTimerThread) {
  set_graphic_output_to_screen();
  Background_Color = 0;
  clear_output();
  copy_screen_buffer_to_screen();
  i32 font = Current_Font, mode = Text_Mode;
  u16 fg = Foreground_Color;
  On_Timer_Thread = 1;
  push_key(13);
  status_error_message("from the timer %d", 3);
  status_line_message("progress %d", 4);
  On_Timer_Thread = 0;
  EXPECT_EQ(key_available(), 1);
  EXPECT_NE(read_log().find("from the timer 3"), std::string::npos);
  EXPECT_EQ(inked_front_pixels(), 0);
  EXPECT_EQ(Current_Font, font);
  EXPECT_EQ(Text_Mode, mode);
  EXPECT_EQ(Foreground_Color, fg);
  reset_key_ring();
}

TEST_F(StatusLine, ProgressLineIsPresentedWithoutWaiting) {
  set_graphic_output_to_screen();
  Background_Color = 0;
  clear_output();
  copy_screen_buffer_to_screen();
  push_key(13);
  status_line_message("loading %d%%", 50);
  EXPECT_EQ(key_available(), 1);
  EXPECT_GT(inked_front_pixels(), 0);
  clear_status_line();
  for (i32 y = 457; y < 457 + Char_Height; y++)
    for (i32 x = 0; x < 640; x++) ASSERT_EQ(get_pixel(x, y), 0) << x << "," << y;
  reset_key_ring();
}

// The status row as presented while the message waits for its key: a
// background task of the pump looks at it, then gives the key.
int Inked_While_Waiting = -1;
void look_then_give_key() {
  int w, h, pitch, n = 0;
  const u16 *f = host_headless_front(&w, &h, &pitch);
  for (int y = 457; y <= 470 && f; y++)
    for (int x = 0; x < w; x++) n += f[(size_t)y * pitch + x] != 0;
  Inked_While_Waiting = n;
  push_key(13);
}

// Nothing can answer: the wait ends at once and its message goes to stderr.
TEST_F(StatusLine, AnUnansweredMessageIsPrintedOnStderr) {
  clear_background_tasks();
  Window_Ready = 1;
  App_Active = 1;
  Mouse_State.Left = 0;
  reset_input();
  for (bool status : {true, false}) {
    testing::internal::CaptureStderr();
    if (status) status_error_message("Error reading '%s'...", "cos6.bin");
    else iolib_error("String too long in line %d", 10);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(status ? "Error reading 'cos6.bin'..." : "String too long in line 10"),
              std::string::npos) << said;
  }
  Window_Ready = 0;
  EXPECT_EQ(Unanswered_Waits, 2u);
  EXPECT_EQ(Waiting_Message, nullptr);
}

TEST_F(StatusLine, InPageFlippingModeAStatusErrorLeavesNeitherPageShowingTheMessage) {
  set_screen_buffering(0);
  set_graphic_output_to_screen();
  Background_Color = 0;
  // Both pages black.
  clear_output();
  update_screen();
  clear_output();
  clear_background_tasks();
  add_background_task(4, look_then_give_key);
  Mouse_State.Left = 0;
  Window_Ready = 1;
  App_Active = 1;
  Game_Time = Last_Process_Windows_Time + 2;   // the wait's first pump runs its tasks
  Inked_While_Waiting = -1;
  status_error_message("Flipped %d", 7);
  Window_Ready = 0;
  clear_background_tasks();
  EXPECT_GT(Inked_While_Waiting, 0);   // the message was in front while it waited
  EXPECT_EQ(key_available(), 0);
  // The page in front now and the page behind it: neither holds the line.
  EXPECT_EQ(inked_front_pixels(), 0);
  for (i32 y = 457; y < 457 + Char_Height; y++)
    for (i32 x = 0; x < 640; x++) ASSERT_EQ(get_pixel(x, y), 0) << x << "," << y;
  update_screen();
  EXPECT_EQ(inked_front_pixels(), 0);
  set_screen_buffering(1);
}

}  // namespace
