#include "platform/video.h"

#include <cmath>

#include "graphics/dispatch.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"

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
    f64 n = std::trunc(1.0 / ((f64)Screen_Aspect - 1.0));
    i32 shift = 0;
    while (shift < 30 && n >= (f64)(2 << shift)) shift++;
    Horizontal_Stretch_Shift = n >= 1.0 ? shift : 0;
  } else {
    Horizontal_Stretch_Shift = 16;
  }
}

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
    Current_Video_Mode.Buffer = Static_Screen_Buffer;
    Current_Video_Mode.Width = STATIC_SCREEN_WIDTH;
    Current_Video_Mode.Height = STATIC_SCREEN_HEIGHT;
    Current_Video_Mode.Line_Offset = STATIC_SCREEN_LINE_OFFSET;
  }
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
  compute_screen_shape(Graphic_Width, Graphic_Height);
  build_brightness_tables(10);
  set_auto_update(0);
  debug_log("init_display, end...");
  Display_Init_Running = 0;
  return r;
}
