// The menus around a game: the start menu, the way back from a mission,
// the options menu, the leave and quit boxes, the waiting screen of a
// network game and the steps through the mission list.
#pragma once
#include "core/types.h"

// The view that was current when the menu screen was entered.
extern i32 Menu_Saved_View;

// Idle routine of menus opened during play: a running network game goes on.
void game_menu_idle();
// Mission m can be played in the pilot's game style (and campaign race).
i32 compatible_mission(i32 mission);
// Step the mission number down or up, wrapping within 0..29, to a defined
// (or compatible) mission; at most 30 steps, ending where they reached.
void previous_defined_mission(i32 *mission);
void next_defined_mission(i32 *mission);
void previous_compatible_mission(i32 *mission);
void next_compatible_mission(i32 *mission);
// The way from a mission to the menus.
void leave_mission();
void return_to_start_menu();
void go_to_results();
void reset_local_play_state();
