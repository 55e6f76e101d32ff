// The mouse command interface of the play styles: the pointer frame, the
// clicks on the view and on the radar, the point of the playground under
// the pointer, the frames over the units and the selection helpers.
#include "fleet/command.h"

#include <algorithm>
#include <cstring>

#include "core/fixed.h"
#include "fleet/groups.h"
#include "fleet/neighbours.h"
#include "fleet/pointers.h"
#include "fleet/team_orders.h"
#include "fleet/universe.h"
#include "game/bounds.h"
#include "game/camera.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/collisions.h"
#include "game/intersect.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/colors.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/strategies.h"
#include "world/trees.h"

// Set to 1 by locate_pointer_on_plane when the pointer's ray meets the playground, to 0 on a miss;
// the pointer choice and the point orders depend on it.
u32 Pointer_On_Plane = 0;
i32 Pointer_Plane_Point[3] = {0, 0, 0};
u32 Last_Bounds_Time = 0;
void (*Command_Frame_Step)() = nullptr;

namespace {

constexpr i32 KEY_SHIFT = 16, KEY_CTRL = 17;
constexpr u32 BOUNDS_PERIOD = 5460;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }

i32 view_window() { return View_Window >= 0 && View_Window < NOF_WINDOWS ? View_Window : 0; }

bool in_window(const Window &w, i32 x, i32 y) { return x >= w.Left && x <= w.Right && y >= w.Top && y <= w.Bottom; }

bool in_selected_window(i32 x, i32 y) {
  const Selected_Window_Record &w = Selected_Window;
  return x >= w.Left && x <= w.Right && y >= w.Top && y <= w.Bottom;
}

bool mouse_in_view() { return in_window(Window_Table[view_window()], Mouse_State.X, Mouse_State.Y); }

// A unit found by the pointer search within reach on both axes.
bool near_unit(i32 p) { return is_valid_object(p) && pointer_is_near(); }

bool own_root_unit(i32 p) { return is_valid_object(p) && is_root_unit(p) && Object_Fleet_No[p] == Player_Fleet; }

bool allied(i32 p) { return is_valid_object(p) && is_allied_unit((i32)Player_Fleet, p); }

bool damaged(i32 p) { return Object_Energy[p] < Object_Max_Energy[p]; }

i32 last_object() { return (i32)std::min<u32>(Nof_Universe_Object, MAX_OBJECTS); }

// A world vector (x, y, z) turned by a 2.30 matrix, each row's sum kept in
// 64 bits.
void turn_vector(const i32 *m, const i64 *v, i64 *out) {
  for (i32 r = 0; r < 3; r++)
    out[r] = ((i64)m[3 * r] * v[0] + (i64)m[3 * r + 1] * v[1] + (i64)m[3 * r + 2] * v[2]) >> 30;
}

}  // namespace

void choose_command_pointer() {
  // The arrow is set first so that each path returning without a choice leaves it in place.
  set_pointer(ARROW_POINTER);
  if (!mouse_in_view()) return;
  if (Mouse_State.Right) {
    set_pointer(11);
    return;
  }
  const i32 p = Pointed_Unit;
  const bool near = near_unit(p), selection = Nof_Selected_Unit > 0, plane = Pointer_On_Plane == 1;
  switch (Command_Mode) {
    case 0:
      if (!selection) return;
      if (key_pressed(KEY_SHIFT)) {
        if (plane) set_pointer(9);
      } else if (near) {
        if (is_enemy_of_player_or_light(p)) set_pointer(0);
      } else if (plane) {
        set_pointer(8);
      }
      return;
    case 2:
      // Without a near unit the mode's own pointer stays; 12 replaces it only over a near unit
      // that is not both allied and commandable. Modes 3, 6 and 7 follow the same pattern with
      // their own tests.
      set_pointer(!near || (allied(p) && is_commandable_unit(p)) ? 2 : 12);
      return;
    case 3:
      if (selection) set_pointer(!near || allied(p) ? 3 : 12);
      return;
    case 4:
      if (selection && near) set_pointer(4);
      return;
    case 5:
      if (selection) set_pointer(plane ? 5 : 12);
      return;
    case 6:
      set_pointer(!near || (allied(p) && damaged(p)) ? 6 : 12);
      return;
    case 7:
      set_pointer(!near || own_root_unit(p) ? 7 : 12);
      return;
    default:
      set_pointer(Command_Mode);
      return;
  }
}

