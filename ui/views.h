// The views of the game: the flight views 2..9 of the player's ship, the
// map view 10 and the briefing map 11, and the orbiting camera of the maps.
#pragma once
#include "core/types.h"
#include "game/gameloop.h"  // Current_View

// Shows (1) or hides (0) the player's own ship in the views, taking its
// lights and thrusters off and, when shown, putting them back.
void show_player_ship_parts(u32 shown);

// The set-up of each view: Current_View, its field of view, the view
// window, the cockpit model and arrow, the ship's lights, the chase ring.
void set_binocular_view();
void set_cockpit_view();
void set_view_4();
void set_view_5();
void set_view_6();
void set_view_7();
void set_chase_view();
void set_target_view();
void set_map_view();
void set_briefing_map_view();

// Every view variable and the map camera back to their start values (the
// program's start-up; they then last for the whole run).
void init_views();

// ---------------------------------------------------------------- the map camera
constexpr i32 SCENE_CAMERA_START_PITCH = 2048;   // 45 degrees
constexpr i32 MAP_PITCH_MIN = 910, MAP_PITCH_MAX = 4096;
// The turn and zoom steps of the map keys.
constexpr i32 MAP_TURN_STEP = 455, MAP_ZOOM_KEY_STEP = 62;
// The camera position saved while the overview is on.
extern i32 Saved_Camera_Position[3];

// The map view's ranges that centring on an object keeps.
constexpr i32 MAP_CENTRE_RANGE_MIN = 15000, MAP_CENTRE_RANGE_MAX = 75000;
// Centres the map camera on the object, its range brought into
// MAP_CENTRE_RANGE_MIN .. MAP_CENTRE_RANGE_MAX first.
void centre_map_on_object(i32 object);
// Pitch kept within MAP_PITCH_MIN..MAP_PITCH_MAX, heading wrapped.
void set_camera_zoom_heading(i32 d_pitch, i32 d_heading);
void center_map_on_selection();
void center_map_on_fleet();
// Binocular_Matrix from Binocular_Yaw, then Binocular_Pitch.
void build_binocular_matrix();
