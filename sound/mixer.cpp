/*
 * Turns the playing sound slots into finished output blocks and feeds them to the device ring.
 * Each call of mix_sound_buffer checks how far the write position leads the play position, writes
 * the block mixed the pass before, then clears the other block and adds the slots whose State is
 * 1. The slot paths resample with fixed-point positions, which are stored back in the slot so that
 * the next pass continues from there. The toggle, the pending flag and the cursor link one pass to
 * the next, so reset_mixer_stream puts them back together when the ring is set up.
 */
#include "sound/mixer.h"
#include "ui/neighbours.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/dsound.h"
#include "sound/slots.h"

u8 Mix_Block[2][MIX_BLOCK_BYTES];
u32 Block_Toggle = 1;
u32 Block_Pending = 0;
u32 Mixer_Active = 0;
i32 Write_Cursor = 0;
u32 Stream_Size = 0;
u32 Low_Latency = 1;
std::atomic<u32> Master_Volume{127};

namespace {

// 8-bit samples are unsigned around 0x80 and 16-bit samples are signed around 0, so silence
// depends on the format.
u8 silence_byte() { return Sound_Bytes_Per_Sample == 1 ? 0x80 : 0; }

void fill_silence(u8 *block) { memset(block, silence_byte(), MIX_BLOCK_BYTES); }

// With 16-bit stereo a frame takes 4 bytes and a block holds 1,024 frames. A frame size of zero
// gives 0 frames, on which the slot paths return early.
i32 block_frames() {
  u32 frame = Sound_Channels * Sound_Bytes_Per_Sample;
  return frame ? (i32)(MIX_BLOCK_BYTES / frame) : 0;
}

// The result lies between 0 and 126: two full volumes give 127 x 127 >> 7 = 126, so the later
// shift by 7 cannot make a sample louder.
i32 effective_volume(const Sound_Slot_Record *s, int side, u32 master) {
  i32 v = std::clamp(s->Volume[side].load(std::memory_order_relaxed), 0, 127);
  return (i32)(((u32)v * master) >> 7);
}

// 8-bit output, one side: out += (s >> 8) x volume >> 7 at every
// channels-th byte, quiet source samples skipped; the position is reduced
// once before the loop so one subtraction per frame keeps it inside the
// wave whatever the step.
template <int Channels>
u32 mix_side_8(u8 *block, const i16 *data, u32 end, u32 pos, u32 step, i32 volume, i32 frames) {
  for (i32 f = 0; f < frames; f++) {
    i32 s = data[pos >> 10];
    // A sample of -100 shifted right by 8 is -1, not 0, and would lower the output by one step at
    // a volume above 0.
    if (s <= -256 || s >= 256) {
      i32 v = block[f * Channels] + (((s >> 8) * volume) >> 7);
      block[f * Channels] = (u8)std::clamp(v, 0, 255);
    }
    pos += step;
    if (pos >= end) pos -= end;
  }
  return pos;
}

// 16-bit output in two passes: the source samples of every side are picked
// into a scratch block laid out as the output (the positions' walk is the
// only serial part), then added in vector lanes: (s x volume) >> 7 in 32
// bits, and a saturating 16-bit add, which is the clamp to -32,768..32,767.
alignas(16) i16 Picked[MIX_BLOCK_BYTES / 2];

template <int Channels>
u32 pick_side(const i16 *data, u32 end, u32 pos, u32 step, i32 frames, int side) {
  for (i32 f = 0; f < frames; f++) {
    Picked[f * Channels + side] = data[pos >> 10];
    pos += step;
    if (pos >= end) pos -= end;
  }
  return pos;
}

void add_picked(i16 *out, i32 n, const i32 *volume) {
  i32 i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_setr_epi16((i16)volume[0], (i16)volume[1], (i16)volume[0], (i16)volume[1],
                                   (i16)volume[0], (i16)volume[1], (i16)volume[0], (i16)volume[1]);
  for (; i + 8 <= n; i += 8) {
    __m128i s = _mm_load_si128((const __m128i *)(Picked + i));
    // The low and high halves of each product are joined into 32 bits before the shift, so 20,000
    // x 100 >> 7 gives 15,625 without overflow.
    __m128i lo = _mm_mullo_epi16(s, v), hi = _mm_mulhi_epi16(s, v);
    __m128i a = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 7);
    __m128i b = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 7);
    // Picked is aligned and i advances 16 bytes at a time, but out may begin inside a block when
    // mix_once adds the rest of a sound, so it needs unaligned access.
    __m128i o = _mm_loadu_si128((const __m128i *)(out + i));
    _mm_storeu_si128((__m128i *)(out + i), _mm_adds_epi16(o, _mm_packs_epi32(a, b)));
  }
