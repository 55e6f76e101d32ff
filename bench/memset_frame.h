// The physical write limit every drawing case is measured against: one
// memset of a 640 x 480 16-bit frame, best of many, in nanoseconds. Taken
// anew for each case, right after it, so that both see the same machine.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/types.h"

inline double memset_frame_ns(std::vector<u16> &frame) {
  double best = 1e30;
  for (int r = 0; r < 200; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    memset(frame.data(), r, frame.size() * 2);
    benchmark::ClobberMemory();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
  }
  return best;
}
