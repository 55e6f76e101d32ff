/*
 * Draws pixels, lines, rectangles and images into the 16-bit output buffer and manages the table
 * of windows. The basic routines write the buffer directly and serve as software entries of the
 * Graphic_Function table; the frames and boxes above them draw through that table, so they follow
 * the library in use. Window geometry is computed once in set_window and copied to Selected_Window
 * on selection. A window must therefore be set before it can be selected, and selected again after
 * a change.
 */
#include "graphics/draw2d.h"

#include <cstring>

#include "core/fixed.h"
#include "graphics/colors.h"
#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/raster.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/neighbours.h"

Window Window_Table[NOF_WINDOWS];
Selected_Window_Record Selected_Window;
Window *Current_Window = &Window_Table[0];
i32 Saved_Window_No = 0;

// One unsigned comparison per axis rejects both sides, since -1 turns into a huge value.
static inline bool inside(i32 x, i32 y) {
  return (u32)x <= (u32)Graphic_Max_X && (u32)y <= (u32)Graphic_Max_Y;
}

// Row_Offset and 2 * x are both byte counts, so they are added before the cast. There is no range
// check here; callers must make sure the point is on the output.
static inline u16 *pixel_address(i32 x, i32 y) {
  return (u16 *)(Graphic_Buffer + Row_Offset[y] + 2 * (size_t)x);
}

// ---------------------------------------------------------------- slots

void put_pixel(u16 color, i32 x, i32 y) {
  if (inside(x, y)) *pixel_address(x, y) = color;
}

u16 get_pixel(i32 x, i32 y) {
  if (!inside(x, y)) return 0;
  return *pixel_address(x, y);
}

// Steps from the left end with a 32-bit fraction; pattern is null for a
// solid line, else the dotted line's first pixel and its four-step cycle.
static void step_line(u16 color, const u16 *pattern, i32 x1, i32 y1, i32 x2, i32 y2) {
  // A line with either end off the output is dropped whole, not cut; draw_clipped_line is the way
  // to draw one that may cross an edge.
  if (!inside(x1, y1) || !inside(x2, y2)) return;
  // With the ends swapped x only grows, and sy alone carries the vertical direction.
  if (x2 < x1) {
    i32 t = x1; x1 = x2; x2 = t;
    t = y1; y1 = y2; y2 = t;
  }
  u32 dx = (u32)(x2 - x1);
  i32 sy = y2 >= y1 ? 1 : -1;
  u32 dy = (u32)(sy * (y2 - y1));
  intptr_t row_step = sy * (intptr_t)Graphic_Line_Offset;
  u32 major, fraction;
  bool x_major = dx >= dy;
  // A ratio of one does not fit in 32 fraction bits, and a single-point line would divide by zero,
  // so equal lengths are handled apart. The largest fraction, added to a start of one half,
  // carries on each step and gives a true diagonal.
  if (dx == dy) {
    major = dx;
    fraction = 0xFFFFFFFFu;
  } else if (x_major) {
    major = dx;
    fraction = (u32)(((u64)dy << 32) / dx);
  } else {
    major = dy;
    fraction = (u32)(((u64)dx << 32) / dy);
  }
  u8 *p = (u8 *)pixel_address(x1, y1);
  *(u16 *)p = pattern ? 0xFFFF : color;
  // Starting at one half puts the side step near the middle of its run. For 4 across and 1 down
  // the fraction is 0x40000000, and the carry comes on the second of the four steps.
  u32 acc = 0x80000000u;
  for (u32 k = 0; k < major; k++) {
    u32 before = acc;
    acc += fraction;
    // An unsigned sum smaller than before has wrapped, which means a whole step along the minor
    // axis is due.
    bool carry = acc < before;
    if (x_major) {
      p += 2;
      if (carry) p += row_step;
    } else {
      p += row_step;
      if (carry) p += 2;
    }
    *(u16 *)p = pattern ? pattern[k & 3] : color;
  }
}

void draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  step_line(color, nullptr, x1, y1, x2, y2);
}

void draw_dotted_line(i32 x1, i32 y1, i32 x2, i32 y2) {
  // The last and first entries join when the cycle repeats, giving two pixels on and two off. The
  // off pixels are written as 0 rather than left alone.
  const u16 pattern[4] = {Foreground_Color, 0, 0, Foreground_Color};
  step_line(0, pattern, x1, y1, x2, y2);
}

static void fill_run(u16 *p, i32 n, u16 color) {
  if (n > 0) fill_pixel_run(p, n, color);
}

void clear_output() {
  for (i32 y = 0; y < Graphic_Height; y++) fill_run(pixel_address(0, y), Graphic_Width, Background_Color);
}

