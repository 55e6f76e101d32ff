// The sound device: the looping primary buffer in the chosen format, and the
// sound code's entries that start-up, the pump and the timer call.
#pragma once
#include <atomic>
#include "core/types.h"

extern i32 Midi_Disabled;
extern std::atomic<i32> Sound_On;
extern std::atomic<u32> Sound_Playing;
extern u32 Sound_Buffer_Size;
extern u32 Sound_Channels;
extern u32 Sound_Rate;
extern u32 Sound_Bytes_Per_Sample;
extern u32 Sound_Bytes_Per_Second;
extern u32 Sound_Error_Code;
extern char Sound_Error_Text[256];

i32 init_direct_sound(i32 channels, i32 rate, i32 bits);
void stop_sound_device();
void direct_sound_play();
void stop_sound_buffer();
void write_sound_buffer(void *buffer, u32 offset, const void *data, u32 length);
void sound_tick();
void ramp_sound_channels();
void init_sound();
void end_sound();
void reset_midi_output();
void sound_background_task();
void update_voice_slots();