namespace {

void draw_drag_rectangle() {
  push_colors();
  set_foreground_color(rgb_pixel(31, 31, 31));
  draw_clipped_line(DOTTED_COLOR, Drag_X1, Drag_Y1, Drag_X2, Drag_Y1);
  draw_clipped_line(DOTTED_COLOR, Drag_X2, Drag_Y1, Drag_X2, Drag_Y2);
  draw_clipped_line(DOTTED_COLOR, Drag_X2, Drag_Y2, Drag_X1, Drag_Y2);
  draw_clipped_line(DOTTED_COLOR, Drag_X1, Drag_Y2, Drag_X1, Drag_Y1);
  pop_colors();
}

void edge_scroll() {
  const i32 x = Mouse_State.X, y = Mouse_State.Y;
  // Vertical and horizontal edges are tested separately, so a corner latches both; the horizontal
  // pointer is set last and is the one that stays.
  if (y < 2) {
    latch_scroll_key(328);
    set_pointer(13);
  } else if (y >= Graphic_Max_Y - 1) {
    latch_scroll_key(336);
    set_pointer(14);
  }
  if (x < 2) {
    latch_scroll_key(331);
    set_pointer(15);
  } else if (x >= Graphic_Max_X - 1) {
    latch_scroll_key(333);
    set_pointer(16);
  }
}

// An axis is released only when both of its keys are up. command_pointer_frame calls this after
// the scroll step, so that step still sees the latches.
void release_scroll_latches() {
  if (!key_pressed(328) && !key_pressed(336)) Scroll_Key_Vertical = 0;
  if (!key_pressed(331) && !key_pressed(333)) Scroll_Key_Horizontal = 0;
  if (!key_pressed(329) && !key_pressed(337)) Scroll_Key_Zoom = 0;
}

void renew_playground_bounds() {
  if (now() - Last_Bounds_Time <= BOUNDS_PERIOD) return;
  Last_Bounds_Time = now();
  compute_playground_bounds();
  // The start bounds are the least extent: a computed minimum of -100 against a start of -500
  // gives -500, so the playground can grow beyond them but not shrink inside.
  for (i32 a = 0; a < 3; a++) {
    Playground_Min[a] = std::min(Playground_Min[a], Start_Playground_Min[a]);
    Playground_Max[a] = std::max(Playground_Max[a], Start_Playground_Max[a]);
  }
}

void run_game_frame() {
  if (Command_Frame_Step)
    Command_Frame_Step();
  else
    game_frame();
}

// ---------------------------------------------------------------- the view's clicks

void camera_drag() {
  process_windows();
  // The cursor is put in the centre here and after each step, so its offset from the centre is the
  // movement of one pass; without that the camera would keep moving with a still mouse.
  restore_cursor_position();
  u32 last = now();
  while (Mouse_State.Right && Quit_Flag != 1) {
    const i32 key = get_key();
    if (key > 0) handle_map_key(key);
    const u32 t = now();
    const i64 dt = std::max<i64>((i64)(t - last), 2);
    last = t;
    const i64 dx = (i64)Mouse_State.X - Graphic_Center_X, dy = (i64)Mouse_State.Y - Graphic_Center_Y;
    const bool binocular = Current_View == 2;
    if (key_pressed(KEY_CTRL)) {
      if (binocular)
        rotate_map_camera(saturate_i32(-4 * dy), saturate_i32(8 * dx));
      else
        set_camera_zoom_heading(saturate_i32(-4 * dy), saturate_i32(-4 * dx));
    } else if (Mouse_State.Left && !binocular) {
      // Panning scales with the elapsed ticks: with dx 3, a speed of 6 and dt 9, x falls by 3 * 6
      // * 9 / 9 = 18.
      const i64 x = (i64)Scene_Camera_Position[0] - dx * Pilot_Map_Scroll_Speed_X * dt / 9;
      const i64 z = (i64)Scene_Camera_Position[2] + dy * Pilot_Map_Scroll_Speed_Y * dt / 9;
      change_view_coord(1, saturate_i32(x), saturate_i32(z));
    } else {
      if (binocular)
        move_view_split(saturate_i32(-dy));
      else
        step_map_zoom(saturate_i32(dy));
      if (binocular)
        rotate_map_camera(0, saturate_i32(8 * dx));
      else
        set_camera_zoom_heading(0, saturate_i32(-dx));
    }
    set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
    command_pointer_frame();
    process_windows();
    update_screen();
  }
}

// Step 3 of a left click: what the press selected, against the selection
// it began with (saved in the scratch group).
void resolve_selection(bool ctrl) {
  const i32 n = Nof_Selected_Unit;
  auto voice_for = [](i32 place) {
    if (place >= 0 && place < Nof_Selected_Unit) play_selection_voice((i32)Selected_Unit[place]);
  };
  if (ctrl) {
    if (n > 0) {
      if (Selection_Dragged) {
        voice_for(n - 1);
        if (Click_Had_Selection) toggle_group_in_selection(SCRATCH_GROUP);
      } else if (n == 1) {
        select_same_type_units();
        voice_for(Nof_Selected_Unit - 1);
      }
      refresh_command_panels();
    }
    Click_Had_Selection = 0;
  } else if (Selection_Dragged) {
    refresh_command_panels();
    Click_Had_Selection = 0;
    voice_for(0);
  } else if (n == 0) {
    // A click that selected nothing brings back the saved units and leaves Click_Had_Selection at
    // 1, so give_order can still send them to the point.
    if (Click_Had_Selection) recall_group(SCRATCH_GROUP);
  } else if (n == 1) {
    const i32 m = Command_Mode;
    // In these modes the clicked unit is what the order is about, so the old selection returns; in
    // other modes it becomes the new selection, and clearing the flag keeps give_order from
    // issuing a team order.
    if (Click_Had_Selection && (m == 2 || m == 3 || m == 4 || m == 6 || m == 7)) {
      recall_group(SCRATCH_GROUP);
    } else {
      refresh_command_panels();
      Click_Had_Selection = 0;
      voice_for(0);
    }
  } else {
    refresh_command_panels();
    Click_Had_Selection = 0;
    voice_for(n - 1);
  }
}

// Step 5: the order of the mode, to the unit p or the point under the
// pointer.
void give_order(i32 p) {
  i32 point[3];
  locate_pointer_on_plane(point);
  const bool near = near_unit(p), plane = Pointer_On_Plane == 1;
  const i32 m = Command_Mode;
  // Modes 2, 6 and 7 act on the clicked unit itself and are settled before the selection check. In
  // mode 2 a unit out of reach is accepted only while Click_Had_Selection is 0.
  if (m == 2 && is_valid_object(p) && (near || !Click_Had_Selection) && allied(p) && is_commandable_unit(p)) {
    take_control_of_unit(p);
    return;
  }
  if (m == 6 && allied(p) && damaged(p)) {
    resupply_unit(p);
    return;
  }
  if (m == 7 && own_root_unit(p)) {
    recycle_unit(p);
    return;
  }
  // The team orders below are for units selected before the click, so a click that merely selected
  // stops here.
  if (!Click_Had_Selection) return;
  log_message("command click: mode %ld, unit %ld%s, plane %ld (%ld, %ld)", static_cast<long>(m), static_cast<long>(p),
              near ? " near" : "", static_cast<long>(Pointer_On_Plane), static_cast<long>(point[0]),
              static_cast<long>(point[2]));
  switch (m) {
    case 0:
      if (key_pressed(KEY_SHIFT)) {
        if (plane) order_team_waypoint(point);
      } else if (near && is_enemy_of_player_or_light(p)) {
        order_team_attack(p);
        Pointer_On_Plane = 0;
      } else if (plane) {
        order_team_go_to(point);
      }
      break;
    case 3:
      if (near && allied(p)) order_team_protect(p);
      break;
    case 4:
      if (near) order_team_follow(p);
      break;
    case 5:
      if (plane) order_team_patrol(point);
      break;
    default:
      break;
  }
}

// Runs one left click from press to order. The selection is stored in the scratch group before the
// count is zeroed, because resolve_selection may need to recall it; the loop then draws frames
// until selection_drag reports the end, and only then is the result sorted out and an order given.
void select_and_order() {
  if (Nof_Selected_Unit > 0) {
    Click_Had_Selection = 1;
    store_group(SCRATCH_GROUP);
    Nof_Selected_Unit = 0;
  } else {
    Click_Had_Selection = 0;
  }
  Selection_Dragged = 0;
  while (selection_drag() != 1) {
    if (Quit_Flag == 1) {
      // Quitting leaves the loop in mid-drag, so the flag is cleared to stop command_pointer_frame
      // drawing the rectangle.
      Drag_Active = 0;
      break;
    }
    command_pointer_frame();
    process_windows();
    update_screen();
  }
  const bool ctrl = key_pressed(KEY_CTRL) != 0;
  resolve_selection(ctrl);
  command_pointer_frame();
  update_screen();
  // Searched again after the fresh frame, so the order goes by present screen positions and not by
  // those from the drag.
  const i32 p = Pointed_Unit = nearest_unit_to_pointer();
  if (Selection_Dragged) {
    // A drag only selects, and the waypoint count of the previous selection starts over.
    Waypoint_Chain_Count = 0;
    rebuild_command_menu();
  } else if (!ctrl) {
    give_order(p);
  }
}

}  // namespace

