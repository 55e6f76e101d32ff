// Scaled copies of an object's shape: debris, asteroids, light objects and
// generated particles take their template's shape, scaled per axis.
#include "core/angles.h"
#include "core/fixed.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }

// Coordinates of the object's run that lie inside the pool.
i64 owned_coords(i32 object) {
  i64 first = Object_First_Coord[object], n = Object_Nof_Coord[object];
  if (first < 0 || first >= MAX_COORDINATES || n <= 0) return 0;
  return n < MAX_COORDINATES - first ? n : MAX_COORDINATES - first;
}

i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (i32)v; }

void reshape(i32 target, i32 source, const i32 *scale, const i32 *jitter) {
  if (!in_table(target) || !in_table(source)) return;
  // Only the coordinates both runs own: a source smaller than the target
  // leaves the target's remaining coordinates as they are.
  i64 n = owned_coords(target), ns = owned_coords(source);
  if (ns < n) n = ns;
  const i32 s0 = Object_First_Coord[source], t0 = Object_First_Coord[target];
  for (i64 k = 0; k < n; k++) {
    const i32 *from = Local_Coordinate[s0 + k];
    i32 *to = Local_Coordinate[t0 + k];
    for (i32 a = 0; a < 3; a++) {
      i64 percent = (i64)scale[a] + (jitter ? random_between(-jitter[a], jitter[a]) : 0);
      to[a] = saturate((i64)from[a] * percent / 100);
    }
  }
  i64 m = -1;
  for (i32 a = 0; a < 3; a++) {
    i64 top = (i64)scale[a] + (jitter ? jitter[a] : 0);
    if (top > m) m = top;
  }
  Write_Rayon[target] = saturate((i64)Object_Rayon[source] * (m + (m >> 2)) / 100);
  Object_Transformed[target] = 0;
  if (Object_Parent[target] != -32768) Object_Child_Transformed[target] = 0;
}

}  // namespace

void scale_object_shape(i32 target, i32 source, const i32 *scale, const i32 *jitter) {
  reshape(target, source, scale, jitter);
}

void rescale_object(i32 target, i32 source, const i32 *scale) { reshape(target, source, scale, nullptr); }
