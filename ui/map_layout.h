// The map layout file: where the command screen and the briefing map put
// their parts, reread whenever a map view is set up.
#pragma once
#include "core/types.h"
#include "fleet/map_layout.h"

constexpr i32 MAP_LAYOUT_VERSION = 9806;
constexpr i32 MAX_MAP_LAYOUT_BLOCKS = 10;
// The block of the file that is stored (the 640 x 480 screen).
constexpr i32 STORED_MAP_LAYOUT_BLOCK = 1;
extern const char Map_Layout_File_Name[];

// Window n from the corners (x1, y1)-(x2, y2) cut to the screen; an unset
// (all zero) rectangle, or one with nothing on the screen, becomes an empty
// window at its corner.
void define_layout_window(i32 n, u16 color, i32 x1, i32 y1, i32 x2, i32 y2, u32 border);
// Reads the named layout file into Map_Layout (which the caller zeroes):
// only the stored block is kept, the others are read and dropped. A fault
// gets its message and keeps what was read; 1 when nothing was refused.
i32 load_map_layout_file(const char *name);
// The layout file of the game.
void load_map_layout();
// Zeroes the layout, sets the drag threshold, loads the file and defines
// window 9 (the radar) and window 10 (the map view), which becomes the view
// window; window 9 is selected last.
void init_map_layout();
// The same from the named file.
void init_map_layout_from(const char *name);
