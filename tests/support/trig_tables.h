// The game's trigonometric tables built from the cosine and the arc tangent
// themselves, for tests whose expectations follow real angles.
#pragma once
#include <cmath>
#include <vector>

#include "core/angles.h"
#include "core/types.h"

// Cosines of every angle in 2.30 and the arc tangents, as the game's tables.
inline void build_real_trig_tables() {
  std::vector<i32> quadrant(4096);
  for (i32 i = 0; i < 4096; ++i) quadrant[i] = (i32)std::lround(std::cos(i * 2 * M_PI / 16384) * 1073741824.0);
  std::vector<i16> atan(2049);
  for (i32 k = 0; k < 2049; ++k) atan[k] = (i16)std::lround(std::atan(k / 2048.0) * 16384 / (2 * M_PI));
  build_trig_tables(quadrant.data(), atan.data());
}
