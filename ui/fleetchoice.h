// The fleets of a mission: their slots bound to players and coloured, the
// mission choice screen (the campaign map with the game style's options)
// and the fleet choice screen (the player table, each race's units).
#pragma once
#include "core/types.h"

// 0 the player table, 1 the race and unit page.
extern u32 Fleet_Choice_Page;
extern u32 Fleet_Choice_Race;   // 0..3
extern u32 Fleet_Choice_Slot;   // 0..9
// The unit buttons' images (-1 none).
extern i32 Unit_Button_Image[10];

// Every computer fleet gives up its colour, then takes the first free one.
void reassign_computer_fleet_colours();
// The player's fleet colour, then the computer fleets' colours.
void apply_fleet_colours();
// The fleets of the current mission: mode 1 one per race (intros); else
// from the mission's fleet file (or four plain fleets outside kind 1) and,
// outside the campaign styles, the pilot's number of fleets.
void setup_mission_fleets(i32 mode);
// A fleet for a joining player; 0 when refused or none is free.
i32 add_network_player_fleet(i32 player);

// The fleet choice's page, its system message, and the dialog closed.
void select_page_and_close(i32 page);
void select_page(i32 page);
void select_choice_race(i32 race);
void select_choice_slot(i32 slot);

// The mission choice dialog (-2 OK, -1 back) and its options panel.
void build_mission_page();
void mission_options();
// The fleet choice dialog of the current page (1 OK, 0 back).
void build_fleet_choice_dialog();
