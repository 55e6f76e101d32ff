// View settings of the user interface.
#pragma once
#include "core/types.h"
#include "game/gameloop.h"  // Current_View

// Shows (1) or hides (0) the player's own ship in the views, taking its
// lights and thrusters off and, when shown, putting them back.
void show_player_ship_parts(u32 shown);
