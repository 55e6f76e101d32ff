/*
 * Loads small hand-made waves into the numbered sound slots on a headless device and checks return
 * codes, slot fields and the memory they take. The usual path is a RIFF builder, write_bytes, a
 * load call, then play, pause or stop calls whose effect is read straight from Sound_Slot. The
 * slot table and the pool pointer Wave_Memory_Next are global, so a test empties or resets them
 * before it loads into the same slot again. open_device has to come first, because it initialises
 * the sound state and sets the mode in which plays take effect.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/startup.h"
#include "sound/dsound.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/slots.h"
#include "sound_fixture.h"
#include "support/recorder.h"

using Slots = SoundTest;

namespace {
// The rising values make a shifted or truncated copy show up in a memcmp. The cast wraps on long
// ramps: sample 10,923 would be 32,769 and is stored as -32,767.
std::vector<i16> ramp(size_t n) {
  std::vector<i16> s(n);
  for (size_t i = 0; i < n; i++) s[i] = (i16)(i * 3);
  return s;
}
// The size field is given apart from the body and no pad byte is added, so a header can promise
// more or less than what follows. The size goes out low byte first: 400 becomes 90 01 00 00 in
// hex. The id must have at least four characters.
std::vector<u8> chunk_bytes(const char *id, u32 size, const std::vector<u8> &body) {
  std::vector<u8> v(id, id + 4);
  for (int i = 0; i < 4; i++) v.push_back((u8)(size >> (8 * i)));
  v.insert(v.end(), body.begin(), body.end());
  return v;
}
std::vector<u8> concat(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> v;
  for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
}  // namespace

// Each case damages one thing in an otherwise usable file, so its code shows which check refused
// it. A refused load must also leave the slot without data and the pool pointer unmoved.
TEST_F(Slots, EveryRefusalHasItsCodeAndLeavesSlotAndMemoryAsTheyWere) {
  open_device(2, 22050, 16);
  std::vector<i16> s = ramp(100);
  std::vector<u8> fmt = riff_file({format_chunk()});              // RIFF, WAVE, format
  // The RIFF size copied here stays 28, that of the format-only file, whatever is appended later.
  // The expected codes therefore come from the chunks and not from this total.
  std::vector<u8> head(fmt.begin(), fmt.begin() + 12);             // RIFF size and WAVE only
  std::vector<u8> fmt_only(fmt.begin() + 12, fmt.end());
  // 100 samples make 200 bytes. The case that declares 400 over this body runs out of file halfway
  // and gives 14.
  std::vector<u8> good_data = data_chunk(s).body;
  struct {
    const char *what;
    std::vector<u8> file;
    i32 code;
  } cases[] = {
    {"no data chunk", fmt, -1},
    {"RIFF size cut", {'R', 'I', 'F', 'F', 1, 2}, 3},
    {"format cut", concat({head, {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0}}), 4},
    {"format under 16 bytes", concat({head, chunk_bytes("fmt ", 14, std::vector<u8>(16, 1))}), 4},
    {"data before format", concat({head, chunk_bytes("data", 200, good_data)}), 4},
    {"not PCM", wave_of(s).size() ? riff_file({format_chunk(3), data_chunk(s)}) : fmt, 5},
    {"stereo", riff_file({format_chunk(1, 2), data_chunk(s)}), 6},
    {"11,025 Hz", riff_file({format_chunk(1, 1, 11025), data_chunk(s)}), 7},
    {"44,100 Hz", riff_file({format_chunk(1, 1, 44100), data_chunk(s)}), 7},
    {"8 bits", riff_file({format_chunk(1, 1, 22050, 8), data_chunk(s)}), 8},
    {"format extra past the end", concat({head, chunk_bytes("fmt ", 40, format_chunk().body)}), 9},
    {"data size cut", concat({fmt, {'d', 'a', 't', 'a', 9}}), 10},
    {"data cut", concat({fmt, chunk_bytes("data", 400, good_data)}), 14},
    {"one byte of data", concat({fmt, chunk_bytes("data", 1, {7, 0})}), 14},
    {"skipped chunk past the end", concat({fmt, chunk_bytes("LIST", 5000, std::vector<u8>(10))}), 2},
    {"skipped chunk size cut", concat({fmt, {'L', 'I', 'S', 'T', 1}}), 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("bad.wav", c.file);
    // Taken anew for every case, to show that a refusal uses up no pool memory even when it comes
    // as late as the sample data.
    u8 *before = Wave_Memory_Next;
    // A value other than 0 is planted so that the 0 expected below proves the loader clears the
    // field even when it fails.
    Sound_Slot[20].Voice_Value = 5;
    EXPECT_EQ(load_wave_file("bad", &Sound_Slot[20], &Wave_Memory_Next, wave_pool_start() + WAVE_POOL_BYTES), c.code);
    EXPECT_EQ(Sound_Slot[20].Data.load(), nullptr);
    EXPECT_EQ(Sound_Slot[20].Voice_Value, 0u);
    EXPECT_EQ(Wave_Memory_Next, before);
  }
  EXPECT_EQ(load_wave_file("missing", &Sound_Slot[20], &Wave_Memory_Next, wave_pool_start() + WAVE_POOL_BYTES), 1);
  EXPECT_EQ(load_wave_file(std::string(256, 'a').c_str(), &Sound_Slot[20], &Wave_Memory_Next,
                           wave_pool_start() + WAVE_POOL_BYTES), 1);
  // With just 10 bytes of room the missing file still gives 1, not the 13 of a full pool: failing
  // to open is reported ahead of lack of room.
  EXPECT_EQ(load_wave_file("missing", &Sound_Slot[20], &Wave_Memory_Next, Wave_Memory_Next + 10), 1);
  write_bytes("big.wav", wave_of(ramp(100)));
  // 100 samples need 200 bytes and the limit leaves 199, so one byte short is already refused.
  EXPECT_EQ(load_wave_file("big", &Sound_Slot[20], &Wave_Memory_Next, Wave_Memory_Next + 199), 13);
}

TEST_F(Slots, ExtraFormatBytesOddChunksAndOtherChunksAreSkipped) {
  open_device(2, 22050, 16);
  std::vector<i16> s = ramp(51);
  write_bytes("long_format.wav", riff_file({format_chunk(1, 1, 22050, 16, 2), data_chunk(s)}));
  // riff_file pads the three-byte LIST body to four. A loader that skipped only the three declared
  // bytes would look for the data header one byte early.
  write_bytes("odd.wav", riff_file({format_chunk(), {"LIST", {1, 2, 3}}, data_chunk(s)}));
  for (const char *name : {"long_format", "odd"}) {
    SCOPED_TRACE(name);
    // Slot 8 must be empty again, since a load into a slot that holds a wave is refused, and the
    // pool must be back at its start for the check of Wave_Memory_Next.
    reset_sound_slots();
    ASSERT_EQ(load_wave_into_slots(8, name, 2), 0);
    EXPECT_EQ(Sound_Slot[8].Length.load(), 102u);
    EXPECT_EQ(memcmp(Sound_Slot[8].Data.load(), s.data(), 102), 0);
    EXPECT_EQ(Sound_Slot[9].Data.load(), Sound_Slot[8].Data.load());   // a copy shares the samples
    // Two slots were filled, yet the pointer moves by 102 bytes and not 204.
    EXPECT_EQ(Wave_Memory_Next, wave_pool_start() + 102);
  }
  std::string log = log_text();
  size_t first = log.find("Discarding 5453494C header");   // "LIST" as a little-endian number
  ASSERT_NE(first, std::string::npos);
  // One line only: the two extra format bytes of the first file are passed over without being
  // reported as a discarded chunk.
  EXPECT_EQ(log.find("Discarding", first + 1), std::string::npos);
  EXPECT_NE(log.find("Loaded wave 'odd' size = 102 "), std::string::npos);
  // An odd data size keeps its whole samples only.
  std::vector<u8> odd = riff_file({format_chunk(), {"data", {1, 0, 2, 0, 3}}});
  write_bytes("half.wav", odd);
  ASSERT_EQ(load_wave_into_slots(10, "half", 1), 0);
  EXPECT_EQ(Sound_Slot[10].Length.load(), 4u);
}

TEST_F(Slots, MusicOfAQuarterMillionBytesOrMoreIsStreamed) {
  open_device(2, 22050, 16);
  struct {
    size_t bytes;
    bool streamed;
  } cases[] = {{249998, false}, {250000, true}, {600000, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    // Makes slot 0 free for the next size; without it the second load would be refused.
    empty_sound_slot(0);
    std::vector<u8> file = riff_file({format_chunk(), data_chunk(ramp(c.bytes / 2))});
    // 249,999 bytes of data are held whole: whole samples only, so 249,998.
    write_bytes("tune.wav", file);
    ASSERT_EQ(load_wave_into_slots(0, "tune", 1), 0);
    Sound_Slot_Record &s = Sound_Slot[0];
    EXPECT_EQ(s.Stream_File != nullptr, c.streamed);
    // For a streamed wave Length is the size of the buffer, 250,000, while Stream_Total keeps the
    // full size, such as 600,000. At exactly 250,000 the two are equal and the file still stays
    // open.
    EXPECT_EQ(s.Length.load(), c.streamed ? 250000u : c.bytes);
    EXPECT_EQ(s.Stream_Total, c.bytes);
    // The load itself fills the buffer once, so a streamed wave starts with 250,000 bytes already
    // read.
    EXPECT_EQ(s.Stream_Read, c.streamed ? 250000u : 0u);
    EXPECT_EQ(s.Data.load(), (const i16 *)music_buffer_start());
  }
  empty_sound_slot(0);
  EXPECT_EQ(Sound_Slot[0].Stream_File, nullptr);   // emptying slot 0 closes its stream
}

TEST_F(Slots, PlayValuesAreClampedIntoTheCallersArraysAndStepsFollowTheRate) {
  open_device(2, 22050, 16);
  write_bytes("w.wav", wave_of(ramp(2000)));
  ASSERT_EQ(load_wave_into_slots(8, "w", 1), 0);
  // One entry for each side, with values beyond both ends: frequencies are held to 200..20,000 and
  // volumes to 0..127. The call writes the corrected values back into these arrays.
  i32 f[2] = {100, 30000}, p[2] = {5, 5}, v[2] = {200, -5};
  ASSERT_EQ(start_sound_loop(8, f, p, v, 0), 0);
  EXPECT_EQ(f[0], 200);
  EXPECT_EQ(f[1], 20000);
  EXPECT_EQ(v[0], 127);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(p[0], 0);
  // In whole numbers 200 * 512 / 2000 is 51, doubled to 102; the other side gives 5120, doubled to
  // 10,240.
  EXPECT_EQ(Sound_Slot[8].Step[0].load(), 200 * 512 / 2000 * 2);
  EXPECT_EQ(Sound_Slot[8].Step[1].load(), 20000 * 512 / 2000 * 2);
  // The wave has 4000 bytes and 200 is a tenth of the normal 2000, so it lasts ten times as long:
  // 40,000.
  EXPECT_EQ(Sound_Slot[8].Duration[0].load(), 4000 * 2000 / 200);
  set_sound_both_sides(8, 2000, 100);
  EXPECT_EQ(Sound_Slot[8].Step[0].load(), 1024);   // one source sample per frame
  stop_sound_device();
  open_device(1, 11025, 8);
  write_bytes("w.wav", wave_of(ramp(2000)));
  ASSERT_EQ(load_wave_into_slots(8, "w", 1), 0);
  play_sound(8, 2000, 127, 0, 0, 0);
  EXPECT_EQ(Sound_Slot[8].Step[0].load(), 2048);   // two source samples per frame at 11,025 Hz
}

TEST_F(Slots, BadSlotsEmptySlotsAndNoSoundModeChangeNothing) {
  open_device(2, 22050, 16);
  write_bytes("w.wav", wave_of(ramp(100)));
  ASSERT_EQ(load_wave_into_slots(8, "w", 1), 0);
  // Below the first slot, just past the last one (124), and a valid slot that holds no wave.
  for (i32 slot : {-1, 125, 30}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(play_sound(slot, 2000, 100, 0, 0, 0), 2);
    EXPECT_EQ(stop_sound(slot, 0), 2);
    EXPECT_EQ(pause_sound(slot, 0), 2);
    EXPECT_EQ(set_sound_both_sides(slot, 2000, 100), 2);
    EXPECT_EQ(is_sound_playing(slot), 0);
  }
  EXPECT_EQ(set_sound_both_sides(8, 3000, 100), 2);   // never started since its load
  EXPECT_EQ(resume_sound(8, 0), 2);                   // not paused
  EXPECT_EQ(load_wave_into_slots(125, "w", 1), 2);
  // Two copies from slot 124 would need a slot 125, which does not exist.
  EXPECT_EQ(load_wave_into_slots(124, "w", 2), 1);
  EXPECT_EQ(load_wave_into_slots(8, "w", 1), 2);      // already holds a wave
  Sound_Mode = 0;
  // With the mode at 0 a play reports 0 as if it had worked, but nothing starts. The named play
  // returns a slot number on success, so it answers -1 instead.
  EXPECT_EQ(play_sound(8, 2000, 100, 0, 0, 0), 0);
  EXPECT_EQ(is_sound_playing(8), 0);
  EXPECT_EQ(play_named_sound("w", 2000, 100, 0, 0, 0), -1);
}

TEST_F(Slots, NamedPlaysTakeFreeOnDemandSlotsAndTheLongVoiceWaitsForThem) {
  open_device(2, 22050, 16);
  write_bytes("voice.wav", wave_of(ramp(4000)));
  Service_Recorder rec;
  // Slots 1 to 7 are handed out in order, and looping keeps them busy, so the eighth request finds
  // none.
  for (i32 slot = 1; slot <= 7; slot++) EXPECT_EQ(play_named_sound_loop("voice", 2000, 100, 0), slot);
  EXPECT_EQ(play_named_sound("voice", 2000, 100, 0, 0, 0), -1);
  EXPECT_EQ(load_long_voice("voice"), -1);
  EXPECT_EQ(rec.count("play_named_sound_loop"), 7);
  // The refused request is recorded too, which is why one call is expected although nothing
  // started.
  ASSERT_EQ(rec.calls_of("play_named_sound").size(), 1u);
  EXPECT_EQ(rec.calls_of("play_named_sound")[0].text, "voice");
  stop_all_sounds();
  // One stop for each of the slots 1 to 124; slot 0 is left out.
  EXPECT_EQ(rec.count("stop_sound"), 124);
  EXPECT_EQ(load_long_voice("voice"), 1);
  play_sound(1, 2000, 127, 0, 0, 0);
  const i16 *long_voice = Sound_Slot[1].Data.load();
  // A named play while the long voice plays keeps out of its memory.
  i32 named = play_named_sound("voice", 2000, 127, 0, 0, 0);
  ASSERT_EQ(named, 2);
  const i16 *d = Sound_Slot[named].Data.load();
  // The pointers count 16-bit samples, hence LONG_VOICE_BYTES / 2. The 4000 samples must end
  // before the long voice's area or begin after it.
  EXPECT_TRUE(d + 4000 <= long_voice || d >= long_voice + LONG_VOICE_BYTES / 2);
}

TEST_F(Slots, StopAllLeavesTheMusicAndPauseResumeKeepThePosition) {
  open_device(2, 22050, 16);
  write_bytes("w.wav", wave_of(ramp(20000)));
  ASSERT_EQ(load_wave_into_slots(0, "w", 1), 0);
  ASSERT_EQ(load_wave_into_slots(8, "w", 1), 0);
  play_sound_loop(0, 2000, 100, 0);
  play_sound_loop(8, 2000, 100, 0);
  stop_all_sounds();
  EXPECT_EQ(is_sound_playing(0), 1);
  EXPECT_EQ(is_sound_playing(8), 0);
  // Plays clamp volumes to 127, so 200 can only have been put there by the stop.
  EXPECT_EQ(Sound_Slot[8].Volume[0].load(), 200);
  run_ticks(10);
  ASSERT_EQ(pause_sound(0, 2), 0);
  i32 at = Sound_Slot[0].Position[0].load();
  EXPECT_GT(at, 0);
  // The 2 passed to the pause is in seconds: 2 x 91 ticks gives 182.
  EXPECT_EQ(Sound_Slot[0].Fade_Out_Ticks, 182u);
  run_ticks(10);
  EXPECT_EQ(Sound_Slot[0].Position[0].load(), at);
  ASSERT_EQ(resume_sound(0, 0), 0);
  EXPECT_EQ(is_sound_playing(0), 1);
  EXPECT_EQ(Sound_Slot[0].Position[0].load(), at);
}

TEST_F(Slots, AFailedSetWaveKeepsItsSlotsSoLaterSoundsKeepTheirPlaces) {
  open_device(2, 22050, 16);
  // Only the second engine and the weapons' NOSOUND exist.
  write_bytes("MOT12.wav", wave_of(ramp(10)));
  write_bytes("NOSOUND.wav", wave_of(ramp(10)));
  write_bytes("but03.wav", wave_of(ramp(10)));
  i32 next = Next_Group_Slot;
  EXPECT_EQ(load_wave_group("MOTEUR1", 4), 0);
  EXPECT_EQ(Next_Group_Slot, next);   // the group load alone leaves the slots to the next group
  // open_device left the mode at 1, and a set is loaded only on a change of mode, so it is put to
  // 0 first.
  Sound_Mode = 0;
  load_sound_set(1);
  EXPECT_EQ(Engine_Sound_First, 8);
  EXPECT_EQ(Sound_Slot[8].Data.load(), nullptr);
  EXPECT_NE(Sound_Slot[12].Data.load(), nullptr);   // "MOT12", engine 1, four copies on
  // The engine group keeps its full 32 slots although a single engine wave was found. Later groups
  // would otherwise move with every missing file.
  EXPECT_EQ(Weapon_Sound_First, 8 + 32);
  EXPECT_NE(Sound_Slot[Weapon_Sound_First + 11 * 2].Data.load(), nullptr);   // weapon type 11 plays NOSOUND
  EXPECT_EQ(Hit_Sound_First, 40 + 48);
  EXPECT_EQ(Explosion_Sound_First, 88 + 12);
  EXPECT_EQ(Menu_Select_Sound, 114);
  EXPECT_NE(Sound_Slot[114].Data.load(), nullptr);
  EXPECT_EQ(play_sound(Hit_Sound_First, 2000, 127, 0, 0, 0), 2);   // an empty slot, never the music's
  std::string log = log_text();
  EXPECT_NE(log.find("Could not load 'MOTEUR1'..."), std::string::npos);
  EXPECT_NE(log.find("Total Wave memory used = "), std::string::npos);
}
