// The map layout reader over arbitrary bytes, as a map view's set-up reads
// it: the layout zeroed, the file read, the two windows defined from it.
#include <cstddef>
#include <cstdint>

#include "core/objtypes.h"
#include "core/tokens.h"
#include "fuzz/fuzz_scratch.h"
#include "graphics/library.h"
#include "ui/map_layout.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvmaplayoutXXXXXX", "rac1map", ".def");
  init_definition_reader();
  register_definition_keywords();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  init_map_layout_from(Scratch.file);
  return 0;
}
