// "SETUP.CFG" over arbitrary bytes: all 20 values read as the start-up and
// the Alt+V reread read them, from the data directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "platform/startup.h"
#include "graphics/messages.h"

namespace {
char Start_Dir[4096];
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-setup-XXXXXX", "SETUP", ".CFG");
  if (!getcwd(Start_Dir, sizeof Start_Dir)) abort();
  init_definition_reader();
  register_definition_keywords();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  if (change_working_folder(Scratch.dir) != 0) return 0;
  read_setup_cfg();
  if (change_working_folder(Start_Dir) != 0) abort();
  return 0;
}