void fill_rectangle(i32 y, i32 x, i32 height, i32 width, u16 border) {
  // A rectangle that is not wholly on the output is dropped, not cut. The sums are done in 64 bits
  // so that they cannot wrap back into range. Note the argument order, y before x and height
  // before width.
  if ((u32)y > (u32)Graphic_Max_Y || (u32)height > (u32)Graphic_Height ||
      (u32)((i64)y + height - 1) > (u32)Graphic_Max_Y || (u32)x > (u32)Graphic_Max_X ||
      (u32)width > (u32)Graphic_Width || (u32)((i64)x + width - 1) > (u32)Graphic_Max_X)
    return;
  // Below three pixels either way there is no interior between the borders, and nothing is drawn.
  if (height < 3 || width < 3) return;
  fill_run(pixel_address(x, y), width, border);
  for (i32 r = 1; r < height - 1; r++) {
    u16 *p = pixel_address(x, y + r);
    p[0] = border;
    fill_run(p + 1, width - 2, Background_Color);
    p[width - 1] = border;
  }
  fill_run(pixel_address(x, y + height - 1), width, border);
}

// The copy is cut to the output, so a misplaced image never writes past a
// row or the buffer; a correctly placed image is copied whole.
void draw_image_at(i32 x, i32 y, const Image *image, u32 flags, i32) {
  if (!image || !image->Bmp || image->Width < 1 || image->Height < 1) return;
  i32 w = image->Width, h = image->Height;
  // Bit 2 makes x and y the image's centre; bit 1, tested below, skips pixels that are 0.
  if (flags & 2) {
    y -= h / 2;
    x -= w / 2;
  }
  // A start off the output is moved to 0 on that axis, even when centring caused it: an image 100
  // wide centred on x = 30 would start at -20 and is drawn from 0.
  if ((u32)y > (u32)Graphic_Max_Y) y = 0;
  if ((u32)x > (u32)Graphic_Max_X) x = 0;
  // Only the right and bottom are cut. Source rows still advance by the full width w, or the
  // picture would shear.
  i32 cols = w < Graphic_Width - x ? w : Graphic_Width - x;
  i32 rows = h < Graphic_Height - y ? h : Graphic_Height - y;
  const u16 *src = (const u16 *)image->Bmp;
  for (i32 r = 0; r < rows; r++) {
    const u16 *s = src + (size_t)r * w;
    u16 *d = pixel_address(x, y + r);
    if (flags & 1) {
      for (i32 c = 0; c < cols; c++)
        if (s[c]) d[c] = s[c];
    } else {
      memcpy(d, s, (size_t)cols * 2);
    }
  }
}

// ---------------------------------------------------------------- boxes and frames

void draw_rectangle_unclipped(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  Graphic_Function.Line(color, x1, y1, x2, y1);
  Graphic_Function.Line(color, x2, y1, x2, y2);
  Graphic_Function.Line(color, x2, y2, x1, y2);
  Graphic_Function.Line(color, x1, y2, x1, y1);
}

// The sides stop two pixels short of each corner, and four short diagonals join them.
void draw_octagon_frame(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  Graphic_Function.Line(color, x1 + 2, y1, x2 - 2, y1);
  Graphic_Function.Line(color, x1 + 2, y2, x2 - 2, y2);
  Graphic_Function.Line(color, x1, y1 + 2, x1, y2 - 2);
  Graphic_Function.Line(color, x2, y1 + 2, x2, y2 - 2);
  Graphic_Function.Line(color, x1, y1 + 2, x1 + 2, y1);
  Graphic_Function.Line(color, x1, y2 - 2, x1 + 2, y2);
  Graphic_Function.Line(color, x2 - 2, y1, x2, y1 + 2);
  Graphic_Function.Line(color, x2 - 2, y2, x2, y2 - 2);
}

void draw_rectangle(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  draw_clipped_line(color, x1, y1, x2, y1);
  draw_clipped_line(color, x2, y1, x2, y2);
  draw_clipped_line(color, x2, y2, x1, y2);
  draw_clipped_line(color, x1, y2, x1, y1);
}

// Each side ends one pixel short, so the four corner pixels stay unpainted. The color is passed on
// in 32 bits, and DOTTED_COLOR selects dotted sides.
static void rounded_lines(u32 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  draw_clipped_line(color, x1 + 1, y1, x2 - 1, y1);
  draw_clipped_line(color, x2, y1 + 1, x2, y2 - 1);
  draw_clipped_line(color, x2 - 1, y2, x1 + 1, y2);
  draw_clipped_line(color, x1, y2 - 1, x1, y1 + 1);
}

