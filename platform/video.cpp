/*
 * Brings up the display for a chosen mode and draws a visual test of the graphics routines.
 * init_display sets the mode or falls back to the static screen buffer, then points output at the
 * screen and builds the tables and shape values for it. The test draws the same stages twice, on
 * the screen and then in a loaded picture. show_self_test_result reads the shared pass and image
 * number to decide whether that picture must be copied to the screen.
 */
#include "platform/video.h"

#include <cmath>
#include <cstdint>

#include "core/angles.h"
#include "core/bmp.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "platform/pump.h"

Video_Mode Current_Video_Mode;
i32 Video_Mode_No = -1;
f32 Screen_Aspect = 0.0f;
i32 Horizontal_Stretch_Shift = 0;

void display_noop(u16) {}

void video_mode_size(i32 mode, i32 *width, i32 *height) {
  if (mode == 0) {
    *width = 320;
    *height = 200;
  } else if (mode == 1) {
    *width = 640;
    *height = 400;
  } else {
    *width = 640;
    *height = 480;
  }
}

void compute_screen_shape(i32 width, i32 height) {
  if (height <= 0) height = 1;
  Screen_Aspect = (f32)(((f64)width / (f64)height) / 1.33);
  if (Screen_Aspect > 1.0f) {
    // n is how often the excess over 1 fits into 1, and shift is its base-2 logarithm rounded
    // down. 640 by 480 has an aspect of about 1.0025, so n is about 399 and shift 8; 320 by 200
    // has about 1.203, so n is 4 and shift 2. Stopping at 30 keeps 2 << shift within 32 bits.
    f64 n = std::trunc(1.0 / ((f64)Screen_Aspect - 1.0));
    i32 shift = 0;
    while (shift < 30 && n >= (f64)(2 << shift)) shift++;
    Horizontal_Stretch_Shift = n >= 1.0 ? shift : 0;
  } else {
    Horizontal_Stretch_Shift = 16;
  }
}

// Returns the result of set_direct_draw_mode, 1 for success; the set-up after it runs in either
// case.
i32 init_display(i32 mode) {
  Display_Init_Running = 1;
  debug_log("init_display init_library");
  if (Library_Ready == 0) init_library();
  debug_log("init_display, init_text");
  init_text();
  i32 width, height;
  video_mode_size(mode, &width, &height);
  debug_log("init_display, set_direct_draw_mode");
  i32 r = set_direct_draw_mode(width, height);
  if (r == 1) {
    Video_Mode_No = mode;
  } else {
    // Without a mode, drawing goes to the static buffer so the steps below have somewhere to draw.
    // Video_Mode_No keeps its earlier value.
    Current_Video_Mode.Buffer = Static_Screen_Buffer;
    Current_Video_Mode.Width = STATIC_SCREEN_WIDTH;
    Current_Video_Mode.Height = STATIC_SCREEN_HEIGHT;
    Current_Video_Mode.Line_Offset = STATIC_SCREEN_LINE_OFFSET;
  }
  // Covers the mode that was set as well as the fallback. A longer line is reported and held at
  // the maximum, and the set-up goes on.
  if (Current_Video_Mode.Line_Offset > MAX_LINE_OFFSET) {
    debug_log("Current_Video_Mode.Line_Offset = %ld Max = %ld ", (long)Current_Video_Mode.Line_Offset,
              (long)MAX_LINE_OFFSET);
    error_message("Unsupported Video hardware [%ld]...", (long)Current_Video_Mode.Line_Offset);
    Current_Video_Mode.Line_Offset = MAX_LINE_OFFSET;
  }
  debug_log("init_display, set_graphic_output_to_screen");
  set_graphic_output_to_screen();
  set_auto_update(0);
  set_screen_buffering(0);
  choose_screen_rendering_library(0);
  set_foreground_color(Palette_Pixel[14]);
  set_background_color(0);
  display_noop(0);
  if (Graphic_Function.Clear_Output) Graphic_Function.Clear_Output();
  init_mouse();
  Current_Page = 0;
  update_screen();
  scale_sizes_to_width();
  build_color_tables();
  set_normal_font();
  // Graphic_Width and Graphic_Height describe the current output, so this waits until the screen
  // is that output.
  compute_screen_shape(Graphic_Width, Graphic_Height);
  build_brightness_tables(10);
  set_auto_update(0);
  debug_log("init_display, end...");
  Display_Init_Running = 0;
  return r;
}

// ---------------------------------------------------------------- self-test

// The pass under way (0 on the screen, 1 in the test picture) and the
// picture's image number (-1 without one).
static i32 Self_Test_Pass = 0;
static i32 Self_Test_Image = -1;

