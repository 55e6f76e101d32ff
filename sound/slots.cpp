/*
 * Loads mono 22,050 Hz, 16-bit wave files into a fixed table of slots and starts, retunes, pauses
 * and stops them. A load checks the file chunk by chunk, puts its samples in one of four static
 * memories and gives the slot its defaults; a start sets position, pitch and volume, then marks
 * the slot playing for the mixer. Sound_Mode chooses the path: 0 turns starts and stops into
 * successful no-ops, and 2 only notes which slots the two voices hold. A load leaves its byte
 * count in Wave_Data_Size, which init_sound_slot reads, so the two must run back to back. Changes
 * the mixer must not see half done are made under Mixer_Guard.
 */
#include "sound/slots.h"
#include "ui/neighbours.h"

#include <algorithm>
#include <cstring>

#include "core/datafile.h"
#include "core/report.h"
#include "graphics/messages.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "sound/dsound.h"
#include "sound/midi.h"
#include "sound/mixer.h"
#include "sound/music.h"

// Slot 0 is the music, 1 to 7 take waves loaded by name while the game runs, and 8 upward are
// handed out in groups by load_wave_group.
Sound_Slot_Record Sound_Slot[NOF_SOUND_SLOTS];
// First free byte of the wave pool. It moves on only when a load succeeds, and reset_sound_slots
// must set it before the first pool load.
u8 *Wave_Memory_Next = nullptr;
i32 Next_Group_Slot = FIRST_GROUP_SLOT;
std::atomic<u32> Sound_Mode{0};
// Bytes of sample data from the last wave read, rounded down to even; for streamed music it is the
// buffer size, not the length of the whole piece.
u32 Wave_Data_Size = 0;
// The last format chunk as read: its 4-byte size, then the 16 bytes of its fields.
u8 Wave_Format[20];
// Scratch arguments shared by the play calls. Starting or updating a slot clamps these arrays in
// place, so afterwards they may differ from what the caller passed.
i32 Side_Frequency[2], Side_Pan[2], Side_Volume[2];
// The slots that hold the two voices in mode 2, or -1 when a voice is free.
i32 Two_Voice_Loop_Slot = -1, Two_Voice_Once_Slot = -1;
u32 Voice_Pending = 0;

namespace {
// What the wave loader's last refusal was (its code).
i32 Last_Wave_Refusal = 0;
}  // namespace

