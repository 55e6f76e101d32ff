// The overlays of the screen update: drawn just before presenting, gone from
// the back buffer right after.
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace {


// An image of our own pixels in the next free slot of the table.
i32 add_image(u16 *pixels, i32 w, i32 h) {
  // The last table slot stays free, and -1 reports a full table. Bmp keeps the caller's address,
  // so the pixels must live as long as the image is in use.
  if (Nof_Img >= MAX_IMAGES - 1) return -1;
  i32 n = Nof_Img++;
  Image &img = Image_Table[n];
  img = Image{};
  img.Width = w;
  img.Height = h;
  img.Bmp = pixels;
  return n;
}

// A 640 x 480 headless display, locked, in blit mode, with a patterned
// back buffer and one 16 x 16 pointer image.
struct Screen : ::testing::Test {
  gfx_test::TestDir here_;
  i32 pointer_image = -1;
  u16 pointer_pixels[256];
  // The backend is chosen before the display opens, the fonts are in place before init_library,
  // and the buffer is locked before the output is pointed at it and the pattern drawn. The library
  // is set up only if it is not ready yet.
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    gfx_test::copy_fonts_and_messages();
    if (!Library_Ready) init_library();
    ASSERT_EQ(init_direct_draw(), 1);
    init_display(2);
    lock_screen_buffer();
    ASSERT_EQ(Screen_Locked, 1);
    set_graphic_output_to_screen();
    set_screen_buffering(1);
    Current_Page = 0;
    for (i32 p = 0; p < 2; p++) {
      Caret_On[p] = 0;
      Pointer_Visible[p] = 0;
      Tooltip_Visible[p] = 0;
    }
    fill_pattern();
    for (i32 i = 0; i < 256; i++) pointer_pixels[i] = (i % 5 == 0) ? 0 : 0x7FFF;
    pointer_image = add_image(pointer_pixels, 16, 16);
    ASSERT_GE(pointer_image, 0);
    set_mouse_image(pointer_image, 0);
    Mouse_State.X = 100;
    Mouse_State.Y = 50;
    set_font(2);
    Foreground_Color = 0x03E0;
  }
  void TearDown() override {
    for (i32 p = 0; p < 2; p++) Caret_On[p] = Pointer_Visible[p] = Tooltip_Visible[p] = 0;
    // Takes back the pointer image's slot and all added after it. If SetUp stopped before adding
    // one, the count is left alone.
    Nof_Img = pointer_image >= 0 ? pointer_image : Nof_Img;
    unlock_screen_buffer();
    release_direct_draw();
  }
  void fill_pattern() {
    // The values are odd and at most 10701, so no pattern pixel can be mistaken for the pointer
    // colour 0x7FFF or the caret colour 0x03E0.
    for (i32 y = 0; y < Graphic_Height; y++)
      for (i32 x = 0; x < Graphic_Width; x++) put_pixel((u16)((x * 7 + y * 13) & 0x7FFF) | 1, x, y);
  }
  std::vector<u16> back() const {
    std::vector<u16> v((size_t)Graphic_Width * Graphic_Height);
    for (i32 y = 0; y < Graphic_Height; y++)
      for (i32 x = 0; x < Graphic_Width; x++) v[(size_t)y * Graphic_Width + x] = get_pixel(x, y);
    return v;
  }
  // pitch counts pixels here, not bytes. Call it only after an update has presented a picture.
  u16 front(i32 x, i32 y) const {
    int w, h, pitch;
    const u16 *f = host_headless_front(&w, &h, &pitch);
    return f[(size_t)y * pitch + x];
  }
};

TEST_F(Screen, BlitModeLeavesTheBackBufferClean) {
  show_mouse_pointer(1);
  Caret_X[0] = 200;
  Caret_Y[0] = 100;
  set_text_caret(1);
  Caret_Phase = 1;
  Caret_Phase_Time = (u32)Game_Time;
  set_tooltip(300, 200, "help");
  std::vector<u16> before = back();
  for (int i = 0; i < 3; i++) {
    update_screen();
    EXPECT_EQ(back(), before) << "after update " << i;
  }
  // The presented picture showed the pointer (its opaque pixels), the caret
  // block in the foreground colour and the help box.
  EXPECT_EQ(front(101, 50), 0x7FFF);
  EXPECT_EQ(front(100, 50), before[50 * 640 + 100]);   // a transparent pointer pixel
  EXPECT_EQ(front(200, 100), 0x03E0);
  EXPECT_NE(front(300, 200), before[200 * 640 + 300]);
}

