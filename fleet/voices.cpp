/*
 * Turns requests for speech into sound file names, parks them in a fixed table of slots and starts
 * them one by one. The names and the per-race variant counts are built beforehand, because the two
 * request functions read them. A request only passes its checks and fills a free slot;
 * update_voice_slots later adds the language folder and starts the sound. The Time field of a slot
 * carries its whole state, so setting it to 0 is enough to free the slot.
 */
#include "fleet/voices.h"

#include <cstdio>
#include <cstring>

#include "core/angles.h"
#include "core/datafile.h"
#include "core/report.h"
#include "fleet/neighbours.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/objects.h"

char Voice_Message_Name[NOF_VOICE_MESSAGES][VOICE_MESSAGE_NAME_SIZE];
u32 Race_Voice_Count[4][10][NOF_RACE_VOICE_TYPES];
Voice_Slot_Record Voice_Slot[NOF_VOICE_SLOTS];

namespace {

constexpr i32 MESSAGE_FREQUENCY = 2000;
constexpr i32 PLAYING = -1;

// A tick of 0 marks a free slot, so a request made at tick 0 counts as 1.
i32 request_time() {
  // A count that turns negative in the signed cast also becomes 1, since -1 would read as PLAYING.
  i32 t = (i32)Game_Time.load(std::memory_order_relaxed);
  return t > 0 ? t : 1;
}

// Voices are heard only during play, once the first ten seconds are over.
bool voices_allowed() {
  return is_game_screen_active() && GamLogic != 7 && GamLogic != 8 && !Paused && Seconds_Since_Start > 10;
}

i32 free_voice_slot() {
  for (i32 s = 0; s < NOF_VOICE_SLOTS; s++)
    if (Voice_Slot[s].Time == 0) return s;
  return -1;
}

// The requested volume scaled by the pilot's voice volume (0..100).
i32 scaled_volume(i32 volume) {
  // Requests of 128 and above bypass the pilot's setting and play at full volume.
  if (volume >= 128) return 127;
  // Volume 100 with the pilot's volume at 50 gives 50; the product is widened so that it cannot
  // overflow.
  i64 v = (i64)volume * Pilot_Volumes[0] / 100;
  return (i32)(v < 0 ? 0 : v > 127 ? 127 : v);
}

void queue_voice(i32 slot, i32 volume, i32 frequency, const char *name) {
  Voice_Slot_Record &v = Voice_Slot[slot];
  v.Volume = (u8)volume;
  v.Frequency = frequency;
  v.Time = request_time();
  snprintf(v.Name, sizeof v.Name, "%s", name);
}

}  // namespace

const char *voice_message_word(i32 number) {
  static const char *const words[7] = {"NOLTU", "ATTACK", "EENEMY", "UNDEST", "LOWSUP", "LOWENE", "NOUNIT"};
  if (number >= 0 && number < 7) return words[number];
  if (number == 25) return "MCOMP";
  if (number == 26) return "MFAIL";
  return "";
}

// Race 0, slot 2, type 1, variant 0 gives "race1C2A".
void race_voice_name(i32 race, i32 slot, i32 type, i32 variant, char *out, i32 size) {
  snprintf(out, (size_t)size, "race%ld%c%ld%c", (long)race + 1, (char)('A' + slot), (long)type + 1,
           (char)('A' + variant));
}

void build_voice_names() {
  // A race above 3 falls back to 0. Race 1 and message 1 give "V2ATTACK", which with its
  // terminator fills the nine bytes exactly.
  u32 race = Player_Race < 4 ? Player_Race : 0;
  for (i32 n = 0; n < NOF_VOICE_MESSAGES; n++)
    snprintf(Voice_Message_Name[n], VOICE_MESSAGE_NAME_SIZE, "V%c%s", (char)('1' + race), voice_message_word(n));
}

void clear_voice_slots() { memset(Voice_Slot, 0, sizeof Voice_Slot); }

void count_race_voices() {
  char name[64], file[96];
  for (i32 r = 0; r < 4; r++)
    for (i32 s = 0; s < 10; s++)
      for (i32 t = 0; t < NOF_RACE_VOICE_TYPES; t++) {
        u32 n = 0;
        // Counting stops at the first missing letter: with A, B and D present the count is 2.
        // Every variant below the count therefore had a file, which the random choice in
        // play_race_voice relies on.
        while (n < (u32)MAX_RACE_VOICE_VARIANTS) {
          race_voice_name(r, s, t, (i32)n, name, sizeof name);
          snprintf(file, sizeof file, "%s%s.wav", Language_Folder, name);
          if (!file_exists(file)) break;
          n++;
        }
        Race_Voice_Count[r][s][t] = n;
      }
}