namespace {

// Sample memory, in samples so every wave starts on a whole sample.
i16 Wave_Pool[WAVE_POOL_BYTES / 2];
// Holds a whole short piece, or the first stretch of a streamed one. Loading always begins at its
// start, so a new piece overwrites the last.
i16 Music_Buffer[MUSIC_BUFFER_BYTES / 2];
// One buffer for each of slots 1 to 7, slot n using On_Demand[n - 1]. 150,000 bytes are 75,000
// samples, about 3.4 seconds at 22,050 Hz.
i16 On_Demand[7][ON_DEMAND_BYTES / 2];
// The long voice has memory of its own, so named plays never overwrite it.
i16 Long_Voice[LONG_VOICE_BYTES / 2];

// Largest music data size in bytes that is read in one go. Sizes are even here, so 249,998 is
// loaded whole and 250,000 is already streamed.
constexpr u32 Music_Whole_Limit = 249999;

bool bad_slot(i32 slot) { return slot < 0 || slot >= NOF_SOUND_SLOTS; }
// Call it only after bad_slot has passed the number, since it indexes the table unchecked.
bool empty_slot(i32 slot) { return Sound_Slot[slot].Data.load(std::memory_order_relaxed) == nullptr; }

// Builds the value from single bytes, lowest first, so neither the alignment of p nor the byte
// order of the machine matters: 22 56 00 00 in hex gives 22050.
u32 rd32(const u8 *p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
u16 rd16(const u8 *p) { return (u16)(p[0] | p[1] << 8); }

bool read_exact(FILE *f, void *to, u32 bytes) { return fread(to, 1, bytes, f) == bytes; }

// Skips bytes of the file, never past its end.
bool skip_bytes(FILE *f, u32 bytes, long file_size) {
  // The end is checked by hand because fseek may succeed past the end of a file; a chunk with a
  // false size would otherwise go unnoticed here. The sum is 64-bit so that a huge size cannot
  // wrap.
  long here = ftell(f);
  if (here < 0 || (i64)here + bytes > file_size) return false;
  return fseek(f, (long)bytes, SEEK_CUR) == 0;
}

// Replaces the extension with .wav, or adds it when there is none. out needs room for the name
// plus five bytes.
void wave_file_name(const char *name, char *out) {
  strcpy(out, name);
  char *dot = strrchr(out, '.');
  char *sep = std::max(strrchr(out, '\\'), strrchr(out, '/'));
  // A dot counts as an extension only after the last separator: "v1.2/shot" becomes
  // "v1.2/shot.wav", not "v1.wav".
  if (dot && (!sep || dot > sep)) *dot = 0;
  strcat(out, ".wav");
}

// Makes a second slot on the same samples: the Data pointer is shared, while position, pitch and
// volume are the copy's own, so one wave can sound several times at once.
void copy_slot(Sound_Slot_Record *to, const Sound_Slot_Record *from) {
  auto r = std::memory_order_relaxed;
  to->State.store(0, r);
  for (int s = 0; s < 2; s++) {
    to->Position[s].store(from->Position[s].load(r), r);
    to->Step[s].store(from->Step[s].load(r), r);
    to->Frequency[s].store(from->Frequency[s].load(r), r);
    to->Volume[s].store(from->Volume[s].load(r), r);
    to->Pan[s].store(from->Pan[s].load(r), r);
    to->Duration[s].store(from->Duration[s].load(r), r);
  }
  to->Length.store(from->Length.load(r), r);
  to->Voice_Value = from->Voice_Value;
  to->Voice_Value_Copy = from->Voice_Value_Copy;
  to->Stream_Fill = 0;
  memcpy(to->Name, from->Name, sizeof to->Name);
  to->Stream_Data_Start = to->Stream_Total = to->Stream_Read = 0;
  // The copy never takes over the open file; two owners would close it twice.
  to->Stream_File = nullptr;
  to->Saved_Timer = from->Saved_Timer;
  to->Timer = from->Timer;
  to->Fade_In_Ticks = from->Fade_In_Ticks;
  to->Fade_Out_Ticks = from->Fade_Out_Ticks;
  to->Kind.store(from->Kind.load(r), r);
  to->Fade_Flags = from->Fade_Flags;
  to->Voice_Frequency = from->Voice_Frequency;
  to->Fade_Volume = from->Fade_Volume;
  to->Fade_Direction = from->Fade_Direction;
  to->Data.store(from->Data.load(r), r);
}

// Loads the wave into first .. first + count - 1 without any report.
i32 load_slots(i32 first, const char *name, i32 count) {
  // Results 1 to 3 refuse before the file is touched; 4 means the reader refused it, with the
  // reason in Last_Wave_Refusal.
  if (count < 1 || first + count > NOF_SOUND_SLOTS) return 1;
  Sound_Slot_Record *s = &Sound_Slot[first];
  if (s->Data.load()) return 2;
  if (s->State.load() != 0) return 3;
  Mixer_Guard guard;
  i32 r;
  if (first == 0) {
    // The music goes through a local pointer, so the buffer is reused from its start each time;
    // other slots advance Wave_Memory_Next and keep their memory until the reset.
    u8 *p = music_buffer_start();
    r = load_wave_file(name, s, &p, p + MUSIC_BUFFER_BYTES);
  } else {
    r = load_wave_file(name, s, &Wave_Memory_Next, wave_pool_start() + WAVE_POOL_BYTES);
  }
  Last_Wave_Refusal = r;
  if (r != 0) return 4;
  // Must come before the copies, which take their defaults and length from this slot.
  init_sound_slot(s);
  for (i32 i = 1; i < count; i++) copy_slot(&Sound_Slot[first + i], s);
  return 0;
}

bool is_two_voice_slot(i32 slot) { return slot == Two_Voice_Loop_Slot || slot == Two_Voice_Once_Slot; }

// Gives a slot one of the two voices. A loop does not push out a loop that already holds its
// voice, while a single play replaces the one before it. State is left alone, so in mode 2 it does
// not tell what sounds.
void two_voice_start(i32 slot, bool loop, i32 frequency) {
  if (loop) {
    if (Two_Voice_Loop_Slot == -1) Two_Voice_Loop_Slot = slot;
  } else {
    Two_Voice_Once_Slot = slot;
  }
  Sound_Slot[slot].Voice_Value_Copy = Sound_Slot[slot].Voice_Value;
  Sound_Slot[slot].Voice_Frequency = (u32)frequency;
  Voice_Pending = 1;
}

void two_voice_release(i32 slot, bool stop) {
  if (Two_Voice_Loop_Slot == slot) Two_Voice_Loop_Slot = -1;
  if (Two_Voice_Once_Slot == slot) Two_Voice_Once_Slot = -1;
  // Only when both voices are free is the pending mark cleared. The MIDI output is reset on a
  // stop, not on a pause, and not while music plays in mode 5.
  if (Two_Voice_Loop_Slot == -1 && Two_Voice_Once_Slot == -1) {
    Voice_Pending = 0;
    if (stop && !(Music_Mode == 5 && Music_Playing == 1)) reset_midi_output();
  }
}

// Step 4 of a start: the slot plays; from idle the mixer is set running and
// one pass runs at once, under the guard, so no start is lost to a pass
// that goes idle meanwhile.
void set_playing(Sound_Slot_Record *s) {
  Mixer_Guard guard;
  if (Mixer_Active == 1) {
    // The release store comes after the relaxed writes of position, step and volume, so a thread
    // that reads State with acquire and sees 1 also sees those.
    s->State.store(1, std::memory_order_release);
    return;
  }
  Block_Pending = 0;
  Block_Toggle = 1;
  s->State.store(1, std::memory_order_release);
  Mixer_Active = 1;
  if (Sound_On == 1 && Sound_Playing == 1) mix_sound_buffer();
}

// Rewinds the slot, applies pitch and volume, and marks it playing last, all under one guard, so
// no pass sees the new state with the old position. set_playing takes the guard again, so the
// guard has to nest on one thread.
i32 start_slot(i32 slot, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in, i32 saved_timer, i32 fade_out) {
  Sound_Slot_Record *s = &Sound_Slot[slot];
  pan[0] = pan[1] = 0;
  Mixer_Guard guard;
  s->Fade_In_Ticks = (u32)fade_in;
  s->Saved_Timer = (u32)saved_timer;
  s->Fade_Out_Ticks = (u32)fade_out;
  for (int side = 0; side < 2; side++) {
    s->Position[side].store(0, std::memory_order_relaxed);
    s->Duration[side] = (i32)s->Length.load(std::memory_order_relaxed);
    s->Volume[side].store(0, std::memory_order_relaxed);
    s->Frequency[side].store(0, std::memory_order_relaxed);
  }
  set_sound_frequency_volume(slot, frequency, pan, volume);
  set_playing(s);
  return 0;
}

// Common path of single and looping starts. Returns 0 when started or when sound is off, and 2 for
// a bad or empty slot.
i32 start_common(i32 slot, u32 kind, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in, i32 saved_timer,
                 i32 fade_out) {
  if (Sound_Mode == 0) return 0;
  if (bad_slot(slot) || empty_slot(slot)) return 2;
  // Kind has to be set before start_slot, because update_slot_frequency_volume refuses a slot
  // whose Kind is still 0.
  Sound_Slot[slot].Kind.store(kind, std::memory_order_relaxed);
  if (Sound_Mode == 2) {
    two_voice_start(slot, kind == 1, frequency[0]);
    return 0;
  }
  return start_slot(slot, frequency, pan, volume, fade_in, saved_timer, fade_out);
}

void set_sides(i32 frequency, i32 volume) {
  Side_Frequency[0] = Side_Frequency[1] = frequency;
  Side_Volume[0] = Side_Volume[1] = volume;
  Side_Pan[0] = Side_Pan[1] = 0;
}

// A missing wave is no damage (the data need not hold every voice); a
// present one refused is.
void log_not_loaded(const char *name) {
  if (Last_Wave_Refusal == 1 || Last_Wave_Refusal == 12)
    debug_log("Could not load '%s'... (%s)", name, wave_refusal_text(Last_Wave_Refusal));
  else
    note_quiet_refusal("Could not load '%s'... (%s)", name, wave_refusal_text(Last_Wave_Refusal));
}

}  // namespace

const char *wave_refusal_text(i32 code) {
  switch (code) {
    case 0: return "loaded";
    case 1: return "missing";
    case 2: return "a chunk runs past the end";
    case 3: return "its RIFF header is cut short";
    case 4: return "no whole format chunk before its data";
    case 5: return "not PCM";
    case 6: return "not mono";
    case 7: return "not 22,050 Hz";
    case 8: return "not 16 bits a sample";
    case 9: return "its format chunk runs past the end";
    case 10: return "its data header is cut short";
    case 11: return "its data is cut short";
    case 12: return "its slot is taken";
    case 13: return "too long for the sound memory";
    case 14: return "its data is cut short or empty";
    case -1: return "no data chunk";
    default: return "refused";
  }
}

u8 *wave_pool_start() { return (u8 *)Wave_Pool; }
u8 *music_buffer_start() { return (u8 *)Music_Buffer; }

// Both stores and the close happen under the guard, so the mixer is not left reading samples or a
// file that go away. Pool memory is not given back; only reset_sound_slots does that.
void empty_sound_slot(i32 slot) {
  if (bad_slot(slot)) return;
  Mixer_Guard guard;
  Sound_Slot_Record *s = &Sound_Slot[slot];
  s->State.store(0);
  s->Data.store(nullptr);
  if (s->Stream_File) {
    fclose(s->Stream_File);
    s->Stream_File = nullptr;
  }
}

void reset_sound_slots() {
  Mixer_Guard guard;
  Wave_Memory_Next = wave_pool_start();
  Next_Group_Slot = FIRST_GROUP_SLOT;
  for (i32 i = 0; i < NOF_SOUND_SLOTS; i++) empty_sound_slot(i);
}

// Walks the chunks until the data is read or something is refused, returning 0 or a code for
// wave_refusal_text. On success a pool load moves *memory past the samples; on failure *memory is
// put back. Slot 0 is treated as music and may keep the file open as a stream.
i32 load_wave_file(const char *name, Sound_Slot_Record *slot, u8 **memory, u8 *memory_end) {
  u8 *start = *memory;
  bool music = slot == &Sound_Slot[0];
  i32 result = 1;
  FILE *f = nullptr;
  // A missing or overlong name opens nothing and keeps result 1. The limit also keeps the name
  // with .wav inside file_name.
  if (name && strlen(name) <= (size_t)MAX_WAVE_NAME) {
    // A name that does not fit the record's 26 bytes is not stored, and the field keeps its old
    // text.
    if (strlen(name) < sizeof slot->Name) strcpy(slot->Name, name);
    char file_name[MAX_WAVE_NAME + 8];
    wave_file_name(name, file_name);
    f = open_data_file(file_name, "rb");
  }
  if (f) {
    long file_size = 0;
    if (fseek(f, 0, SEEK_END) == 0) file_size = ftell(f);
    fseek(f, 0, SEEK_SET);
    bool have_format = false;
    // -1 means still looking. If the file ends before a data chunk, the loop breaks with it and
    // the caller gets "no data chunk".
    result = -1;
    while (result == -1 && Quit_Flag != 1) {
      u8 id[4], b[20];
      if (!read_exact(f, id, 4)) break;
      // Chunk names are compared in capitals, so "fmt " and "data" match in either case.
      for (u8 &c : id) c = (u8)toupper(c);
      // Only the RIFF size is passed over, not its contents: WAVE and the chunks inside are then
      // met by this same loop.
      if (!memcmp(id, "RIFF", 4)) {
        if (!read_exact(f, b, 4)) result = 3;
      } else if (!memcmp(id, "WAVE", 4)) {
      } else if (!memcmp(id, "FMT ", 4)) {
        // Reads the 4-byte size and the 16 bytes of fields together, so offsets into b are 4
        // higher than in the chunk. With a size of 18, 16 bytes are already read and the last 2
        // are skipped.
        if (!read_exact(f, b, 20)) {
          result = 4;
          break;
        }
        memcpy(Wave_Format, b, 20);
        u32 size = rd32(b);
        if (size < 16) result = 4;
        else if (rd16(b + 4) != 1) result = 5;
        else if (rd16(b + 6) != 1) result = 6;
        else if (rd32(b + 8) != 22050) result = 7;
        else if (rd16(b + 18) != 16) result = 8;
        else if (!skip_bytes(f, size - 16 + (size & 1), file_size)) result = 9;
        have_format = true;
      } else if (!memcmp(id, "DATA", 4)) {
        // The format must come first, since reading the data ends the loop and the samples would
        // go unchecked.
        if (!have_format) {
          result = 4;
          break;
        }
        if (!read_exact(f, b, 4)) {
          result = 10;
          break;
        }
        // An odd count loses its last byte: 5 becomes 4, and 1 becomes 0 and is refused below.
        Wave_Data_Size = rd32(b) & ~1u;   // whole samples only
        if (Wave_Data_Size < 2) {
          result = 14;
        } else if (music) {
          slot->Stream_File = nullptr;
          slot->Stream_Total = Wave_Data_Size;
          slot->Stream_Read = 0;
          slot->Stream_Fill = 0;
          // A long piece fills the buffer once and keeps the file open. Stream_Data_Start is taken
          // before the read so that it marks the first data byte, and Stream_Read starts at the
          // 250,000 bytes about to be loaded.
          if (Wave_Data_Size > Music_Whole_Limit) {
            slot->Stream_File = f;
            slot->Stream_Read = MUSIC_BUFFER_BYTES;
            slot->Stream_Data_Start = (u32)ftell(f);
            Wave_Data_Size = MUSIC_BUFFER_BYTES;
          }
          if (*memory + Wave_Data_Size > memory_end) result = 13;
          else if (!read_exact(f, *memory, Wave_Data_Size)) result = 11;
          else {
            slot->Data.store((const i16 *)*memory);
            result = 0;
          }
        } else {
          if (slot->Data.load()) result = 12;
          else if (Wave_Data_Size > (u32)(memory_end - *memory)) result = 13;
          else if (!read_exact(f, *memory, Wave_Data_Size)) result = 14;
          else {
            slot->Data.store((const i16 *)*memory);
            *memory += Wave_Data_Size;
            result = 0;
          }
        }
      } else {
        // Unknown chunks are passed over. Chunks are padded to even length, so a size of 7 skips 8
        // bytes; without the pad the next name would be read one byte off.
        debug_log("Discarding %08lX header", (unsigned long)rd32(id));
        if (!read_exact(f, b, 4)) {
          result = 2;
          break;
        }
        u32 size = rd32(b);
        if (!skip_bytes(f, size + (size & 1), file_size)) result = 2;
      }
    }
    // A stream that failed gives up the file here, so that the next line closes it. After a good
    // start of a stream the slot owns the file, until empty_sound_slot closes it.
    if (result != 0 && music && slot->Stream_File == f) slot->Stream_File = nullptr;
    if (slot->Stream_File != f) fclose(f);
  }
  if (result != 0) {
    *memory = start;
    slot->Data.store(nullptr);
    slot->Voice_Value = 0;
  }
  return result;
}

// Gives a freshly loaded slot its defaults, taking the length from Wave_Data_Size, so no other
// load may come in between. Frequency 2000 is the wave's own speed; step 1024 is what
// update_slot_frequency_volume works out for it at a 22,050 Hz output.
void init_sound_slot(Sound_Slot_Record *s) {
  auto r = std::memory_order_relaxed;
  for (int side = 0; side < 2; side++) {
    s->Position[side].store(0, r);
    s->Step[side].store(1024, r);
    s->Frequency[side].store(2000, r);
    s->Volume[side].store(127, r);
    s->Pan[side] = 0;
    s->Duration[side] = (i32)Wave_Data_Size;
  }
  s->Length.store(Wave_Data_Size, r);
  s->Voice_Value_Copy = s->Voice_Value;
  s->Saved_Timer = 0;
  s->Timer = NO_SOUND_TIMER;
  s->Kind.store(0, r);
  s->State.store(0, r);
  s->Fade_Flags = 0;
  s->Fade_Volume = 127;
  s->Fade_Direction = 0;
  s->Voice_Frequency = 2000;
}

// Loads into slots the caller picks and reports a failure, unlike load_wave_group, which only logs
// it. Returns 0 or the load_slots code, and 2 also for a bad first slot.
i32 load_wave_into_slots(i32 first, const char *name, i32 count) {
  if (bad_slot(first)) return 2;
  i32 r = load_slots(first, name, count);
  if (r != 0) {
    // A file that is there but refused says what is wrong with it.
    if (r == 4 && Last_Wave_Refusal != 1) {
      char file_name[MAX_WAVE_NAME + 8];
      wave_file_name(name, file_name);
      report_damaged_file(file_name, wave_refusal_text(Last_Wave_Refusal));
    } else {
      report_load_error(name);
    }
    return r;
  }
  debug_log("Loaded wave '%s' size = %ld ", name, (long)Sound_Slot[first].Length.load());
  return 0;
}

// Takes the next count slots and returns the first, or 0 on failure, which cannot be mistaken for
// a group since those start at 8. With 120 next, a group of 5 fills 120 to 124 and one of 6 is
// refused.
i32 load_wave_group(const char *name, i32 count) {
  if (count < 1 || Next_Group_Slot > NOF_SOUND_SLOTS - count) return 0;
  i32 first = Next_Group_Slot;
  if (load_slots(first, name, count) != 0) {
    log_not_loaded(name);
    return 0;
  }
  debug_log("Loaded wave '%s' size = %ld ", name, (long)Sound_Slot[first].Length.load());
  // Moved on only after success, so a missing wave leaves no gap in the table.
  Next_Group_Slot += count;
  return first;
}

// Uses the first stopped slot of 1 to 7 and returns it, or -1 when sound is off, none is free or
// the load fails. A paused slot counts as taken.
i32 load_wave_on_demand(const char *name) {
  if (Sound_Mode == 0) return -1;
  i32 slot = -1;
  for (i32 i = 1; i <= 7 && slot < 0; i++)
    if (Sound_Slot[i].State.load() == 0) slot = i;
  if (slot < 0) return -1;
  Mixer_Guard guard;
  // The old wave has to go first, because the reader refuses a slot that still has data.
  empty_sound_slot(slot);
  u8 *p = (u8 *)On_Demand[slot - 1];
  if ((Last_Wave_Refusal = load_wave_file(name, &Sound_Slot[slot], &p, p + ON_DEMAND_BYTES)) != 0) {
    log_not_loaded(name);
    return -1;
  }
  init_sound_slot(&Sound_Slot[slot]);
  return slot;
}

// Always uses slot 1, and only when none of slots 1 to 7 is playing. Its memory holds 525,000
// samples, about 23.8 seconds.
i32 load_long_voice(const char *name) {
  if (Sound_Mode == 0) return -1;
  for (i32 i = 1; i <= 7; i++)
    if (Sound_Slot[i].State.load() == 1) return -1;
  Mixer_Guard guard;
  empty_sound_slot(1);
  u8 *p = (u8 *)Long_Voice;
  if ((Last_Wave_Refusal = load_wave_file(name, &Sound_Slot[1], &p, p + LONG_VOICE_BYTES)) != 0) {
    log_not_loaded(name);
    return -1;
  }
  init_sound_slot(&Sound_Slot[1]);
  return 1;
}

// ---------------------------------------------------------------- play interface

i32 play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c) {
  report_service("play_sound", {slot, frequency, volume});
  set_sides(frequency, volume);
  return start_sound_once(slot, Side_Frequency, Side_Pan, Side_Volume, a, b, c);
}

