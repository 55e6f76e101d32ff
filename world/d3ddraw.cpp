/*
 * Queues screen-space triangles and points for the 3D device and sends them in batches, while
 * lines go out at once. Triangles, points and lines share one vertex array, so each internal
 * routine first flushes whatever another kind has queued. Render state applies to a whole batch: a
 * polygon with another face type, shading or texture ends the current one. The 1/z and light
 * colours per coordinate must be computed before the polygons that use them are queued. The
 * stand-alone routines wrap the same internal ones in a scene of their own.
 */
#include "world/d3ddraw.h"

#include <algorithm>

#include "graphics/images.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host3d.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "world/d3d.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/renderstate.h"
#include "world/texcache.h"

// A thousand triangles of three corners or 3000 points fill the array exactly. The queueing
// routines flush on reaching their maximum, so the next write starts again at entry 0.
D3D_TLVertex D3D_Vertex_Batch[D3D_BATCH_VERTICES];
i32 Nof_D3D_Triangles = 0;
i32 Nof_D3D_Points = 0;
u32 Draw_Primitive_Flags = DRAW_PRIMITIVE_NO_CLIP;

f32 Vertex_Rhw[MAX_COORDINATES];
u32 Vertex_Diffuse[MAX_COORDINATES];
u32 Vertex_Specular[MAX_COORDINATES];

