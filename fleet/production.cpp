// The fleets' production queues and unit counts.
#include "game/fleetrec.h"
#include "game/neighbours.h"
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
