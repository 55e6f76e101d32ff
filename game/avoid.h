// The AI's look-ahead around obstacles and the racers' spacing.
#pragma once
#include "core/types.h"

// 1: the look-ahead gathers its small obstacles from an index of the list's
// objects that follows every write of a position or radius, then measures
// those; 0: it measures every candidate. Both find the same obstacles and
// leave the same results.
extern i32 Look_Ahead_Index;
// 1: every look-ahead first checks that its index matches the live
// positions and radii, and stops the program if one was written unnoted
// (the tests set it).
extern i32 Look_Ahead_Check;

// The 7-cell index of an angle offset; 3 is straight ahead.
i32 avoid_grid_cell(i32 angle);
// Marks the blocked directions ahead of computer ship o and turns its
// desired heading to a free one when the straight course is blocked.
// all_obstacles 0 counts only obstacles that can move; ignore (with its
// children) never counts. 0 when o may hold its course, else the number of
// obstacles found.
i32 find_free_direction(i32 o, i32 all_obstacles, i32 ignore);
// Keeps racer o from running into the racers ahead on the way to its pole.
void regulate_group_speed(i32 o);