namespace {

constexpr i32 MAX_LIGHT = 511;   // light values index 512-entry tables
constexpr f32 FAR_RHW = 0.001f;  // 1/z of far points, lines and small objects
constexpr f32 FLAT_DEPTH = 1000.0f;

// The conversion tables are indexed by screen coordinates the clippers keep
// inside the window; the 2D routines can pass anything, so the index is held
// to the table.
f32 half_pixel(i32 fixed9) { return Half_Pixel_To_Float[std::clamp(fixed9 >> 8, 0, 2047)]; }
f32 whole_pixel(i32 x) { return Pixel_To_Float[std::clamp(x, 0, 1023)]; }

// The level must lie within 0..255; a larger one would spill into the channel above it.
u32 grey(i32 level) { return (u32)level << 16 | (u32)level << 8 | (u32)level; }

// A 16-bit pixel lit by one brightness per component, as the software
// rasteriser shades it.
u16 shade_pixel(u16 c, i32 r, i32 g, i32 b) {
  // The light is added to an offset taken from the pixel's own component, so a value outside
  // 0..511 would land among the entries of another component level.
  r = std::clamp(r, 0, MAX_LIGHT);
  g = std::clamp(g, 0, MAX_LIGHT);
  b = std::clamp(b, 0, MAX_LIGHT);
  return (u16)(Shade_Red[Pixel_Red8[c] + r] | Shade_Green[Pixel_Green8[c] + g] | Shade_Blue[Pixel_Blue8[c] + b]);
}

// The lights are unsigned, so only the upper end needs a limit before the table lookup.
// specular_of reads the same three lights through a second table, which splits one light value
// between the two device colours.
u32 diffuse_of(const u16 *shade) {
  i32 r = std::min<i32>(shade[0], MAX_LIGHT), g = std::min<i32>(shade[1], MAX_LIGHT),
      b = std::min<i32>(shade[2], MAX_LIGHT);
  return (u32)Light_To_Diffuse[r] << 16 | (u32)Light_To_Diffuse[g] << 8 | (u32)Light_To_Diffuse[b];
}
u32 specular_of(const u16 *shade) {
  i32 r = std::min<i32>(shade[0], MAX_LIGHT), g = std::min<i32>(shade[1], MAX_LIGHT),
      b = std::min<i32>(shade[2], MAX_LIGHT);
  return (u32)Light_To_Specular[r] << 16 | (u32)Light_To_Specular[g] << 8 | (u32)Light_To_Specular[b];
}

// A depth of zero or less has no usable reciprocal and gets the far value. A depth of 200 gives
// 0.005.
f32 rhw_of_depth(i32 z) { return z > 0 ? 1.0f / (f32)z : FAR_RHW; }

// The value-initialised vertex leaves specular and texture coordinates at zero. FLAT_DEPTH and
// FAR_RHW agree, as 1/1000 is 0.001.
D3D_TLVertex flat_vertex(f32 x, f32 y, u32 color) {
  D3D_TLVertex v{};
  v.sx = x;
  v.sy = y;
  v.sz = FLAT_DEPTH;
  v.rhw = FAR_RHW;
  v.color = color;
  return v;
}

// The count is in vertices, not primitives, and drawing starts at entry 0 of the batch. A device
// error is reported here, so callers only pass the result on.
i32 draw_batch(i32 primitive, i32 count, const char *what) {
  i32 r = host3d_draw_primitive((Host3DDevice *)D3D_Device, (u32)primitive, HOST3D_TLVERTEX, D3D_Vertex_Batch,
                                (u32)count, Draw_Primitive_Flags);
  if (r != 0) {
    report_dx_error(r, "%s", what);
    return 0;
  }
  return 1;
}

// The colours of one polygon's corners that do not depend on the corner.
struct Fill_Colors {
  bool textured;
  // Shading_Mode as it was when the polygon's colours were worked out; write_corner goes by this
  // copy.
  u32 shading;
  u32 color, specular;   // shadings 0..2
};

// For textured faces in shadings 1 and 2, brightness up to 255 goes into the diffuse colour and
// the part above 256 into the specular one: 300 gives diffuse 0xFFFFFF and specular 0x2C2C2C.
// Untextured faces have the light worked into the colour itself. Above shading 2 both colours stay
// 0 and write_corner takes them per corner.
Fill_Colors polygon_colors(const Polygon_Frame *frame, bool textured) {
  Fill_Colors f{textured, Shading_Mode, 0, 0};
  i32 b = frame->Brightness;
  if (textured) {
    if (Shading_Mode == 0) {
      f.color = 0xFFFFFF;
    } else if (Shading_Mode <= 2) {
      f.color = grey(b < 255 ? b : 255);
      f.specular = b - 256 > 0 ? grey(std::min(b - 256, 255)) : 0;
    }
  } else {
    if (Shading_Mode == 0)
      f.color = pack_pixel_color(frame->Color);
    else if (Shading_Mode <= 2)
      f.color = pack_pixel_color(shade_pixel(frame->Color, b, b, b));
  }
  return f;
}

void write_corner(D3D_TLVertex &out, const Polygon_Frame *frame, const Fill_Colors &f, i32 k) {
  u32 v = frame->Coordinate[k];
  out.sx = half_pixel(Coordinate_Screen_X[v]);
  out.sy = half_pixel(Coordinate_Screen_Y[v]);
  out.sz = (f32)Coordinate_View_Z[v];
  out.rhw = Vertex_Rhw[v];
  if (f.textured) {
    // Texels are stored by corner number, not by pool coordinate. With bank 10, corner 2 reads row
    // 12; with any other bank value it reads row 2.
    i32 bank = (Clip_UV_Bank == 10 ? 10 : 0) + k;
    out.tu = (f32)Clip_UV[bank][0] * Texel_Reciprocal_U;
    out.tv = (f32)Clip_UV[bank][1] * Texel_Reciprocal_V;
  } else {
    out.tu = out.tv = 0;
  }
  if (f.shading <= 2) {
    out.color = f.color;
    out.specular = f.specular;
  } else if (f.textured) {
    out.color = Vertex_Diffuse[v];
    out.specular = Vertex_Specular[v];
  } else {
    // An untextured corner lights the face's own 16-bit colour, so the prepared diffuse and
    // specular values are not used here.
    const u16 *s = Coordinate_Shade[v];
    out.color = pack_pixel_color(shade_pixel(frame->Color, s[0], s[1], s[2]));
    out.specular = 0;
  }
}

}  // namespace

u32 pack_pixel_color(u16 p) {
  // Masking with 15 keeps the shift inside the 16-bit pixel. Five bits are read for each
  // component, green included, to match the 32 levels looked up below.
  u32 r = (u32)(p >> (Red_Shift & 15)) & 31, g = (u32)(p >> (Green_Shift & 15)) & 31,
      b = (u32)(p >> (Blue_Shift & 15)) & 31;
  return (u32)Color_5_To_8[r] << 16 | (u32)Color_5_To_8[g] << 8 | (u32)Color_5_To_8[b];
}