#endif
  for (; i < n; i++) out[i] = (i16)std::clamp(out[i] + ((Picked[i] * volume[i & 1]) >> 7), -32768, 32767);
}

template <int Channels>
void mix_slot_16(u8 *block, Sound_Slot_Record *s, i32 frames) {
  const i16 *data = s->Data.load(std::memory_order_relaxed);
  // Length counts bytes and positions carry 10 fraction bits: 2,000 bytes are 1,000 samples, so
  // end is 1,024,000, and a step of 1024 moves one sample a frame.
  u32 end = s->Length.load(std::memory_order_relaxed) / 2 * 1024;
  if (!data || end == 0 || frames <= 0) return;
  u32 master = std::min<u32>(Master_Volume.load(std::memory_order_relaxed), 127);
  i32 volume[2];
  for (int side = 0; side < Channels; side++) {
    // Position and step must both be below end, because pick_side subtracts end at most once a
    // frame.
    u32 pos = (u32)s->Position[side].load(std::memory_order_relaxed) % end;
    u32 step = (u32)std::max(s->Step[side].load(std::memory_order_relaxed), 0) % end;
    s->Position[side].store((i32)pick_side<Channels>(data, end, pos, step, frames, side), std::memory_order_relaxed);
    volume[side] = effective_volume(s, side, master);
  }
  if (Channels == 1) volume[1] = volume[0];
  add_picked((i16 *)block, frames * Channels, volume);
}

template <int Channels>
void mix_slot_8(u8 *block, Sound_Slot_Record *s, i32 frames) {
  const i16 *data = s->Data.load(std::memory_order_relaxed);
  u32 end = s->Length.load(std::memory_order_relaxed) / 2 * 1024;
  if (!data || end == 0 || frames <= 0) return;
  u32 master = std::min<u32>(Master_Volume.load(std::memory_order_relaxed), 127);
  for (int side = 0; side < Channels; side++) {
    u32 pos = (u32)s->Position[side].load(std::memory_order_relaxed) % end;
    u32 step = (u32)std::max(s->Step[side].load(std::memory_order_relaxed), 0) % end;
    pos = mix_side_8<Channels>(block + side, data, end, pos, step, effective_volume(s, side, master), frames);
    s->Position[side].store((i32)pos, std::memory_order_relaxed);
  }
}

// Frames left of a once-sound on one side, rounded down to an even count.
i64 frames_left(const Sound_Slot_Record *s, int side) {
  i64 end = (i64)s->Length.load(std::memory_order_relaxed) / 2 * 1024;
  i64 step = std::max(s->Step[side].load(std::memory_order_relaxed), 1);
  // With 101 samples left at step 1024 this gives 103, rounded down to 102. Taking a step below 1
  // as 1 avoids a division by zero.
  i64 n = (end - s->Position[side].load(std::memory_order_relaxed)) / step + 2;
  return std::max<i64>(n, 0) & ~(i64)1;
}

