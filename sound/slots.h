// The 125 sound slots, the sample memory behind them, the wave reader, the
// loads (groups of copies at start-up, by name on demand, the long voice)
// and the play interface the rest of the game calls.
#pragma once
#include <atomic>
#include <cstdio>
#include "core/types.h"

constexpr i32 NOF_SOUND_SLOTS = 125;
constexpr i32 FIRST_GROUP_SLOT = 8;
constexpr u32 WAVE_POOL_BYTES = 2000000;
constexpr u32 MUSIC_BUFFER_BYTES = 250000;
constexpr u32 ON_DEMAND_BYTES = 150000;
constexpr u32 LONG_VOICE_BYTES = 7 * ON_DEMAND_BYTES;
constexpr u32 NO_SOUND_TIMER = 999999;
constexpr i32 MAX_WAVE_NAME = 255;

// Fields the mixer or the timer-thread ramps touch are atomic words.
struct Sound_Slot_Record {
  std::atomic<const i16 *> Data{nullptr};
  std::atomic<i32> Position[2];
  std::atomic<i32> Step[2];
  std::atomic<i32> Frequency[2];
  std::atomic<i32> Volume[2];
  std::atomic<i32> Pan[2];        // the ramps change these on the timer thread too
  std::atomic<i32> Duration[2];
  std::atomic<u32> Length{0};
  u32 Voice_Value;
  u32 Voice_Value_Copy;
  u32 Stream_Fill;
  char Name[26];
  u32 Stream_Data_Start;
  u32 Stream_Total;
  u32 Stream_Read;
  FILE *Stream_File;
  u32 Saved_Timer;
  u32 Timer;
  u32 Fade_In_Ticks;
  u32 Fade_Out_Ticks;
  std::atomic<u32> State{0};   // 0 stopped, 1 playing, 2 paused
  std::atomic<u32> Kind{0};    // 0 not started since load, 1 loops, 2 once
  u32 Fade_Flags;
  u32 Voice_Frequency;
  u8 Fade_Volume;
  u32 Fade_Direction;
};

extern Sound_Slot_Record Sound_Slot[NOF_SOUND_SLOTS];
extern u8 *Wave_Memory_Next;
extern i32 Next_Group_Slot;
extern std::atomic<u32> Sound_Mode;   // 0 none, 1 software mixer, 2 two-voice mode
extern u32 Wave_Data_Size;
extern u8 Wave_Format[20];
extern i32 Side_Frequency[2], Side_Pan[2], Side_Volume[2];
extern i32 Two_Voice_Loop_Slot, Two_Voice_Once_Slot;
extern u32 Voice_Pending;

u8 *wave_pool_start();
u8 *music_buffer_start();

void reset_sound_slots();
// Stops and empties one slot (slot 0 also closes its open stream).
void empty_sound_slot(i32 slot);
i32 load_wave_file(const char *name, Sound_Slot_Record *slot, u8 **memory, u8 *memory_end);
// What a result of load_wave_file means, in words.
const char *wave_refusal_text(i32 code);
void init_sound_slot(Sound_Slot_Record *slot);
i32 load_wave_into_slots(i32 first, const char *name, i32 count);
i32 load_wave_group(const char *name, i32 count);
i32 load_wave_on_demand(const char *name);
i32 load_long_voice(const char *name);

i32 play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c);
i32 play_sound_loop(i32 slot, i32 frequency, i32 volume, i32 a);
i32 play_named_sound(const char *name, i32 frequency, i32 volume, i32 a, i32 b, i32 c);
i32 play_named_sound_loop(const char *name, i32 frequency, i32 volume, i32 a);
i32 start_sound_once(i32 slot, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in, i32 saved_timer, i32 fade_out);
i32 start_sound_loop(i32 slot, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in);
i32 set_sound_frequency_volume(i32 slot, i32 *frequency, i32 *pan, i32 *volume);
i32 set_sound_both_sides(i32 slot, i32 frequency, i32 volume);
i32 update_slot_frequency_volume(i32 slot, i32 *frequency, i32 *pan, i32 *volume);
i32 update_slot_both_sides(i32 slot, i32 frequency, i32 volume);
i32 stop_sound(i32 slot, i32 seconds);
i32 pause_sound(i32 slot, i32 seconds);
i32 resume_sound(i32 slot, i32 seconds);
i32 is_sound_playing(i32 slot);
i32 get_sound_volume(i32 slot);
i32 get_sound_side_volume(i32 slot, i32 side);
void stop_all_sounds();
void pause_all_sound();
