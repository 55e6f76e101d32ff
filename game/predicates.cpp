/*
 * Sorts objects by class, type and alliance, then combines those answers into the choices of
 * targets. Helpers at the bottom turn an object or fleet number outside its table into a plain no,
 * and the wider tests call them first, so the array reads after an && rely on that order. The
 * target choices at the end add the object's active, targetable and damage flags. A new test must
 * go through a helper or check the number itself before it indexes an array.
 */
#include "game/predicates.h"

#include "core/objtypes.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "world/neighbours.h"
#include "world/objects.h"

namespace {
constexpr i32 CANNON_BASE = 15, MOVING_BASE = 20, CANNON = 21, RACE_SHIP = 27, GENERATOR = 28, SHIELD_MODULE = 30,
              SPACE_STATION = 32, SPACE_STATION_MODULE = 33, ATTACKED_BASE = 36, LIGHT = 134, LOCAL_TELEPORTER = 138;

bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }

// The alliance flag in fleet f's row for o's fleet; a fleet outside the
// table reads as 2, which is neither allied nor not allied, so every test
// built on it says no.
u32 ally_flag(i32 fleet, i32 object) {
  if (fleet < 0 || fleet >= NOF_FLEETS || !in_table(object)) return 2;
  u8 g = Object_Fleet_No[object];
  if (g >= NOF_FLEETS) return 2;
  // The row belongs to the asking fleet and the column to the object's fleet, so swapping the two
  // sides reads another flag and may give another answer.
  return Fleet[fleet].Ally[g];
}
bool allied(i32 fleet, i32 object) { return ally_flag(fleet, object) == 1; }
bool not_allied(i32 fleet, i32 object) { return ally_flag(fleet, object) == 0; }
bool attackable(i32 object) { return in_table(object) && object_is_attackable(object); }
i32 type_of(i32 object) { return in_table(object) ? Object_Type_No[object] : -1; }
}  // namespace

i32 get_side_of_race(i32 race) { return race >> 1; }

i32 is_ship_or_cannon(i32 object) {
  if (!in_table(object)) return 0;
  u8 c = Object_Class[object];
  return (c == 6 || c == 8) ? 1 : 0;
}

i32 is_unit(i32 object) {
  if (!in_table(object)) return 0;
  u8 c = Object_Class[object];
  return (c == 6 || c == 7 || c == 8 || Object_Type_No[object] == LOCAL_TELEPORTER) ? 1 : 0;
}

// A parent of -32768 means none. The parent is read only after is_unit has checked the object
// number.
i32 is_root_unit(i32 object) { return (is_unit(object) && Object_Parent[object] == -32768) ? 1 : 0; }

i32 is_mobile_unit(i32 object) { return (is_unit(object) && Object_Max_Speed[object] >= 1) ? 1 : 0; }

i32 is_ship(i32 object) {
  if (!in_table(object)) return 0;
  u8 c = Object_Class[object];
  return (c == 6 || c == 7) ? 1 : 0;
}

i32 is_planet_type(i32 object) {
  i32 t = type_of(object);
  return (t >= 6 && t <= 10) ? 1 : 0;
}

i32 are_not_allied(i32 a, i32 b) {
  if (!in_table(a)) return 0;
  return not_allied(Object_Fleet_No[a], b) ? 1 : 0;
}

i32 is_allied_unit(i32 fleet, i32 object) {
  return (allied(fleet, object) && Object_Type_No[object] != RACE_SHIP && attackable(object)) ? 1 : 0;
}

i32 is_special_object(i32 object) {
  if (!in_table(object)) return 0;
  // The mission's mark outranks the type, so an object of an unlisted type can be special too.
  if (Object_To_Save[object] == 1) return 1;
  switch (Object_Type_No[object]) {
    case CANNON_BASE: case MOVING_BASE: case CANNON: case GENERATOR: case SHIELD_MODULE:
    case SPACE_STATION: case SPACE_STATION_MODULE: case ATTACKED_BASE: case LOCAL_TELEPORTER:
      return 1;
    default:
      return 0;
  }
}

i32 is_allied_special_object(i32 fleet, i32 object) {
  return (allied(fleet, object) && is_special_object(object)) ? 1 : 0;
}

i32 is_enemy_special_object(i32 fleet, i32 object) {
  return (not_allied(fleet, object) && is_special_object(object)) ? 1 : 0;
}

i32 is_enemy(i32 fleet, i32 object) {
  // Comes before the alliance test, so a race ship is an enemy even to its own fleet.
  if (type_of(object) == RACE_SHIP) return 1;
  return (not_allied(fleet, object) && attackable(object)) ? 1 : 0;
}

i32 is_selectable_target(i32 viewer, i32 object) {
  if (!in_table(object) || !in_table(viewer)) return 0;
  if (Object_Active[object] != 1 || !attackable(object)) return 0;
  // An object that is not targetable can still be picked when it is an allied unit of the viewer's
  // fleet.
  if (Object_Targetable[object] != 1 && !is_allied_unit(Object_Fleet_No[viewer], object)) return 0;
  if (object == viewer) return 0;
  return Object_Takes_Damage[object] == 1 ? 1 : 0;
}

i32 can_attack_target(i32 attacker, i32 object) {
  if (!in_table(object) || !in_table(attacker)) return 0;
  if (Object_Active[object] != 1 || Object_Targetable[object] != 1) return 0;
  if (!is_enemy(Object_Fleet_No[attacker], object)) return 0;
  // Needed because a race ship passes is_enemy against its own fleet and would otherwise be able
  // to choose itself.
  if (object == attacker) return 0;
  return Object_Takes_Damage[object] == 1 ? 1 : 0;
}

i32 is_enemy_of_player_or_light(i32 object) {
  // Objects 0 and 1 are left out. The MAX_OBJECTS test keeps the index inside the arrays even if
  // the universe count is larger.
  if (object < 2 || (i64)object >= (i64)Nof_Universe_Object || object >= MAX_OBJECTS) return 0;
  return (is_enemy((i32)Player_Fleet, object) || Object_Type_No[object] == LIGHT) ? 1 : 0;
}

void release_mission_logic() {}
