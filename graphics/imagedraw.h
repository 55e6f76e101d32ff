// Images on the graphic output: unscaled copies, images stretched over a
// rectangle as a textured four-corner polygon, the texture state of every
// textured polygon, face texel coordinates and the polar look-up tables.
#pragma once
#include "core/types.h"

struct Face;

// A texture coordinate of a frame corner: 0.0..1.0, or a 20.12 texel
// coordinate once the face's image is known.
union Frame_UV {
  f32 Value;
  i32 Texel;
};

enum { FRAME_MAX_VERTICES = 10 };

// The working copy of one face that the renderer clips and hands to a fill
// routine (the software rasteriser or the 3D device).
struct Polygon_Frame {
  u32 Coordinate[FRAME_MAX_VERTICES];   // vertex numbers into the per-coordinate arrays
  u8 Nof_Coordinates;
  u16 Color;
  u16 Brightness;                       // 256 = 1.0
  u8 Visible_Sides;
  u8 Type;                              // face type as loaded
  u8 Type_In_Use;                       // face type used for drawing
  i16 Image;
  u8 Texture_Orientation;               // corner code, or the turning phase
  u8 Front_Facing;
  i32 Normal[3];                        // view space, 2.30
  i32 Normal_D;
  i32 Plane[4];                         // object-space normal and constant
  Frame_UV UV[FRAME_MAX_VERTICES][2];
  u16 Owner;
  i32 Box[6];
  i32 Screen_Min_X, Screen_Min_Y, Min_Z, Screen_Max_X, Screen_Max_Y, Max_Z;
  u32 Plane_Stamp;
  u32 Screen_Size;
  u16 First_Image;
  u8 Sequence_Flag;                     // 2: the texture's corners turn
};

// Face types the image areas are drawn as.
enum { FRAME_TYPE_IMAGE = 4, FRAME_TYPE_GLASS_IMAGE = 5, FRAME_TYPE_TRANSPARENT_IMAGE = 6 };

extern Polygon_Frame Image_Frame;
// The renderer's shading (0 flat, 2 by the frame's brightness, 4 Gouraud)
// and 1 while the current polygon is textured.
extern u32 Shading_Mode;
extern u32 Texture_Mode;

// Texture state of the last textured polygon set up.
extern i32 Texture_Image;
extern u16 *Texture_Pixels;
extern u16 **Texture_Rows;
extern i32 Texture_Width;
extern i32 Texture_Height;
extern i32 Texture_U_Max;                 // (Texture_Width << 12) - 1
extern i32 Texture_V_Max;
extern f32 Texel_Reciprocal_U;            // 1 / limit
extern f32 Texel_Reciprocal_V;
// Two banks of ten 20.12 (u, v) pairs; the bank in use starts at
// Clip_UV_Bank (0 or 10).
extern i32 Clip_UV[2 * FRAME_MAX_VERTICES][2];
extern i32 Clip_UV_Bank;

enum { NOF_TEXTURE_SIZES = 5 };
extern const i32 Texture_Sizes[NOF_TEXTURE_SIZES];      // 32 .. 512
extern i32 Texture_Size_Limit[NOF_TEXTURE_SIZES];
extern f32 Texture_Size_Reciprocal[NOF_TEXTURE_SIZES];

extern u8 Polar_Distance[256][256];        // [dy][dx]
extern u8 Polar_Angle[256][256];

// A disc textured in polar coordinates: image row = angle in 256ths of a
// turn plus the rotation, image column = distance from the centre. The
// painters take their parameters from these variables; points outside the
// clip rectangle (inclusive) are skipped.
extern i32 Polar_Image;
extern i32 Polar_Center_X, Polar_Center_Y;
extern i32 Polar_Radius_X, Polar_Radius_Y;   // 100 and 100
extern i32 Polar_Rotation;
extern i32 Polar_Clip_Left, Polar_Clip_Top, Polar_Clip_Right, Polar_Clip_Bottom;
// The two rows dy above and below the centre, from centre x - half to
// centre x + half.
void paint_polar_rows(i32 dy, i32 half);
// The eight symmetric points of one step (dx, dy) of the disc's outline.
void paint_polar_points(i32 dx, i32 dy);

void draw_image(i32 n, i32 x, i32 y, i32 f1, i32 f2);
void draw_area_with_image(i32 n, i32 x1, i32 y1, i32 x2, i32 y2);
void or_area_with_image(i32 n, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_area_with_transparent_image(i32 n, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_image_quad(i32 n, i32 x1, i32 y1, i32 x2, i32 y2);
void draw_polygon_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);
void setup_frame_mipmap(Polygon_Frame *frame);
void fill_textured_frame(Polygon_Frame *frame);
void init_texture_size_table();
void scale_face_uv_to_texels(Face *face);
void set_face_corner_texels(Face *face);
void set_face_corner_uv(Face *face);
void set_face_texture_scale(Face *face);
i32 face_has_image_sequence(i32 face);
i32 is_texture_size(i32 width, i32 height);
void build_polar_tables();

// The image corner that face corner k of a face of sides corners takes
// under an orientation code (-1 for faces of other than 3 or 4 sides).
i32 orientation_image_corner(i32 code, i32 sides, i32 k);
// Corner c of an image of width x height in 20.12 texels.
void image_corner_texel(i32 corner, i32 width, i32 height, i32 *u, i32 *v);
