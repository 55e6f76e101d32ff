// A score file over arbitrary bytes: read as the results read it (a
// damaged one replaced), then a result entered into it and the file
// written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_scratch.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "ui/pilot.h"
#include "ui/results.h"
#include "ui/scores.h"

namespace {
const char *const Files[] = {SCORES_FILE_NAME, "SCORES.DAT.tmp", "error.out", nullptr};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_folder_init("/tmp/kv-fuzz-scores-XXXXXX", Files);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The file is opened in the working folder by name.
  if (!fuzz_folder_enter()) return 0;
  FILE *f = fopen(SCORES_FILE_NAME, "wb");
  if (f) {
    fwrite(data, 1, size, f);
    fclose(f);
    // The result from the input's size: missions inside and outside the
    // tables, won and lost.
    Pilot.Mission_No = static_cast<u32>(size % 33);
    Mission_Result = static_cast<i32>(size & 1);
    Result_Level = static_cast<i32>(size % 11);
    Race_Time_Minutes = static_cast<i32>(size % 7);
    Race_Time_Seconds = static_cast<i32>(size % 60);
    memcpy(Pilot.Name, "Fuzz", 5);
    for (i32 k = 0; k < 9; k++) Pilot.Campaign_Statistics[k] = static_cast<u32>(size * (k + 1) % 1000);
    record_score();
    remove("error.out");
  }
  fuzz_folder_leave();
  return 0;
}
