// Lens flares following the first sun on screen, blast shading of the
// vertex lights around explosions and hits, and the map grid switch.
#pragma once
#include "core/types.h"

constexpr i32 NOF_LENS_FLARE_RATIOS = 16;

// Position of flare k along its line, 2.30.
extern i32 Lens_Flare_Ratio[NOF_LENS_FLARE_RATIOS];

void init_lens_flare_ratios();
// Every flare object off, before the frame's object loop.
void reset_lens_flares();
// After the transform passes, before the projection pass.
void place_lens_flares();
// Darkens the vertex lights of the active objects within radius of point.
void shade_near_lights(const i32 *point, i32 radius);
void show_map_grid(i32 on);
