// What the game calls in the subsystems above it (fleet, ui, sound, net).
// Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- fleet
void unselect_unit(i32 object);
void remove_unit_from_tasks(i32 fleet, i32 object);
void reset_attack_tasks_of_target(i32 object);
void alert_unit_destroyed();
void produce_next_unit(i32 fleet);
void clear_voice_slots();
void refresh_command_panels();
// The unit and upgrade definitions of the units file, by unit type
// (0..46), weapon slot (0..3), level (0..2), weapon kind (0..24) and
// upgrade (0..20) with its levels (0..7).
extern i16 (&MaxAmmo)[47][4];
extern i16 (&Weapon_Speed)[47][4][3];
extern i32 (&Weapon_Delay)[47][4][3];
extern i32 (&Weapon_Range)[47][4][3];
extern i32 (&Weapon_List)[47][4];
extern i32 (&Weapon_Kind_Slot)[47][25];
extern u32 (&Nof_Upgrade)[21];
extern u32 (&Upgrade_Prereq)[21];
extern u32 (&Upgrade_Delay)[21][8];
extern u32 (&Upgrade_Ameliora)[21][8];
i32 type_to_weapon_kind(i32 type);
i32 weapon_kind_to_ammo_type(i32 kind);

// ---------------------------------------------------------------- ui
// The pilot's game style, whether credits are unlimited, and the type of
// the current mission (1 = a timed race).
i32 pilot_game_style();
i32 pilot_unlimited_credits();
i32 current_mission_type();
void load_ship_weapon(i32 object);
// Adds a line to the ring of timed screen messages.
void screen_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The colour of the object's fleet, for the brackets and the map.
u16 get_object_fleet_color(i32 object);

// ---------------------------------------------------------------- sound
// Stops every object sound voice and resets the object sound channels.
void reset_sound_channels();
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;
void play_named_sound(const char *name, i32 frequency, i32 volume, i32 a, i32 b, i32 c);

// ---------------------------------------------------------------- net
void prepare_in_game_object_update(i32 object);
void queue_unit_removed_event(i32 object);
void prepare_request_to_control_object(i32 unit, i32 object);
