// What the fleet code calls in the subsystems above it (ui, sound, net).
// Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- ui
// One key of the map views; 1 when it was taken.
i32 handle_map_key(i32 key);
