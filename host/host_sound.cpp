// The sound ring: a looping buffer in the chosen format that the mixer locks
// and writes and the device consumes, the play position, capability flags,
// the lost state with its restore, and the capture of what is consumed.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/host_internal.h"
#include "host/wav_writer.h"

namespace {

bool headless() { return host_backend() == HOST_BACKEND_HEADLESS; }

constexpr uint32_t All_Caps = HOST_SOUND_CAP_MONO | HOST_SOUND_CAP_STEREO | HOST_SOUND_CAP_8BIT | HOST_SOUND_CAP_16BIT;

// Position and playing are atomic because the device's thread uses them beside the program's. The
// vector is resized just while no SDL device is open.
struct Sound_Ring {
  std::vector<uint8_t> data;
  std::atomic<uint32_t> position{0};
  std::atomic<bool> playing{false};
  uint8_t silence = 0;
};
Sound_Ring Ring;
bool Created = false;
bool Open = false;
// True between host_sound_lock and host_sound_unlock, during which the device lock is held.
std::atomic<bool> Locked{false};
// The headless device's lock (SDL's own is recursive too).
std::recursive_mutex Headless_Device;
// Set by the headless control. While it is on, lock, play and set_position fail; stop and unlock
// still work.
std::atomic<bool> Lost{false};

// Headless controls.
bool Fail_Sound = false;
bool Fail_Restore = false;
uint32_t Headless_Caps = All_Caps;

// The capture; written on the device's thread, opened and closed with the ring.
std::mutex Capture_Lock;
Wav_Writer Capture;
// The capture asked for could not be made or written since the last open.
std::atomic<bool> Capture_Failed{false};

// Calls must pair up on one thread. As both locks are recursive, the position can be set while
// that thread holds the ring locked.
void device_lock(bool lock) {
  if (!headless()) sdl_audio_lock(lock);
  else if (lock) Headless_Device.lock();
  else Headless_Device.unlock();
}

void open_capture(int channels, int rate, int bits) {
  const char *name = std::getenv("KORVANE_SOUND_CAPTURE");
  // Without a file name there is no capture.
  if (!name || !*name) return;
  std::lock_guard<std::mutex> g(Capture_Lock);
  if (Capture.file) wav_writer_close(&Capture);
  // A failure here is just noted for host_sound_capture_ok; the sound itself still opens.
  Capture_Failed.store(!wav_writer_open(&Capture, name, channels, rate, bits));
}

void close_capture() {
  std::lock_guard<std::mutex> g(Capture_Lock);
  // A failed close counts as well, since the file may then be incomplete.
  if (Capture.file && !wav_writer_close(&Capture)) Capture_Failed.store(true);
}

}  // namespace

int host_sound_capture_ok() { return Capture_Failed.load() ? 0 : 1; }

int32_t host_sound_create() {
  int32_t r = headless() ? (Fail_Sound ? HOST_ERR_NO_SOUND_DEVICE : HOST_OK) : sdl_audio_init();
  Created = r == HOST_OK;
  return r;
}

uint32_t host_sound_caps() {
  if (!Created) return 0;
  return headless() ? Headless_Caps : All_Caps;
}

int32_t host_sound_open(int channels, int rate, int bits, uint32_t buffer_bytes) {
  // The old ring is closed before the arguments are checked, so a refused call leaves no ring
  // open.
  if (Open) host_sound_close();
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 4000 || rate > 96000)
    return HOST_ERR_BAD_FORMAT;
  uint32_t frame = (uint32_t)(channels * bits / 8);
  // The ring must hold whole frames, 4 bytes for 16-bit stereo, or the channels would change
  // places at the wrap. The upper limit is 16 MiB.
  if (buffer_bytes == 0 || buffer_bytes > (16u << 20) || buffer_bytes % frame) return HOST_ERR_INVALID_PARAMS;
  if (!Created) {
    int32_t c = host_sound_create();
    if (c != HOST_OK) return c;
  }
  // Unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0.
  Ring.silence = bits == 8 ? 0x80 : 0;
  // Filled and reset before the device opens, because its callback may read the ring at once.
  Ring.data.assign(buffer_bytes, Ring.silence);
  Ring.position.store(0);
  Ring.playing.store(false);
  Lost.store(false);
  int32_t r = headless() ? HOST_OK : sdl_audio_open(channels, rate, bits);
  if (r != HOST_OK) {
    Ring.data.clear();
    return r;
  }
  open_capture(channels, rate, bits);
  Open = true;
  Locked = false;
  return HOST_OK;
}

void host_sound_close() {
  if (!Open) return;
  // A lock left open is given back first, so that the device is not closed while held.
  if (Locked) device_lock(false);
  // The device must stop before the data is cleared, or its callback could read freed memory.
  if (!headless()) sdl_audio_close();
  Open = false;
  Locked = false;
  Ring.playing.store(false);
  Ring.data.clear();
  Ring.data.shrink_to_fit();
  close_capture();
}

int host_sound_is_open() { return Open ? 1 : 0; }

