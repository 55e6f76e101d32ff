// What the game calls and reads in the subsystems above it (fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- sound
// Stops every object sound voice and resets the object sound channels.
void reset_sound_channels();
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;
// The menu music, continuously, from start-up on.
void start_menu_music();
