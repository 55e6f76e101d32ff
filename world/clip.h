// Polygon clipping against the near plane and the window.
#pragma once
#include "core/types.h"

struct Polygon_Frame;

// Depth in view space in front of which faces are cut.
enum { NEAR_CLIP_Z = 10 };

void init_clip_module();
void end_clip_module();
// Cuts the frame to z >= 10, renumbers it 0..n-1 and projects it again;
// the texels end in the other bank.
void clip_polygon_near(Polygon_Frame *frame);
// Cuts the frame to the selected window's face rectangle, renumbered; the
// view positions of new corners come from the frame's plane.
void clip_polygon_screen(Polygon_Frame *frame);
f64 clip_slope(i32 a, i32 b);
i32 clip_offset(i32 a, f32 f);

struct Face;
// 1 when the face is turned towards the viewer.
i32 polygon_faces_viewer(Face *face);
