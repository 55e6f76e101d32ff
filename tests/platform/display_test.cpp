/*
 * Checks the display layer against a headless host that can be told to fail: pixel formats, choice
 * of device, locking, presentation, filling and mode changes. Much of it turns on one shared
 * state: while Screen_Locked is 1, Current_Video_Mode.Buffer points into the back buffer,
 * otherwise at Static_Screen_Buffer, so drawing has a target either way. The tests usually open
 * the display, inject a failure, call the function and then look at that state or at the picture
 * shown.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "display_fixture.h"
#include "graphics/text.h"

TEST(DisplayColorMaskShift, PlacesFiveBitsAtTheTopOfEachField) {
  const struct { u32 mask; i32 shift; } cases[] = {
    {0x7C00, 10}, {0x03E0, 5}, {0x001F, 0},   // 5-5-5
    {0xF800, 11}, {0x07E0, 6},                // 5-6-5: green's six bits keep its top five
    {0, 0},
  };
  // For 0x07E0 the field covers bits 5 to 10; its top five are bits 6 to 10, so the shift is 6. An
  // empty mask gives 0.
  for (const auto &c : cases) EXPECT_EQ(color_mask_shift(c.mask), c.shift) << std::hex << c.mask;
}

TEST_F(HeadlessDisplay, ModeSetTakesTheShiftsOfTheDriversPixels) {
  // The first format comes back in the third round, so shifts left over from 5-6-5 would show.
  const struct { int use_565; i32 r, g, b; } cases[] = {{0, 10, 5, 0}, {1, 11, 6, 0}, {0, 10, 5, 0}};
  for (const auto &c : cases) {
    // The pixel format is read when the display opens, so it has to be closed before the host
    // changes it.
    release_direct_draw();
    host_headless_set_565(c.use_565);
    open_display();
    EXPECT_EQ(Red_Shift, c.r);
    EXPECT_EQ(Green_Shift, c.g);
    EXPECT_EQ(Blue_Shift, c.b);
    EXPECT_EQ(Current_Video_Mode.Width, 640u);
    EXPECT_EQ(Current_Video_Mode.Height, 480u);
    EXPECT_EQ(Current_Video_Mode.Bits_Per_Pixel, 16u);
    // In bytes, not pixels: 640 pixels of two bytes each.
    EXPECT_EQ(Current_Video_Mode.Line_Offset, 1280u);
  }
}

TEST_F(HeadlessDisplay, DeviceListKeepsTheFirstFourAdapters) {
  host_headless_set_display_devices(5);
  enumerate_direct_draw_devices();
  ASSERT_EQ(Nof_Direct_Draw_Devices, 4);
  for (int i = 0; i < 4; i++) {
    HostDisplayDevice dev;
    ASSERT_EQ(host_display_device(i, &dev), 1);
    std::string expected = std::string(dev.description) + " (" + dev.driver + ")";
    EXPECT_EQ(std::string(Direct_Draw_Device_Name[i]), expected);
  }
  // The fifth can never be selected.
  open_display();
  // With four entries kept, 4 is one past the last index, and the selection stays on 0.
  select_direct_draw_device(4);
  EXPECT_EQ(Selected_Direct_Draw_Device, 0);
}

TEST_F(HeadlessDisplay, SelectingAFailingDeviceFallsBackToTheFirstThatWorks) {
  host_headless_set_display_devices(3);
  open_display();
  // Gives the display a mode to return to; the checks at the end expect it again on the new
  // device.
  ASSERT_EQ(init_display(2), 1);
  // Device 2 fails and so does the default device 0 that creation falls
  // back to: device 1 is the first of the list that works.
  host_headless_fail_display_device(0, 1);
  host_headless_fail_display_device(2, 1);
  select_direct_draw_device(2);
  EXPECT_EQ(Selected_Direct_Draw_Device, 1);
  EXPECT_EQ(Direct_Draw_Object, 1);
  ASSERT_NE(DD_Screen_Buffer, nullptr);
  // The display is initialised again in the mode it had, and drawing goes
  // to the locked back buffer.
  EXPECT_EQ(Video_Mode_No, 2);
  EXPECT_EQ(Current_Video_Mode.Width, 640u);
  EXPECT_EQ(Screen_Locked, 1);
  EXPECT_NE(Current_Video_Mode.Buffer, Static_Screen_Buffer);
}

// A failed start must leave neither a display object nor a screen behind.
TEST_F(HeadlessDisplay, NoDisplayAtAllFailsTheInitialisation) {
  host_headless_fail_display_open(1);
  enumerate_direct_draw_devices();
  EXPECT_EQ(init_direct_draw(), 0);
  EXPECT_EQ(Direct_Draw_Object, 0);
  EXPECT_EQ(DD_Screen, nullptr);
}

TEST_F(HeadlessDisplay, LockPointsTheScreenAtTheBackBufferAndUnlockAtTheStaticBuffer) {
  open_display();
  // Makes Graphic_Buffer follow the screen, so the checks below see it change along with the video
  // buffer.
  set_graphic_output_to_screen();
  lock_screen_buffer();
  ASSERT_EQ(Screen_Locked, 1);
  ASSERT_NE(Current_Video_Mode.Buffer, nullptr);
  EXPECT_NE(Current_Video_Mode.Buffer, Static_Screen_Buffer);
  EXPECT_EQ((void *)Current_Video_Mode.Buffer, Lock_Desc.memory);
  EXPECT_EQ(Graphic_Buffer, (u8 *)Current_Video_Mode.Buffer);
  // What is drawn while locked is what a flip shows.
  Current_Video_Mode.Buffer[10 * 640 + 20] = 0x4321;
  flip_screen_buffer_to_screen();
  EXPECT_EQ(front_pixel(20, 10), 0x4321);
  // The flip takes the lock again after showing the picture, so drawing can go on without another
  // call.
  ASSERT_EQ(Screen_Locked, 1);
  unlock_screen_buffer();
  EXPECT_EQ(Screen_Locked, 0);
  EXPECT_EQ(Current_Video_Mode.Buffer, Static_Screen_Buffer);
  EXPECT_EQ(Graphic_Buffer, (u8 *)Static_Screen_Buffer);
  // A second unlock changes nothing.
  unlock_screen_buffer();
  EXPECT_EQ(Current_Video_Mode.Buffer, Static_Screen_Buffer);
}

TEST_F(HeadlessDisplay, LockRestoresALostSurfaceAndTriesAgain) {
  open_display();
  // The failure is injected once only: the first lock meets it, and the try after the restore
  // succeeds.
  host_headless_inject(HOST_SURF_BACKBUFFER, HOST_ERR_SURFACE_LOST, 1);
  lock_screen_buffer();
  EXPECT_EQ(Screen_Locked, 1);
  EXPECT_EQ(host_surface_is_lost(DD_Screen_Buffer), 0);
  EXPECT_NE(Current_Video_Mode.Buffer, Static_Screen_Buffer);
}

TEST_F(HeadlessDisplay, LockWithAFailedRestoreDrawsOnTheStaticBuffer) {
  open_display();
  host_headless_fail_restore(1);
  host_headless_inject(HOST_SURF_BACKBUFFER, HOST_ERR_SURFACE_LOST, 1);
  lock_screen_buffer();
  EXPECT_EQ(Screen_Locked, 0);
  EXPECT_EQ(Current_Video_Mode.Buffer, Static_Screen_Buffer);
  // Once the surface can be restored again, the next lock succeeds.
  host_headless_fail_restore(0);
  lock_screen_buffer();
  EXPECT_EQ(Screen_Locked, 1);
}

TEST_F(HeadlessDisplay, OtherLockFailuresDrawOnTheStaticBuffer) {
  open_display();
  // Injected once, so a second try would have succeeded. Staying unlocked shows that only a lost
  // surface is tried again.
  host_headless_inject(HOST_SURF_BACKBUFFER, HOST_ERR_GENERIC, 1);
  lock_screen_buffer();
  EXPECT_EQ(Screen_Locked, 0);
  EXPECT_EQ(Current_Video_Mode.Buffer, Static_Screen_Buffer);
}

// Marks the back buffer, presents it and tells whether the mark arrived.
static bool presented_mark(void (*present)(), uint16_t mark) {
  lock_screen_buffer();
  // Without the lock the mark would land in the static buffer, which is not presented.
  if (!Screen_Locked) return false;
  Current_Video_Mode.Buffer[0] = mark;
  present();
  return HeadlessDisplay::front_pixel(0, 0) == mark;
}

TEST_F(HeadlessDisplay, PresentationRetriesWhileStillDrawingAndAfterALostSurface) {
  open_display();
  const struct { void (*present)(); uint32_t caps; int32_t result; int count; uint16_t mark; } cases[] = {
    {flip_screen_buffer_to_screen, HOST_SURF_PRIMARY, HOST_ERR_WAS_STILL_DRAWING, 3, 0x1111},
    {flip_screen_buffer_to_screen, HOST_SURF_PRIMARY, HOST_ERR_SURFACE_LOST, 1, 0x2222},
    {copy_screen_buffer_to_screen, HOST_SURF_PRIMARY, HOST_ERR_WAS_STILL_DRAWING, 2, 0x3333},
    {copy_screen_buffer_to_screen, HOST_SURF_BACKBUFFER, HOST_ERR_SURFACE_LOST, 1, 0x4444},
  };
  // Each case has its own mark, so a picture left from the case before cannot pass for a new one.
  for (const auto &c : cases) {
    host_headless_inject(c.caps, c.result, c.count);
    EXPECT_TRUE(presented_mark(c.present, c.mark)) << std::hex << c.mark;
    EXPECT_EQ(Screen_Locked, 1);
  }
}

TEST_F(HeadlessDisplay, PresentationStopsWhenTheRestoreFails) {
  open_display();
  // Puts a known picture on the front first; the later mark, 0x0202, must not replace it.
  EXPECT_TRUE(presented_mark(flip_screen_buffer_to_screen, 0x0101));
  ASSERT_EQ(Screen_Locked, 1);
  host_headless_fail_restore(1);
  host_headless_inject(HOST_SURF_BACKBUFFER, HOST_ERR_SURFACE_LOST, 1);
  Current_Video_Mode.Buffer[0] = 0x0202;
  flip_screen_buffer_to_screen();
  EXPECT_EQ(front_pixel(0, 0), 0x0101);
  // The relock finds the surface still lost and cannot restore it.
  EXPECT_EQ(Screen_Locked, 0);
  EXPECT_EQ(Current_Video_Mode.Buffer, Static_Screen_Buffer);
}

TEST_F(HeadlessDisplay, CopyToTheScreenDoesNothingBelow640Wide) {
  open_display();
  ASSERT_EQ(set_direct_draw_mode(320, 200), 1);
  ASSERT_EQ(Current_Video_Mode.Width, 320u);
  flip_screen_buffer_to_screen();   // the front now shows an empty back buffer
  ASSERT_EQ(front_pixel(0, 0), 0);
  // The mark stays in the back buffer when the copy is refused. The flip at the end shows it,
  // which proves that the copy was skipped and not the drawing.
  Current_Video_Mode.Buffer[0] = 0x7777;
  copy_screen_buffer_to_screen();
  EXPECT_EQ(front_pixel(0, 0), 0);
  flip_screen_buffer_to_screen();
  EXPECT_EQ(front_pixel(0, 0), 0x7777);
}

TEST_F(HeadlessDisplay, FillCoversTheInclusiveRectangleInTheBackgroundColour) {
  open_display();
  lock_screen_buffer();
  Background_Color = 0x1234;
  // Both corners belong to the rectangle: columns 2 to 5 are four and rows 3 to 7 are five, so 20
  // pixels are filled and their neighbours stay 0.
  fill_screen_rect(2, 3, 5, 7);
  ASSERT_EQ(Screen_Locked, 1);
  const u16 *p = Current_Video_Mode.Buffer;
  int filled = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 7;
      EXPECT_EQ(p[y * 640 + x], inside ? 0x1234 : 0) << x << "," << y;
      filled += inside;
    }
  EXPECT_EQ(filled, 4 * 5);
  Background_Color = 0x0042;
  clear_screen_buffer();
  // The last pixel of the 640 x 480 picture, so the clearing reaches the very end.
  EXPECT_EQ(Current_Video_Mode.Buffer[479 * 640 + 639], 0x0042);
  // The colour is a global that the fixture does not reset.
  Background_Color = 0;
}

TEST_F(HeadlessDisplay, AnUnknownModeFallsBackTo640x480) {
  open_display();
  // The result is 0 although a usable display remains: it tells that the wanted mode was not set,
  // not that there is none.
  EXPECT_EQ(set_direct_draw_mode(800, 600), 0);
  EXPECT_EQ(Current_Video_Mode.Width, 640u);
  EXPECT_EQ(Current_Video_Mode.Height, 480u);
  EXPECT_EQ(Screen_Locked, 1);
  EXPECT_NE(DD_Screen_Buffer, nullptr);
}

TEST(DisplayCpu, ReportsMmxOnEveryX86_64) {
#if defined(__x86_64__)
  // MMX belongs to the base instruction set of x86-64, so no such processor may report otherwise.
  // Other processors skip the test.
  EXPECT_EQ(has_mmx(), 1);
#else
  GTEST_SKIP();
#endif
}
