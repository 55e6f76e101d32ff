// Two pictures of the same scene compared pixel by pixel in 5-bit channels.
#pragma once
#include <cstdlib>
#include <vector>

#include "core/types.h"

namespace dev_compare {

constexpr i32 W = 640, H = 480;

struct Agreement {
  i64 pixels = 0, agree = 0, covered = 0, covered_agree = 0;
  f64 share() const { return pixels ? (f64)agree / pixels : 0; }
  f64 covered_share() const { return covered ? (f64)covered_agree / covered : 0; }
};

// Pixels agree when each of red, green and blue (5 bits, at 10, 5, 0)
// differs by at most two levels. Covered: drawn in either picture.
inline Agreement compare(const std::vector<u16> &a, const std::vector<u16> &b) {
  Agreement r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool ok = true;
    for (i32 shift : {10, 5, 0}) ok = ok && std::abs(((a[i] >> shift) & 31) - ((b[i] >> shift) & 31)) <= 2;
    ++r.pixels;
    r.agree += ok;
    if (a[i] != 0 || b[i] != 0) {
      ++r.covered;
      r.covered_agree += ok;
    }
  }
  return r;
}

}  // namespace dev_compare
