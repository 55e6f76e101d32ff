// The world reader over arbitrary bytes, loaded in full as a mission start
// does; then the per-step passes, two whole simulation steps of the game
// frame (motion, the brain, collisions, effects), and every unit fires and
// every object explodes once.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "game/effects.h"
#include "game/frame_jobs.h"
#include "game/unit_life.h"
#include "game/explosions.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/predicates.h"
#include "game/weapons.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/worldfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvworXXXXXX", "w", ".WOR");
  Red_Shift = 11;
  Green_Shift = 6;
  Blue_Shift = 0;
  for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  Quit_Flag = 0;
  load_world(Scratch.name, 0);
  load_world(Scratch.name, 1);
  // Thirty steps of the per-step passes over what was loaded: its effect
  // states, generator runs and scale keys come from the input.
  if (Quit_Flag == 0 && Nof_Universe_Object <= static_cast<u32>(MAX_OBJECTS)) {
    for (i32 step = 0; step < 30; ++step) {
      Game_Time += 6;
      Nof_Active_Object = 0;
      for (u32 o = 2; o < Nof_Universe_Object; ++o)
        if (Object_Active[o]) Active_Object_List[Nof_Active_Object++] = o;
      update_effects(step % 2);
      animate_object_scales();
      update_generators();
      remove_destroyed_local_units();
    }
    // Two steps, one of them an AI step: the contact passes meet what
    // the file holds.
    for (i32 step = 0; step < 2; ++step) {
      Game_Time += 6;
      game_step(1);
    }
  }
  // What a battle does to what was loaded: every unit fires once, then
  // every object explodes, from its pools and runs as the file left them.
  build_type_object_lists();
  const u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  for (u32 o = 2; o < end; ++o)
    if (is_unit((i32)o)) fire_weapon((i32)o, Object_Position[o], Object_Matrix[o]);
  for (u32 o = 2; o < end; ++o) explode_object((i32)o);
  return 0;
}
