// The three video modes, the description of the screen all drawing uses and
// the display initialisation that follows a mode change.
#pragma once
#include "core/types.h"
#include "host/host.h"

// Screen description. Buffer is the locked back buffer, or the static
// screen while the back buffer is not locked.
struct Video_Mode {
  u16 *Buffer;
  u32 Width;
  u32 Height;
  u32 Bits_Per_Pixel;       // always 16
  u32 Line_Offset;          // bytes a row, at most MAX_LINE_OFFSET
  HostSurfaceDesc Surface_Desc;   // the back buffer's description
  HostPixelFormat Pixel_Format;   // its pixel layout
};

enum { MAX_LINE_OFFSET = 2048 };

extern Video_Mode Current_Video_Mode;
extern i32 Video_Mode_No;               // -1 until the first mode is set
extern f32 Screen_Aspect;               // shape relative to 4:3
inline constexpr f32 &Display_Aspect_Ratio = Screen_Aspect;   // the object images' name for it
extern i32 Horizontal_Stretch_Shift;    // the projection widens x by x >> this

// Switches to mode 0 (320 x 200), 1 (640 x 400) or any other number
// (640 x 480); 1 when the display mode was set, else 0 (the screen is then
// the 640 x 480 static buffer).
i32 init_display(i32 mode);
void display_noop(u16 value);
// Width and height of a mode number.
void video_mode_size(i32 mode, i32 *width, i32 *height);
// Screen_Aspect and Horizontal_Stretch_Shift for an output size.
void compute_screen_shape(i32 width, i32 height);

// The graphics self-test: two passes of the 2D primitives, on the screen and
// in the test picture "PAU1", each step shown and followed by a wait for a key.
void run_graphics_self_test();
void graphics_self_test();
void show_self_test_result();
