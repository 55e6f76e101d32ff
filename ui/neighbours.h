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

// Sound latency for the menus; every sound paused at a mission's end.
void set_low_sound_latency(i32 ignored);
void pause_all_sound();

// The network's waiting state: the start-now choice of the master, the
// players linked and those in the game; a ping to every player.
extern u32 Wait_For_All_Players;
extern u32 Nof_Linked_Player, Nof_Player_In_Game;
void prepare_ping();

// The network status overlay's switch.
extern u32 Show_Network_Status;
// Sends a typed line to the other players: all (1) or the own fleet's (0).
void prepare_chat_message(const char *line, i32 to_all);
// Every object sound channel starts again (a camera cut).
void restart_sound_channels();

// ---------------------------------------------------------------- sound: briefings and the mission start
// A voice too long for a named play's buffer, loaded into its own slot;
// the slot, or -1 when it did not load.
i32 load_long_voice(const char *name);
// The mixer's low-latency switch around a world load (it stays on).
void set_low_sound_latency(i32 on);
// The music: a piece by name, played once or again and again, or with a
// function that names each next piece and a pause before it (ticks).
void music_load(const char *name);
void music_start_continuous(i32 x);
void music_start_with_next(i32 x, const char *(*next)(), u32 delay);
void set_music_volume(i32 volume);   // 0..127
// The music pieces by row: intro, briefing, menu, then battle1..battle4.
extern const char Music_Table[7][20];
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
// The protocol's calls of the mission set-up and start: the master sends
// the mission's information and every machine checks what it received; the
// score flags cleared; a system line shown here or sent to the others; the
// fleet post of a world of our own; the world as loaded is what the
// description tells the others.
i32 i_am_master();
void prepare_mission_info();
i32 is_mission_info_valid();
void clear_score_received_flags();
void show_system_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
void prepare_system_message(const char *text);
i32 reserve_fleet_post(i32 player, i32 fleet, i32 post);
void note_loaded_world();
// This machine's name for the others: the pilot's, or "Player%ld".
const char *local_player_name();
