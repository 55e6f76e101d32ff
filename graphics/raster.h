// The software polygon rasteriser: one clipped, projected polygon filled
// into the current graphic output row by row.
#pragma once
#include "core/types.h"

struct Polygon_Frame;
void draw_polygon(Polygon_Frame *frame);
// Pixels min(x1, x2)..max(x1, x2) of a row in the current polygon's colour
// mode; the span is cut to the output.
void fill_color_span(u16 color, i32 row, i32 x1, i32 x2);
// One textured span of the current polygon between the two edges' x.
void fill_spans(Polygon_Frame *frame, i32 row, i32 x_b, i32 x_a);
// 16.16 x step per row of an edge between two 23.9 points.
i32 edge_x_step(i32 x_from, i32 x_to, i32 row_from, i32 row_to);
i32 div_saturate(i32 a, i32 b);
// n >= 1 pixels of one colour from p, by the widest stores the processor has.
void fill_pixel_run(u16 *p, i64 n, u16 color);
// The widest vectors the shaded span loops use: 256 bits where the
// processor has them, else 128 (64 without vector units); 0 has the spans
// look every pixel up in the shade tables. Tests and benchmarks narrow it
// to compare the loops; returns the width now in use.
i32 set_raster_vector_bits(i32 bits);
