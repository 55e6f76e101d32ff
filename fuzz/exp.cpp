// The exponent table "exp.bin" over arbitrary bytes, as the image module's
// start reads it from its data directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "graphics/archive.h"
#include "platform/startup.h"
#include "graphics/messages.h"

namespace {
char Start_Dir[4096];
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-exp-XXXXXX", "exp", ".bin");
  if (!getcwd(Start_Dir, sizeof Start_Dir)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  if (change_working_folder(Scratch.dir) != 0) return 0;
  Quit_Flag = 0;
  load_exp_table();
  if (change_working_folder(Start_Dir) != 0) abort();
  Quit_Flag = 0;
  return 0;
}
