// Pictures for the archive tests, in 5-5-5 and as the display shows them.
#pragma once
#include <vector>

#include "graphics/images_fixture.h"

namespace img_test {

inline std::vector<u16> plain_555(i32 w, i32 h, u32 seed) {
  std::vector<u16> p((size_t)w * h);
  for (size_t k = 0; k < p.size(); k++) p[k] = (u16)((((k + seed) % 31 + 1) << 10) | (((k * 7 + seed) % 32) << 5) | ((k * 3) % 32));
  return p;
}

// A 5-5-5 value placed at the current display shifts.
inline u16 at_display(u16 p555) { return rgb((p555 >> 10) & 31, (p555 >> 5) & 31, p555 & 31); }

}  // namespace img_test
