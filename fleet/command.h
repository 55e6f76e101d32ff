// The fleet command interface's entries that the rest of the program calls.
#pragma once
#include "core/types.h"

void refresh_command_panels();
// The voice message names, the voice slots and the race voices.
void build_voice_names();
void clear_voice_slots();
void count_race_voices();
// Background task 2: plays and frees the voice slots.
void update_voice_slots();
// The selection and the unit groups of the command screen.
void clear_selection();
void clear_all_unit_groups();
// Every unit of the player's fleet selected (the map's Ctrl+A).
void select_all_ships();
// A unit button of the command screen (slot 0..9).
void buy_or_refund_unit(i32 slot);
// The player's fleet takes the pilot's colour, Player_Race its race, and
// that race's template units are repainted.
void apply_player_fleet_color();
// The object viewers show the race's ten template units.
void show_race_units_in_viewers(i32 race);
// The player table of the command screen (1) or the fleet choice (0).
void build_player_table_panel(i32 mode);

// The summary of the selection: each value of the first selected unit, and
// a flag that is 1 when every selected unit shares it.
extern i32 Sel_Same_Unit_Slot, Sel_Weapon, Sel_Same_Weapon, Sel_Combat_Mode, Sel_Same_Combat_Mode, Sel_Damage,
    Sel_Same_Damage;
// Fills the summary; the first selected unit's slot (Object_Unit_No), -1
// when nothing is selected.
i32 summarize_selection();
// The play styles' status line.
void draw_player_status_line();
