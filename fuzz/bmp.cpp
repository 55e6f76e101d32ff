// The game's BMP reader over arbitrary bytes, as the game reads a picture:
// by name through the data-file opener, into a buffer and into a new image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "core/bmp.h"
#include "core/datafile.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "platform/display.h"

namespace {
u16 Buffer[BMP_MAX_WIDTH * BMP_MAX_WIDTH];
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-bmp-XXXXXX", "fuzz", ".bmp");
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  read_bmp_file(Scratch.name, 2, 0, Buffer, sizeof Buffer / sizeof Buffer[0]);
  free_all_images();
  i32 n = read_bmp_as_new_image(Scratch.name);
  if (n >= 0) reread_bmp_image(n, Scratch.name);
  free_all_images();
  return 0;
}
