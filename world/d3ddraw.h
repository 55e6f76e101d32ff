// Drawing through the 3D device: the point, line and polygon slots.
#pragma once
#include "core/types.h"
#include "world/pools.h"

// Per pool coordinate: 1/z for the device, and the packed 0x00RRGGBB colours.
extern f32 Vertex_Rhw[MAX_COORDINATES];

struct Polygon_Frame;
void D3D_draw_point(u16 color, i32 x, i32 y);
void D3D_draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void D3D_fill_polygone(Polygon_Frame *frame);
