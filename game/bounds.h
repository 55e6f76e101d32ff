// Small shared guards of the game's per-object passes: a 64-bit value cut
// to 32 bits, the end of the object range in use, and the distance between
// two objects' positions without an overflow.
#pragma once
#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"
#include "world/objects.h"

inline i32 saturate_i32(i64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<i32>(v); }

// One past the last object in use, never past the tables.
inline i32 universe_end() {
  return Nof_Universe_Object > static_cast<u32>(MAX_OBJECTS) ? MAX_OBJECTS : static_cast<i32>(Nof_Universe_Object);
}

// approx_length3 of the difference of the two objects' positions.
inline i32 position_gap(i32 a, i32 b) {
  return approx_length3(saturate_i32(static_cast<i64>(Object_Position[a][0]) - Object_Position[b][0]),
                        saturate_i32(static_cast<i64>(Object_Position[a][1]) - Object_Position[b][1]),
                        saturate_i32(static_cast<i64>(Object_Position[a][2]) - Object_Position[b][2]));
}
