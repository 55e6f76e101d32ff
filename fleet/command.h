// The mouse command interface: the pointer frame of the two play styles,
// the clicks on the view and the radar, the point of the playground under
// the pointer; the command screen's panels (buying and refunding units,
// production limits, upgrades, the player table); the two play styles.
#pragma once
#include "core/types.h"

void refresh_command_panels();
// The voice message names, the voice slots and the race voices.
void build_voice_names();
void clear_voice_slots();
void count_race_voices();
// Background task 2: plays and frees the voice slots.
void update_voice_slots();
// The selection and the unit groups of the command screen.
void clear_selection();
void clear_all_unit_groups();

// ---------------------------------------------------------------- the pointer and the clicks
// 1 when the pointer lies over the playground's plane (y = 0) at
// Pointer_Plane_Point.
extern u32 Pointer_On_Plane;
extern i32 Pointer_Plane_Point[3];
// Tick of the last renewal of the playground bounds.
extern u32 Last_Bounds_Time;
// The game frame of the pointer frame: null runs game_frame; the headless
// simulation puts its own step (ticks, script, the frame's stages) here.
extern void (*Command_Frame_Step)();

// Every start of a mission: the command interface's state afresh.
void reset_command_screen();
// One pass of the play styles' dialogs: the pointer, one game frame, the
// frames over the units, the panels' readouts, the pointer's image.
void command_pointer_frame();
// The pointer for the order mode and what lies under it (Pointed_Unit,
// the last pointer search, Pointer_On_Plane, Shift, the right button).
void choose_command_pointer();
// The view area's field: the camera while the right button is down, else
// the selection and the order of the current mode; runs until release.
void command_view_click(i32 value);
// The radar's field: the camera's target follows the pointer over it.
void radar_area_click(i32 value);
// The point of the plane y = 0 under the pointer; Pointer_On_Plane.
void locate_pointer_on_plane(i32 *point);
// Frames over the own units, the selection (with the X of a go-to's
// destination) and the unit under the pointer.
void draw_unit_frames();
// The pointer to the screen's centre, then one pump step.
void restore_cursor_position();
// Every own ship selected (up to 24), each with its voice.
void select_all_ships();
// With exactly one unit selected: every own unit of its type in sight.
void select_same_type_units();

// ---------------------------------------------------------------- the panels
// A unit button (slot 0..9): the left button buys, the right refunds a
// queued unit; with Ctrl they raise and lower the slot's standing
// production (0..9).
void buy_or_refund_unit(i32 slot);
// The same with the button given (0 left, 1 right): the map's Ctrl+F1..F10
// press the left one, whatever the last mouse press was.
void press_unit_button(i32 slot, i32 button);
// An upgrade button: value 8 x upgrade + level.
void upgrade_button_click(i32 value);
void upgrade_done_message(i32 value);
void upgrade_in_progress_message(i32 value);
// One button per level of the upgrade: from (x, y), (dx, dy) a level.
void create_upgrade_buttons(i32 upgrade, i32 x, i32 y, i32 width, i32 height, i32 dx, i32 dy);
void draw_upgrade_progress(i32 upgrade, i32 x, i32 y, i32 width, i32 height, i32 dx, i32 dy);
// The player table of the command screen (1) or the fleet choice (0).
void build_player_table_panel(i32 mode);
// The player's fleet takes the pilot's colour, Player_Race its race, and
// that race's template units are repainted.
void apply_player_fleet_color();
// The object viewers show the race's ten template units.
void show_race_units_in_viewers(i32 race);
// The race field of the fleet choice changed.
void fleet_race_changed(i32 value);

// ---------------------------------------------------------------- the play styles
// The panel page: 0 units and orders, 1 weapon stock, 2 players, 3..5 the
// upgrade pages; the upgrade page last chosen.
extern i32 Command_Panel_Page;
extern i32 Upgrade_Panel_Page;
// The summary of the selection: each value of the first selected unit, and
// a flag that is 1 when every selected unit shares it.
extern i32 Sel_Same_Unit_Slot, Sel_Weapon, Sel_Same_Weapon, Sel_Combat_Mode, Sel_Same_Combat_Mode, Sel_Damage,
    Sel_Same_Damage;
// Fills the summary; the first selected unit's slot (Object_Unit_No), -1
// when nothing is selected.
i32 summarize_selection();
// The play styles' status line: stores, credits, kills and losses.
void draw_player_status_line();
// The command screen's readouts of a frame.
void draw_command_panels();
// The command screen (view 10) and the binocular style (view 2), each
// until the mission is decided or left, the view changes or the program
// quits.
void play_game_command_style();
void play_game_binocular_style();
// The fields' callbacks.
void set_command_panel_page(i32 page);
void combat_mode_changed(i32 value);
void damage_changed(i32 value);
void fov_slider_changed(i32 value);
void zoom_slider_changed(i32 value);
void command_menu_button(i32 value);
