// The program started once over RING in a fresh copy of the built data, as
// the benchmarks that draw menus and campaign screens need it.
#pragma once
#include <string>

#include "bench/scratch.h"
#include "graphics/messages.h"
#include "sim_run.h"

namespace bench_scratch {

inline bool start_ring_in_data_copy(const char *prefix) {
  const std::string folder = make_data_copy(prefix, KV_BENCH_DATA_DIR);
  if (folder.empty()) return false;
  change_working_folder(folder.c_str());
  Sim_Setup setup;
  setup.world = "RING";
  return sim_start(setup);
}

}  // namespace bench_scratch
