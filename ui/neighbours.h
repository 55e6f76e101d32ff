// What the user interface calls of the folders above it (sound, net); those
// folders define these and include this header.
#pragma once

// The sound part of applying the options: the sound set, the music mode and
// volume, the master volume.
void apply_sound_options();

// Object sounds are silent beyond this distance; the view choice sets it.
extern i32 Sound_Hearing_Range;

// The sample slots of the menus' sounds: a field activated ("but03").
extern i32 Menu_Select_Sound;

// The network status overlay's switch.
extern u32 Show_Network_Status;
// Sends a typed line to the other players: all (1) or the own fleet's (0).
void prepare_chat_message(const char *line, i32 to_all);
// Every object sound channel starts again (a camera cut).
void restart_sound_channels();