void draw_rounded_rectangle(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  rounded_lines(color, x1, y1, x2, y2);
}

void draw_dotted_rounded_rectangle(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  // Dotted lines take no colour argument and use Foreground_Color, so it is changed only between
  // the push and the pop.
  push_text_state();
  Foreground_Color = color;
  rounded_lines(DOTTED_COLOR, x1, y1, x2, y2);
  pop_text_state();
}

void fill_box(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  for (i32 y = y1; y <= y2; y++) Graphic_Function.Line(color, x1, y, x2, y);
}

void draw_gauge(u16 background, u16 bar, i32 fraction, i32 x1, i32 y1, i32 x2, i32 y2) {
  fill_box(background, x1, y1, x2, y2);
  // The fraction is 2.30, so 1 << 30 fills the box and half of that ends the bar of a box from 10
  // to 110 at 60. Zero is tested apart because both ends are drawn and an empty bar would still
  // show one column.
  if (fraction != 0) fill_box(bar, x1, y1, x1 + mul_2_30(x2 - x1, fraction), y2);
}

void draw_bevelled_text_box(i32 r1, i32 c1, i32 r2, i32 c2) {
  u16 light = scale_color(Foreground_Color, 120);
  u16 dark = scale_color(Foreground_Color, 80);
  // Cells are counted with both ends included; the limit of 255 leaves room for the NUL in blanks.
  i32 n = c2 - c1 + 1;
  if (n < 0) n = 0;
  if (n > 255) n = 255;
  char blanks[256];
  memset(blanks, ' ', (size_t)n);
  blanks[n] = 0;
  for (i32 r = r1; r <= r2; r++) print_at_cell(r, c1, "%s", blanks);
  i32 x1 = c1 * Char_Width, y1 = r1 * Char_Height;
  i32 x2 = c2 * Char_Width + Char_Width - 1, y2 = r2 * Char_Height + Char_Height - 1;
  // Three nested outlines make the bevel, light at the top and right, dark at the bottom and left.
  // The vertical sides are drawn last and so own the corner pixels.
  for (i32 i = 0; i < 3; i++) Graphic_Function.Line(light, x1 + i, y1 + i, x2 - i, y1 + i);
  for (i32 i = 0; i < 3; i++) Graphic_Function.Line(dark, x1 + i, y2 - i, x2 - i, y2 - i);
  for (i32 i = 0; i < 3; i++) Graphic_Function.Line(dark, x1 + i, y1 + i, x1 + i, y2 - i);
  for (i32 i = 0; i < 3; i++) Graphic_Function.Line(light, x2 - i, y1 + i, x2 - i, y2 - i);
}

void draw_clipped_line(u32 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  if (clip_line_to_window(color, &x1, &y1, &x2, &y2)) draw_line_or_dotted(color, x1, y1, x2, y2);
}

void draw_line_or_dotted(u32 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  // DOTTED_COLOR is a marker compared in the low 16 bits, so a solid line of exactly that value
  // cannot be drawn through here.
  if ((color & 0xFFFF) == DOTTED_COLOR)
    Graphic_Function.Dotted_Line(x1, y1, x2, y2);
  else
    Graphic_Function.Line((u16)color, x1, y1, x2, y2);
}

// ---------------------------------------------------------------- windows

void init_windows() {
  for (i32 n = 0; n < NOF_WINDOWS; n++) {
    set_window(n, 0, 0, 0, 0, 0, 1);
    // set_window marks the window active, so the flag has to be cleared after it.
    Window_Table[n].Active = 0;
  }
}

// Selected_Window is a copy, while Current_Window points into the table. If set_window changes the
// selected window, the pointer shows it at once but the copy stays old until the window is
// selected again.
static void copy_selected(i32 n) {
  const Window &w = Window_Table[n];
  Current_Window = &Window_Table[n];
  Selected_Window.Number = n;
  Selected_Window.X = w.X;
  Selected_Window.Y = w.Y;
  Selected_Window.Width = w.Width;
  Selected_Window.Height = w.Height;
  Selected_Window.Center_X = w.Center_X;
  Selected_Window.Center_Y = w.Center_Y;
  Selected_Window.Border = w.Border;
  Selected_Window.Color = w.Color;
  Selected_Window.Left = w.Left;
  Selected_Window.Right = w.Right;
  Selected_Window.Top = w.Top;
  Selected_Window.Bottom = w.Bottom;
  Selected_Window.Center_X_9 = w.Center_X_9;
  Selected_Window.Center_Y_9 = w.Center_Y_9;
  Selected_Window.Face_Clip_Rect = {w.Left_9, w.Right_9, w.Top_9, w.Bottom_9};
}

