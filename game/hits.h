// Weapon hits and energy changes, the reaction to a hit, and the range
// helpers the AI and the weapons share.
#pragma once
#include "core/types.h"

// Distance between the two centres less both radii, at least 0.
i32 unit_gap(i32 a, i32 b);
// 1 when the gap to the target is below the object's range.
i32 target_in_range(i32 object, i32 target);
// The range and a margin of 2000.
i32 range_with_margin(i32 object);
