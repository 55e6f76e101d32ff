// World files (".WOR"): a whole universe as copies of the object tables.
// A world holds, from index 0, the type object lists, coordinates (world,
// local, light), waypoints, faces, and one packed object record for each
// of objects 2..N-1 (objects 0 and 1 have none). The reader checks the
// whole file before it replaces anything.
#pragma once
#include "core/types.h"

constexpr u32 WORLD_MAGIC = 0x3F8E147B;   // the float 1.11
constexpr i32 WORLD_HEADER_SIZE = 234;    // magic .. coordinate count
constexpr i32 WORLD_TYPE_LIST_SIZE = 179 * 904;

extern i32 Time_Limit;

// 1 or 0; full = 1 loads, any other value checks the header only. A world
// refused for its contents shows a message, sets Quit_Flag and returns 1.
i32 load_world(const char *name, i32 full);

// Writes the universe as it is (counts, tables, objects 2..N-1) to path,
// exactly as given. 1 written, 0 when the file cannot be written.
i32 write_world(const char *path);
