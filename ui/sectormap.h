// Each campaign race's sector map of 6 x 3 sectors in the pilot record:
// placing the missions, a mission's difficulty from its neighbours, the map
// drawn on the mission choice screen and its sector buttons.
#pragma once
#include "core/types.h"

constexpr i32 NOF_SECTOR_COLUMNS = 6;
constexpr i32 NOF_SECTOR_ROWS = 3;

// Empties race r's map and places every mission open to the race.
void place_campaign_missions(i32 race);
// The sector of mission m on the campaign race's map; false (the outputs
// untouched, a message once per screen) when it has none.
bool find_mission_sector(i32 mission, i32 *column, i32 *row);
// 1..10: the undone missions around m plus 2, less the done ones; 2 for a
// mission without a sector.
i32 mission_difficulty(i32 mission);
// The grid, the current mission's links and every placed sector, on the
// current output; the current mission blinks.
void draw_sector_map();
// One area button per placed sector; its action chooses the mission.
void create_sector_buttons();
void select_sector_mission(i32 mission);

// The current mission blinks between its bright and normal colours: the
// phase (1 bright) and the tick of its last change.
extern i32 Sector_Blink_Phase;
extern u32 Sector_Blink_Time;
// A new screen of the map: its messages may be shown once again.
void begin_sector_map_screen();
// The module's start: no blink, no message shown.
void reset_sector_map_state();
