// The game's BMP reader over arbitrary bytes, as the game reads a picture:
// by name through the data-file opener, into a buffer and into a new image.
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
// The picture's file, in a scratch directory (no '.' in its path, so the
// reader's extension rule keeps it), and its name for the reader.
char Dir[] = "/tmp/kv-fuzz-bmp-XXXXXX";
char File[64], Name[64];

void remove_scratch() {
  remove(File);
  remove(Dir);
}
}

// The working directory stays libFuzzer's, for its artifacts; the reader
// writes no log and no packaging script there.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!mkdtemp(Dir)) abort();
  snprintf(File, sizeof File, "%s/fuzz.bmp", Dir);
  snprintf(Name, sizeof Name, "%s/fuzz", Dir);
  atexit(remove_scratch);
  Data_File_Allow_Outside = 1;
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(File, "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  read_bmp_file(Name, 2, 0, Buffer, sizeof Buffer / sizeof Buffer[0]);
  free_all_images();
  i32 n = read_bmp_as_new_image(Name);
  if (n >= 0) reread_bmp_image(n, Name);
  free_all_images();
  return 0;
}