void play_race_voice(i32 race, i32 unit, i32 type, i32 variant, i32 volume) {
  report_service("play_race_voice", {race, unit, type, variant, volume});
  if (!voices_allowed()) return;
  // 255 fails the slot test below, so a unit outside the table returns before its volume and
  // frequency are read.
  i32 slot = unit >= 0 && unit < MAX_OBJECTS ? Object_Unit_No[unit] : 255;
  if (race < 0 || race >= 4 || slot >= 10 || type < 0 || type >= NOF_RACE_VOICE_TYPES) {
    debug_log("no race voice R %ld U %ld T %ld ", (long)race, (long)slot, (long)type);
    return;
  }
  i32 n = (i32)Race_Voice_Count[race][slot][type];
  if (n < 1) {
    debug_log("no race voice R %ld U %ld T %ld ", (long)race, (long)slot, (long)type);
    return;
  }
  if (variant == -1) variant = random_between(0, n - 1);
  if (variant < 0 || variant >= n) {
    debug_log("no race voice R %ld U %ld T %ld N %ld ", (long)race, (long)slot, (long)type, (long)variant);
    return;
  }
  char name[VOICE_SLOT_NAME_SIZE];
  race_voice_name(race, slot, type, variant, name, sizeof name);
  i32 v = free_voice_slot();
  // With no free slot the new request is dropped; those already waiting keep their places.
  if (v < 0 || Pilot_Volumes[0] < 1) return;
  // 128 leaves the volume unchanged: a scaled volume of 100 with a unit volume of 64 gives 50.
  i32 vol = (i32)((i64)scaled_volume(volume) * Object_Voice_Volume[unit] / 128);
  queue_voice(v, vol, Object_Voice_Frequency[unit], name);
}

void play_voice_message(i32 message, i32 volume) {
  report_service("play_voice_message", {message, volume});
  if (!voices_allowed()) return;
  if (message < 0 || message >= NOF_VOICE_MESSAGES) {
    debug_log("no voice message %ld ", (long)message);
    return;
  }
  i32 v = free_voice_slot();
  if (v < 0 || Pilot_Volumes[0] < 1) return;
  queue_voice(v, scaled_volume(volume), MESSAGE_FREQUENCY, Voice_Message_Name[message]);
}

void update_voice_slots() {
  i32 now = (i32)Game_Time.load(std::memory_order_relaxed);
  bool busy = false;
  for (Voice_Slot_Record &v : Voice_Slot) {
    // A request made at tick 1000 still waits at 1910 and is dropped at 1911. Playing slots hold
    // -1 and never expire here.
    if (v.Time > 0 && (i64)now - v.Time > VOICE_WAIT_LIMIT) v.Time = 0;
    if (v.Time != 0) busy = true;
  }
  if (!busy) return;
  for (Voice_Slot_Record &v : Voice_Slot) {
    if (v.Time != PLAYING) continue;
    // Leaving while a voice sounds is what keeps two from overlapping.
    if (is_sound_playing((i32)v.Sound)) return;
    v.Time = 0;
  }
  i32 oldest = -1;
  // The strict comparison gives equal ticks to the lower slot.
  for (i32 s = 0; s < NOF_VOICE_SLOTS; s++)
    if (Voice_Slot[s].Time > 0 && (oldest < 0 || Voice_Slot[s].Time < Voice_Slot[oldest].Time)) oldest = s;
  if (oldest < 0) return;
  Voice_Slot_Record &v = Voice_Slot[oldest];
  char name[64];
  snprintf(name, sizeof name, "%s%s", Language_Folder, v.Name);
  i32 sample = play_named_sound(name, v.Frequency, v.Volume, 0, 0, 0);
  if (sample < 0) {
    // Nothing plays it: the slot is free again rather than waiting on a
    // sample slot that does not exist.
    v.Time = 0;
    return;
  }
  // The sample number must be kept, as later updates ask with it whether the voice has ended.
  v.Sound = (u32)sample;
  v.Time = PLAYING;
}
