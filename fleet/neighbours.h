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

// ---------------------------------------------------------------- ui: the command screen's services
// The dialog fields (ui/dialog.h holds the same declarations).
typedef i32 (*Dialog_Key_Hook_Routine)(i32 key);
typedef void (*Dialog_Idle_Routine)();
void begin_dialog(const char *background);
i32 read_dialog(Dialog_Idle_Routine idle, i32 wait_release);
void set_dialog_key_hook(Dialog_Key_Hook_Routine hook);
void set_dialog_click_sound(i32 slot);
i32 create_area_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, i32 value, const char *description,
                      void (*function)(i32), void (*in_area_function)(i32, i32), i32 stay, i32 kind, i32 fill);
i32 create_image_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, i32 image, i32 value,
                       const char *description, void (*function)(i32), void (*in_area_function)(i32, i32),
                       i32 stay, i32 kind, i32 frame);
i32 create_slider_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, const char *description, void *data,
                        i32 data_size, i32 min, i32 max, void (*function)(i32), void (*in_area_function)(i32, i32),
                        i32 stay);
i32 create_choice_field(i32 x, i32 y, const char *label, void *data, i32 data_size, void (*function)(i32), i32 wrap);
i32 create_numeric_field(i32 x, i32 y, const char *description, void *data, i32 data_size, i32 min, i32 max,
                         const char *const *strings, i32 string_size, void (*function)(i32), i32 with_buttons);
// The colour pairs of text.
void set_normal_text_colors();
void set_dim_text_colors();
void set_focus_text_colors();
void set_label_text_colors();
// Font 3 drawn additively in the dim colours.
void set_menu_font();
// The message lines, the chat line and the network notices over a screen.
void draw_screen_overlays();
// The menus a running game opens, and the leave box (1: leave).
void enter_menu_screen();
void options_menu();
void help_dialog();
void resume_game();
i32 confirm_leave_mission();
// The command screen's layout and its windows 9 and 10, read afresh.
void init_map_layout();
// The map camera: pitch and heading steps (pitch kept within its limits).
void set_camera_zoom_heading(i32 d_pitch, i32 d_heading);
// The command screen's backdrop (the race map) and the radar's scale.
extern i32 Race_Map_Image;
extern i32 Radar_Scale;
// The unit becomes the player's ship.
void take_control_of_unit(i32 unit);
// The sliders' values of the selection's orders.
extern i32 Order_Combat_Mode;
extern i32 Order_Acceptable_Damage;
// The fleet choice dialog of its current page.
void build_fleet_choice_dialog();

// ---------------------------------------------------------------- net
// The machine that runs the game logic (it waits for the election).
u32 get_master_player();
