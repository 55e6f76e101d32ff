#include "game/hits.h"

#include "core/fixed.h"
#include "world/objects.h"
#include "world/trees.h"

namespace {
bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
}  // namespace

i32 unit_gap(i32 a, i32 b) { return object_gap(a, b); }

i32 target_in_range(i32 object, i32 target) {
  if (!in_table(object) || !in_table(target)) return 0;
  return unit_gap(object, target) < Object_Range[object] ? 1 : 0;
}

i32 range_with_margin(i32 object) {
  if (!in_table(object)) return 0;
  return sat_add(Object_Range[object], 2000);
}
