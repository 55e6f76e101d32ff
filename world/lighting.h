// Static and dynamic lighting and the colour tables shared by the software
// and 3D-device renderers.
#pragma once
#include "core/types.h"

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
// 4 one colour per vertex.
extern i32 Lighting_Mode;

void build_color_tables();
// Everything of the object to neutral light (256): ambient, its vertex
// lights and shades, and the brightness of its faces.
void reset_object_lighting(i32 object);
