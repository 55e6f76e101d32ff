/*
 * Checks how a mode number or a screen size becomes the state that drawing relies on: size, line
 * offset, buffer and lock. The first two tests only compute values, while the others open the
 * headless display, switch modes with init_display() and read the shared globals, above all
 * Current_Video_Mode. When a mode cannot be set, Static_Screen_Buffer stands in as a 640 x 480
 * screen until a later mode set succeeds. Each display test calls open_display() before its first
 * init_display().
 */
#include "display_fixture.h"
#include "graphics/messages.h"
#include "platform/mouse.h"

TEST(VideoScreenShape, ProjectionWideningFollowsTheScreenShape) {
  // 640 x 480 is a shade wider than 4:3 / 1.33: n = 399, shift 8 (x / 256);
  // 640 x 400 and 320 x 200 give n = 4, shift 2 (x / 4); a screen narrower
  // than 1.33 is not widened (16).
  const struct { i32 w, h, shift; } cases[] = {{640, 480, 8}, {640, 400, 2}, {320, 200, 2}, {480, 640, 16}};
  for (const auto &c : cases) {
    compute_screen_shape(c.w, c.h);
    // The shift is that of the largest power of two not above n. For 640 x 480 the aspect is
    // 1.0025, the excess is 1/399 and 256 fits, giving 8. For 640 x 400 it is 1.203, the excess is
    // about 1/4.9 and 4 fits, giving 2.
    EXPECT_EQ(Horizontal_Stretch_Shift, c.shift) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(Screen_Aspect, (f32)(((double)c.w / c.h) / 1.33));
  }
}

TEST(VideoModeSize, ModesZeroAndOneAreSmallAndEveryOtherNumberIs640x480) {
  const struct { i32 mode, w, h; } cases[] = {{0, 320, 200}, {1, 640, 400}, {2, 640, 480}, {3, 640, 480}, {-1, 640, 480}};
  for (const auto &c : cases) {
    i32 w = 0, h = 0;
    video_mode_size(c.mode, &w, &h);
    EXPECT_EQ(w, c.w) << c.mode;
    EXPECT_EQ(h, c.h) << c.mode;
  }
}

TEST_F(HeadlessDisplay, InitDisplaySwitchesModesAndDescribesTheScreen) {
  open_display();
  const struct { i32 mode; u32 w, h; } cases[] = {{2, 640, 480}, {0, 320, 200}, {1, 640, 400}, {2, 640, 480}};
  for (const auto &c : cases) {
    ASSERT_EQ(init_display(c.mode), 1) << c.mode;
    EXPECT_EQ(Video_Mode_No, c.mode);
    EXPECT_EQ(Current_Video_Mode.Width, c.w);
    EXPECT_EQ(Current_Video_Mode.Height, c.h);
    // A pixel takes two bytes, so a 640-pixel line is 1280 bytes long.
    EXPECT_EQ(Current_Video_Mode.Line_Offset, c.w * 2);
    EXPECT_EQ(Screen_Locked, 1);
    EXPECT_EQ(Graphic_Width, (i32)c.w);
    EXPECT_EQ(Graphic_Height, (i32)c.h);
    EXPECT_EQ(Graphic_Buffer, (u8 *)Current_Video_Mode.Buffer);
    EXPECT_EQ(Display_Init_Running, 0);
  }
}

TEST_F(HeadlessDisplay, AModeThatCannotBeSetLeavesTheStatic640x480Screen) {
  open_display();
  ASSERT_EQ(init_display(1), 1);
  host_headless_fail_set_mode(1);
  EXPECT_EQ(init_display(0), 0);
  // The number stays that of the last mode that was set, while the size becomes 640 x 480 and not
  // mode 1's 640 x 400. After a failure the two no longer match.
  EXPECT_EQ(Video_Mode_No, 1);
  EXPECT_EQ(Current_Video_Mode.Buffer, Static_Screen_Buffer);
  EXPECT_EQ(Current_Video_Mode.Width, 640u);
  EXPECT_EQ(Current_Video_Mode.Height, 480u);
  EXPECT_EQ(Current_Video_Mode.Line_Offset, 1280u);
  EXPECT_EQ(Display_Init_Running, 0);
}

TEST_F(HeadlessDisplay, APitchAbove2048BytesIsCutTo2048) {
  host_headless_set_pitch(4096);
  open_display();
  init_display(2);
  EXPECT_EQ(Current_Video_Mode.Line_Offset, 2048u);
  // Drawing on the static screen at that pitch stays inside it.
  unlock_screen_buffer();
  EXPECT_GE(sizeof Static_Screen_Buffer, (size_t)2048 * 480);
}

TEST_F(HeadlessDisplay, InitDisplayRecentresAPointerOutsideTheNewScreen) {
  open_display();
  ASSERT_EQ(init_display(2), 1);
  Mouse_State.X = 500;
  Mouse_State.Y = 300;
  ASSERT_EQ(init_display(0), 1);
  // The point (500, 300) lies outside 320 x 200, so the pointer goes to the middle: (320 - 1) / 2
  // = 159 and (200 - 1) / 2 = 99, rounded down. Back in 640 x 480 that point is inside, so it
  // stays.
  EXPECT_EQ(Mouse_State.X, 159);
  EXPECT_EQ(Mouse_State.Y, 99);
  ASSERT_EQ(init_display(2), 1);
  EXPECT_EQ(Mouse_State.X, 159);
  EXPECT_EQ(Mouse_State.Y, 99);
}

TEST_F(HeadlessDisplay, AfterAFailedModeSetTheOldSmallerSurfacesAreNeverDrawnInto) {
  open_display();
  ASSERT_EQ(init_display(1), 1);   // 640 x 400 surfaces
  host_headless_fail_set_mode(1);
  EXPECT_EQ(init_display(2), 0);
  // A fresh lock must not bring back the 640 x 400 surfaces: the screen is now described as 480
  // lines high, and drawing would run 80 lines past their end.
  unlock_screen_buffer();
  lock_screen_buffer();
  EXPECT_EQ(Current_Video_Mode.Buffer, Static_Screen_Buffer);
  EXPECT_EQ(Current_Video_Mode.Height, 480u);
  // Once a mode can be set again, drawing goes to its back buffer.
  host_headless_fail_set_mode(0);
  ASSERT_EQ(init_display(2), 1);
  EXPECT_NE(Current_Video_Mode.Buffer, Static_Screen_Buffer);
  EXPECT_EQ(Screen_Locked, 1);
}
