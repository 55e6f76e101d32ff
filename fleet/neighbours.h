// What the fleet code calls in the subsystems above it (ui, sound, net).
// Those folders define these; the link closes the loop.
// What the fleets call in the subsystems above them (ui, sound, net). Those
// folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- ui
// One key of the map views; 1 when it was taken.
i32 handle_map_key(i32 key);
// Gives the ship its weapons from the pilot's loadout.
void load_ship_weapon(i32 object);
// The player's own unit the pointer or the view direction points at, 0 none.
extern i32 Pointed_Unit;

// ---------------------------------------------------------------- ui: the map and binocular cameras
// Turns the camera by pitch and heading steps (angle units).
void rotate_map_camera(i32 pitch, i32 heading);
// The overview camera of the map on (1) or off (0).
void set_overview_camera(i32 on);
// Widens (d > 0) or narrows the view's field of view.
void move_view_split(i32 d);
// Ends the dialog that runs now, so that its caller rebuilds the screen.
void close_dialog();
// The pilot's map scroll speeds.
extern u32 &Pilot_Map_Scroll_Speed_X;
extern u32 &Pilot_Map_Scroll_Speed_Y;

// ---------------------------------------------------------------- ui: the language folder
// "languag<digit>\" of the current language.
extern char Language_Folder[16];

// The pilot record's fields that the fleets read or write (ui/pilot.cpp).
extern u32 &Pilot_Nof_Fleets;
extern u32 &Pilot_Campaign_Race;   // 0..3
extern u32 &Pilot_Fleet_Setting_1;
extern u32 &Pilot_Fleet_Setting_2;
extern u32 &Pilot_Fleet_Color;     // the player's fleet colour index
// The playing area from the world's objects (ui/startmission.cpp).
void compute_playground_bounds();
// The cockpit definition of the mission (ui).
void read_cockpit_definition();
