// Each race's campaign: its done flags, its current mission and the
// missions placed on its sector map.
#pragma once
#include "core/types.h"

// Starts race r's campaign afresh (races outside 0..3 change nothing).
void new_campaign(i32 race);
