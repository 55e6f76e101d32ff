// The star field: far point stars read from "stars.3b", scattered at random
// and grown into spiral clusters, drawn behind the world in three passes.
#pragma once
#include "core/types.h"

constexpr i32 MAX_STARS = 3500;
constexpr u32 STARS_FILE_MAGIC = 9502;
constexpr i32 NOF_STAR_BASE_COLORS = 12;
constexpr i32 NOF_STAR_LEVELS = 10;

// How a star is drawn.
enum { STAR_PIXEL = 0, STAR_CROSS = 1, STAR_CROSS_DIAGONALS = 2, STAR_SPRITE = 3 };

extern i32 Star_Position[MAX_STARS][3];
extern u8 Star_Kind[MAX_STARS];
extern u16 Star_Color[MAX_STARS][3];   // centre, cross, diagonals
// The star count is row 0's count of the per-type object lists.
extern u32 &Nof_Stars;
// Working table of create_stars: per base colour and level the centre,
// cross and diagonal colours.
extern u16 Star_Color_Table[NOF_STAR_BASE_COLORS][NOF_STAR_LEVELS][3];

// Reads "stars.3b" into the leading positions and the count; a missing or
// bad file is reported and changes nothing.
void read_stars();
// The whole star field, from the game's random generator.
void create_stars();
// Pass 0: the single pixels; 1: the crosses; 3: the sprites.
void draw_stars(i32 pass);
