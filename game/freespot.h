// Places where a unit can appear or be sent without standing inside
// another solid object or on the point another unit is heading for.
#pragma once
#include "core/types.h"

// Per lattice point of find_free_spot's last ring (x, then y, then z,
// index 9 x + 3 y + z): 0 free, 1 taken.
extern i32 Free_Spot_Grid[27];

i32 is_spot_obstacle(i32 object);
// A random walk on the horizontal plane around centre; out may be centre.
void find_spot_near(const i32 *centre, i32 *out, i32 object);
// A grid in front of and behind centre, for units leaving a gate.
void find_gate_spot(const i32 *centre, i32 *out, i32 object);
// A 3 x 3 x 3 lattice on three growing rings: 1 with a free point in out,
// 0 with the object's own position in out.
i32 find_free_spot(const i32 *centre, i32 *out, i32 object);

// While one lives, the caller promises that between its searches nothing
// changes but the fields of the objects that searched (units sent one by
// one to free spots): the obstacle index then takes those anew instead of
// comparing the copies of every object.
class Spot_Search_Run {
 public:
  Spot_Search_Run();
  ~Spot_Search_Run();
  Spot_Search_Run(const Spot_Search_Run &) = delete;
  Spot_Search_Run &operator=(const Spot_Search_Run &) = delete;
};