i32 play_sound_loop(i32 slot, i32 frequency, i32 volume, i32 a) {
  report_service("play_sound_loop", {slot, frequency, volume});
  set_sides(frequency, volume);
  return start_sound_loop(slot, Side_Frequency, Side_Pan, Side_Volume, a);
}

// Returns the slot so that the caller can stop or retune the sound later, or -1 when nothing was
// loaded.
i32 play_named_sound(const char *name, i32 frequency, i32 volume, i32 a, i32 b, i32 c) {
  report_service("play_named_sound", {frequency, volume}, name);
  i32 slot = load_wave_on_demand(name);
  if (slot < 0) return -1;
  set_sides(frequency, volume);
  start_sound_once(slot, Side_Frequency, Side_Pan, Side_Volume, a, b, c);
  return slot;
}

i32 play_named_sound_loop(const char *name, i32 frequency, i32 volume, i32 a) {
  report_service("play_named_sound_loop", {frequency, volume}, name);
  i32 slot = load_wave_on_demand(name);
  if (slot < 0) return -1;
  set_sides(frequency, volume);
  start_sound_loop(slot, Side_Frequency, Side_Pan, Side_Volume, a);
  return slot;
}

i32 start_sound_once(i32 slot, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in, i32 saved_timer, i32 fade_out) {
  return start_common(slot, 2, frequency, pan, volume, fade_in, saved_timer, fade_out);
}