// The shift is done unsigned because shifting a negative signed value left is not defined in older
// C++; -1 gives -512.
static i32 shl9(i32 v) { return (i32)((u32)v << 9); }

void set_window(i32 n, u16 color, i32 x, i32 y, i32 width, i32 height, u32 border) {
  if (n < 0 || n >= NOF_WINDOWS) {
    status_error_message("Too many window %ld max = %ld ", (long)n, (long)(NOF_WINDOWS - 1));
    return;
  }
  // A window reaching past the right or bottom edge is reported and then cut, not refused. With
  // Graphic_Max_X at 639, x = 600 and width 100 leave a width of 40.
  if (x > Graphic_Max_X || (i64)x + width > (i64)Graphic_Max_X + 1 || y > Graphic_Max_Y ||
      (i64)y + height > (i64)Graphic_Max_Y + 1) {
    status_error_message("set_window MaxXY = %ld %ld Win: %ld sxy %ld %ld lxy %ld %ld",
                         (long)Graphic_Max_X, (long)Graphic_Max_Y, (long)n, (long)x, (long)y,
                         (long)width, (long)height);
    if (x > Graphic_Max_X) x = Graphic_Max_X;
    if ((i64)width > (i64)Graphic_Max_X + 1 - x) width = Graphic_Max_X + 1 - x;
    if (y > Graphic_Max_Y) y = Graphic_Max_Y;
    if ((i64)height > (i64)Graphic_Max_Y + 1 - y) height = Graphic_Max_Y + 1 - y;
  }
  Window &w = Window_Table[n];
  w.Border = border;
  w.Color = color;
  w.X = x;
  w.Y = y;
  w.Width = width;
  w.Height = height;
  w.Center_X = x + (width >> 1);
  w.Center_Y = y + (height >> 1);
  w.Center_X_9 = shl9(w.Center_X);
  w.Center_Y_9 = shl9(w.Center_Y);
  // Left to Right and Top to Bottom bound the inside, both ends included. With x = 10 and width 20
  // a bordered window runs from 11 to 28, a plain one from 10 to 29.
  if (border) {
    w.Left = x + 1;
    w.Top = y + 1;
    w.Right = x + width - 2;
    w.Bottom = y + height - 2;
  } else {
    w.Left = x;
    w.Top = y;
    w.Right = x + width - 1;
    w.Bottom = y + height - 1;
  }
  w.Left_9 = shl9(w.Left);
  w.Top_9 = shl9(w.Top);
  w.Right_9 = shl9(w.Right);
  w.Bottom_9 = shl9(w.Bottom);
  w.Active = 1;
}

void set_window_corners(i32 n, u16 color, i32 x1, i32 y1, i32 x2, i32 y2, u32 border) {
  // Both corners belong to the window, hence the + 1: 10 to 29 is 20 wide.
  set_window(n, color, x1, y1, x2 - x1 + 1, y2 - y1 + 1, border);
}

void select_window(i32 n) {
  // A bad number or an inactive window leaves the present selection in force.
  if (n < 0 || n >= NOF_WINDOWS || !Window_Table[n].Active) return;
  copy_selected(n);
}

void set_window_color(u16 color) {
  // The table entry and the selected copy are both written so that they keep agreeing.
  Current_Window->Color = color;
  Selected_Window.Color = color;
}

// There is one place to save to, so nested saves overwrite each other. Only the number is kept,
// and restoring copies the window as it then stands in the table.
void save_current_window() { Saved_Window_No = Selected_Window.Number; }

void restore_current_window() { select_window(Saved_Window_No); }

void clear_window() {
  const Window &w = *Current_Window;
  if (Graphic_Buffer_Is_Video == 1) {
    fill_screen_rect(w.Left, w.Top, w.Right, w.Bottom);
    // The border lies one pixel outside the area just filled, so it is drawn separately from the
    // window's outer size.
    if (w.Border) draw_rectangle_unclipped(w.Color, w.X, w.Y, w.X + w.Width - 1, w.Y + w.Height - 1);
  } else {
    // Fill_Rectangle paints an outline in any case; without a border it gets the background colour
    // and so does not show.
    Graphic_Function.Fill_Rectangle(w.Y, w.X, w.Height, w.Width, w.Border ? w.Color : Background_Color);
  }
}

i32 point_in_window(i32 x, i32 y) {
  // The edges count as inside, but a border does not, since the limits of a bordered window lie
  // within it.
  return Selected_Window.Left <= x && x <= Selected_Window.Right && Selected_Window.Top <= y &&
         y <= Selected_Window.Bottom;
}
