// A pilot file over arbitrary bytes, loaded as the start-up loads "_LAST_":
// the table's checks, then the defaults and the benchmark for a refused one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/datafile.h"
#include "graphics/messages.h"
#include "ui/pilot.h"

namespace {
char Dir[64] = "/tmp/kv-fuzz-pilot-XXXXXX";
char Start_Dir[4096];

void remove_scratch() {
  if (change_working_folder(Dir) == 0) {
    remove("FUZZ.PIL");
    remove("error.out");
  }
  if (change_working_folder(Start_Dir) == 0) rmdir(Dir);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!getcwd(Start_Dir, sizeof Start_Dir) || !mkdtemp(Dir)) abort();
  atexit(remove_scratch);
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
  Pilot_Files_On = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The loader opens pilot files in the working folder by name.
  if (change_working_folder(Dir) != 0) return 0;
  FILE *f = fopen("FUZZ.PIL", "wb");
  if (f) {
    fwrite(data, 1, size, f);
    fclose(f);
    load_pilot("FUZZ");
    remove("error.out");
  }
  if (change_working_folder(Start_Dir) != 0) abort();
  return 0;
}