void reset_command_screen() {
  Pointer_On_Plane = 0;
  std::memset(Pointer_Plane_Point, 0, sizeof Pointer_Plane_Point);
  // Counts as a renewal, so the first recomputation of the bounds comes more than 5460 ticks
  // later.
  Last_Bounds_Time = now();
  Last_Select_Voice_Time = 0;
  Command_Mode = 0;
  Selection_Dragged = 0;
  Click_Had_Selection = 0;
  Command_Menu_Rebuilds = 0;
  Command_Style_Active = 0;
  Binocular_Style_Active = 0;
  Command_Panel_Page = 0;
  Upgrade_Panel_Page = 3;
  Order_Combat_Mode = 2;
  Order_Acceptable_Damage = 50;
  Drag_Active = 0;
  Scroll_Key_Vertical = Scroll_Key_Horizontal = Scroll_Key_Zoom = 0;
  Pointer_No = ARROW_POINTER;
  Pointed_Unit = 0;
}

// One pass of the command screen, shared by the camera, selection and radar loops, which call
// update_screen themselves afterwards. Unit and plane point are found first because the pointer
// choice reads both; the game frame then runs, and frames, panels and overlays are drawn after it.
void command_pointer_frame() {
  renew_playground_bounds();
  Pointed_Unit = nearest_unit_to_pointer();
  locate_pointer_on_plane(Pointer_Plane_Point);
  choose_command_pointer();
  run_game_frame();
  set_graphic_output_to_screen();
  select_window(view_window());
  if (Drag_Active) {
    draw_drag_rectangle();
    set_pointer(ARROW_POINTER);
  }
  // With the left button held the edges do not scroll and latches stay as they are, so a drag can
  // reach the border.
  if (!Mouse_State.Left) edge_scroll();
  if (Current_View == 2) {
    binocular_scroll_step();
    draw_player_status_line();
  } else {
    map_scroll_step();
    draw_unit_frames();
    draw_player_status_line();
    draw_command_panels();
  }
  if (!Mouse_State.Left) release_scroll_latches();
  process_windows();
  draw_screen_overlays();
  // Comes after the set_pointer calls above, so the last choice of the pass is the one that
  // counts.
  update_pointer_image();
  if (MisLogicStg == 8 || MisLogicStg == 10) rebuild_command_menu();
  if (Current_View != 2 && Command_Menu_Rebuilds > 0) close_dialog();
  // A style whose view was left (Space back to the flight view, a key that
  // chose another view) ends its dialog, so the state machine goes on; so
  // does one whose game left play (a network game starting again shows its
  // waiting screen, and nothing may run meanwhile).
  const bool in_play = Background_Loop_State.load() == 28;
  if ((Binocular_Style_Active == 1 && (Current_View != 2 || !in_play)) ||
      (Command_Style_Active == 1 && (Current_View != 10 || !in_play)))
    close_dialog();
}

