// What the game calls and reads in the subsystems above it (fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- fleet
// Production_Start and Production_Count of the fleet's ten slots := 0.
void clear_production_queue(i32 fleet);
// Nof_Units := the live root objects among the fleet's objects.
void count_fleet_units(i32 fleet);
// The effect mode of slot 0..9 for unit type 0..46; 0 outside the table.
i32 unit_effect_mode(i32 unit_type, i32 slot);
// Half the reach of the light a hit of this weapon object type casts.
i32 weapon_hit_light_of_type(i32 object_type);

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
