// A mission map file over arbitrary bytes, read as the mission list reads
// it (up to its kind) and then whole, as the mission choice reads it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "platform/startup.h"
#include "ui/missions.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-map-XXXXXX", "MIS7", ".B0");
  init_definition_reader();
  register_definition_keywords();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  load_mission_map(Scratch.file, 7, 2, 1);
  load_mission_map(Scratch.file, 7, 2, 0);
  Quit_Flag = 0;
  return 0;
}
