// What the game calls and reads in the subsystems above it (fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- fleet
// Per unit type and weapon kind the slot that carries it, -1 none.
extern i32 (&Weapon_Kind_Slot)[47][25];
// Per unit type, weapon slot and launch point an object-space point.
extern i32 (&Launch_Coord)[47][4][6][3];
extern i32 Weapon_Blast_Radius[25];

// ---------------------------------------------------------------- ui
extern i32 Current_View;
void cancel_speed_matching();
// The type of the pilot's current mission (1 = race), 0 when none.
i32 current_mission_type();

// ---------------------------------------------------------------- net
extern u32 Local_Player;
extern u32 Master_Player;
void queue_target_event(i32 object);
void queue_unit_removed_event(i32 object);

// ---------------------------------------------------------------- sound
// Stops every object sound voice and resets the object sound channels.
void reset_sound_channels();
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;
extern u32 Click_Sound;
i32 play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c);
