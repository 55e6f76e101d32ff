// What the game calls and reads in the subsystems above it (fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- sound
// Stops every object sound voice and resets the object sound channels.
void reset_sound_channels();
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;

// ---------------------------------------------------------------- sound: the start-up and the pump
void sound_background_task();
void update_voice_slots();

// ---------------------------------------------------------------- fleet
void build_voice_names();
void clear_voice_slots();
void count_race_voices();

// ---------------------------------------------------------------- ui
void Init_language();
void init_player_controls();
void end_player_controls();
void init_interface_colors();
void apply_options(i32 reread);
void init_hud();
void end_hud();
void init_mission_map();
void end_mission_map();
void get_list_of_mission();
// Every mission record says no mission is there.
void empty_mission_records();
void reset_pilot();
void reset_pilot_progress();
i32 load_last_pilot();
constexpr i32 PILOT_NAME_SIZE = 11;
extern char Saved_Pilot_Name[PILOT_NAME_SIZE];
// The pilot record's name field, PILOT_NAME_SIZE bytes.
const char *pilot_name();

// ---------------------------------------------------------------- net
void init_multiplayer();
void multiplayer_frame();
void close_multiplayer();
