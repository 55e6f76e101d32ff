// The game's BMP reader over arbitrary bytes, as the game reads a picture:
// by name through the data-file opener, into a buffer and into a new image.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/bmp.h"
#include "core/datafile.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "platform/display.h"

namespace {
u16 Buffer[BMP_MAX_WIDTH * BMP_MAX_WIDTH];
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/kv-fuzz-bmp-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen("fuzz.bmp", "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  read_bmp_file("fuzz", 2, 0, Buffer, sizeof Buffer / sizeof Buffer[0]);
  free_all_images();
  i32 n = read_bmp_as_new_image("fuzz");
  if (n >= 0) reread_bmp_image(n, "fuzz");
  free_all_images();
  return 0;
}