i32 start_sound_loop(i32 slot, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in) {
  return start_common(slot, 1, frequency, pan, volume, fade_in, 0, 0);
}

// Adds the check for sound being off, which update_slot_frequency_volume leaves to its caller.
i32 set_sound_frequency_volume(i32 slot, i32 *frequency, i32 *pan, i32 *volume) {
  if (Sound_Mode == 0) return 0;
  return update_slot_frequency_volume(slot, frequency, pan, volume);
}

i32 set_sound_both_sides(i32 slot, i32 frequency, i32 volume) {
  set_sides(frequency, volume);
  return set_sound_frequency_volume(slot, Side_Frequency, Side_Pan, Side_Volume);
}

// Applies pitch and volume to a slot, clamping the caller's arrays in place and setting pan to 0.
// Returns 2 for a bad, empty or never started slot.
i32 update_slot_frequency_volume(i32 slot, i32 *frequency, i32 *pan, i32 *volume) {
  if (bad_slot(slot) || empty_slot(slot)) return 2;
  Sound_Slot_Record *s = &Sound_Slot[slot];
  if (Sound_Mode == 2) {
    // In mode 2 only the looping voice can be retuned; a value outside 2000 to 20000 is ignored
    // rather than clamped.
    if (slot == Two_Voice_Loop_Slot && frequency[0] >= 2000 && frequency[0] <= 20000)
      s->Voice_Frequency = (u32)frequency[0];
    return 0;
  }
  if (s->Kind.load(std::memory_order_relaxed) == 0) return 2;
  u32 length = s->Length.load(std::memory_order_relaxed);
  i32 factor = Sound_Rate == 22050 ? 2 : 4;
  for (int side = 0; side < 2; side++) {
    // The lower limit also keeps the division below away from zero.
    frequency[side] = std::clamp(frequency[side], 200, 20000);
    volume[side] = std::clamp(volume[side], 0, 127);
    pan[side] = 0;
    s->Volume[side].store(volume[side], std::memory_order_relaxed);
    s->Pan[side].store(0, std::memory_order_relaxed);
    s->Frequency[side].store(frequency[side], std::memory_order_relaxed);
    // The time left in the wave's own bytes: 44,100 bytes at 3000 last as long as 29,400 at 2000.
    // The product needs 64 bits, since a 2,000,000-byte wave times 2000 passes the 32-bit range.
    s->Duration[side].store((i32)((i64)length * 2000 / frequency[side]), std::memory_order_relaxed);
    // At 3000 this is 768 times the factor: 1536 at a 22,050 Hz output, and 3072 at another rate.
    s->Step[side].store(frequency[side] * 512 / 2000 * factor, std::memory_order_relaxed);
  }
  return 0;
}

