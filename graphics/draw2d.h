// Software drawing routines behind the 2D slots, boxes and frames built on
// the line slot, and the twelve screen windows.
#pragma once
#include "core/types.h"

struct Image;

// The colour value that makes draw_line_or_dotted draw a dotted line in the
// foreground colour.
enum { DOTTED_COLOR = 88 };

// Slot routines.
void put_pixel(u16 color, i32 x, i32 y);
u16 get_pixel(i32 x, i32 y);          // 0 outside the output
void draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_dotted_line(i32 x1, i32 y1, i32 x2, i32 y2);
void clear_output();
void fill_rectangle(i32 y, i32 x, i32 height, i32 width, u16 border);
void draw_image_at(i32 x, i32 y, const Image *image, u32 flags, i32 unused);

// Boxes and frames: (x1, y1) the top-left corner.
void draw_rectangle_unclipped(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_octagon_frame(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_rectangle(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_rounded_rectangle(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_dotted_rounded_rectangle(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void fill_box(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_gauge(u16 background, u16 bar, i32 fraction, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_bevelled_text_box(i32 r1, i32 c1, i32 r2, i32 c2);
void draw_clipped_line(u32 color, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_line_or_dotted(u32 color, i32 x1, i32 y1, i32 x2, i32 y2);

// Windows.
struct Window {
  u32 Border;
  u16 Color;
  i32 X, Y, Width, Height;
  i32 Center_X, Center_Y;
  Fixed_23_9 Center_X_9, Center_Y_9;
  i32 Left, Top, Right, Bottom;
  Fixed_23_9 Left_9, Top_9, Right_9, Bottom_9;
  u32 Active;
};
struct Clip_Rect { i32 Left, Right, Top, Bottom; };
// The selected window's fields as the drawing code reads them.
struct Selected_Window_Record {
  i32 Number;
  i32 X, Y, Width, Height;
  i32 Center_X, Center_Y;
  u32 Border;
  u16 Color;
  i32 Left, Right, Top, Bottom;
  Fixed_23_9 Center_X_9, Center_Y_9;
  Clip_Rect Face_Clip_Rect;   // Left, Right, Top, Bottom << 9
};
enum { NOF_WINDOWS = 12 };
extern Window Window_Table[NOF_WINDOWS];
extern Selected_Window_Record Selected_Window;
extern Window *Current_Window;
extern i32 Saved_Window_No;

void init_windows();
void set_window(i32 n, u16 color, i32 x, i32 y, i32 width, i32 height, u32 border);
void set_window_corners(i32 n, u16 color, i32 x1, i32 y1, i32 x2, i32 y2, u32 border);
void select_window(i32 n);
void set_window_color(u16 color);
void save_current_window();
void restore_current_window();
void clear_window();
i32 point_in_window(i32 x, i32 y);
