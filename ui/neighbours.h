// What the user interface calls of the folders above it (sound, net); those
// folders define these and include this header.
#pragma once

// The sound part of applying the options: the sound set, the music mode and
// volume, the master volume.
void apply_sound_options();

// Object sounds are silent beyond this distance; the view choice sets it.
extern i32 Sound_Hearing_Range;

// The sample slots of the menus' sounds: a field activated ("but03").
extern i32 Menu_Select_Sound;

// The network status overlay's switch.
extern u32 Show_Network_Status;
// Sends a typed line to the other players: all (1) or the own fleet's (0).
void prepare_chat_message(const char *line, i32 to_all);
// Every object sound channel starts again (a camera cut).
void restart_sound_channels();

// ---------------------------------------------------------------- net: the game-start handshake and the waits
// (Re)starts the game start: alone, play at once; networked, the master's
// or a player's handshake.
void resynchronize();
void prepare_player_score();
u32 get_master_player();
void wait_for_master_determination();
i32 wait_for_master_confirmed();
i32 wait_for_mission_info();
i32 wait_for_mission_info_ready();
i32 wait_for_fleet_reservation();
i32 wait_for_fleet_post_info();
i32 wait_for_fleet_post_reservation();
// The network game's mission start.
i32 reserve_fleet_post(i32 player, i32 fleet, i32 post);
void prepare_mission_info();
i32 is_mission_info_valid();
// The mission's world as loaded is what the description tells the others.
void note_loaded_world();
void clear_score_received_flags();
void prepare_system_message(const char *text);
// This machine's name for the others: the pilot's, or "Player%ld".
const char *local_player_name();
// A message box that waits for a key; the key.
i32 message_and_wait_key(const char *format, ...) __attribute__((format(printf, 1, 2)));
