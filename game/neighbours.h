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
// Nof_Units := the fleet's live root units in the mission.
void count_fleet_units(i32 fleet);
// The effect mode of slot 0..9 for unit type 0..46; 0 outside the table.
i32 unit_effect_mode(i32 unit_type, i32 slot);
// Half the reach of the light a hit of this weapon object type casts.
i32 weapon_hit_light_of_type(i32 object_type);
// A free FIRE object of the pool attached to object at the world point.
void attach_fire_to_object(i32 object, const i32 *point);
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
extern u32 (&Nof_Upgrade)[21];
extern u32 (&Upgrade_Prereq)[21];
extern u32 (&Upgrade_Delay)[21][8];
extern u32 (&Upgrade_Ameliora)[21][8];
i32 type_to_weapon_kind(i32 type);
i32 weapon_kind_to_ammo_type(i32 kind);

// Launch points of a unit type's weapon slot; 0 outside the tables.
i32 unit_nof_launch(i32 unit_type, i32 slot);
// Per-frame entry of the computer fleets' strategy.
void run_fleet_ai();
// Frames over visible own and selected units.
void draw_unit_frames();
// Every 455 ticks, the player's fleet's voice alerts.
void check_fleet_alerts();
// Strategic areas and the standing tasks of every active fleet.
void init_fleet_tasks();
void restore_cursor_position();
// Hands the player's ship to the simulation: Player_Object 0 afterwards.
void leave_player_ship();
// The mouse command interface's state at the start of a mission.
void reset_command_screen();
// One pass of the mouse-command play styles (views 10 and 2).
void play_game_command_style();
void play_game_binocular_style();

// ---------------------------------------------------------------- ui
void cancel_speed_matching();

// 1 while the game screen owns the display (always in game logics 7, 8).
i32 is_game_screen_active();
// A game screen showing space (not the maps 10 and 11).
i32 is_space_view_active();
// Game key codes: characters, 315.. F1.., 327.. the cursor block.
void handle_game_key(i32 key);
void steer_player_ship(i32 key);
void steer_by_mouse();
void steer_by_joystick();
// The next (+1) or previous (-1) weapon slot with a weapon and ammunition.
void cycle_ship_weapon(i32 object, i32 direction);
void select_best_weapon(i32 object, i32 allow_special);
void load_ship_weapon(i32 object);
// Makes the slot of the object's type that carries the weapon kind current
// (when one does) and reloads the current slot's values.
void select_ship_weapon(i32 object, i32 kind);
void SELECT_VIEW(i32 view);
void select_start_view();
void begin_play_state();
void clear_pause();
void reset_mission_time();
void count_mission_time();
void draw_views(i32 all);
void draw_target_window();
void draw_radar();
void draw_hud();
void refresh_instrument_textures();
void update_direction_arrow();
void clamp_cockpit_lighting();
void draw_command_menu();
// The HUD's and the command overlay's work of a frame whose pixels are
// not drawn (message timers, the chatter, the pointed unit).
void update_hud_state();
void update_command_menu_state();
void set_dim_text_colors();
void restore_cockpit_window_faces();
void apply_options(i32 reread);
void reset_hud();
void save_last_pilot();
void set_cockpit_message(i32 code, i32 parameter);
// The story script's hook at each of its waypoints.
void signal_story_waypoint();
// The colour of the object's fleet, for the brackets and the map.
u16 get_object_fleet_color(i32 object);
void set_chase_view();
void record_kill(i32 killer, i32 victim);
// One speed step down when energy runs low: the next lower turbo step, or
// 50 toward 0 below the maximum.
void slow_down_for_low_energy(i32 obj);
// Desired speed up by step to the maximum; at the maximum with
// allow_turbo 1 the next turbo step.
void increase_ship_speed(i32 obj, i32 step, i32 allow_turbo);
// The start menu and the mission start of the menus.
void startup_sequence();
void start_menu();
void start_mission();
void end_mission();
void next_campaign_mission();
void wait_for_players_menu();
void compute_mission_results();
void show_fleet_results();
void show_unit_results();
void show_player_kill_table();
void menu_transition();
// The dialog of the current screen run with the menus' idle routine; the
// value of the field chosen, 0 when none.
i32 run_result_dialog();
// a x 100 / b, or 0 when b is 0 or less.
float percent(float a, float b);
// The game's message table by number; an empty text outside it.
const char *Game_Message(i32 number);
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

// Adds a line to the ring of timed screen messages.
void screen_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The HUD's hit and collision alert from now.
void stamp_hit_alert_time();
// ---------------------------------------------------------------- net
void queue_target_event(i32 object);
void queue_unit_removed_event(i32 object);

// ---------------------------------------------------------------- sound
void stop_all_sounds();
void music_stop(i32 mode);
void update_all_sound_channels();
void reset_sound_channels();