static unsigned long output_address() { return (unsigned long)(uintptr_t)Graphic_Buffer; }

void show_self_test_result() {
  // Drawing in the picture can't be seen by itself, so it is stretched over the screen. The push
  // and pop make the picture the output again for the next stage.
  if (Self_Test_Pass == 1 && Self_Test_Image >= 0) {
    push_graphic_output();
    set_graphic_output_to_screen();
    draw_area_with_image(Self_Test_Image, 0, 0, Graphic_Max_X, Graphic_Max_Y);
    pop_graphic_output();
  }
  update_screen();
}

static void show_and_wait() {
  show_self_test_result();
  wait_key();
}

// "A" to "z" from the pixel (x, y) in the current font and mode.
static void print_letters(i32 x, i32 y) {
  // The 58 codes from 65 to 122, with the six signs between Z and a, plus the terminator make 59.
  char letters['z' - 'A' + 2];
  for (i32 c = 'A'; c <= 'z'; c++) letters[c - 'A'] = (char)c;
  letters['z' - 'A' + 1] = 0;
  print_text_at_pixel(x, y, letters);
}

// Draws its stages on whatever output is current. Sizes are taken once at the start, so no stage
// may leave a different output behind.
void graphics_self_test() {
  const i32 w = Graphic_Width, h = Graphic_Height;
  const i32 right = Graphic_Max_X, bottom = Graphic_Max_Y;

  // 1: clears in random colours, then in the default ones.
  debug_log("Graphic_Buffer = %08lX ", output_address());
  for (i32 i = 0; i < 10; i++) {
    Foreground_Color = 0;
    Background_Color = (u16)random_between(0, 65535);
    clear_screen();
    show_self_test_result();
  }
  set_default_colors();
  clear_screen();
  debug_log("Graphic_Buffer = %08lX ", output_address());
  clear_screen();
  show_and_wait();

  // 2: points along the edges and the middle, most of them outside.
  for (i32 x = -10; x <= w + 9; x++) {
    // The cast wraps negative values, so x = -10 gives colour 65526. The shifts by 5 and 10 move
    // the changing bits higher, which colours the three rows differently.
    Graphic_Function.Put_Pixel((u16)x, x, 0);
    Graphic_Function.Put_Pixel((u16)(x << 5), x, Graphic_Center_Y);
    Graphic_Function.Put_Pixel((u16)(x << 10), x, bottom);
  }
  for (i32 y = -10; y <= h + 9; y++) {
    Graphic_Function.Put_Pixel((u16)y, 0, y);
    Graphic_Function.Put_Pixel((u16)(y << 5), Graphic_Center_X, y);
    Graphic_Function.Put_Pixel((u16)(y << 10), right, y);
  }
  show_and_wait();

  // 3: text in the normal font, at pixels partly outside, and in the large
  // font in the four text modes.
  push_text_state();
  set_default_colors();
  set_normal_font();
  print_letters(0, 0);
  Background_Color = 0;
  // x is twice v, so the first text starts at (-20, -10) and the last at (980, 490).
  for (i32 v = -10; v <= 490; v += 10) {
    Foreground_Color = (u16)random_between(0, 32767);
    print_at_pixel(2 * v, v, "Testing %ld...", (long)v);
  }
  set_default_colors();
  set_large_font();
  for (i32 m = 0; m < 4; m++) {
    set_text_mode(m);
    print_letters(0, (3 + m) * Char_Height);
  }
  pop_text_state();
  show_and_wait();

  // 4: lines from the top edge to the bottom, crossing the output.
  for (i32 x = -10; x <= w + 9; x++) {
    // The ends mirror each other: x = 0 runs to right and x = right runs to 0, so the lines cross
    // in the middle. The second call covers the same line in a colour taken from x.
    Graphic_Function.Line((u16)random_between(0, 65535), x, 0, right - x, bottom);
    Graphic_Function.Line((u16)x, x, 0, right - x, bottom);
  }
  show_and_wait();

  // 5: every pixel read back and written one row lower, from the bottom up
  // so that each row is read before it is written.
  for (i32 y = h + 9; y >= -10; y--)
    for (i32 x = -10; x <= w + 9; x++) Graphic_Function.Put_Pixel(Graphic_Function.Get_Pixel(x, y), x, y + 1);
  show_and_wait();

  // 6: dotted lines, the first two of each group partly outside.
  for (i32 x = -10; x <= w + 9; x++) {
    Graphic_Function.Dotted_Line(x, -10, right - x, bottom);
    Graphic_Function.Dotted_Line(x, 0, right - x, bottom + 10);
    Graphic_Function.Dotted_Line(x, 0, right - x, bottom);
  }
  show_and_wait();

  // 7: the fonts in the four text modes.
  push_text_state();
  set_default_colors();
  clear_screen();
  static const i32 fonts[4] = {5, 5, 3, 7};
  i32 y = 0;
  for (i32 f : fonts) {
    set_font(f);
    for (i32 m = 0; m < 4; m++) {
      set_text_mode(m);
      print_letters(0, y);
      // Moves on by the height of the font just used, so rows of different fonts follow one
      // another.
      y += Char_Height;
    }
  }
  pop_text_state();
  show_and_wait();

  // 8: frames nested at offsets 0 to 3 from the edges, framed boxes at
  // growing offsets, and boxes over the edges, which are not drawn.
  static const u16 frame_colors[4] = {0x7FFF, 0x7C00, 0x03E0, 0x001F};
  for (i32 o = 0; o < 4; o++) draw_rectangle_unclipped(frame_colors[o], o, o, right - o, bottom - o);
  // The steps of 50 and 70 are larger than the 40 by 60 box, so the four stay apart; the last
  // starts at (170, 230).
  for (i32 o = 0; o < 4; o++) Graphic_Function.Fill_Rectangle(20 + o * 50, 20 + o * 70, 40, 60, frame_colors[o]);
  Graphic_Function.Fill_Rectangle(-10, -10, 40, 60, frame_colors[1]);
  Graphic_Function.Fill_Rectangle(bottom - 20, right - 30, 40, 60, frame_colors[2]);
  Graphic_Function.Fill_Rectangle(bottom - 20, -10, 40, 60, frame_colors[3]);
  Graphic_Function.Fill_Rectangle(-10, right - 30, 40, 60, frame_colors[0]);
  show_and_wait();

  // 9: an image stretched over areas, combined with them and copied, at
  // places inside and partly outside the output.
  i32 n = read_bmp_file("arrow.bmp", 0, 0, nullptr, 0);
  // A diagonal line marks the missing image, and the return skips the rest of this stage without
  // waiting for a key.
  if (n < 0) {
    Graphic_Function.Line(Foreground_Color, 0, 0, right, bottom);
    status_error_message("unable to load arrow.bmp");
    return;
  }
  draw_area_with_image(n, 0, 0, w / 2, h / 2);
  // Areas are given by two corners: this one ends 40 pixels beyond the output's size, and the next
  // starts 40 pixels left of it.
  draw_area_with_image(n, w / 2, h / 2, w + 40, h + 40);
  draw_area_with_image(n, -40, h / 2, w / 4, h - 1);
  show_and_wait();
  or_area_with_image(n, w / 4, h / 4, (3 * w) / 4, (3 * h) / 4);
  or_area_with_image(n, -20, -20, w / 3, h / 3);
  show_and_wait();
  const Image &img = Image_Table[n];
  draw_image(n, 10, 10, 0, 0);
  draw_image(n, w / 2, h / 2, 0, 0);
  // Half the image lies past the right edge; the last copy of the next group puts half its height
  // past the bottom.
  draw_image(n, w - img.Width / 2, h / 2, 0, 0);
  show_and_wait();
  draw_image(n, 10 + img.Width + 4, 10, 1, 0);
  draw_image(n, w / 2 + img.Width + 4, h / 2, 1, 0);
  draw_image(n, w / 2, h - img.Height / 2, 1, 0);
  show_and_wait();
}

