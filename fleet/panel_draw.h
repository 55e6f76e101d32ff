// Drawing on the command screen from layout numbers: every rectangle is
// worked out in 64 bits and cut to the screen before anything is drawn.
#pragma once
#include "core/types.h"

struct Panel_Rect {
  i32 x1, y1, x2, y2;
};
// (x, y) with w x h pixels, corners inclusive, cut to the screen; a
// rectangle of no width or height keeps its corner.
Panel_Rect panel_rect(i64 x, i64 y, i64 w, i64 h);
// The same from two corners.
Panel_Rect panel_corners(i64 x1, i64 y1, i64 x2, i64 y2);
// A filled box, a frame and a gauge (value of max, each held to
// 0..2^31 - 1; full when value reaches max) inside the screen.
void fill_panel_box(u16 color, i64 x1, i64 y1, i64 x2, i64 y2);
void draw_panel_frame(u16 color, i64 x1, i64 y1, i64 x2, i64 y2);
void draw_panel_gauge(u16 background, u16 bar, i64 value, i64 max, i64 x1, i64 y1, i64 x2, i64 y2);
// A coordinate held to the 32-bit range (text positions: the text routines
// draw nothing outside the screen).
i32 panel_coordinate(i64 v);
// The whole screen as the current window (window 11), so that images and
// lines outside the view window are drawn.
void select_panel_window();
