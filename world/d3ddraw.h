// Drawing through the 3D device: polygons as triangle fans in one vertex
// batch, batched points, lines at once, and the per-vertex 1/z and colours
// prepared once per frame.
#pragma once
#include "core/types.h"
#include "host/host3d.h"
#include "world/pools.h"

// One pre-transformed, pre-lit corner as the device takes it (32 bytes):
// screen x, y, z, 1/w, colours 0x00RRGGBB, texture u, v.
typedef Host3DVertex D3D_TLVertex;

enum {
  D3D_BATCH_VERTICES = 3000,
  D3D_MAX_TRIANGLES = 1000,
  D3D_MAX_POINTS = 3000,
  DRAW_PRIMITIVE_NO_CLIP = HOST3D_DP_DONOTCLIP,
  DRAW_PRIMITIVE_WAIT = HOST3D_DP_WAIT,
};

// The batch holds triangles or points, never both.
extern D3D_TLVertex D3D_Vertex_Batch[D3D_BATCH_VERTICES];
extern i32 Nof_D3D_Triangles;
extern i32 Nof_D3D_Points;
extern u32 Draw_Primitive_Flags;

// Per pool coordinate: 1/z for the device, and the packed 0x00RRGGBB colours.
extern f32 Vertex_Rhw[MAX_COORDINATES];
extern u32 Vertex_Diffuse[MAX_COORDINATES];
extern u32 Vertex_Specular[MAX_COORDINATES];

struct Polygon_Frame;

// A 16-bit screen pixel as 0x00RRGGBB.
u32 pack_pixel_color(u16 pixel);

// In-scene routines (the point, line and polygon slots while faces draw).
// Slot routines return nothing; the batch counters show what was queued.
void D3D_internal_fill_polygone(Polygon_Frame *frame);
void D3D_internal_draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void D3D_internal_draw_point(u16 color, i32 x, i32 y);
i32 D3D_fill_polygone_now(Polygon_Frame *frame);
i32 D3D_draw_point_now(u16 color, i32 x, i32 y);
// 1, or 0 when the device refused the batch (it is dropped either way).
i32 flush_d3d_triangles();
i32 flush_d3d_points();

// Stand-alone routines: each opens and closes a scene around one primitive.
void D3D_draw_point(u16 color, i32 x, i32 y);
void D3D_draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void D3D_fill_polygone(Polygon_Frame *frame);

void set_draw_primitive_wait(i32 on);
void compute_d3d_vertex_data();
void compute_clip_vertex_data(const Polygon_Frame *frame);