void run_graphics_self_test() {
  set_screen_buffering(1);
  for (i32 pass = 0; pass < 2; pass++) {
    Self_Test_Pass = pass;
    // Cleared for each pass, so a failed load can't leave an old image number for
    // show_self_test_result.
    Self_Test_Image = -1;
    if (pass == 0) {
      set_graphic_output_to_screen();
      debug_log("screen Graphic_Buffer = %08lX ", output_address());
      wait_key();
    } else {
      i32 n = load_bmp_image("PAU1");
      if (n >= 0) {
        Self_Test_Image = n;
        set_graphic_output_to_image(n);
        debug_log("image Graphic_Buffer = %08lX ", output_address());
        wait_key();
      } else {
        // Without the picture the second pass repeats the test on the screen, and with
        // Self_Test_Image at -1 nothing is copied. A wait this long keeps pumping messages.
        delay_ms(2000);
        status_error_message("Could not load image for testing...");
        set_graphic_output_to_screen();
      }
    }
    debug_log("before Graphic_Buffer = %08lX ", output_address());
    wait_key();
    graphics_self_test();
    debug_log("after  Graphic_Buffer = %08lX ", output_address());
    wait_key();
  }
  // The second pass may end with the picture as output; later drawing has to reach the screen
  // again.
  set_graphic_output_to_screen();
  set_screen_buffering(1);
}
