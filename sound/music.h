// Music control (music played as a wave in slot 0, streamed from disk when
// long; the MIDI modes only when a MIDI output is installed) and the sound
// set loaded into groups of slots from slot 8.
#pragma once
#include "core/types.h"

constexpr i32 NOF_MUSIC = 7;
constexpr u32 MUSIC_CONTINUOUS = 7;
constexpr i32 MUSIC_RESTART_PAUSE = 455;   // five seconds of ticks
constexpr u32 STREAM_CHUNK_BYTES = 32768;

typedef const char *(*Next_Music_Fn)();

extern u32 Music_Mode;
extern u32 Midi_Available;
extern u32 Music_Volume;
extern char Music_Name[48];
extern u32 Music_Status;
extern u32 Music_Playing;
extern u32 Music_Continuous;
extern Next_Music_Fn Next_Music_Callback;
extern u32 Music_Restart_Delay;
extern u32 Music_Restart_Time;
extern u32 Stream_End_Reached;
extern i32 Silence_Left;
extern u32 Previous_Sound_Mode;
extern const char Music_Table[NOF_MUSIC][20];

// The sound set's groups: first slot, last slot and copies.
struct Sound_Group {
  i32 First, Last, Count;
};
extern i32 Engine_Sound_First, Weapon_Sound_First, Hit_Sound_First, Explosion_Sound_First;
extern i32 Weapon_Change_Sound, Click_Sound, Game_Key_Sound, Button_Sound, Menu_Select_Sound;
constexpr i32 NOF_ENGINE_SOUNDS = 8, ENGINE_COPIES = 4;
constexpr i32 NOF_WEAPON_SOUNDS = 24, NOF_HIT_SOUNDS = 6, NOF_EXPLOSION_SOUNDS = 5;
// Every wave of the set in load order with its copies; nullptr ends it.
struct Sound_Set_Entry {
  const char *name;
  i32 copies;
};
extern const Sound_Set_Entry Sound_Set_Table[];
extern Sound_Group Sound_Set_Groups[];   // one per entry, as loaded last

void set_music_mode(i32 mode);
void music_load(const char *name);
void reload_music();
void music_start(i32 x);
void music_start_continuous(i32 x);
void music_start_with_next(i32 x, Next_Music_Fn callback, u32 delay);
void music_pause(i32 x);
void music_continue(i32 x);
void music_stop(i32 x);
void set_music_volume(i32 volume);
void set_music_tempo(i32 tempo);
i32 is_music_wave_playing();
void music_schedule_restart();
void load_sound_set(i32 mode);
// The options' sound part: the set, music mode and volume, master volume,
// and the engine channels again during a game.
void apply_sound_options();
// The menu music from start-up on, continuously.
void start_menu_music();
