// The world reader over arbitrary bytes, loaded in full as a mission start
// does.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "platform/display.h"
#include "platform/startup.h"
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
  return 0;
}