// Checks the frame, settles its texture, then queues it as a fan of triangles. Frames with too few
// or too many corners, or with a corner outside the pool, are dropped before anything is queued.
void D3D_internal_fill_polygone(Polygon_Frame *frame) {
  if (!frame) return;
  if (Nof_D3D_Points > 0) flush_d3d_points();
  i32 n = frame->Nof_Coordinates;
  if (n < 3) {
    debug_log("D3D_internal_fill_polygone Nof_Coord = %ld ", (long)n);
    return;
  }
  if (n > FRAME_MAX_VERTICES) return;
  for (i32 k = 0; k < n; ++k)
    if (frame->Coordinate[k] >= (u32)MAX_COORDINATES) return;

  Texture_Cache_Entry *entry = nullptr;
  if (Texture_Mode == 1) {
    i32 image = Texture_Image;
    // A texture whose sides are not multiples of 8 drops the whole polygon, unlike a missing
    // texture, which falls back to a plain face.
    if (Texture_Width % 8 != 0 || Texture_Height % 8 != 0) {
      const char *name = image >= 0 && image < Nof_Img ? Image_Table[image].Name : "";
      debug_log("D3D_internal_fill_polygone with image %ld '%s' (%ld x %ld) ", (long)image, name,
                (long)Texture_Width, (long)Texture_Height);
      return;
    }
    bool ready = texture_ready(image);
    if (!ready) {
      // With eviction enabled the texture is created on the spot, and readiness is asked again
      // because creation can fail. Otherwise the miss is only reported.
      if (Texture_Eviction_Enabled == 1) {
        if (image >= 0 && image < Nof_Img) create_d3d_texture(image);
        ready = texture_ready(image);
        if (!ready) debug_print("Frame#%ld could not create texture in video", (long)Frame_No);
      } else {
        debug_print("Frame#%ld texture not in video", (long)Frame_No);
      }
    }
    if (ready) {
      entry = &Texture_Cache[image];
    } else {
      // Drawn as a plain face this time; the texture is tried again later.
      Texture_Mode = 0;
      frame->Type_In_Use = 0;
    }
  }

  i32 type = frame->Type_In_Use;
  // Queued triangles must go out under the state they were queued for, so this comes before any
  // state change.
  if (Nof_D3D_Triangles > 0 &&
      (type != Cached_Face_Type || (i32)Shading_Mode != Cached_Shading || entry != Cached_Texture_Entry))
    flush_d3d_triangles();
  if (Nof_D3D_Triangles == 0) set_render_state_for(type, (i32)Shading_Mode, entry);

  Fill_Colors colors = polygon_colors(frame, entry != nullptr);
  // Corner 0 is shared by all triangles: five corners give 0-1-2, 0-2-3 and 0-3-4. A flush in
  // mid-fan needs no new state, since the remaining triangles use the same one.
  for (i32 i = 0; i + 2 < n && Quit_Flag != 1; ++i) {
    D3D_TLVertex *t = &D3D_Vertex_Batch[3 * Nof_D3D_Triangles];
    write_corner(t[0], frame, colors, 0);
    write_corner(t[1], frame, colors, i + 1);
    write_corner(t[2], frame, colors, i + 2);
    if (++Nof_D3D_Triangles >= D3D_MAX_TRIANGLES) flush_d3d_triangles();
  }
}

i32 D3D_fill_polygone_now(Polygon_Frame *frame) {
  D3D_internal_fill_polygone(frame);
  flush_d3d_triangles();
  return 1;
}

i32 flush_d3d_triangles() {
  i32 n = Nof_D3D_Triangles;
  // The count is cleared before drawing, so a refused batch is not sent again. An empty batch
  // counts as success.
  Nof_D3D_Triangles = 0;
  if (n <= 0) return 1;
  return draw_batch(HOST3D_TRIANGLELIST, 3 * n, "IDirect3DDevice2::DrawPrimitive ");
}

void D3D_internal_draw_point(u16 color, i32 x, i32 y) {
  if (Nof_D3D_Triangles > 0) flush_d3d_triangles();
  f32 fx = whole_pixel(x), fy = whole_pixel(y);
  u32 c = pack_pixel_color(color);
  // A pixel already queued is recoloured in place, so the latest colour wins. Exact float
  // comparison works because both sides come from the same conversion table.
  for (i32 k = Nof_D3D_Points - 1; k >= 0; --k) {
    D3D_TLVertex &v = D3D_Vertex_Batch[k];
    if (v.sx == fx && v.sy == fy) {
      v.color = c;
      return;
    }
  }
  D3D_Vertex_Batch[Nof_D3D_Points] = flat_vertex(fx, fy, c);
  if (++Nof_D3D_Points >= D3D_MAX_POINTS) flush_d3d_points();
}

