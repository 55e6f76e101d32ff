/*
 * Keeps the list of units the player has selected, draws their frames and labels, and moves the
 * views by the scroll keys. Mouse drags, clicks, stored groups and class keys all end in changes
 * to that one list. A press picks the area, the drag is held inside it, and the release turns it
 * into a rectangle or a click. A click depends on the search for the nearest unit, which leaves
 * its distances behind for the nearness test, so the search has to run first. Changes that affect
 * the command screen only request a rebuild of its menu while that screen is active.
 */
#include "fleet/groups.h"

#include <cstdlib>
#include <cstring>

#include "core/fixed.h"
#include "core/objtypes.h"
#include "fleet/map_layout.h"
#include "fleet/neighbours.h"
#include "fleet/voices.h"
#include "game/bounds.h"
#include "game/camera.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/objects.h"
#include "world/slots.h"

// The first Nof_Selected_Unit entries count, in the order of selection. select_unit keeps
// duplicates out, which the removal code relies on because it takes out one place only.
u32 Selected_Unit[MAX_SELECTED_UNITS];
i32 Nof_Selected_Unit = 0;
u32 Group_Used[NOF_UNIT_GROUPS];
u32 Nof_Group_Unit[NOF_UNIT_GROUPS];
u32 Group_Unit[NOF_UNIT_GROUPS][MAX_SELECTED_UNITS];
u32 Current_Group = SCRATCH_GROUP;

// The start value means no unit is near. It is chosen small enough that the sum of both,
// 0x7FFFFFFE, still fits an i32.
i32 Pointer_Dist_X = 0x3FFFFFFF, Pointer_Dist_Y = 0x3FFFFFFF;
u32 Drag_Active = 0;
// 0 is no area, 1 the view window and 2 the radar. It is settled when the drag starts and keeps
// its value until the drag ends.
u32 Drag_Area = 0;
i32 Drag_X1 = 0, Drag_Y1 = 0, Drag_X2 = 0, Drag_Y2 = 0;
i32 Scroll_Key_Vertical = 0, Scroll_Key_Horizontal = 0, Scroll_Key_Zoom = 0;

i32 View_Window = 5;
i32 Command_Mode = 0;
u32 Selection_Dragged = 0;
u32 Click_Had_Selection = 0;
i32 Command_Menu_Rebuilds = 0;
u32 Command_Style_Active = 0;
u32 Binocular_Style_Active = 0;
i32 Map_Zoom_Index = 998;
u32 Overview_Camera_On = 0;
i32 Full_View_Fov = 300;
i32 Cockpit_Fov = 300;
i32 Map_View_Fov = 450;
i32 Drag_Threshold = 0;
// Another name for the layout's own array (left, top, right, bottom), so a changed layout is seen
// here without copying.
i32 (&Radar_Area)[4] = Map_Layout.Radar_Area;

// Numbers 0 and 1 are refused, so the 0 that nearest_unit_to_pointer returns for nothing found can
// be passed on and fails here.
i32 is_valid_object(i32 object) { return object >= 2 && object < (i32)Nof_Universe_Object && object < MAX_OBJECTS; }

i32 is_own_selectable_unit(i32 o) {
  return is_valid_object(o) && Object_Active[o] == 1 && Object_Parent[o] == ROOT_PARENT &&
                 Object_Fleet_No[o] == Player_Fleet && is_root_unit(o)
             ? 1
             : 0;
}

// ---------------------------------------------------------------- selection

namespace {
i32 selection_place(i32 unit) {
  for (i32 i = 0; i < Nof_Selected_Unit; i++)
    if (Selected_Unit[i] == (u32)unit) return i;
  return -1;
}

// Closes the gap by shifting the later entries down, which keeps the order of selection. The place
// must come from a successful selection_place.
void remove_selection_place(i32 place) {
  for (i32 i = place; i + 1 < Nof_Selected_Unit; i++) Selected_Unit[i] = Selected_Unit[i + 1];
  Nof_Selected_Unit--;
}

bool valid_group(i32 g) { return g >= 0 && g < NOF_UNIT_GROUPS; }
}  // namespace

