// The scene reader over arbitrary text, into an emptied world as the scene
// entry loads it; the models it names are the seed objects beside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_world.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/scene.h"
#include "world/slots.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvscnXXXXXX", "s", ".3d");
  fuzz_world_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  Quit_Flag = 0;
  new_object_world();
  Nof_Waypoint = 0;
  load_scene(Scratch.name, 1);
  return 0;
}
