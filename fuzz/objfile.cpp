// The object-file readers of every version over arbitrary bytes, as the
// game loads a model: read into a slot by name, then set up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

namespace {
// The model's file in a scratch directory; its name must fit the readers'
// 32-byte buffer and hold no '.' before the extension.
char Dir[] = "/tmp/kvobjXXXXXX";
char File[64], Name[64];

void remove_scratch() {
  remove(File);
  remove(Dir);
}
}

// The working directory stays libFuzzer's, for its artifacts; the readers
// write no log and no packaging script there.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!mkdtemp(Dir)) abort();
  snprintf(File, sizeof File, "%s/m.3do", Dir);
  snprintf(Name, sizeof Name, "%s/m", Dir);
  atexit(remove_scratch);
  Data_File_Allow_Outside = 1;
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  reset_iolib();
  register_definition_keywords();
  for (i32 k = 0; k < 9; ++k) Identity_Matrix[k] = (k % 4 == 0) ? 0x40000000 : 0;
  for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(File, "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  reset_object_world();
  Nof_Universe_Object = 2;
  init_object_defaults(2);
  free_all_images();
  if (read_object_file(2, Name) == 1) setup_object_geometry(2, Name);
  free_all_images();
  return 0;
}
