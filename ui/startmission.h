// The way into a mission while the menus are not built: the start menu's
// fixed choice and the least of the mission start, shared with the
// headless simulation.
#pragma once
#include "core/types.h"

// The mission world the start menu chose ("RING").
extern char Chosen_World[64];
// Until the menus exist, KORVANE_WORLD may name the world the start menu
// chooses (a plain name of up to eight characters); false when it names none.
bool choose_world_from_environment();
// KORVANE_WORLD is set: the test shortcut that plays a world at once,
// without the start menu and without waiting at start-up.
bool world_shortcut_requested();

// Loads the world behind the system world and sets up its fleets, units
// and the player's ship. 0 when the world did not load.
// When a fleet file is named (fleets, without ".def") or one named after
// the world exists, the fleets come from it and the whole universe is set
// up from the race templates.
i32 prepare_mission_world(const char *world, const char *fleets = nullptr);
// Its two halves: the world behind the system world (0 when it did not
// load), then its fleets, units and the player's ship.
i32 load_chosen_world(const char *world);
void set_up_chosen_universe(const char *world, const char *fleets = nullptr);
// 1 when "NAME.def" can be opened.
i32 fleet_file_exists(const char *name);
// start_game and the briefing's reset, then the game is running: state 27,
// the single-player resynchronisation.
void begin_prepared_mission();
// Computes the playground's box from the objects that count for it.
void compute_playground_bounds();
