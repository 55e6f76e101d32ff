#include "game/hits.h"

#include "world/objects.h"
#include "world/trees.h"

i32 unit_gap(i32 a, i32 b) { return object_gap(a, b); }

i32 target_in_range(i32 object, i32 target) {
  if (object < 0 || object >= MAX_OBJECTS || target < 0 || target >= MAX_OBJECTS) return 0;
  return unit_gap(object, target) < Object_Range[object] ? 1 : 0;
}

i32 range_with_margin(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return 2000;
  i64 r = (i64)Object_Range[object] + 2000;
  return r > INT32_MAX ? INT32_MAX : (i32)r;
}
