// The unit and weapon tables as the game's collision passes read them.
#include "core/report.h"
#include "fleet/units.h"
#include "graphics/messages.h"
#include "game/neighbours.h"

i32 unit_effect_mode(i32 unit_type, i32 slot) {
  if (unit_type < 0 || unit_type >= NOF_UNIT_TYPES || slot < 0 || slot >= NOF_UNIT_EFFECTS) return 0;
  return static_cast<i32>(Unit_Definition.Unit_Effect_Available[unit_type][slot]);
}

i32 weapon_hit_light_of_type(i32 object_type) {
  i32 kind = type_to_weapon_kind(object_type);
  if (kind < 0 || kind >= NOF_WEAPON_KINDS) return 0;
  return Weapon_Hit_Light[kind];
}