void mix_once(u8 *block, Sound_Slot_Record *s, i32 frames) {
  i32 sides = Sound_Channels == 2 ? 2 : 1;
  i64 n[2] = {frames_left(s, 0), sides == 2 ? frames_left(s, 1) : 0};
  bool clamped = false;
  for (int i = 0; i < sides; i++)
    if (n[i] > frames) {
      n[i] = frames;
      clamped = true;
    }
  if (sides == 1 || n[0] == n[1]) {
    mix_slot(block, s, (i32)n[0]);
  } else {
    int ended = n[0] < n[1] ? 0 : 1;
    i32 shorter = (i32)n[ended], longer = (i32)n[1 - ended];
    mix_slot(block, s, shorter);
    // mix_slot works on both sides, so the ended side is muted first; otherwise it would wrap to
    // the start of its data and be heard again.
    s->Volume[ended].store(0, std::memory_order_relaxed);
    u32 frame_bytes = Sound_Channels * Sound_Bytes_Per_Sample;
    mix_slot(block + (u32)shorter * frame_bytes, s, longer - shorter);
  }
  if (!clamped) s->State.store(0, std::memory_order_relaxed);
}

}  // namespace

void mix_slot(u8 *block, Sound_Slot_Record *slot, i32 frames) {
  bool stereo = Sound_Channels == 2;
  if (Sound_Bytes_Per_Sample == 2) {
    if (stereo) mix_slot_16<2>(block, slot, frames);
    else mix_slot_16<1>(block, slot, frames);
  } else {
    if (stereo) mix_slot_8<2>(block, slot, frames);
    else mix_slot_8<1>(block, slot, frames);
  }
}

void mix_sound_buffer() {
  if (Write_Cursor < 0 || (u32)Write_Cursor >= Stream_Size) Write_Cursor = 0;
  if (Stream_Size == 0) return;
  u32 play = get_sound_play_position();
  u32 cursor = (u32)Write_Cursor;
  // In a ring of 32,768 bytes with play at 30,000 and the cursor at 0, the lead is 2,768 and a
  // block goes to 4,096. On the next call the lead would be 6,864, so nothing is written.
  u32 lead = cursor >= play ? cursor - play : Stream_Size - play + cursor;
  if (lead > MIX_BLOCK_BYTES) return;
  cursor += MIX_BLOCK_BYTES;
  if (cursor >= Stream_Size) cursor -= Stream_Size;
  Write_Cursor = (i32)cursor;
  if (Mixer_Active == 0) {
    write_primary_sound_buffer(Mix_Block[1], cursor, MIX_BLOCK_BYTES);
    return;
  }
  u8 *mix, *out;
  if (Block_Toggle == 1) {
    Block_Toggle = 2;
    mix = Mix_Block[1];
    out = Mix_Block[0];
  } else {
    Block_Toggle = 1;
    mix = Mix_Block[0];
    out = Mix_Block[1];
  }
  if (Block_Pending == 1) {
    Block_Pending = 0;
    write_primary_sound_buffer(out, cursor, MIX_BLOCK_BYTES);
  }
  fill_silence(mix);
  i32 frames = block_frames();
  bool any = false;
  for (i32 i = 0; i < NOF_SOUND_SLOTS; i++) {
    Sound_Slot_Record *s = &Sound_Slot[i];
    // The acquire read comes before the relaxed reads of the slot, so they see what was stored
    // before a release store of State.
    if (s->State.load(std::memory_order_acquire) != 1) continue;
    any = true;
    if (s->Kind.load(std::memory_order_relaxed) == 2) mix_once(mix, s, frames);
    else mix_slot(mix, s, frames);
  }
  if (any) {
    Block_Pending = 1;
  } else {
    Mixer_Active = 0;
    // Block B is what idle passes write, and it may still hold the last sound.
    fill_silence(Mix_Block[1]);
  }
}

i32 set_master_volume(i32 volume) {
  Master_Volume.store((u32)std::clamp(volume, 0, 127));
  return 0;
}

void set_low_sound_latency(i32) { Low_Latency = 1; }

void reset_mixer_stream(u32 size) {
  Mixer_Guard guard;
  Stream_Size = size;
  Write_Cursor = 0;
  Block_Pending = 0;
  Block_Toggle = 1;
  Mixer_Active = 0;
  fill_silence(Mix_Block[0]);
  fill_silence(Mix_Block[1]);
}
