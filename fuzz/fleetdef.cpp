// The fleet-file reader over arbitrary bytes, as a mission start reads it,
// then the universe set-up of the fleets it took: their race tables, their
// reserved runs, their gates and start units, over a small universe of one
// unit template and three gate sources per race.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "core/objtypes.h"
#include "fleet/fleetdef.h"
#include "fleet/neighbours.h"
#include "fleet/universe.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_world.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "world/objects.h"
#include "world/pools.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvfleetXXXXXX", "kvfleet", ".def");
  fuzz_world_init();
  init_definition_reader();
  register_definition_keywords();
  // The ring of default gates needs the game's cosines.
  std::vector<i32> quadrant(4096);
  for (i32 i = 0; i < 4096; ++i) quadrant[i] = (i32)std::lround(std::cos(i * 2 * M_PI / 16384) * 1073741824.0);
  std::vector<i16> atan(2049);
  for (i32 k = 0; k < 2049; ++k) atan[k] = (i16)std::lround(std::atan(k / 2048.0) * 16384 / (2 * M_PI));
  build_trig_tables(quadrant.data(), atan.data());
  Playground_Radius = 1500000;
  return 0;
}

// Objects 2..17: per race a fighter template (fleet race + 1, slot 1, unit
// type race x 10 + 1) and its unit, ammunition and energy gates (fleet =
// race); each owns four coordinates and two faces.
static void small_universe() {
  Nof_Universe_Object = 2;
  Nof_Universe_Coordinate = 12;
  Nof_Universe_Face = 1;
  Nof_Waypoint = 0;
  for (i32 race = 0; race < NOF_RACES; race++)
    for (i32 k = 0; k < 4; k++) {
      i32 o = (i32)Nof_Universe_Object++;
      init_object_defaults(o);
      bool unit = k == 0;
      Object_Type_No[o] = unit ? 151 : 134 + k;
      Object_Class[o] = unit ? 6 : 3;
      Object_Fleet_No[o] = (u8)(unit ? race + 1 : race);
      Object_Fleet_Post_No[o] = 1;
      Object_Unit_Type[o] = unit ? (u8)(race * 10 + 1) : 255;
      Object_Unit_No[o] = 1;
      Object_Active[o] = 0;
      Object_First_Coord[o] = (i32)Nof_Universe_Coordinate;
      Object_Nof_Coord[o] = 4;
      Object_First_Face[o] = (i32)Nof_Universe_Face;
      Object_Nof_Face[o] = 2;
      Write_Rayon[o] = 300;
      Nof_Universe_Coordinate += 5;
      Nof_Universe_Face += 3;
    }
  First_System_Object = Nof_Universe_Object;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  small_universe();
  init_game_fleets();
  init_fleet_templates();
  Pilot_Campaign_Race = size > 0 ? data[0] % NOF_RACES : 0;
  build_race_unit_tables();
  load_fleet_definition(Scratch.name);
  copy_race_tables_to_fleets();
  reserve_fleet_resources();
  create_units_from_universe();
  return 0;
}
