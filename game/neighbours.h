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
// sound: volumes 0..127 of a sound at a world point, the sample slots.
i32 point_volume(const i32 *point);
void point_stereo_volume(const i32 *point, i32 *left, i32 *right);
i32 play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c);
void start_sound_once(i32 slot, const i32 *frequency, const i32 *pan, const i32 *volume, i32 a, i32 b, i32 c);
i32 get_sound_volume(i32 slot);
i32 is_sound_playing(i32 slot);
extern u32 Weapon_Sound_First;
extern u32 Explosion_Sound_First, Explosion_Sound_Last;
extern u32 Hit_Sound_First, Hit_Sound_Last;
// net
extern u32 Network_Mode;   // 0 single-player
void queue_energy_event(i32 object);
void queue_weapon_fire_event(i32 object);
void queue_target_event(i32 object);
