// A pilot file over arbitrary bytes, loaded as the start-up loads "_LAST_":
// the table's checks, then the defaults and the benchmark for a refused one.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_scratch.h"
#include "ui/pilot.h"

namespace {
const char *const Files[] = {"FUZZ.PIL", "error.out", nullptr};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_folder_init("/tmp/kv-fuzz-pilot-XXXXXX", Files);
  Pilot_Files_On = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The loader opens pilot files in the working folder by name.
  if (!fuzz_folder_enter()) return 0;
  FILE *f = fopen("FUZZ.PIL", "wb");
  if (f) {
    fwrite(data, 1, size, f);
    fclose(f);
    load_pilot("FUZZ");
    remove("error.out");
  }
  fuzz_folder_leave();
  return 0;
}