// ---------------------------------------------------------------- net
extern i32 MultiplayerStage;            // 19 the game runs, 20 it ends
extern u32 Master_Determination_State;  // 5 settled
extern u32 Network_Mode;                // 0 single-player
extern u32 Nof_Player_In_Game;
void draw_message_lines();
void draw_network_status();

// Stops every object sound voice and resets the object sound channels.
// 2 for stereo, 1 for mono.
extern u32 Sound_Channels;
i32 play_named_sound(const char *name, i32 frequency, i32 volume, i32 a, i32 b, i32 c);
extern i32 Click_Sound;
i32 play_sound(i32 slot, i32 frequency, i32 volume, i32 a, i32 b, i32 c);

// ---------------------------------------------------------------- ui: flight
// The menu music, continuously, from start-up on.
void start_menu_music();

// ---------------------------------------------------------------- sound: the collision sound
// The first sample slot of the hit sounds.
extern i32 Hit_Sound_First;
// The volume 0..127 at which a sound at the world point is heard.
i32 point_volume(const i32 *position);

// ---------------------------------------------------------------- net
extern i32 MultiplayerStage;            // 19 the game runs, 20 it ends
extern u32 Master_Determination_State;  // 5 settled
extern u32 Network_Mode;                // 0 single-player

// ---------------------------------------------------------------- waypoints and races
extern i32 Button_Sound;
// Network: an own object's waypoint state changed; the race has ended.
void queue_waypoint_event(i32 obj);
void prepare_end_of_race_message();
// ---------------------------------------------------------------- sound: the start-up and the pump
void sound_background_task();
void update_voice_slots();

// ---------------------------------------------------------------- fleet: the start-up
void build_voice_names();
void count_race_voices();

// ---------------------------------------------------------------- ui: the start-up and the close-down
void Init_language();
void init_player_controls();
void end_player_controls();
void init_interface_colors();
// The menus' start: the test shortcut not yet played, the first help page.
void init_menus();
// The last mission's results forgotten.
void init_results();
void init_hud();
// The view variables and the map camera at their start values.
void init_views();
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
extern i32 MultiplayerStage;            // 19 the game runs, 20 it ends
extern u32 Master_Determination_State;  // 5 settled
extern u32 Network_Mode;                // 0 single-player
void prepare_in_game_object_update(i32 object);
void prepare_request_to_control_object(i32 unit, i32 object);
void init_multiplayer();
void multiplayer_frame();
void close_multiplayer();

// ---------------------------------------------------------------- weapons, hits and explosions
// Per unit type and weapon slot: the launch-style list (-1 ends), the
// launch points in use and the points themselves.
extern i32 (&Launch_Style)[47][4][4];
extern u32 (&Nof_Launch)[47][4];
i32 weapon_kind_to_type(i32 kind);
i32 get_health_percent(i32 object);
i32 get_damage_percent(i32 object);
// 1 when a new zone where the player's fleet fights was opened, 0 when
// one already covers the place.
i32 new_attack_zone(i32 attacker, i32 target);
// Forgets every zone and alert time (a new mission).
void reset_attack_zones();
// Forgets the acknowledgement times, the open waypoint chain, the selection
// and the stored groups (a new mission).
void reset_team_orders();
// Voice messages 1 and 2, each at most once per 5460 ticks.
void alert_under_attack();
void alert_engaging_enemy();
void play_voice_message(i32 message, i32 volume);
void stamp_fire_alert_time();
void stamp_weapon_alert_time();
void point_stereo_volume(const i32 *position, i32 *volumes);
i32 start_sound_once(i32 slot, i32 *frequency, i32 *pan, i32 *volume, i32 fade_in, i32 saved_timer, i32 fade_out);
i32 get_sound_volume(i32 slot);
i32 is_sound_playing(i32 slot);
extern i32 Weapon_Sound_First, Hit_Sound_First, Explosion_Sound_First;
// net
void queue_energy_event(i32 object);
void queue_weapon_fire_event(i32 object);
// ---------------------------------------------------------------- net: game events
// 1 for the scenery types, which no machine owns.
i32 is_surrounding_object(i32 object);
// A shot's hit, or a collision's damage, for an object another machine runs.
void queue_shot_hit_event(i32 target, i32 shooter, i32 shot);
void queue_collision_damage_event(i32 object, i32 damage);
// The pilot record's name field, PILOT_NAME_SIZE bytes.
const char *pilot_name();

// ---------------------------------------------------------------- ui: views and cameras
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
// Cuts the player's desired speed to the limits of its ship and mission.
void clamp_player_speed();
// The steering table from the pilot's sensitivity and the ship's turn
// limit.
void apply_control_sensitivity();
