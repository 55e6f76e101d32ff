// Static and dynamic lighting and the colour tables shared by the software
// and 3D-device renderers. Light values are 8.8: 256 is the colour as drawn,
// 0 is black, 511 the brightest.
#pragma once
#include "core/types.h"
#include "world/objects.h"
#include "world/pools.h"

// Colour tables: a 16-bit pixel's 5-bit component times 8, and a component
// times 8 plus a brightness (256 = unchanged) to the lit component placed at
// its shift; brightness to the 3D device's diffuse and specular parts.
extern u16 Pixel_Red8[65536];
extern u16 Pixel_Green8[65536];
extern u16 Pixel_Blue8[65536];
extern i32 Shade_Red[761];
extern i32 Shade_Green[761];
extern i32 Shade_Blue[761];
extern i32 Light_To_Diffuse[512];
extern i32 Light_To_Specular[512];

// Lighting detail, a player setting: 0 none, 2 one brightness per face,
// 4 one colour per vertex (1 and 3 act as 2 and 4 where faces are drawn).
extern i32 Lighting_Mode;

// Objects seen smaller than this many pixels are not lit this frame.
constexpr i32 Min_Lit_Screen_Size = 10;

// Working values of the vertex-normal and dynamic passes: the summed face
// normals of each coordinate (2.30, not renormalised), how many faces met
// there, and the mark of the last dynamic light that visited it.
extern i32 Coordinate_Normal[MAX_COORDINATES][3];
extern u8 Coordinate_Normal_Count[MAX_COORDINATES];
extern i32 Coordinate_Visited[MAX_COORDINATES];
// 1 = Coordinate_Normal of the object's run is current.
extern u8 Object_Normals_Ready[MAX_OBJECTS];

// The frame's lights (switched on, Object_Light_Rendering not 3) and the
// objects to light this frame; rebuilt by update_static_lighting.
extern i32 Light_List[MAX_OBJECTS];
extern i32 Nof_Light_List;
extern i32 Lit_Object_List[MAX_OBJECTS];
extern i32 Nof_Lit_Object;

void build_color_tables();
// Everything of the object to neutral light (256): ambient, its vertex
// lights and shades, and the brightness of its faces.
void reset_object_lighting(i32 object);
// Lit colour and shade = file light + ambient - 256; faces at 256.
void apply_object_ambient(i32 object);
// Marks the lights among first..last for a new static pass and applies
// every object's ambient.
void relight_objects(i32 first, i32 last);
void relight_object_range(i32 first, i32 last);
void relight_world(i32 first, i32 last);
// Once per frame after the face sort: the light lists, invalidation by
// moved lights, then the static and dynamic passes over first..last.
void update_static_lighting(i32 first, i32 last);
void apply_static_lights();
void apply_static_light(i32 object, i32 light);
void apply_dynamic_lights();
void apply_dynamic_light(i32 object, i32 light);
void compute_vertex_normals(i32 object);
void print_object_lighting(i32 object);
