// View settings of the user interface.
#pragma once
#include "core/types.h"
#include "game/gameloop.h"  // Current_View

// Shows (1) or hides (0) the player's own ship in the views, taking its
// lights and thrusters off and, when shown, putting them back.
void show_player_ship_parts(u32 shown);

// The map view's ranges that centring on an object keeps.
constexpr i32 MAP_CENTRE_RANGE_MIN = 15000, MAP_CENTRE_RANGE_MAX = 75000;
// Centres the map camera on the object, its range brought into
// MAP_CENTRE_RANGE_MIN .. MAP_CENTRE_RANGE_MAX first.
void centre_map_on_object(i32 object);
// The map camera as the program starts it. The game keeps the camera from
// one mission to the next; a run that must start as a first run would
// (a test, a world replayed after others) puts it back with this.
void reset_map_camera();
