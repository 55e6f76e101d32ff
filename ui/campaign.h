// Each race's campaign: its done flags, its current mission and the
// missions placed on its sector map.
#pragma once
#include "core/types.h"

constexpr i32 NOF_SECTOR_COLUMNS = 6;
constexpr i32 NOF_SECTOR_ROWS = 3;

// Starts race r's campaign afresh (races outside 0..3 change nothing).
void new_campaign(i32 race);
// Empties race r's map and places every mission open to the race.
void place_campaign_missions(i32 race);
