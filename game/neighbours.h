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

// ---------------------------------------------------------------- waypoints and races
// Plays the sample slot once on both sides at that frequency and volume.
void play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c, i32 d);
extern u32 Button_Sound;
// Network: an own object's waypoint state changed; the race has ended.
void queue_waypoint_event(i32 obj);
void prepare_end_of_race_message();
void set_dim_text_colors();
void screen_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The game's message table by number; an empty text outside it.
const char *Game_Message(i32 number);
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

// ---------------------------------------------------------------- ui: views and cameras
// Makes the view current under the rules of the mission kind and game type.
void SELECT_VIEW(i32 view);
// The map and scene camera: its angles, what it looks at, where it stands
// and how far it is (its heading is declared with the platform's calls).
extern i32 Scene_Camera_Pitch;
extern i32 Scene_Camera_Position[3];
extern i32 Scene_Camera_Target[3];
extern i32 Scene_Camera_Range;
extern i32 Scene_Camera_Heading;
// While the flag is 1 the map camera of view 11 looks at the object.
extern u32 Map_Follow_Flag;
extern u32 Map_Follow_Object;
// The cockpit model shown and its view frame 0..2.
extern i32 Cockpit_Object;
extern i32 Cockpit_Frame;
// Mode 0 recomputes Scene_Camera_Position from its target, angles and
// distance.
void change_view_coord(i32 mode, i32 a, i32 b);
void set_far_camera_distance(i32 distance);
void set_map_zoom_for_distance(i32 distance);
i32 is_game_screen_active();
i32 is_space_view_active();
