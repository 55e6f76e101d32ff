#include "game/predicates.h"

#include "core/objtypes.h"
#include "game/fleetrec.h"
#include "game/placeholders.h"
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

namespace {
constexpr i32 RACE_SHIP = 27;
u32 ally_flag(i32 fleet, i32 object) {
  u32 g = Object_Fleet_No[object];
  if (fleet < 0 || fleet >= NOF_FLEETS || g >= (u32)NOF_FLEETS) return 2;
  return Fleet[fleet].Ally[g];
}
bool attackable(i32 object) { return object_is_attackable(object) != 0; }
}  // namespace

i32 is_root_unit(i32 object) { return (is_unit(object) && Object_Parent[object] == -32768) ? 1 : 0; }

i32 is_ship(i32 object) { return in_table(object) && (Object_Class[object] == 6 || Object_Class[object] == 7) ? 1 : 0; }

i32 are_not_allied(i32 a, i32 b) {
  if (!in_table(a) || !in_table(b)) return 0;
  return ally_flag(Object_Fleet_No[a], b) == 0 ? 1 : 0;
}

i32 is_allied_unit(i32 fleet, i32 object) {
  if (!in_table(object)) return 0;
  return ally_flag(fleet, object) == 1 && Object_Type_No[object] != RACE_SHIP && attackable(object) ? 1 : 0;
}

i32 is_special_object(i32 object) {
  if (!in_table(object)) return 0;
  if (Object_To_Save[object] == 1) return 1;
  switch (Object_Type_No[object]) {
    case 15: case 20: case 21: case 28: case 30: case 32: case 33: case 36: case 138: return 1;
    default: return 0;
  }
}

i32 is_enemy(i32 fleet, i32 object) {
  if (!in_table(object)) return 0;
  if (Object_Type_No[object] == RACE_SHIP) return 1;
  return ally_flag(fleet, object) == 0 && attackable(object) ? 1 : 0;
}

i32 is_selectable_target(i32 viewer, i32 object) {
  if (!in_table(viewer) || !in_table(object)) return 0;
  if (Object_Active[object] != 1 || !attackable(object)) return 0;
  if (Object_Targetable[object] != 1 && !is_allied_unit(Object_Fleet_No[viewer], object)) return 0;
  return object != viewer && Object_Takes_Damage[object] == 1 ? 1 : 0;
}

i32 can_attack_target(i32 attacker, i32 object) {
  if (!in_table(attacker) || !in_table(object)) return 0;
  if (Object_Active[object] != 1 || Object_Targetable[object] != 1) return 0;
  if (!is_enemy(Object_Fleet_No[attacker], object)) return 0;
  return object != attacker && Object_Takes_Damage[object] == 1 ? 1 : 0;
}

void release_mission_logic() {}
