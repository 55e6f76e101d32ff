/*
 * Opens the looping primary sound buffer, starts and stops it, and copies sound data into it.
 * start_sound_device closes the old device, has init_direct_sound check the format and open the
 * buffer, then resets the mixer and starts playback. From then on sound_tick runs a mixing pass
 * when Sound_On (a device is open) and Sound_Playing (the buffer runs) are both 1. Mixer_Busy
 * keeps mixing and device changes apart: Mixer_Guard waits for it, sound_tick skips its turn.
 */
#include "sound/dsound.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "sound/mixer.h"
#include "world/d3d.h"

std::atomic<i32> Sound_On{0};
std::atomic<u32> Sound_Playing{0};
u32 Sound_Buffer_Size = 0;
u32 Sound_Channels = 1;
u32 Sound_Rate = 0;
u32 Sound_Bytes_Per_Sample = 0;
u32 Sound_Bytes_Per_Second = 0;
u32 Sound_Error_Code = 0;
char Sound_Error_Text[256];
std::atomic<u32> Mixer_Busy{0};

namespace {
// Counted per thread, so that start_sound_device can call stop_sound_device while holding its own
// guard. Without the count the inner guard would wait for the outer one forever.
thread_local int Guard_Depth = 0;

void set_error_text(const char *text) {
  strncpy(Sound_Error_Text, text ? text : "", sizeof Sound_Error_Text - 1);
  // strncpy writes no terminator when the text fills the space, so the last byte is set here.
  Sound_Error_Text[sizeof Sound_Error_Text - 1] = 0;
}

// Logs the failure, keeps its text and code for the status line and returns 0, so a caller can
// return its result directly.
i32 step_failed(int32_t result, const char *step, i32 message) {
  report_dx_error(result, "%s", step);
  set_error_text(library_message(message));
  Sound_Error_Code = (u32)result;
  return 0;
}

void log_caps(u32 caps) {
  debug_log("   Direct Sound Caps:");
  debug_log("      dwSize = %ld", 96L);
  debug_log("      dwFlags = %08lX", (unsigned long)caps);
  if (caps & HOST_SOUND_CAP_MONO) debug_log("      DSCAPS_PRIMARYMONO : primary buffer plays mono");
  if (caps & HOST_SOUND_CAP_STEREO) debug_log("      DSCAPS_PRIMARYSTEREO : primary buffer plays stereo");
  if (caps & HOST_SOUND_CAP_8BIT) debug_log("      DSCAPS_PRIMARY8BIT : primary buffer plays 8-bit samples");
  if (caps & HOST_SOUND_CAP_16BIT) debug_log("      DSCAPS_PRIMARY16BIT : primary buffer plays 16-bit samples");
}
}  // namespace

Mixer_Guard::Mixer_Guard() {
  if (Guard_Depth++ > 0) return;
  u32 expected = 0;
  while (!Mixer_Busy.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
    expected = 0;
    std::this_thread::yield();
  }
}

Mixer_Guard::~Mixer_Guard() {
  // Only the outermost guard of the thread releases the flag.
  if (--Guard_Depth > 0) return;
  Mixer_Busy.store(0, std::memory_order_release);
}

void dsound_error_name(i32 code) {
  const char *name = host_result_name(code);
  set_error_text(std::strcmp(name, "UNKNOWN") == 0 ? "Unknown Error" : name);
}

i32 init_direct_sound(i32 channels, i32 rate, i32 bits) {
  Sound_Error_Code = 0;
  debug_log("Setting Direct Sound to Channel %ld  Rate %ld  Size %ld ", (long)channels, (long)rate, (long)bits);
  int32_t r = host_sound_create();
  if (r != HOST_OK) return step_failed(r, "DirectSoundCreate", 64);
  // The host's device needs no cooperative level and makes its primary
  // buffer when the format is set: those two steps cannot fail here.
  u32 caps = host_sound_caps();
  log_caps(caps);
  // The first missing capability is the one reported. The last test catches formats the others let
  // through, such as 4 channels or 12 bits.
  const char *missing = nullptr;
  if (channels == 1 && !(caps & HOST_SOUND_CAP_MONO)) missing = "Mono sound not available...";
  else if (channels == 2 && !(caps & HOST_SOUND_CAP_STEREO)) missing = "Stereo sound not available...";
  else if (bits == 16 && !(caps & HOST_SOUND_CAP_16BIT)) missing = "16bit sound not available...";
  else if (bits == 8 && !(caps & HOST_SOUND_CAP_8BIT)) missing = "8bit sound not available...";
  else if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) missing = "Sound format not available...";
  if (missing) {
    debug_log("%s", missing);
    Sound_Buffer_Size = 0;
    return 0;
  }
  r = host_sound_open(channels, rate, bits, SOUND_RING_BYTES);
  if (r != HOST_OK) {
    Sound_Buffer_Size = 0;
    return step_failed(r, "DirectSound SetFormat", 67);
  }
  // A capture that cannot be written is logged; the game plays on.
  if (!host_sound_capture_ok()) {
    const char *capture = getenv("KORVANE_SOUND_CAPTURE");
    debug_log("Could not write the sound capture '%s'", capture ? capture : "");
  }
  u32 align = bits == 16 ? (u32)channels * 2 : (u32)channels;
  debug_log("   Direct Sound Buffer Caps:");
  debug_log("      dwSize = %ld  dwBufferBytes = %ld  nBlockAlign = %ld", 20L, (long)SOUND_RING_BYTES, (long)align);
  // The format is published only after the device has opened. Stereo at 16 bits and 22050 samples
  // a second gives 2 * 2 * 22050 = 88200 bytes a second.
  Sound_Buffer_Size = SOUND_RING_BYTES;
  Sound_Channels = (u32)channels;
  Sound_Rate = (u32)rate;
  Sound_Bytes_Per_Sample = (u32)(bits / 8);
  Sound_Bytes_Per_Second = (u32)channels * (u32)(bits / 8) * (u32)rate;
  return 1;
}