void command_view_click(i32) {
  if (Mouse_State.Right)
    camera_drag();
  else
    select_and_order();
}

void radar_area_click(i32) {
  if (Mouse_State.Right) return;
  while (Mouse_State.Left && Quit_Flag != 1) {
    process_windows();
    const Window &w = Window_Table[9];
    // std::clamp needs its low bound not above the high one, hence the max for a window with
    // crossed edges. The cursor is then held inside the radar while the button is down.
    const i32 x = std::clamp(Mouse_State.X, w.Left, std::max(w.Left, w.Right));
    const i32 y = std::clamp(Mouse_State.Y, w.Top, std::max(w.Top, w.Bottom));
    set_cursor_position(x, y);
    // Screen y grows downward, so the difference is reversed: 10 pixels above the centre at a
    // scale of 100 give z 1000. Heading_Matrix then turns the offset into world directions.
    const i64 offset[3] = {((i64)x - w.Center_X) * Radar_Scale, 0, ((i64)w.Center_Y - y) * Radar_Scale};
    i64 turned[3];
    turn_vector(Heading_Matrix, offset, turned);
    Scene_Camera_Target[0] = saturate_i32(turned[0]);
    Scene_Camera_Target[2] = saturate_i32(turned[2]);
    change_view_coord(0, 0, 0);
    command_pointer_frame();
    update_screen();
  }
}

