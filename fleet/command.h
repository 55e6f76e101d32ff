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
