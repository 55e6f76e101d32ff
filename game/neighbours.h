// What the game calls and reads in the subsystems above it (fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- fleet
// Production_Start and Production_Count of the fleet's ten slots := 0.
void clear_production_queue(i32 fleet);
// Nof_Units := the live root objects among the fleet's objects.
void count_fleet_units(i32 fleet);

// ---------------------------------------------------------------- ui
// The centre aim marks for the 640-wide modes and for 320 x 200.
extern i32 Aim_Image;
extern i32 Alternate_Aim_Image;
// The pilot record's fields that the game reads or writes.
extern char (&Pilot_Name)[11];
extern u32 (&Pilot_Rank)[2];
extern u32 &Pilot_Level;             // 0..10
extern u32 &Pilot_Device;            // 0 keyboard, 1 joystick, 2 mouse
extern u32 (&Pilot_View_Logic)[2];   // the second one in races
extern u32 &Pilot_Invulnerable;
extern u32 &Pilot_Sound_Volume;
extern u32 (&Pilot_Volumes)[7];
extern u32 &Pilot_Mission_No;        // 0..29
extern u32 &Pilot_Game_Style;        // 0..3
extern u32 &Pilot_Unlim;
extern u32 &Pilot_Turn_Response;     // 20..99
extern u32 &Pilot_Hit_Shake;
extern u32 &Pilot_Exact_Hits;
extern u32 &Pilot_Nof_Laps;
// The kind 0..6 of the current mission (Pilot_Mission_No); a mission
// number outside the table counts as mission 0.
u32 &current_mission_type();

// ---------------------------------------------------------------- sound
// Stops every object sound voice and resets the object sound channels.
void reset_sound_channels();
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;

// ---------------------------------------------------------------- ui: flight
// One speed step down when energy runs low: the next lower turbo step, or
// 50 toward 0 below the maximum.
void slow_down_for_low_energy(i32 obj);
// Desired speed up by step to the maximum; at the maximum with
// allow_turbo 1 the next turbo step.
void increase_ship_speed(i32 obj, i32 step, i32 allow_turbo);
// The menu music, continuously, from start-up on.
void start_menu_music();

// ---------------------------------------------------------------- sound: the start-up and the pump
void sound_background_task();
void update_voice_slots();

// ---------------------------------------------------------------- fleet: the start-up
void build_voice_names();
void clear_voice_slots();
void count_race_voices();

// ---------------------------------------------------------------- ui: the start-up and the close-down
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

// ---------------------------------------------------------------- net
void init_multiplayer();
void multiplayer_frame();
void close_multiplayer();

// ---------------------------------------------------------------- weapons, hits and explosions
// fleet: the unit and weapon tables of the units file.
extern i32 Weapon_Blast_Radius[25];
// Per unit type and weapon slot: the launch-style list (-1 ends), the
// launch points in use and the points themselves.
extern i32 (&Launch_Style)[47][4][4];
extern u32 (&Nof_Launch)[47][4];
extern i32 (&Launch_Coord)[47][4][6][3];
i32 type_to_weapon_kind(i32 type);
i32 weapon_kind_to_type(i32 kind);
i32 get_health_percent(i32 object);
i32 get_damage_percent(i32 object);
// 1 when a new zone where the player's fleet fights was opened, 0 when
// one already covers the place.
i32 new_attack_zone(i32 attacker, i32 target);
// Forgets every zone and alert time (a new mission).
void reset_attack_zones();
// Voice messages 1 and 2, each at most once per 5460 ticks.
void alert_under_attack();
void alert_engaging_enemy();
void play_voice_message(i32 message, i32 volume);
// ui
i32 is_space_view_active();
void stamp_fire_alert_time();
void stamp_hit_alert_time();
void stamp_weapon_alert_time();
void set_cockpit_message(i32 code, i32 parameter);
// The best weapon slot with ammunition becomes the current one.
void select_best_weapon(i32 object, i32 mode);
// sound: volumes 0..127 of a sound at a world point (left and right in
// stereo), the sample slots and the first slots of the groups.
i32 point_volume(const i32 *position);
void point_stereo_volume(const i32 *position, i32 *volumes);
i32 play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c);
i32 start_sound_once(i32 slot, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in, i32 saved_timer, i32 fade_out);
i32 get_sound_volume(i32 slot);
i32 is_sound_playing(i32 slot);
extern i32 Weapon_Sound_First, Hit_Sound_First, Explosion_Sound_First;
// net
extern u32 Network_Mode;   // 0 single-player
void queue_energy_event(i32 object);
void queue_weapon_fire_event(i32 object);
void queue_target_event(i32 object);