void clear_selection() {
  Nof_Selected_Unit = 0;
  Click_Had_Selection = 0;
  // Only the scratch group goes with the selection; the other stored groups stay. A drag in
  // progress is dropped as well.
  clear_unit_group(SCRATCH_GROUP);
  Drag_Active = 0;
}

void select_unit(i32 unit) {
  if (!is_valid_object(unit) || Nof_Selected_Unit >= MAX_SELECTED_UNITS || selection_place(unit) >= 0) return;
  Selected_Unit[Nof_Selected_Unit++] = (u32)unit;
}

void unselect_unit(i32 unit) {
  if (!is_valid_object(unit)) return;
  i32 place = selection_place(unit);
  if (place < 0) return;
  remove_selection_place(place);
  // Panels are refreshed only when one unit or none is left: going from 3 units to 2 changes
  // nothing there, going from 2 to 1 does.
  if (Nof_Selected_Unit <= 1) refresh_command_panels();
}

// An inactive unit can still be taken out of the selection, but it cannot be put in.
void toggle_unit_selection(i32 unit) {
  if (!is_valid_object(unit)) return;
  i32 place = selection_place(unit);
  if (place >= 0)
    remove_selection_place(place);
  else if (Object_Active[unit] == 1)
    select_unit(unit);
}

i32 is_unit_selected(i32 unit) { return is_valid_object(unit) && selection_place(unit) >= 0 ? 1 : 0; }

void select_units_in_rectangle() {
  for (i32 o = (i32)First_System_Object; o < (i32)Nof_Universe_Object && o < MAX_OBJECTS; o++) {
    if (Object_Active[o] != 1 || Object_Screen_Size[o] < 1) continue;
    i32 x = Object_Screen_X[o], y = Object_Screen_Y[o];
    // The corners must already be in order, as selection_drag leaves them; with X1 above X2
    // nothing would match. Units on the border count, and the units found are added to the
    // existing selection.
    if (x < Drag_X1 || x > Drag_X2 || y < Drag_Y1 || y > Drag_Y2) continue;
    if (is_own_selectable_unit(o)) select_unit(o);
  }
}

void select_pointed_unit() {
  i32 u = nearest_unit_to_pointer();
  // The nearness test is stricter than the search for large units: a unit of screen size 100 is
  // found 60 pixels away, but a click selects it only within 32 pixels on each axis. The search
  // comes first because it sets those distances.
  if (is_valid_object(u) && Object_Screen_Size[u] >= 1 && is_own_selectable_unit(u) && pointer_is_near()) select_unit(u);
}

// ---------------------------------------------------------------- groups

void store_group(i32 g) {
  if (!valid_group(g)) return;
  Group_Used[g] = 1;
  Nof_Group_Unit[g] = (u32)Nof_Selected_Unit;
  Current_Group = (u32)g;
  // An empty selection still makes the group used with no units, so recalling it later empties the
  // selection.
  if (Nof_Selected_Unit == 0) return;
  // Old members lose their mark before the new ones get it, so a unit left out of the new
  // selection no longer carries this group. An object has a single mark: stored in group 1 and
  // then in 3, it carries 3.
  for (i32 o = 2; o < (i32)Nof_Universe_Object && o < MAX_OBJECTS; o++)
    if (Object_Group[o] == g) Object_Group[o] = NO_GROUP;
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    Group_Unit[g][i] = Selected_Unit[i];
    if (Selected_Unit[i] < (u32)MAX_OBJECTS) Object_Group[Selected_Unit[i]] = (u8)g;
  }
}

void recall_group(i32 g) {
  if (!valid_group(g) || Group_Used[g] != 1) return;
  Current_Group = (u32)g;
  u32 n = Nof_Group_Unit[g] <= (u32)MAX_SELECTED_UNITS ? Nof_Group_Unit[g] : MAX_SELECTED_UNITS;
  for (u32 i = 0; i < n; i++) Selected_Unit[i] = Group_Unit[g][i];
  Nof_Selected_Unit = (i32)n;
}

