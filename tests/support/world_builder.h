// A small world builder for tests: fills the object arrays and the pools
// directly, the way a loaded world would leave them, without any file.
#pragma once
#include "core/types.h"

// An empty universe: pools at their first entries, every object slot at
// its defaults, no objects (the next one added is object 2), identity
// camera with the listener at the origin and the identity camera's ears.
// Leaves the trig tables and the display alone.
void wb_reset_world();
// Appends an object with runs of nof_coords coordinates and nof_faces faces
// at the pool counters, each run followed by its colour-average entry
// (counters advance by count + 1). Coordinate k of the run is (k, 0, 0) in
// both spaces; face k is a triangle over coordinates k, k + 1, k + 2 of the
// run (taken modulo the run). Returns the object number.
i32 wb_add_object(i32 nof_coords, i32 nof_faces, i32 type = 10);
// Both spaces of coordinate k of the object's run.
void wb_set_coord(i32 object, i32 k, i32 x, i32 y, i32 z);
// Links child under parent without touching positions.
void wb_link(i32 parent, i32 child);
// The object's run of 8 coordinates becomes a cube of half-side h around
// its position, its first six faces the cube's sides with their world
// planes and boxes, the object's box the cube's.
void wb_make_cube(i32 object, i32 h);