TEST_F(Screen, PointerSizeLimitAndHotspot) {
  show_mouse_pointer(1);
  set_mouse_image(pointer_image, 1);   // centred
  Mouse_State.X = 0;
  Mouse_State.Y = 0;
  std::vector<u16> before = back();
  update_screen();
  // From (-8, -8): only the lower-right quarter lies on the screen.
  for (i32 y = 0; y < 8; y++)
    for (i32 x = 0; x < 8; x++) {
      // Picture pixel (0, 0) shows image pixel (8, 8), index 8 * 16 + 8 = 136, which is opaque
      // because 136 % 5 is 1.
      i32 k = (y + 8) * 16 + (x + 8);
      EXPECT_EQ(front(x, y), k % 5 == 0 ? before[y * 640 + x] : 0x7FFF) << x << "," << y;
    }
  EXPECT_EQ(front(8, 0), before[8]);
  EXPECT_EQ(back(), before);
  // 33 * 32 = 1056 pixels, just over the limit of 1,024. Static, because the image table keeps the
  // address.
  static u16 big_pixels[33 * 32];
  for (u16 &p : big_pixels) p = 0x7C00;
  i32 big = add_image(big_pixels, 33, 32);
  ASSERT_GE(big, 0);
  set_mouse_image(big, 0);
  Mouse_State.X = 10;
  Mouse_State.Y = 10;
  update_screen();
  EXPECT_EQ(front(10, 10), before[10 * 640 + 10]);   // above 1,024 pixels: not drawn
}

TEST_F(Screen, CaretBlinksTwentyEightOnTenOff) {
  Caret_X[0] = 40;
  Caret_Y[0] = 40;
  set_text_caret(1);
  Caret_Phase = 1;
  Caret_Phase_Time = (u32)Game_Time;
  u32 start = (u32)Game_Time;
  std::vector<int> shown;
  for (u32 t = 0; t < 76; t++) {
    Game_Time = start + t;
    update_screen();
    shown.push_back(front(40, 40) == 0x03E0);
  }
  // Ticks 0..28 shown, 29..38 hidden, then 28 shown again.
  for (u32 t = 0; t < 76; t++) {
    // The first phase has 29 ticks, since it starts at tick 0 and ends when more than 28 have
    // passed; the later ones run 10 and 28, and ticks 67..75 are hidden again.
    bool expected = t <= 28 || (t >= 39 && t <= 66);
    EXPECT_EQ(shown[t], expected ? 1 : 0) << t;
  }
}

TEST_F(Screen, FlipModeShowsTheCaretOnBothPages) {
  set_screen_buffering(0);
  Current_Page = 0;
  Caret_X[0] = Caret_X[1] = 64;
  Caret_Y[0] = Caret_Y[1] = 64;
  set_text_caret(1);
  Caret_Phase = 1;
  Caret_Phase_Time = (u32)Game_Time;
  update_screen();
  EXPECT_EQ(front(64, 64), 0x03E0);
  // Caret state is kept for each page. After one update page 1 has its caret switched on too, so
  // the second update does not make it vanish.
  EXPECT_EQ(Caret_On[1], 1u);
  update_screen();
  EXPECT_EQ(front(64, 64), 0x03E0);
  set_screen_buffering(1);
}

TEST_F(Screen, HelpBoxTooLargeIsNotShown) {
  set_font(7);   // 16 x 16
  // 40 characters of 16 pixels fill the whole 640, and a box this wide would start at 640 - 640 -
  // 1 = -1 by the rule below.
  set_tooltip(0, 0, "0123456789012345678901234567890123456789");   // 640 x 16 pixels
  EXPECT_EQ(Tooltip_Visible[0], 0u);
  set_tooltip(630, 470, "abc");   // moved left and up to end inside
  EXPECT_EQ(Tooltip_Visible[0], 1u);
  EXPECT_EQ(Tooltip_X1[0], 640 - 48 - 1);
  EXPECT_EQ(Tooltip_Y1[0], 480 - 16 - 1);
  EXPECT_EQ(Tooltip_X2[0], 640 - 1 - 1);
}

// Values are held to 192..832, and the scale is the value times the output width over 640: at
// width 320, 401 gives 200 and 500 gives 250. Restoring works the scale out again for the current
// width.
TEST(FieldOfView, LimitsAndScale) {
  std::vector<u16> buf(640, 0);
  set_graphic_output((u8 *)buf.data(), 640, 1, 1280);
  set_field_of_view(100);
  EXPECT_EQ(Field_Of_View, 192);
  EXPECT_EQ(Projection_Scale, 192);
  set_field_of_view(900);
  EXPECT_EQ(Field_Of_View, 832);
  set_field_of_view(500);
  EXPECT_EQ(Projection_Scale, 500);
  EXPECT_EQ(Projection_Scale_9, 500 << 9);
  save_field_of_view();
  set_graphic_output((u8 *)buf.data(), 320, 1, 640);
  set_field_of_view(401);
  EXPECT_EQ(Projection_Scale, 200);
  restore_field_of_view();
  EXPECT_EQ(Field_Of_View, 500);
  EXPECT_EQ(Projection_Scale, 250);
}

}  // namespace