void toggle_group_in_selection(i32 g) {
  if (!valid_group(g) || Group_Used[g] != 1) return;
  Current_Group = (u32)g;
  u32 n = Nof_Group_Unit[g] <= (u32)MAX_SELECTED_UNITS ? Nof_Group_Unit[g] : MAX_SELECTED_UNITS;
  // Each unit is switched by itself: with A and B selected, a group of B and C leaves A and C,
  // provided C is active.
  for (u32 i = 0; i < n; i++) toggle_unit_selection((i32)Group_Unit[g][i]);
}

// Only the flag and the count are reset. The old unit numbers stay in Group_Unit but are not read
// while the count is 0.
void clear_unit_group(i32 g) {
  if (!valid_group(g)) return;
  Group_Used[g] = 0;
  Nof_Group_Unit[g] = 0;
}

void clear_all_unit_groups() {
  for (i32 g = 0; g < NOF_UNIT_GROUPS; g++) clear_unit_group(g);
  Current_Group = SCRATCH_GROUP;
}

// ---------------------------------------------------------------- pointer

namespace {
bool pointable(i32 o) {
  return Object_Active[o] == 1 && Object_Screen_Size[o] >= 1 && Object_Parent[o] == ROOT_PARENT &&
         object_is_selectable(o);
}
}  // namespace

i32 nearest_unit_to_pointer() {
  Pointer_Dist_X = Pointer_Dist_Y = 0x3FFFFFFF;
  i32 found = 0;
  for (i32 o = 2; o < (i32)Nof_Universe_Object && o < MAX_OBJECTS; o++) {
    if (!pointable(o)) continue;
    i64 dx = std::llabs((i64)Object_Screen_X[o] - Mouse_State.X);
    i64 dy = std::llabs((i64)Object_Screen_Y[o] - Mouse_State.Y);
    i64 d = dx + dy;
    // Small units can be hit from 32 pixels away, larger ones from their own screen size: size 10
    // reaches 32, size 100 reaches 100. The distance is the sum of both axes.
    i64 reach = Object_Screen_Size[o] > 32 ? Object_Screen_Size[o] : 32;
    // The strict comparison keeps the lower object number when two units are equally near.
    if (d < (i64)Pointer_Dist_X + Pointer_Dist_Y && d <= reach) {
      Pointer_Dist_X = (i32)dx;
      Pointer_Dist_Y = (i32)dy;
      found = o;
    }
  }
  return found;
}

i32 pointer_is_near() { return Pointer_Dist_X < 33 && Pointer_Dist_Y < 33 ? 1 : 0; }