// Works on arrays of its own, so the shared Side_ arrays stay as they are.
i32 update_slot_both_sides(i32 slot, i32 frequency, i32 volume) {
  i32 f[2] = {frequency, frequency}, p[2] = {0, 0}, v[2] = {volume, volume};
  return update_slot_frequency_volume(slot, f, p, v);
}

// The wave stays loaded, so the slot can be started again. Times are kept in ticks, 91 to the
// second: 3 seconds become 273.
i32 stop_sound(i32 slot, i32 seconds) {
  report_service("stop_sound", {slot, seconds});
  if (Sound_Mode == 0) return 0;
  if (bad_slot(slot) || empty_slot(slot)) return 2;
  Sound_Slot_Record *s = &Sound_Slot[slot];
  if (Sound_Mode == 2) two_voice_release(slot, true);
  s->State.store(0);
  s->Saved_Timer = 0;
  s->Timer = NO_SOUND_TIMER;
  s->Fade_Flags = 0;
  for (int side = 0; side < 2; side++) {
    // Until the next start get_sound_volume reports 200 for this slot, above the 0 to 127 of a
    // started one.
    s->Volume[side].store(200, std::memory_order_relaxed);
    s->Frequency[side].store(0, std::memory_order_relaxed);
  }
  s->Fade_Out_Ticks = (u32)seconds * 91;
  if (seconds != 0) {
    s->Fade_Flags |= 2;
    s->Fade_Direction = 2;
    s->Fade_Volume = 127;
  }
  return 0;
}

