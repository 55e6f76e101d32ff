// What the game calls and reads in the subsystems above it (fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- fleet
// Per unit type and weapon kind the slot that carries it, -1 none.
extern i32 (&Weapon_Kind_Slot)[47][25];
// Per unit type, weapon slot and launch point an object-space point.
extern i32 (&Launch_Coord)[47][4][6][3];
extern i32 Weapon_Blast_Radius[25];

// Production_Start and Production_Count of the fleet's ten slots := 0.
void clear_production_queue(i32 fleet);
// Nof_Units := the live root objects among the fleet's objects.
void count_fleet_units(i32 fleet);

// ---------------------------------------------------------------- ui
void cancel_speed_matching();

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

// ---------------------------------------------------------------- net
void queue_target_event(i32 object);
void queue_unit_removed_event(i32 object);

// ---------------------------------------------------------------- sound
// Stops every object sound voice and resets the object sound channels.
void reset_sound_channels();
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;
extern i32 Click_Sound;
i32 play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c);

// ---------------------------------------------------------------- ui: flight
// One speed step down when energy runs low: the next lower turbo step, or
// 50 toward 0 below the maximum.
void slow_down_for_low_energy(i32 obj);
// Desired speed up by step to the maximum; at the maximum with
// allow_turbo 1 the next turbo step.
void increase_ship_speed(i32 obj, i32 step, i32 allow_turbo);
// The menu music, continuously, from start-up on.
void start_menu_music();
