// A briefing script over arbitrary bytes, played by the briefing player
// over a small world of named objects: each run takes the statements up to
// the next wait, the clock moves on between runs until the script ends.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_world.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/groups.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/briefing.h"
#include "world/objects.h"

namespace {
constexpr i32 NOF_RUNS = 200;
constexpr u32 TICKS_BETWEEN_RUNS = 60;

// Three named objects after the two reserved ones, all switched on.
void small_world() {
  for (i32 o = 0; o < 8; ++o) init_object_defaults(o);
  Nof_Universe_Object = 5;
  First_System_Object = 2;
  const char *names[3] = {"CRUISER", "ROCK", "GATE"};
  for (i32 k = 0; k < 3; ++k) {
    const i32 o = 2 + k;
    Object_Active[o] = 1;
    snprintf(Object_Name[o], OBJECT_NAME_SIZE, "%s", names[k]);
    const i32 at[3] = {1000 * k, 0, -2000 * k};
    memcpy(Write_Position[o], at, sizeof at);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-bri-XXXXXX", "SCRIPT", ".BRI");
  fuzz_world_init();
  init_definition_reader();
  register_definition_keywords();
  Window_Ready = 0;   // a message that waits for a key goes on at once
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  small_world();
  snprintf(Briefing_Script_Name, sizeof Briefing_Script_Name, "%s", Scratch.file);
  reset_briefing_state();
  Overview_Camera_On = 1;
  Quit_Flag = 0;
  Game_Time = 1000;
  for (i32 run = 0; run < NOF_RUNS && Briefing_Ended != 1 && Quit_Flag != 1; ++run) {
    run_briefing_script();
    Game_Time.fetch_add(TICKS_BETWEEN_RUNS);
  }
  Paused = 0;
  Quit_Flag = 0;
  return 0;
}
