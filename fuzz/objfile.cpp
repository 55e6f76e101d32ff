// The object-file readers of every version over arbitrary bytes, as the
// game loads a model: read into a slot by name, then set up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_world.h"
#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/slots.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvobjXXXXXX", "m", ".3do");
  fuzz_world_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  reset_object_world();
  Nof_Universe_Object = 2;
  init_object_defaults(2);
  free_all_images();
  if (read_object_file(2, Scratch.name) == 1) setup_object_geometry(2, Scratch.name);
  free_all_images();
  return 0;
}
