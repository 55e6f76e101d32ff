/*
 * Builds RIFF waves byte by byte and drives the sound code with neither a real device nor a timer.
 * SetUp enters a private folder and selects the headless backend, and open_device then starts the
 * ring and the mixer. From there run_ticks plays the timer, the main loop and the device in turn:
 * it mixes, now and then runs the background task, and consumes what the device would have played.
 * TearDown stops the device and resets the volume, music and MIDI globals, which would otherwise
 * carry over into the next test.
 */
#include "sound_fixture.h"

#include <cstdio>
#include <cstring>

#include "graphics/messages.h"
#include "host/host.h"
#include "platform/timer.h"
#include "sound/channels.h"
#include "sound/dsound.h"
#include "sound/midi.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/slots.h"
#include "support/log_file.h"

namespace {
void put16(std::vector<u8> &v, u32 x) {
  v.push_back((u8)x);
  v.push_back((u8)(x >> 8));
}
void put32(std::vector<u8> &v, u32 x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
}  // namespace

std::vector<u8> riff_file(const std::vector<Wave_Chunk> &chunks) {
  std::vector<u8> body = {'W', 'A', 'V', 'E'};
  for (const Wave_Chunk &c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    put32(body, (u32)c.body.size());
    body.insert(body.end(), c.body.begin(), c.body.end());
    // Chunks start on even offsets. The pad byte is left out of the chunk's own size but counts in
    // the RIFF size: a body of 3 bytes is declared as 3 and takes 4.
    if (c.body.size() & 1) body.push_back(0);
  }
  std::vector<u8> out = {'R', 'I', 'F', 'F'};
  put32(out, (u32)body.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Wave_Chunk format_chunk(int tag, int channels, int rate, int bits, int extra) {
  Wave_Chunk c{"fmt ", {}};
  put16(c.body, (u32)tag);
  put16(c.body, (u32)channels);
  put32(c.body, (u32)rate);
  // Bytes per second, then bytes per frame: 22,050 Hz mono at 16 bits gives 44,100 and 2.
  put32(c.body, (u32)(rate * channels * bits / 8));
  put16(c.body, (u32)(channels * bits / 8));
  put16(c.body, (u32)bits);
  for (int i = 0; i < extra; i++) c.body.push_back(0);
  return c;
}

Wave_Chunk data_chunk(const std::vector<i16> &samples) {
  Wave_Chunk c{"data", {}};
  for (i16 s : samples) put16(c.body, (u16)s);
  return c;
}

std::vector<u8> wave_of(const std::vector<i16> &samples) { return riff_file({format_chunk(), data_chunk(samples)}); }

void write_bytes(const std::string &name, const std::vector<u8> &bytes) {
  FILE *f = fopen(name.c_str(), "wb");
  // On failure this leaves write_bytes only; the calling test carries on.
  ASSERT_NE(f, nullptr) << name;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void SoundTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(dir.enter("kvsound"));
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  Debug_Log_On = 1;
  Game_Time = 0;
  tick_count = 0;
}

void SoundTest::TearDown() {
  stop_sound_device();
  init_sound();
  Master_Volume = 127;
  Music_Mode = 0;
  Music_Volume = 127;
  Music_Continuous = 0;
  Music_Name[0] = 0;
  Music_Playing = 0;
  Midi_Available = 0;
  Midi_Output = {nullptr, nullptr, nullptr, nullptr, nullptr};
  Previous_Sound_Mode = 0;
  host_headless_reset();
  dir.leave();
}

void SoundTest::open_device(int channels, int rate, int bits) {
  ASSERT_EQ(init_direct_sound(channels, rate, bits), 1);
  Sound_On = 1;
  init_sound();
  direct_sound_play();
  ASSERT_EQ(Sound_Playing, 1u);
  // Set directly, so no sound set is loaded. A test that wants load_sound_set(1) to do its work
  // must first put the mode back to 0.
  Sound_Mode = 1;
}

std::vector<u8> SoundTest::consume(u32 bytes) {
  std::vector<u8> out(bytes);
  void *p1, *p2;
  uint32_t n1, n2;
  // The ring as the device will read it, then the device moves on.
  if (bytes > 0 && host_sound_lock(host_sound_position(), bytes, &p1, &n1, &p2, &n2) == HOST_OK) {
    memcpy(out.data(), p1, n1);
    // The second part is non-empty when the span crosses the end of the ring. If the lock fails,
    // the result stays all zeros but the device still moves on.
    if (n2) memcpy(out.data() + n1, p2, n2);
    host_sound_unlock();
  }
  host_headless_consume_sound(bytes);
  return out;
}

std::vector<u8> SoundTest::run_ticks(int ticks) {
  std::vector<u8> all;
  u32 frame = Sound_Channels * Sound_Bytes_Per_Sample;
  for (int i = 0; i < ticks; i++, tick_count++) {
    Game_Time = (u32)tick_count;
    sound_tick();
    if (tick_count % 2 == 1) sound_background_task();
    // The difference of two running totals, so that no fraction of a frame is lost. At 22,050 Hz
    // ticks 0 to 2 take 242 frames and tick 3 takes 243, and any 91 ticks in a row add up to
    // exactly 22,050.
    u64 frames = (u64)(tick_count + 1) * Sound_Rate / 91 - (u64)tick_count * Sound_Rate / 91;
    std::vector<u8> got = consume((u32)(frames * frame));
    all.insert(all.end(), got.begin(), got.end());
  }
  return all;
}

void SoundTest::mix_pass() {
  host_headless_set_sound_position((u32)Write_Cursor);
  sound_tick();
}

std::string SoundTest::log_text() { return read_log_file(); }
