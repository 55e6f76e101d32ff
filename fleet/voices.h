// Voice messages: the fleet's messages and the units' race voices, queued in
// ten voice slots and played one at a time, oldest first, by background
// task 2.
#pragma once
#include "core/types.h"

constexpr i32 NOF_VOICE_MESSAGES = 27;
constexpr i32 VOICE_MESSAGE_NAME_SIZE = 9;
constexpr i32 NOF_VOICE_SLOTS = 10;
constexpr i32 VOICE_SLOT_NAME_SIZE = 10;
constexpr i32 NOF_RACE_VOICE_TYPES = 4;
constexpr i32 MAX_RACE_VOICE_VARIANTS = 9;   // letters 'A'..'I'
// A request waits at most this many ticks for its turn.
constexpr i32 VOICE_WAIT_LIMIT = 910;

struct Voice_Slot_Record {
  i32 Time;        // 0 free; > 0 requested at that tick; -1 playing
  u32 Sound;       // sample slot that plays it
  u8 Volume;       // 0..127
  i32 Frequency;
  char Name[VOICE_SLOT_NAME_SIZE];
};

extern char Voice_Message_Name[NOF_VOICE_MESSAGES][VOICE_MESSAGE_NAME_SIZE];
extern u32 Race_Voice_Count[4][10][NOF_RACE_VOICE_TYPES];
extern Voice_Slot_Record Voice_Slot[NOF_VOICE_SLOTS];

// The message words of numbers 0..6, 25 and 26 (the rest are "V" and the
// race digit alone); "" for the others.
const char *voice_message_word(i32 number);
// The file name (without folder and extension) of a race voice: race 0..3,
// unit slot 0..9, type 0..3, variant 0..8.
void race_voice_name(i32 race, i32 slot, i32 type, i32 variant, char *out, i32 size);

void build_voice_names();
void clear_voice_slots();
void count_race_voices();
// Requests a race voice for a unit; variant -1 picks one at random.
void play_race_voice(i32 race, i32 unit, i32 type, i32 variant, i32 volume);
// Requests fleet message 0..26.
void play_voice_message(i32 message, i32 volume);
// Background task 2.
void update_voice_slots();