void locate_pointer_on_plane(i32 *point) {
  const Window &w = Window_Table[view_window()];
  const i64 m = (i64)Mouse_State.X - w.Center_X;
  // A shift by a negative count or by 64 and more is undefined, hence the clamp. A shift of 2
  // turns 100 pixels into 75.
  const i32 shift = std::clamp(Horizontal_Stretch_Shift, 0, 62);
  const i64 mx = m - (m >> shift);
  const i64 my = (i64)Mouse_State.Y - w.Center_Y;
  const i64 r = Playground_Radius;
  const i64 scale = std::max(Projection_Scale, 1);
  // The ray through the pointer, five radii deep. With mx 100, radius 1000 and scale 500 the
  // sideways part is 1000 against a depth of 5000, the same 1 to 5 as on the screen.
  i64 d[3] = {mx * r / scale * 5, -my * r / scale * 5, 5 * r};
  // Halving all three components keeps the direction while bringing them into 32 bits, so the
  // products in turn_vector fit in 64.
  while (std::max({d[0] < 0 ? -d[0] : d[0], d[1] < 0 ? -d[1] : d[1], d[2] < 0 ? -d[2] : d[2]}) > INT32_MAX)
    for (i64 &c : d) c /= 2;
  i64 turned[3];
  turn_vector(Camera_Inverse_Matrix, d, turned);
  const i32 start[3] = {Camera_X, Camera_Y, Camera_Z};
  i32 end[3];
  for (i32 k = 0; k < 3; k++) end[k] = saturate_i32((i64)start[k] + turned[k]);

  // The playground as one square face at y = 0, corners in the reserved
  // coordinates 0..3.
  const i64 size = Playground_Size;
  // Three quarters of the size on each side of the origin: 1000 gives corners at -750 and 750.
  const i32 s = saturate_i32(size - (size >> 2));
  const i32 corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
  Face plane;
  init_polygon(&plane);
  plane.Nof_Sides = 4;
  for (i32 k = 0; k < 4; k++) {
    Universe_Coordinate[k][0] = corners[k][0];
    Universe_Coordinate[k][1] = 0;
    Universe_Coordinate[k][2] = corners[k][1];
    plane.Coord[k] = (u32)k;
  }
  plane.Normal[1] = plane.Object_Normal[1] = FIXED_ONE_2_30;
  plane.Plane_D = plane.Object_Plane_D = 0;
  if (segment_hits_polygon(start, end, &plane)) {
    Pointer_On_Plane = 1;
    for (i32 k = 0; k < 3; k++) point[k] = Hit_Point[k];
  } else {
    // The zero point of a miss is also a valid place, so callers must go by Pointer_On_Plane.
    Pointer_On_Plane = 0;
    point[0] = point[1] = point[2] = 0;
  }
  point[1] = 0;
}

