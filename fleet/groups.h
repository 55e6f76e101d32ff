// The player's selection (up to 24 units), the eleven unit groups (10 is
// the scratch group that saves and restores the selection), the unit under
// the mouse pointer and the selection rectangle, the frames drawn over
// units, the scroll and zoom steps of the mouse views and the entry points
// of the command screen.
#pragma once
#include "core/types.h"

constexpr i32 MAX_SELECTED_UNITS = 24;
constexpr i32 NOF_UNIT_GROUPS = 11;
constexpr i32 SCRATCH_GROUP = 10;
constexpr u8 NO_GROUP = 11;

extern u32 Selected_Unit[MAX_SELECTED_UNITS];
extern i32 Nof_Selected_Unit;
extern u32 Group_Used[NOF_UNIT_GROUPS];
extern u32 Nof_Group_Unit[NOF_UNIT_GROUPS];
extern u32 Group_Unit[NOF_UNIT_GROUPS][MAX_SELECTED_UNITS];
extern u32 Current_Group;

// The pointer search and the selection rectangle.
extern i32 Pointer_Dist_X, Pointer_Dist_Y;
extern u32 Drag_Active;
extern u32 Drag_Area;   // 0 none, 1 the view window, 2 the radar area
extern i32 Drag_X1, Drag_Y1, Drag_X2, Drag_Y2;
// Latched scroll keys (game key codes, 0 none).
extern i32 Scroll_Key_Vertical, Scroll_Key_Horizontal, Scroll_Key_Zoom;

// State of the mouse command interface, the play styles, the map camera and
// the map layout that the selection reads; their start values until the
// screens that set them exist.
extern i32 View_Window;   // the window whose inner rectangle is the view area
extern i32 Command_Mode;  // order mode 0..7
extern u32 Selection_Dragged;
extern u32 Click_Had_Selection;
extern i32 Command_Menu_Rebuilds;
extern u32 Command_Style_Active;
extern u32 Binocular_Style_Active;
extern i32 Map_Zoom_Index;   // 0..998 into Distance_Table
extern u32 Overview_Camera_On;
// The fields of view: view 2, views 3..9 and the maps 10 and 11.
extern i32 Full_View_Fov;
extern i32 Cockpit_Fov;
extern i32 Map_View_Fov;   // 0..600
extern i32 Drag_Threshold;   // pixels
extern i32 (&Radar_Area)[4];   // x1, y1, x2, y2: the map layout's entry

// 1 for a valid object number 2 .. Nof_Universe_Object - 1.
i32 is_valid_object(i32 object);
// An active root unit of the player's fleet.
i32 is_own_selectable_unit(i32 object);

void clear_selection();
void select_unit(i32 unit);
void unselect_unit(i32 unit);
void toggle_unit_selection(i32 unit);
i32 is_unit_selected(i32 unit);
void select_units_in_rectangle();
void select_pointed_unit();

void store_group(i32 group);
void recall_group(i32 group);
void toggle_group_in_selection(i32 group);
void clear_unit_group(i32 group);
void clear_all_unit_groups();

// The pointable unit nearest to the pointer, 0 when none.
i32 nearest_unit_to_pointer();
// The last found unit within 32 pixels of the pointer on both axes.
i32 pointer_is_near();
// One step of a selection drag: 0 while the left button is down, 1 when
// the press is over.
i32 selection_drag();

void draw_unit_health_bar(i32 unit, i32 half_size);
void draw_unit_frame(i32 unit);
void draw_selected_unit_frame(i32 unit);
void draw_pointed_unit_label(i32 unit);

void latch_scroll_key(i32 key);
void binocular_scroll_step();
void map_scroll_step();
void step_map_zoom(i32 step);

i32 is_commandable_unit(i32 unit);
void set_command_mode(i32 mode);
void request_command_menu_rebuild();
void rebuild_command_menu();
void refresh_command_panels();

// Tick of the last selection acknowledgement.
extern u32 Last_Select_Voice_Time;
// A race voice for a selected unit, at most one each 273 ticks.
void play_selection_voice(i32 unit);
// Selects the player's units of one unit slot (0..9); with Shift held the
// selection grows instead of starting afresh.
void select_units_of_class(i32 slot);
