// The sound device: the looping primary buffer in the chosen format, the
// guard through which the timer thread enters the mixer, and the sound
// code's entries that start-up, the pump and the timer call.
#pragma once
#include <atomic>
#include "core/types.h"

constexpr u32 SOUND_RING_BYTES = 32768;   // eight mixing blocks in every format

extern std::atomic<i32> Sound_On;
extern std::atomic<u32> Sound_Playing;
extern u32 Sound_Buffer_Size;
extern u32 Sound_Channels;
extern u32 Sound_Rate;
extern u32 Sound_Bytes_Per_Sample;
extern u32 Sound_Bytes_Per_Second;
extern u32 Sound_Error_Code;
extern char Sound_Error_Text[256];
// 1 while a mixing pass runs (or the main thread changes what a pass reads).
extern std::atomic<u32> Mixer_Busy;

// Holds Mixer_Busy for its scope, waiting for a running pass to end first;
// nested guards on one thread are one.
class Mixer_Guard {
 public:
  Mixer_Guard();
  ~Mixer_Guard();
  Mixer_Guard(const Mixer_Guard &) = delete;
  Mixer_Guard &operator=(const Mixer_Guard &) = delete;
};

i32 init_direct_sound(i32 channels, i32 rate, i32 bits);
void stop_sound_device();
void start_sound_device(i32 channels, i32 rate, i32 bits);
void direct_sound_play();
void stop_sound_buffer();
u32 get_sound_play_position();
u32 get_sound_buffer_size();
void write_sound_buffer(void *buffer, u32 offset, const void *data, u32 length);
void write_primary_sound_buffer(const void *data, u32 offset, u32 length);
void dsound_error_name(i32 code);
void sound_tick();
void init_sound();
void end_sound();
void sound_background_task();
void ramp_sound_channels();
void reset_midi_output();
