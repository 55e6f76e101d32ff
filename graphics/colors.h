// Colour arithmetic on 16-bit screen pixels (components 0..31 at the
// display's shifts) and pixel merging by named operation.
#pragma once
#include <cstdio>
#include "core/types.h"

enum { NOF_MERGE_OPERATIONS = 13 };
extern const char *const Merge_Operation_Name[NOF_MERGE_OPERATIONS];

i32 color_intensity(u16 c);                 // 0..100
// A pixel of the display's layout from 5-bit components (each clamped).
u16 rgb_pixel(i32 r, i32 g, i32 b);
u16 normalize_color(u16 c);
u16 scale_color(u16 c, i32 percent);
u16 set_color_intensity(u16 c, i32 v);
u16 average_colors(u16 a, u16 b);
u16 add_colors(u16 a, u16 b);
u16 subtract_colors(u16 a, u16 b);
u16 multiply_colors(u16 a, u16 b);
u16 darker_color(u16 a, u16 b);
u16 brighter_color(u16 a, u16 b);
u16 merge_pixel(i32 operation, u16 pixel, u16 color);

// Run-length decoding of PCX rows (no caller in the game).
void decode_pcx_line(u16 *row, i32 width, FILE *file);
void decode_pcx_image(FILE *file, u16 *buffer, i32 width, i32 height);
void load_pcx_image(const char *name);
