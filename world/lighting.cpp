#include "world/lighting.h"

#include <cmath>

#include "graphics/imagedraw.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "world/objects.h"
#include "world/pools.h"

i32 Lighting_Mode = 4;
u16 Pixel_Red8[65536];
u16 Pixel_Green8[65536];
u16 Pixel_Blue8[65536];
i32 Shade_Red[761];
i32 Shade_Green[761];
i32 Shade_Blue[761];
i32 Light_To_Diffuse[512];
i32 Light_To_Specular[512];

static u16 component8(u32 p, i32 shift) {
  u32 mask = (31u << (shift & 31)) & 0xffff;
  return (u16)(((p & mask) >> (shift & 31)) << 3);
}

static i32 shade_entry(i32 i, i32 shift) {
  i32 c = ((i - 256) * 31) / 256;
  c = c < 0 ? 0 : c > 31 ? 31 : c;
  return c << (shift & 31);
}

void build_color_tables() {
  for (u32 p = 0; p < 65536; ++p) {
    Pixel_Red8[p] = component8(p, Red_Shift);
    Pixel_Green8[p] = component8(p, Green_Shift);
    Pixel_Blue8[p] = component8(p, Blue_Shift);
  }
  for (i32 i = 0; i < 761; ++i) {
    Shade_Red[i] = shade_entry(i, Red_Shift);
    Shade_Green[i] = shade_entry(i, Green_Shift);
    Shade_Blue[i] = shade_entry(i, Blue_Shift);
  }
  for (i32 i = 0; i < 512; ++i) {
    i32 v;
    if (i < 256) {
      f32 f = (f32)i / 256.0f;
      v = (i32)(256.0 * std::pow((f64)f, 4.0));
    } else {
      f32 f = (f32)(i - 256) / 255.0f;
      v = 256 + (i32)(254.0f * f);
    }
    i32 diffuse = v < 255 ? v : 255;
    i32 specular = v > 255 ? v - 255 : 0;
    Light_To_Diffuse[i] = diffuse < 0 ? 0 : diffuse;
    Light_To_Specular[i] = specular > 255 ? 255 : specular;
  }
  init_texture_size_table();
}

void reset_object_lighting(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  Object_Static_Update[object] = 0;
  for (i32 k = 0; k < 3; ++k) Object_Ambient[object][k] = 256;
  i64 first = Object_First_Coord[object];
  for (i64 i = 0; i < Object_Nof_Coord[object]; ++i) {
    i64 c = first + i;
    if (c < 0 || c >= MAX_COORDINATES) break;
    for (i32 k = 0; k < 3; ++k) {
      Coordinate_Light[c][k] = 256;
      Coordinate_Lit_Color[c][k] = 256;
      Coordinate_Shade[c][k] = 256;
    }
  }
  i64 first_face = Object_First_Face[object];
  for (i64 i = 0; i < Object_Nof_Face[object]; ++i) {
    i64 f = first_face + i;
    if (f < 0 || f >= MAX_FACES) break;
    Universe_Face[f].Brightness = 256;
  }
}

i32 Coordinate_Normal[MAX_COORDINATES][3];
u8 Coordinate_Normal_Count[MAX_COORDINATES];
i32 Coordinate_Visited[MAX_COORDINATES];
u8 Object_Normals_Ready[MAX_OBJECTS];
i32 Light_List[MAX_OBJECTS];
i32 Nof_Light_List = 0;
i32 Lit_Object_List[MAX_OBJECTS];
i32 Nof_Lit_Object = 0;

void apply_object_ambient(i32) {}
void relight_objects(i32, i32) {}
void relight_object_range(i32 first, i32 last) { relight_objects(first, last); }
void relight_world(i32 first, i32 last) { relight_objects(first, last); }
void update_static_lighting(i32, i32) {}
void apply_static_lights() {}
void apply_static_light(i32, i32) {}
void apply_dynamic_lights() {}
void apply_dynamic_light(i32, i32) {}
void compute_vertex_normals(i32) {}
void print_object_lighting(i32) {}
