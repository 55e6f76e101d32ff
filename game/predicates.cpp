#include "game/predicates.h"

#include "world/neighbours.h"
#include "world/objects.h"

namespace {
constexpr i32 LOCAL_TELEPORTER = 138;
bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
}  // namespace

i32 is_unit(i32 object) {
  if (!in_table(object)) return 0;
  u8 c = Object_Class[object];
  return (c == 6 || c == 7 || c == 8 || Object_Type_No[object] == LOCAL_TELEPORTER) ? 1 : 0;
}

i32 is_mobile_unit(i32 object) { return (is_unit(object) && Object_Max_Speed[object] >= 1) ? 1 : 0; }

void release_mission_logic() {}
