// The fleets' production queues and unit counts.
#include "game/fleetrec.h"
#include "fleet/units.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/placeholders.h"
#include "world/objects.h"

void clear_production_queue(i32 fleet) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
    Fleet[fleet].Production_Start[s] = 0;
    Fleet[fleet].Production_Count[s] = 0;
  }
}

void count_fleet_units(i32 fleet) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  Fleet_Record &f = Fleet[fleet];
  u32 last = f.Last_Object < static_cast<u32>(MAX_OBJECTS) ? f.Last_Object : MAX_OBJECTS - 1;
  u32 n = 0;
  for (u32 o = f.First_Object; o <= last; o++)
    if (Object_Active[o] == 1 && Object_Parent[o] == -32768) n++;
  f.Nof_Units = n;
}

i32 unit_nof_launch(i32 unit_type, i32 slot) {
  if (unit_type < 0 || unit_type >= NOF_UNIT_TYPES || slot < 0 || slot >= MAX_UNIT_WEAPONS) return 0;
  return static_cast<i32>(Unit_Definition.Nof_Launch[unit_type][slot]);
}

void leave_player_ship() {
  u32 p = Player_Object;
  if (p < 2 || p >= static_cast<u32>(MAX_OBJECTS) || Object_Team_Ordered[p] != 0) return;
  Object_Team_Ordered[p] = 1;
  set_target(static_cast<i32>(p), 0, 1);
  set_default_strategy(static_cast<i32>(p));
  Player_Object = 0;
}
