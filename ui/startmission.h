// The way into a mission: the mission set-up's steps, the start of the
// chosen campaign mission (state 25) with its briefing, and the start of a
// world of our own outside the campaign (the KORVANE_WORLD shortcut and
// the headless simulation).
#pragma once
#include "core/types.h"

// The mission world the shortcut plays ("RING" unless KORVANE_WORLD names
// another).
extern char Chosen_World[64];
// KORVANE_WORLD may name that world (a plain name of up to eight
// characters); false when it names none.
bool choose_world_from_environment();
// KORVANE_WORLD is set: the test shortcut that plays a world at once,
// without the start menu, the start-up screens and the game intro, and
// without waiting at start-up.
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

// The first root ship (class 6 or 7) of the player's fleet that turns, 0
// when there is none: the player's ship.
u32 first_player_ship();

// The shortcut chose Chosen_World, which the next mission start plays as
// mission 29.
extern bool World_Start_Chosen;
// The shortcut's choices: the world of KORVANE_WORLD (else RING), the
// keyboard unless a joystick is there, view logic 5 5; then state 25.
void choose_world_start();
// The battle music piece chosen last (a row of the music table, 0 none).
extern i32 Last_Battle_Music;
// The next battle music's name: never the one before it.
const char *choose_random_music();

// The mission set-up's steps, in their order: the next game's settings
// with the world trimmed; the players, units and icons; the campaign map's
// layout and the mission's fleets; the fleets' share (0 and a message when
// there is no fleet); the fleets' credits at a difficulty.
void prepare_mission_settings();
void prepare_mission_units();
void prepare_mission_choice();
i32 settle_fleet_settings();
void set_mission_credits(i32 difficulty);

// The camera looking down at 45 degrees on the player's fleet, toward the
// nearest enemy gate.
void place_start_camera();
// State 25: the current mission's world, its universe, its briefing when
// briefed is set (else as if its OK was pressed), then play. 1 when the
// mission started; else back to the start menu.
i32 start_mission_world(bool briefed);
// The menus left for a game: the world and images cut back, the fleets and
// the local player reset.
void leave_menus_for_game();
// The mission set-up: the mission choice on the campaign map (and the fleet
// choice outside style 0), then the fleets' credits; 1 when confirmed.
i32 mission_briefing();
// The set-up, then state 25 when confirmed, else back to the start menu.
i32 choose_and_start_mission();
// The idle routines of the mission choice (the sector map drawn on each
// pass) and the fleet choice.
void mission_choice_idle();
void fleet_choice_idle();
