// What the user interface calls of the folders above it (sound); those
// folders define these and include this header.
#pragma once

// The sound part of applying the options: the sound set, the music mode and
// volume, the master volume.
void apply_sound_options();
