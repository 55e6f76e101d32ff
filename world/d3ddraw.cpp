// The 3D device's drawing is not built yet: these draw nothing.
#include "world/d3ddraw.h"

f32 Vertex_Rhw[MAX_COORDINATES];

#include "graphics/messages.h"

void D3D_draw_point(u16, i32, i32) { log_placeholder_once("D3D_draw_point"); }
void D3D_draw_line(u16, i32, i32, i32, i32) { log_placeholder_once("D3D_draw_line"); }
void D3D_fill_polygone(Polygon_Frame *) { log_placeholder_once("D3D_fill_polygone"); }
