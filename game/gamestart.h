// Turning a loaded mission world into a running game, and the small resets
// it is made of.
#pragma once
#include "core/types.h"

// mode is the caller's (1 from the mission start) and not used.
void start_game(i32 mode);
void clear_player_ship_state();
// View_Logic from the pilot: the second value in races; outside 0..5, 1.
void get_view_logic();
void reset_player_controls();
void reset_generators();
void reset_object_scale(i32 object);
void reset_all_object_scales();