void draw_unit_frames() {
  // Unselected units come first, then the selected ones, then the label of the pointed unit, which
  // so lies on top.
  const i32 last = last_object();
  for (i32 o = (i32)First_System_Object; o < last; o++) {
    if (Object_Active[o] != 1 || !is_root_unit(o) || Object_Screen_Size[o] <= 0) continue;
    if (!in_selected_window(Object_Screen_X[o], Object_Screen_Y[o]) || is_unit_selected(o)) continue;
    draw_unit_frame(o);
  }
  const i32 n = std::clamp(Nof_Selected_Unit, 0, MAX_SELECTED_UNITS);
  for (i32 i = 0; i < n; i++) {
    const i32 u = (i32)Selected_Unit[i];
    if (!is_valid_object(u) || Object_Active[u] != 1) continue;
    if (Object_Screen_Size[u] > 0 && in_selected_window(Object_Screen_X[u], Object_Screen_Y[u]))
      draw_selected_unit_frame(u);
    i32 sx, sy;
    // Not tied to the frame test above: the cross at the destination is drawn for a unit off the
    // screen too. sx and sy are used only after project_point succeeded.
    if (Object_Strategy[u] != STRATEGY_GO_TO_POINT || !project_point(Object_Destination[u], &sx, &sy)) continue;
    const u16 c = get_object_fleet_color(u);
    draw_clipped_line(c, sx - 7, sy - 5, sx + 7, sy + 5);
    draw_clipped_line(c, sx + 7, sy - 5, sx - 7, sy + 5);
  }
  const i32 p = Pointed_Unit;
  if (is_valid_object(p) && Object_Active[p] == 1 && Object_Screen_Size[p] > 0 &&
      in_selected_window(Mouse_State.X, Mouse_State.Y) && in_selected_window(Object_Screen_X[p], Object_Screen_Y[p]))
    draw_pointed_unit_label(p);
}

void restore_cursor_position() {
  set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
  mouse_process_windows();
}

void select_all_ships() {
  clear_selection();
  const i32 last = last_object();
  for (i32 o = 2; o < last && Nof_Selected_Unit < MAX_SELECTED_UNITS; o++) {
    if (!is_own_selectable_unit(o) || Object_Class[o] != 6) continue;
    select_unit(o);
    play_selection_voice(o);
  }
}

void select_same_type_units() {
  if (Nof_Selected_Unit != 1) return;
  const i32 first = (i32)Selected_Unit[0];
  if (!is_valid_object(first)) return;
  const i32 type = Object_Type_No[first];
  const i32 last = last_object();
  for (i32 o = 2; o < last && Nof_Selected_Unit < MAX_SELECTED_UNITS; o++) {
    // Units not on the screen are left out, and the first unit is skipped as already selected, so
    // it is not listed twice.
    if (!is_own_selectable_unit(o) || Object_Type_No[o] != type || Object_Screen_Size[o] <= 0 || is_unit_selected(o))
      continue;
    select_unit(o);
    play_selection_voice(o);
  }
}