// Gives direct pointers into the ring, in two parts if the range passes its end. With a size of
// 1000, offset 900 and 300 bytes, the first part is 100 bytes at 900 and the second 200 bytes at
// 0.
int32_t host_sound_lock(uint32_t offset, uint32_t bytes, void **p1, uint32_t *n1, void **p2, uint32_t *n2) {
  if (!Open) return HOST_ERR_NOT_INITIALIZED;
  if (!p1 || !n1) return HOST_ERR_INVALID_PARAMS;
  uint32_t size = (uint32_t)Ring.data.size();
  if (offset >= size || bytes == 0 || bytes > size) return HOST_ERR_INVALID_PARAMS;
  if (Locked) return HOST_ERR_LOCKED;
  if (Lost.load()) return HOST_ERR_BUFFER_LOST;
  // Held until host_sound_unlock, so the device waits meanwhile and the caller should write
  // quickly.
  device_lock(true);
  Locked = true;
  uint32_t first = std::min(bytes, size - offset);
  *p1 = Ring.data.data() + offset;
  *n1 = first;
  // Null when the range does not wrap. The second pair is optional; a caller without it must go by
  // n1, which may be less than it asked for.
  if (p2) *p2 = bytes > first ? Ring.data.data() : nullptr;
  if (n2) *n2 = bytes - first;
  return HOST_OK;
}

int32_t host_sound_unlock() {
  if (!Open) return HOST_ERR_NOT_INITIALIZED;
  if (!Locked) return HOST_ERR_NOT_LOCKED;
  Locked = false;
  device_lock(false);
  return HOST_OK;
}

// Carries on from the present position, which host_sound_stop leaves in place.
int32_t host_sound_play() {
  if (!Open) return HOST_ERR_NOT_INITIALIZED;
  if (Lost.load()) return HOST_ERR_BUFFER_LOST;
  Ring.playing.store(true);
  return HOST_OK;
}

int32_t host_sound_stop() {
  if (!Open) return HOST_ERR_NOT_INITIALIZED;
  Ring.playing.store(false);
  return HOST_OK;
}

int32_t host_sound_set_position(uint32_t bytes) {
  if (!Open) return HOST_ERR_NOT_INITIALIZED;
  if (Lost.load()) return HOST_ERR_BUFFER_LOST;
  uint32_t size = (uint32_t)Ring.data.size();
  if (bytes >= size) return HOST_ERR_INVALID_PARAMS;
  // Under the device's lock, so no callback is half-way through a chunk.
  device_lock(true);
  Ring.position.store(bytes);
  device_lock(false);
  return HOST_OK;
}

// Just ends the lost state: contents, position and playing stay as they were.
int32_t host_sound_restore() {
  if (!Open) return HOST_ERR_NOT_INITIALIZED;
  if (headless() && Fail_Restore) return HOST_ERR_BUFFER_LOST;
  Lost.store(false);
  return HOST_OK;
}

uint32_t host_sound_position() {
  if (!Open) return 0;
  return Ring.position.load();
}

// Called from the audio callback or the headless control to take the next bytes of the ring.
void host_sound_consume(uint8_t *out, uint32_t bytes) {
  uint32_t size = (uint32_t)Ring.data.size();
  // A stopped ring yields silence and its position stands still.
  if (!Ring.playing.load() || size == 0) {
    std::memset(out, Ring.silence, bytes);
  } else {
    uint32_t pos = Ring.position.load() % size;
    uint32_t done = 0;
    while (done < bytes) {
      // Copies up to the ring's end, then goes on from 0: at 900 of 1000, a request for 300 takes
      // 100 and then 200, leaving the position at 200. A request longer than the ring goes round
      // more than once.
      uint32_t n = std::min(bytes - done, size - pos);
      std::memcpy(out + done, Ring.data.data() + pos, n);
      done += n;
      pos = (pos + n) % size;
    }
    // Stored once at the end, so readers see the position move by whole requests.
    Ring.position.store(pos);
  }
  std::lock_guard<std::mutex> g(Capture_Lock);
  // Silence is captured too, so the file keeps the timing of what was consumed.
  if (Capture.file && !wav_writer_write(&Capture, out, bytes)) Capture_Failed.store(true);
}

// ---------------------------------------------------------------- headless controls
void host_sound_headless_reset() {
  Fail_Sound = Fail_Restore = false;
  Headless_Caps = All_Caps;
  Lost.store(false);
  // Capabilities read as 0 until the sound is created again.
  Created = false;
}

void host_headless_fail_sound(int on) { Fail_Sound = on != 0; }
void host_headless_set_sound_caps(uint32_t caps) { Headless_Caps = caps; }
void host_headless_lose_sound(int on) { Lost.store(on != 0); }
void host_headless_fail_sound_restore(int on) { Fail_Restore = on != 0; }

void host_headless_set_sound_position(uint32_t bytes) {
  uint32_t size = (uint32_t)Ring.data.size();
  // Wraps a position past the end, where host_sound_set_position refuses it.
  Ring.position.store(size ? bytes % size : 0);
}

// Plays the part of the device: takes bytes in chunks, moving the position and feeding the
// capture, and throws the samples away.
void host_headless_consume_sound(uint32_t bytes) {
  if (!Open) return;
  uint8_t chunk[HOST_SOUND_CHUNK_BYTES];
  while (bytes > 0) {
    uint32_t n = std::min<uint32_t>(bytes, sizeof chunk);
    // Locked for each chunk, as SDL does around its callback, so another thread can get in between
    // chunks.
    device_lock(true);
    host_sound_consume(chunk, n);
    device_lock(false);
    bytes -= n;
  }
}