i32 D3D_draw_point_now(u16 color, i32 x, i32 y) {
  D3D_internal_draw_point(color, x, y);
  flush_d3d_points();
  return 1;
}

i32 flush_d3d_points() {
  i32 n = Nof_D3D_Points;
  Nof_D3D_Points = 0;
  if (n <= 0) return 1;
  // The state can wait until the flush because triangles were already sent before the first point
  // was queued.
  set_render_state_for(15, 2, nullptr);
  return draw_batch(HOST3D_POINTLIST, n, "IDirect3DDevice2::DrawPrimitive");
}

void D3D_internal_draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  if (Nof_D3D_Triangles > 0) flush_d3d_triangles();
  if (Nof_D3D_Points > 0) flush_d3d_points();
  set_render_state_for(14, 2, nullptr);
  u32 c = pack_pixel_color(color);
  // Entries 0 and 1 are free only because both queues were just emptied; the line is drawn at once
  // and never counted.
  D3D_Vertex_Batch[0] = flat_vertex(whole_pixel(x1), whole_pixel(y1), c);
  D3D_Vertex_Batch[1] = flat_vertex(whole_pixel(x2), whole_pixel(y2), c);
  draw_batch(HOST3D_LINELIST, 2, "IDirect3DDevice2::DrawPrimitive");
}

// The stand-alone routines draw with the screen buffer unlocked, inside a
// scene of their own.
void D3D_fill_polygone(Polygon_Frame *frame) {
  // The buffer is locked again below even when no scene could be started, so the caller gets it
  // back as it was expected.
  unlock_screen_buffer();
  if (begin_scene()) {
    D3D_fill_polygone_now(frame);
    end_scene();
  }
  lock_screen_buffer();
}

void D3D_draw_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  unlock_screen_buffer();
  if (begin_scene()) {
    D3D_internal_draw_line(color, x1, y1, x2, y2);
    end_scene();
  }
  lock_screen_buffer();
}

void D3D_draw_point(u16 color, i32 x, i32 y) {
  unlock_screen_buffer();
  if (begin_scene()) {
    // The flushing variant is needed here: a point left in the queue would miss this scene.
    D3D_draw_point_now(color, x, y);
    end_scene();
  }
  lock_screen_buffer();
}

void set_draw_primitive_wait(i32 on) {
  Draw_Primitive_Flags = on == 1 ? (DRAW_PRIMITIVE_NO_CLIP | DRAW_PRIMITIVE_WAIT) : DRAW_PRIMITIVE_NO_CLIP;
}

// Prepares the coordinates of visible objects only. Objects below the size threshold share one
// constant 1/z instead of a division per vertex. The 64-bit range is cut at the end of the pool.
void compute_d3d_vertex_data() {
  for (i32 k = 0; k < Nof_Visible_Object && k < MAX_OBJECTS; ++k) {
    i32 o = Visible_Object_List[k];
    if (o < 0 || o >= MAX_OBJECTS) continue;
    i64 first = Object_First_Coord[o], count = Object_Nof_Coord[o];
    if (first < 0 || count <= 0) continue;
    i64 end = std::min<i64>(first + count, MAX_COORDINATES);
    bool near = Object_Screen_Size[o] >= Size_Threshold_100;
    for (i64 v = first; v < end; ++v) {
      Vertex_Rhw[v] = near ? rhw_of_depth(Coordinate_View_Z[v]) : FAR_RHW;
      Vertex_Diffuse[v] = diffuse_of(Coordinate_Shade[v]);
      Vertex_Specular[v] = specular_of(Coordinate_Shade[v]);
    }
  }
}

// Works on pool entries 0 to n - 1, not through the frame's Coordinate list, and overwrites what
// those entries held. The 1/z here comes from the real depth whatever the object's size.
void compute_clip_vertex_data(const Polygon_Frame *frame) {
  if (!frame) return;
  i32 n = std::min<i32>(frame->Nof_Coordinates, FRAME_MAX_VERTICES);
  for (i32 v = 0; v < n; ++v) {
    Vertex_Rhw[v] = rhw_of_depth(Coordinate_View_Z[v]);
    Vertex_Diffuse[v] = diffuse_of(Coordinate_Shade[v]);
    Vertex_Specular[v] = specular_of(Coordinate_Shade[v]);
  }
}