i32 pause_sound(i32 slot, i32 seconds) {
  if (Sound_Mode == 0) return 0;
  if (bad_slot(slot) || empty_slot(slot)) return 2;
  Sound_Slot_Record *s = &Sound_Slot[slot];
  // A slot held by one of the two voices need not have State 1, so it is accepted by its voice
  // instead.
  if (s->State.load() != 1 && !(Sound_Mode == 2 && is_two_voice_slot(slot))) return 2;
  if (Sound_Mode == 2) two_voice_release(slot, false);
  s->State.store(2);
  // Saved before Timer is overwritten on the next line; resume_sound puts it back.
  s->Saved_Timer = s->Timer;
  s->Timer = s->Fade_Out_Ticks = (u32)seconds * 91;
  if (seconds != 0) {
    s->Fade_Flags |= 2;
    s->Fade_Direction = 2;
    s->Fade_Volume = 127;
  }
  s->Fade_Flags &= ~1u;
  return 0;
}

// Continues a paused slot from where it stood, as Position is not touched. A slot that is not
// paused gives 2.
i32 resume_sound(i32 slot, i32 seconds) {
  if (Sound_Mode == 0) return 0;
  if (bad_slot(slot) || empty_slot(slot)) return 2;
  Sound_Slot_Record *s = &Sound_Slot[slot];
  if (s->State.load() != 2) return 2;
  s->Fade_In_Ticks = (u32)seconds * 91;
  if (seconds != 0) {
    s->Fade_Flags |= 1;
    s->Fade_Direction = 1;
    s->Fade_Volume = 0;
  }
  s->Fade_Flags &= ~2u;
  s->Timer = s->Saved_Timer;
  if (Sound_Mode == 2) {
    // The two voices are tracked by their slot numbers, so the paused mark is cleared rather than
    // turned into playing.
    s->State.store(0);
    two_voice_start(slot, false, s->Frequency[0].load());
    return 0;
  }
  set_playing(s);
  return 0;
}