namespace {
i32 clamp_to(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Keeps both corners at least one pixel inside the border, so an area from 0 to 639 allows 1 to
// 638. The cursor is pulled back to the moving corner, which keeps the pointer in the area during
// the drag.
void clamp_drag_rectangle() {
  i32 l, t, r, b;
  if (Drag_Area == 1) {
    const Window &w = Window_Table[View_Window >= 0 && View_Window < NOF_WINDOWS ? View_Window : 0];
    l = w.Left, t = w.Top, r = w.Right, b = w.Bottom;
  } else if (Drag_Area == 2) {
    l = Radar_Area[0], t = Radar_Area[1], r = Radar_Area[2], b = Radar_Area[3];
  } else {
    return;
  }
  Drag_X1 = clamp_to(Drag_X1, l + 1, r - 1);
  Drag_X2 = clamp_to(Drag_X2, l + 1, r - 1);
  Drag_Y1 = clamp_to(Drag_Y1, t + 1, b - 1);
  Drag_Y2 = clamp_to(Drag_Y2, t + 1, b - 1);
  set_cursor_position(Drag_X2, Drag_Y2);
}

bool inside(i32 x, i32 y, i32 l, i32 t, i32 r, i32 b) { return x >= l && x <= r && y >= t && y <= b; }
}  // namespace

// Meant to be called repeatedly: it returns 0 while the left button is held and 1 otherwise, even
// when there was no drag to finish.
i32 selection_drag() {
  if (Mouse_State.Left) {
    if (Drag_Active) {
      Drag_X2 = Mouse_State.X;
      Drag_Y2 = Mouse_State.Y;
    } else {
      // The area is judged by where the button went down, not by where the pointer is now. The
      // view window is tested first, so it wins if the two areas overlap.
      i32 px = Mouse_State.Press_X, py = Mouse_State.Press_Y;
      const Window &w = Window_Table[View_Window >= 0 && View_Window < NOF_WINDOWS ? View_Window : 0];
      if (inside(px, py, w.Left, w.Top, w.Right, w.Bottom))
        Drag_Area = 1;
      else if (inside(px, py, Radar_Area[0], Radar_Area[1], Radar_Area[2], Radar_Area[3]))
        Drag_Area = 2;
      else
        Drag_Area = 0;
      if (Drag_Area != 0) {
        Drag_Active = 1;
        Drag_X1 = Drag_X2 = px;
        Drag_Y1 = Drag_Y2 = py;
      }
    }
    clamp_drag_rectangle();
    return 0;
  }
  if (Drag_Active) {
    Drag_X2 = Mouse_State.Release_X;
    Drag_Y2 = Mouse_State.Release_Y;
    clamp_drag_rectangle();
    if (Drag_X1 > Drag_X2) std::swap(Drag_X1, Drag_X2);
    if (Drag_Y1 > Drag_Y2) std::swap(Drag_Y1, Drag_Y2);
    // Both sides must stay within the threshold to count as a click. With a threshold of 4, a drag
    // of 4 by 3 is a click and one of 5 by 0 is a rectangle.
    if (Drag_X2 - Drag_X1 <= Drag_Threshold && Drag_Y2 - Drag_Y1 <= Drag_Threshold) {
      select_pointed_unit();
    } else {
      Selection_Dragged = 1;
      select_units_in_rectangle();
    }
    Drag_Active = 0;
  }
  return 1;
}

// ---------------------------------------------------------------- frames

namespace {
// The components are not masked, so each must fit its own field of the display's pixel format.
u16 rgb(u32 r, u32 g, u32 b) { return (u16)((r << Red_Shift) | (g << Green_Shift) | (b << Blue_Shift)); }

i32 frame_half_size(i32 unit) {
  i32 h = Object_Screen_Size[unit] >> 1;
  // Half the screen size, but at least 4, plus a margin of 8: size 40 gives 28 and size 3 gives
  // 12.
  return (h > 4 ? h : 4) + 8;
}

// The text state of the frames: font 2, the fleet's colour on the
// darkest colour that is not black.
void begin_frame_text(i32 unit) {
  // Every caller must end with pop_text_state. The font is set before any text is measured, as
  // text_fits works with the current character size.
  push_text_state();
  set_font(2);
  set_foreground_color(get_object_fleet_color(unit));
  set_background_color(rgb(1, 1, 1));
}

// Texts are not cut to the window as the lines are: a mark or label of a
// unit at the view's edge is left out rather than drawn over the panels.
bool text_fits(i64 x, i64 y, size_t chars) {
  const Selected_Window_Record &w = Selected_Window;
  return x >= w.Left && y >= w.Top && x + (i64)chars * Char_Width - 1 <= w.Right && y + Char_Height - 1 <= w.Bottom;
}
}  // namespace

void draw_unit_health_bar(i32 unit, i32 h) {
  if (!is_valid_object(unit)) return;
  i32 x = Object_Screen_X[unit], y = Object_Screen_Y[unit];
  u16 grey = rgb(8, 8, 8), green = rgb(0, 31, 0);
  draw_clipped_line(grey, x - h, y - h - 4, x + h, y - h - 4);
  draw_clipped_line(grey, x - h, y - h - 3, x + h, y - h - 3);
  if (Object_Max_Energy[unit] > 0) {
    // The full width is 2 * h, so 50 of 200 energy with h = 20 fills 10 of 40 pixels. The product
    // is taken in 64 bits, and the limits below keep the bar inside its border.
    i64 w = (i64)Object_Energy[unit] * 2 * h / Object_Max_Energy[unit];
    if (w < 0) w = 0;
    if (w > 2 * (i64)h) w = 2 * (i64)h;
    draw_clipped_line(green, x - h, y - h - 4, x - h + (i32)w, y - h - 4);
    draw_clipped_line(green, x - h, y - h - 3, x - h + (i32)w, y - h - 3);
  }
  u16 c = get_object_fleet_color(unit);
  draw_clipped_line(c, x - h - 1, y - h - 5, x + h + 1, y - h - 5);
  draw_clipped_line(c, x - h - 1, y - h - 2, x + h + 1, y - h - 2);
  draw_clipped_line(c, x - h - 1, y - h - 5, x - h - 1, y - h - 2);
  draw_clipped_line(c, x + h + 1, y - h - 5, x + h + 1, y - h - 2);
}

void draw_unit_frame(i32 unit) {
  if (!is_valid_object(unit) || Object_Fleet_No[unit] != Player_Fleet) return;
  begin_frame_text(unit);
  draw_unit_health_bar(unit, frame_half_size(unit));
  pop_text_state();
}

void draw_selected_unit_frame(i32 unit) {
  if (!is_valid_object(unit)) return;
  begin_frame_text(unit);
  i32 x = Object_Screen_X[unit], y = Object_Screen_Y[unit], h = frame_half_size(unit);
  draw_rounded_rectangle(get_object_fleet_color(unit), x - h, y - h, x + h, y + h);
  // The mark shows the current group, not one stored with the unit: T for the scratch group,
  // otherwise the last digit, so group 12 shows 2.
  i32 mark = Current_Group == SCRATCH_GROUP ? 'T' : (i32)('0' + Current_Group % 10);
  if (text_fits((i64)x - h - Char_Width - 3, (i64)y - h - 5 - Char_Height, 1))
    print_at_pixel(x - h - Char_Width - 3, y - h - 5 - Char_Height, "%c", mark);
  draw_unit_health_bar(unit, h);
  pop_text_state();
}

void draw_pointed_unit_label(i32 unit) {
  if (!is_valid_object(unit)) return;
  begin_frame_text(unit);
  i32 x = Object_Screen_X[unit], y = Object_Screen_Y[unit], h = frame_half_size(unit);
  // Unit types below 47 have names in the message table, type 3 being message 48; anything else is
  // named by its object type.
  const char *name = Object_Unit_Type[unit] < 47 ? Game_Message(45 + Object_Unit_Type[unit])
                                                  : object_type_name(Object_Type_No[unit]);
  if (text_fits((i64)x - h, (i64)y - h - 5 - Char_Height, strlen(name))) print_at_pixel(x - h, y - h - 5 - Char_Height, "%s", name);
  if (object_is_attackable(unit) && (!is_root_unit(unit) || Object_Fleet_No[unit] != Player_Fleet))
    draw_unit_health_bar(unit, h);
  pop_text_state();
}

// ---------------------------------------------------------------- scrolling

void latch_scroll_key(i32 key) {
  // Each axis remembers its latest key on its own, so a vertical and a horizontal scroll can run
  // together while an opposite key replaces the earlier one.
  if (key == 328 || key == 336)
    Scroll_Key_Vertical = key;
  else if (key == 331 || key == 333)
    Scroll_Key_Horizontal = key;
  else if (key == 329 || key == 337)
    Scroll_Key_Zoom = key;
}

void binocular_scroll_step() {
  if (Mouse_State.Left) return;
  i64 span = (i64)Graphic_Width * 832 / 640;
  i64 r = span > 0 ? (i64)Full_View_Fov * 5 / span : 1;
  // A wider field of view gives a larger r and so a smaller turn. At a width of 640 the span is
  // 832: a view of 300 gives r = 1 and a turn of 819, a view of 832 gives r = 5 and 163.
  r = r < 1 ? 1 : r > 5 ? 5 : r;
  i32 a = (i32)(7371 / (9 * r));
  if (Scroll_Key_Vertical == 328) rotate_map_camera(a, 0);
  if (Scroll_Key_Vertical == 336) rotate_map_camera(-a, 0);
  if (Scroll_Key_Horizontal == 331) rotate_map_camera(0, -a);
  if (Scroll_Key_Horizontal == 333) rotate_map_camera(0, a);
  if (Scroll_Key_Zoom == 329) move_view_split(50);
  if (Scroll_Key_Zoom == 337) move_view_split(-50);
}

void map_scroll_step() {
  if (Mouse_State.Left) return;
  i32 zoom = Map_Zoom_Index < 0 ? 0 : Map_Zoom_Index >= DISTANCE_TABLE_ENTRIES ? DISTANCE_TABLE_ENTRIES - 1 : Map_Zoom_Index;
  // The step grows with the zoom distance: 50000 gives 5, and the result is held between 1 and 15.
  // The right button makes it eight times larger, at most 120.
  i64 s = (i64)Distance_Table[zoom] * 15 / 150000;
  s = s < 1 ? 1 : s > 15 ? 15 : s;
  if (Mouse_State.Right) s *= 8;
  auto move = [](i64 x, i64 z) {
    Work_Vector[0] = saturate_i32(x);
    Work_Vector[1] = 0;
    Work_Vector[2] = saturate_i32(z);
    // Turns the step from view directions into world directions, so that up moves the way the
    // camera is heading. Work_Vector is shared, so the result is used at once.
    rotate_vector(Heading_Matrix);
    i32 nx = saturate_i32((i64)Scene_Camera_Position[0] + Work_Vector[0]);
    i32 nz = saturate_i32((i64)Scene_Camera_Position[2] + Work_Vector[2]);
    change_view_coord(1, nx, nz);
  };
  if (Scroll_Key_Vertical == 328) move(0, s * Pilot_Map_Scroll_Speed_Y);
  if (Scroll_Key_Vertical == 336) move(0, -s * Pilot_Map_Scroll_Speed_Y);
  if (Scroll_Key_Horizontal == 331) move(-s * Pilot_Map_Scroll_Speed_X, 0);
  if (Scroll_Key_Horizontal == 333) move(s * Pilot_Map_Scroll_Speed_X, 0);
  if (Scroll_Key_Zoom == 329) step_map_zoom(1);
  if (Scroll_Key_Zoom == 337) step_map_zoom(-1);
}

void step_map_zoom(i32 step) {
  // From the overview camera the first zoom step only switches back and leaves the zoom index
  // alone.
  if (Overview_Camera_On == 1) {
    set_overview_camera(0);
    return;
  }
  i64 z = (i64)Map_Zoom_Index + step;
  Map_Zoom_Index = (i32)(z < 0 ? 0 : z > 998 ? 998 : z);
  change_view_coord(0, 0, 0);
}

// ---------------------------------------------------------------- command screen

i32 is_commandable_unit(i32 unit) {
  if (!is_valid_object(unit) || Object_Active[unit] != 1) return 0;
  i32 t = Object_Type_No[unit];
  // Types 149 and 150 lie between the two ranges and cannot be commanded.
  bool type_ok = (t >= 139 && t <= 148) || (t >= 151 && t <= 154);
  if (!type_ok) return 0;
  return is_engaged_state(Effect_State[unit][DIMENSIONAL_SHIFT_SLOT]) ? 0 : 1;
}

void set_command_mode(i32 mode) {
  Command_Mode = mode;
  refresh_command_panels();
}

void request_command_menu_rebuild() { Command_Menu_Rebuilds = 2; }

void rebuild_command_menu() {
  // The request is made before the dialog is closed, so it is already standing when close_dialog
  // runs.
  request_command_menu_rebuild();
  close_dialog();
}

void refresh_command_panels() {
  if (Command_Style_Active == 1) rebuild_command_menu();
}

u32 Last_Select_Voice_Time = 0;

void play_selection_voice(i32 unit) {
  u32 now = static_cast<u32>(Game_Time.load());
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x100 is 272
  // ticks, still silent, and one tick later the voice plays.
  if (now - Last_Select_Voice_Time < 273) return;
  Last_Select_Voice_Time = now;
  play_race_voice(static_cast<i32>(Player_Race), unit, 1, -1, 127);
}

void select_units_of_class(i32 slot) {
  // Holding key 16 keeps the old selection and adds the class to it.
  if (key_pressed(16) == 0) clear_selection();
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = 2; o < last; o++) {
    if (!is_own_selectable_unit(static_cast<i32>(o)) || Object_Unit_No[o] != slot) continue;
    select_unit(static_cast<i32>(o));
    // Called for each matching unit, but the time limit inside lets the first one speak and keeps
    // those right after it silent.
    play_selection_voice(static_cast<i32>(o));
  }
  refresh_command_panels();
}
