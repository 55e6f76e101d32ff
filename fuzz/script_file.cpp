// A whole scripted-input file over arbitrary bytes: the file loop with its
// bad lines and its event limit, then the replay of every event it kept
// into the headless host's queue. Nothing is presented, so a shot only
// reports that it has no picture: the fuzzer writes no files.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "host/host.h"
#include "host/host_internal.h"

namespace {
int Null_Fd = -1;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-script-XXXXXX", "script", ".txt");
  Null_Fd = open("/dev/null", O_WRONLY);
  if (Null_Fd < 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  // The bad lines' reports are not the fuzzer's output; its own reports
  // keep stderr.
  fflush(stderr);
  int saved = dup(2);
  dup2(Null_Fd, 2);
  int loaded = host_script_load_file(Scratch.file);
  if (loaded != 1) __builtin_trap();
  host_script_start();
  // The whole script, as the main loop would pump it over its run.
  uint32_t now = 0;
  for (int step = 0; step < 64 && host_script_next_due_ms() >= 0; step++) {
    now += (uint32_t)host_script_next_due_ms() + 1;
    host_headless_set_clock(now);
    host_script_pump();
    HostMessage m;
    while (host_peek_message(&m, 1)) {
    }
  }
  host_script_reset();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return 0;
}