// A paused slot counts as not playing, and a bad number gives 0.
i32 is_sound_playing(i32 slot) { return !bad_slot(slot) && Sound_Slot[slot].State.load() == 1 ? 1 : 0; }

// Gives the louder side with two output channels, else side 0 alone.
i32 get_sound_volume(i32 slot) {
  if (bad_slot(slot)) return 0;
  i32 v = Sound_Slot[slot].Volume[0].load(std::memory_order_relaxed);
  if (Sound_Channels == 2) v = std::max(v, Sound_Slot[slot].Volume[1].load(std::memory_order_relaxed));
  return v;
}

i32 get_sound_side_volume(i32 slot, i32 side) {
  if (bad_slot(slot) || side < 0 || side > 1) return 0;
  return Sound_Slot[slot].Volume[side].load(std::memory_order_relaxed);
}

// Starts at 1 because slot 0 belongs to the music. Empty slots are refused by stop_sound and do no
// harm.
void stop_all_sounds() {
  for (i32 i = 1; i < NOF_SOUND_SLOTS; i++) stop_sound(i, 0);
}

// The slots are stopped, not paused, so resume_sound will not bring them back. The MIDI reset
// comes last, once music and slots have been told to stop.
void pause_all_sound() {
  music_stop(0);
  stop_all_sounds();
  delay_ms(20);
  reset_midi_output();
}
