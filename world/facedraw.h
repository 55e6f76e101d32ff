// Face drawing: the shading of a face, faces of a pixel or two, the
// polygon frame built from a face, its clipping and its fill.
#pragma once
#include "core/types.h"

struct Face;
struct Polygon_Frame;

// Screen size in square pixels of the large glass and transparent image
// faces that software rendering fills in one frame.
enum { LARGE_FACE_BUDGET = 307200 };
extern u32 Large_Face_Budget_Frame;
extern i64 Large_Face_Pixels;

void face_to_frame(const Face *face, Polygon_Frame *frame);
void draw_polygon_frame(Polygon_Frame *frame);
void draw_face(Face *face);
