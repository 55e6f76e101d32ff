// The world reader over arbitrary bytes, loaded in full as a mission start
// does; then thirty frames of the game frame, and every unit fires and
// every object explodes once.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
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
  // Thirty frames of the game frame over what was loaded, one simulation
  // step each (motion, the brain, collisions, effects, scales, generators,
  // removals): its effect states, generator runs and scale keys come from
  // the input.
  if (Quit_Flag == 0 && Nof_Universe_Object <= static_cast<u32>(MAX_OBJECTS)) {
    for (i32 frame = 0; frame < 30 && Quit_Flag == 0; ++frame) {
      Game_Time += 6;
      Pending_Steps = 1;
      bool quit = false;
      for (i32 steps = game_frame_prologue(); steps > 0 && !quit; steps--) quit = !game_step(steps == 1);
      if (quit) break;
      game_after_steps();
      draw_game_frame(0);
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
