// The physical write limit every drawing case is measured against: one
// memset of a 640 x 480 16-bit frame, in nanoseconds. The machine is shared
// and its speed swings by two or three times within a second, so the
// baseline is sampled between a case's iterations as well as right after
// it, and both sides are taken at their best.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/types.h"

inline double memset_once_ns(std::vector<u16> &frame, int value) {
  auto t0 = std::chrono::steady_clock::now();
  memset(frame.data(), value, frame.size() * 2);
  benchmark::ClobberMemory();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

inline double memset_frame_ns(std::vector<u16> &frame) {
  double best = 1e30;
  for (int r = 0; r < 200; ++r) best = std::min(best, memset_once_ns(frame, r));
  return best;
}

// A case's iteration times against the baseline. memset_frames: the best
// iteration against the best memset, sampled after each iteration (outside
// its timing) and right after the case; every iteration does the same work,
// so its best is its cost with the least interference. memset_frames_mean:
// the mean iteration against the best memset right after the case.
struct Frame_Times {
  double total = 0, best = 1e30, n = 0, memset_best = 1e30;
  void add(double ns, std::vector<u16> &frame) {
    total += ns;
    best = std::min(best, ns);
    memset_best = std::min(memset_best, memset_once_ns(frame, (int)n));
    n += 1;
  }
  void report(benchmark::State &state, std::vector<u16> &frame) const {
    if (n == 0) return;
    const double after = memset_frame_ns(frame);
    state.counters["memset_frames"] = best / std::min(memset_best, after);
    state.counters["memset_frames_mean"] = total / n / after;
  }
};