void stop_sound_device() {
  Mixer_Guard guard;
  // Both flags go to 0 while the guard is held and before the device closes, so later ticks don't
  // mix into a closed buffer.
  Sound_On = 0;
  Sound_Playing = 0;
  if (host_sound_is_open()) {
    host_sound_stop();
    host_sound_close();
  }
}

void start_sound_device(i32 channels, i32 rate, i32 bits) {
  Mixer_Guard guard;
  stop_sound_device();
  if (init_direct_sound(channels, rate, bits) == 1) {
    // Sound_On must be set first: while it is 0 get_sound_buffer_size returns 0 and
    // direct_sound_play does nothing. The mixer is reset before playback begins.
    Sound_On = 1;
    reset_mixer_stream(get_sound_buffer_size());
    direct_sound_play();
  } else {
    status_line_message(library_message(51), Sound_Error_Text, (long)Sound_Error_Code);
  }
}

void direct_sound_play() {
  if (Sound_On != 1) return;
  int32_t r = host_sound_set_position(0);
  if (r == HOST_ERR_BUFFER_LOST) {
    int32_t q = host_sound_restore();
    if (q != HOST_OK) report_dx_error(q, "%s", library_message(59));
    else host_sound_set_position(0);
  }
  // A lost buffer is restored and playback tried once more. If that fails too, Sound_Playing is
  // not set here and the error code is kept.
  r = host_sound_play();
  if (r == HOST_ERR_BUFFER_LOST) {
    int32_t q = host_sound_restore();
    if (q == HOST_OK) r = host_sound_play();
    else report_dx_error(q, "%s", library_message(60));
  }
  if (r != HOST_OK) {
    report_dx_error(r, "%s", library_message(62));
    Sound_Error_Code = (u32)r;
    return;
  }
  Sound_Playing = 1;
}

void stop_sound_buffer() {
  if (Sound_On != 1) return;
  int32_t r = host_sound_stop();
  // When stopping fails, Sound_Playing keeps its value and the play position is left alone.
  if (r != HOST_OK) {
    report_dx_error(r, "%s", library_message(63));
    set_error_text(library_message(63));
    Sound_Error_Code = (u32)r;
    return;
  }
  host_sound_set_position(0);
  Sound_Playing = 0;
}

u32 get_sound_play_position() {
  if (Sound_On != 1) return 0;
  return host_sound_position();
}

u32 get_sound_buffer_size() { return Sound_On == 1 ? Sound_Buffer_Size : 0; }

void write_sound_buffer(void *buffer, u32 offset, const void *data, u32 length) {
  (void)buffer;   // there is only the primary buffer
  if (Sound_On != 1 || length == 0 || Sound_Buffer_Size == 0) return;
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The lock may return two pieces because the buffer is a ring: 4096 bytes at offset 32000 of
  // 32768 split into 768 at the end and 3328 at the start.
  int32_t r = host_sound_lock(offset % Sound_Buffer_Size, length, &p1, &n1, &p2, &n2);
  if (r != HOST_OK) {
    dsound_error_name(r);
    // The block is given up when the lock fails. After a lost buffer has been restored, playback
    // restarts from position 0.
    if (r == HOST_ERR_BUFFER_LOST && host_sound_restore() == HOST_OK) {
      stop_sound_buffer();
      direct_sound_play();
    }
    return;
  }
  const u8 *src = (const u8 *)data;
  if (p1 && n1) memcpy(p1, src, n1);
  if (p2 && n2) memcpy(p2, src + n1, n2);
  r = host_sound_unlock();
  if (r != HOST_OK) dsound_error_name(r);
}

void write_primary_sound_buffer(const void *data, u32 offset, u32 length) {
  if (Sound_On != 1) return;
  write_sound_buffer(nullptr, offset, data, length);
}

void sound_tick() {
  // Skips the pass rather than waiting when the flag is taken. Code reached from the pass must not
  // create a Mixer_Guard: this path doesn't raise Guard_Depth, so the guard would wait for its own
  // thread.
  if (Mixer_Busy.exchange(1, std::memory_order_acquire) != 0) return;
  if (Sound_On == 1 && Sound_Playing == 1) mix_sound_buffer();
  Mixer_Busy.store(0, std::memory_order_release);
}

void end_sound() {}

// No MIDI output is opened, so there is nothing to reset.
void reset_midi_output() {}
