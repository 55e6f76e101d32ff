// What the game calls and reads in the subsystems above it (fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- sound
// Stops every object sound voice and resets the object sound channels.
void reset_sound_channels();
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;

// ---------------------------------------------------------------- fleet
// The effect mode of slot 0..9 for unit type 0..46; 0 outside the table.
i32 unit_effect_mode(i32 unit_type, i32 slot);
// Half the reach of the light a hit of this weapon object type casts.
i32 weapon_hit_light_of_type(i32 object_type);
