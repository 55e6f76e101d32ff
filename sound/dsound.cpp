#include "sound/dsound.h"

#include <cstring>

#include "core/report.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "host/host.h"

i32 Midi_Disabled = 1;
std::atomic<i32> Sound_On{0};
std::atomic<u32> Sound_Playing{0};
u32 Sound_Buffer_Size = 0;
u32 Sound_Channels = 1;
u32 Sound_Rate = 0;
u32 Sound_Bytes_Per_Sample = 0;
u32 Sound_Bytes_Per_Second = 0;
u32 Sound_Error_Code = 0;
char Sound_Error_Text[256];

static void set_error(int32_t result) {
  Sound_Error_Code = (u32)result;
  strncpy(Sound_Error_Text, host_result_name(result), sizeof Sound_Error_Text - 1);
  Sound_Error_Text[sizeof Sound_Error_Text - 1] = 0;
}

i32 init_direct_sound(i32 channels, i32 rate, i32 bits) {
  Sound_Error_Code = 0;
  debug_log("Setting Direct Sound to Channel %ld  Rate %ld  Size %ld ", (long)channels, (long)rate, (long)bits);
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1) {
    set_error(HOST_ERR_BAD_FORMAT);
    Sound_Buffer_Size = 0;
    return 0;
  }
  u32 block = (u32)channels * (u32)(bits / 8);
  u32 per_second = block * (u32)rate;
  // A quarter of a second of samples, whole sample frames.
  u32 bytes = per_second / 4 / block * block;
  int32_t r = host_sound_open(channels, rate, bits, bytes);
  if (r != HOST_OK) {
    set_error(r);
    Sound_Buffer_Size = 0;
    return 0;
  }
  Sound_Buffer_Size = bytes;
  Sound_Channels = (u32)channels;
  Sound_Rate = (u32)rate;
  Sound_Bytes_Per_Sample = (u32)(bits / 8);
  Sound_Bytes_Per_Second = per_second;
  return 1;
}

void stop_sound_device() {
  Sound_On = 0;
  Sound_Playing = 0;
  if (host_sound_is_open()) {
    host_sound_stop();
    host_sound_close();
  }
}

void direct_sound_play() {
  if (Sound_On != 1) return;
  int32_t r = host_sound_play();
  if (r != HOST_OK) {
    set_error(r);
    return;
  }
  Sound_Playing = 1;
}

void stop_sound_buffer() {
  if (Sound_On != 1) return;
  int32_t r = host_sound_stop();
  if (r != HOST_OK) {
    set_error(r);
    return;
  }
  Sound_Playing = 0;
}

void write_sound_buffer(void *buffer, u32 offset, const void *data, u32 length) {
  (void)buffer;   // there is only the primary buffer
  if (Sound_On != 1 || length == 0 || Sound_Buffer_Size == 0) return;
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  int32_t r = host_sound_lock(offset % Sound_Buffer_Size, length, &p1, &n1, &p2, &n2);
  if (r != HOST_OK) {
    set_error(r);
    return;
  }
  const u8 *src = (const u8 *)data;
  if (p1 && n1) memcpy(p1, src, n1);
  if (p2 && n2) memcpy(p2, src + n1, n2);
  r = host_sound_unlock();
  if (r != HOST_OK) set_error(r);
}

// The mixer comes with the sound code; the buffer plays its silence.
void sound_tick() { log_placeholder_once("sound_tick"); }

void ramp_sound_channels() { log_placeholder_once("ramp_sound_channels"); }

void init_sound() { log_placeholder_once("init_sound"); }

void end_sound() {}

// An empty device call: no MIDI output is opened.
void reset_midi_output() {}

void sound_background_task() { log_placeholder_once("sound_background_task"); }

void update_voice_slots() { log_placeholder_once("update_voice_slots"); }

// The effect sounds and object sound channels come with the mixer: each
// call is only reported.
void stop_all_sounds() {
  log_placeholder_once("stop_all_sounds");
  report_service("stop_all_sounds");
}
void music_stop(i32 mode) {
  log_placeholder_once("music_stop");
  report_service("music_stop", {mode});
}
void update_all_sound_channels() { log_placeholder_once("update_all_sound_channels"); }
void reset_sound_channels() {
  log_placeholder_once("reset_sound_channels");
  report_service("reset_sound_channels");
}

// Effect sounds come with the mixer: each call is only reported.
u32 Button_Sound = 0;
void play_sound(i32 slot, i32 frequency, i32 volume, i32, i32, i32, i32) {
  log_placeholder_once("play_sound");
  report_service("play_sound", {slot, frequency, volume});
}
