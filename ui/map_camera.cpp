// The orbiting camera of the map views and the scene menus, the binocular
// camera, and the keys of the mouse-command play styles.
#include <algorithm>
#include <cstring>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/report.h"
#include "fleet/command.h"
#include "fleet/groups.h"
#include "fleet/neighbours.h"
#include "fleet/team_orders.h"
#include "fleet/universe.h"
#include "game/ai.h"
#include "game/camera.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/gamestart.h"
#include "game/gameloop.h"
#include "game/hits.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "platform/timer.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/pilot.h"
#include "ui/dialog.h"
#include "ui/services.h"
#include "ui/views.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/trees.h"

i32 Scene_Camera_Distance = 2048;
i32 Scene_Camera_Heading = 0;
i32 Scene_Camera_Roll = 0;
// Looking down at 45 degrees.
i32 Scene_Camera_Pitch = SCENE_CAMERA_START_PITCH;
i32 Scene_Camera_Position[3] = {0, 0, 0};
i32 Scene_Camera_Target[3] = {0, 0, 0};
// Derived, not set by hand: place_map_camera takes it anew from Distance_Table on each call, so a
// value written elsewhere lasts until the next placing.
i32 Scene_Camera_Range = 0;
// Filled when the overview goes on. Only x and z are read back when it goes off; the height
// follows again from target, range and pitch.
i32 Saved_Camera_Position[3] = {0, 0, 0};
u32 Map_Follow_Flag = 0;
u32 Map_Follow_Object = 0;

namespace {

// The last table entry belongs to the overview camera, so ordinary zoom indices must stop one
// before it, at LAST_ZOOM.
constexpr i32 FAR_ENTRY = DISTANCE_TABLE_ENTRIES - 1;
constexpr i32 LAST_ZOOM = DISTANCE_TABLE_ENTRIES - 2;
constexpr i32 IDENTITY[9] = {FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30};

i32 saturate(i64 v) { return static_cast<i32>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }
// The 64-bit value is tested before it is narrowed, so a sum beyond the i32 range lands on a limit
// instead of wrapping round.
i32 clamp_to(i64 v, i32 lo, i32 hi) { return saturate(v < lo ? lo : v > hi ? hi : v); }

// The camera without the report of change_view_coord, for the calls that
// move it as part of their own work.
void place_map_camera(i32 mode, i32 a, i32 b) {
  // The index is limited in a local copy and Map_Zoom_Index itself stays as it was. With the
  // overview on, the index is ignored and the far entry gives the range.
  const i32 zoom = Map_Zoom_Index < 0 ? 0 : Map_Zoom_Index > LAST_ZOOM ? LAST_ZOOM : Map_Zoom_Index;
  Scene_Camera_Range = Distance_Table[Overview_Camera_On == 1 ? FAR_ENTRY : zoom];
  // Mode 0 puts the camera on a sphere around the target and ignores a and b. At a pitch of 45
  // degrees and heading 0, a range of 1000 gives h = 707, so the camera stands 707 above the
  // target and 707 towards negative z.
  if (mode == 0) {
    const i32 r = Scene_Camera_Range;
    const i32 pitch = Scene_Camera_Pitch & (ANGLE_TURN - 1), heading = Scene_Camera_Heading & (ANGLE_TURN - 1);
    const i32 h = mul_2_30(r, Cos_Table[pitch]);
    Scene_Camera_Position[0] = saturate(static_cast<i64>(Scene_Camera_Target[0]) + mul_2_30(h, Sin_Table[heading]));
    Scene_Camera_Position[1] = saturate(static_cast<i64>(Scene_Camera_Target[1]) + mul_2_30(r, Sin_Table[pitch]));
    Scene_Camera_Position[2] = saturate(static_cast<i64>(Scene_Camera_Target[2]) - mul_2_30(h, Cos_Table[heading]));
    // The panels show the camera's values.
    show_all_fields();
    return;
  }
  // Mode 1 moves the camera to x = a, z = b, and mode 2 moves it by a and b. Any other mode ends
  // here, though the range above has already been renewed.
  if (mode != 1 && mode != 2) return;
  const i64 x = mode == 1 ? a : static_cast<i64>(Scene_Camera_Position[0]) + a;
  const i64 z = mode == 1 ? b : static_cast<i64>(Scene_Camera_Position[2]) + b;
  const i32 nx = clamp_to(x, Playground_Min[0], Playground_Max[0]);
  const i32 nz = clamp_to(z, Playground_Min[2], Playground_Max[2]);
  // The step is measured after the cut to the playground, so the target moves exactly as far as
  // the camera and the viewing angle holds. With the camera at x 900, a limit of 1000 and a move
  // of 300, both move by 100.
  const i64 dx = static_cast<i64>(nx) - Scene_Camera_Position[0], dz = static_cast<i64>(nz) - Scene_Camera_Position[2];
  Scene_Camera_Position[0] = nx;
  Scene_Camera_Position[2] = nz;
  Scene_Camera_Target[0] = saturate(Scene_Camera_Target[0] + dx);
  Scene_Camera_Target[2] = saturate(Scene_Camera_Target[2] + dz);
}

void recompute_camera() { place_map_camera(0, 0, 0); }

}  // namespace

void init_views() {
  Scene_Camera_Distance = 2048;
  Scene_Camera_Heading = 0;
  Scene_Camera_Roll = 0;
  Scene_Camera_Pitch = SCENE_CAMERA_START_PITCH;
  std::memset(Scene_Camera_Position, 0, sizeof Scene_Camera_Position);
  std::memset(Scene_Camera_Target, 0, sizeof Scene_Camera_Target);
  std::memset(Saved_Camera_Position, 0, sizeof Saved_Camera_Position);
  Map_Follow_Flag = 0;
  Map_Follow_Object = 0;
  Map_Zoom_Index = LAST_ZOOM;
  Overview_Camera_On = 0;
  // The range is the zoom's entry from the start.
  Scene_Camera_Range = Distance_Table[LAST_ZOOM];
  Full_View_Fov = 300;
  Cockpit_Fov = 300;
  Map_View_Fov = 450;
  Binocular_Pitch = Binocular_Yaw = Binocular_Roll = 0;
  std::memcpy(Binocular_Matrix, IDENTITY, sizeof Binocular_Matrix);
  // The search for the next unit steps on before it tests, so with more than three objects the
  // first Space tries object 3, and object 2 comes after the wrap.
  Last_Cycled_Unit = 2;
}

// The callers' tests watch these calls, so each reports itself.
void change_view_coord(i32 mode, i32 a, i32 b) {
  report_service("change_view_coord", {mode, a, b});
  place_map_camera(mode, a, b);
}

// Writes the overview's own table entry. The new distance shows at once when the overview is on;
// otherwise the recompute still reads the current zoom's entry.
void set_far_camera_distance(i32 distance) {
  report_service("set_far_camera_distance", {distance});
  Distance_Table[FAR_ENTRY] = distance;
  recompute_camera();
}

void set_map_zoom_for_distance(i32 distance) {
  report_service("set_map_zoom_for_distance", {distance});
  // The overview has to go off first: while it is on, place_map_camera takes the far entry and the
  // index chosen below would have no effect.
  if (Overview_Camera_On == 1) set_overview_camera(0);
  // Picks the first entry strictly greater than the distance, and the last ordinary zoom when
  // there is none. With entries 1000, 2000 and 4000, a distance of 2000 gives 4000.
  i32 zoom = LAST_ZOOM;
  for (i32 k = 0; k <= LAST_ZOOM; ++k)
    if (Distance_Table[k] > distance) {
      zoom = k;
      break;
    }
  Map_Zoom_Index = zoom;
  recompute_camera();
}

void set_overview_camera(i32 on) {
  report_service("set_overview_camera", {on});
  if (on) {
    // The flag is set before the camera is placed because place_map_camera chooses the range by
    // it.
    Overview_Camera_On = 1;
    std::memcpy(Saved_Camera_Position, Scene_Camera_Position, sizeof Saved_Camera_Position);
    place_map_camera(1, 0, 0);
  } else {
    Overview_Camera_On = 0;
    place_map_camera(1, Saved_Camera_Position[0], Saved_Camera_Position[2]);
  }
  // The mode 1 move shifted camera and target alike; this pass places the camera again from the
  // shifted target at the range the new flag selects.
  recompute_camera();
}

void set_camera_zoom_heading(i32 d_pitch, i32 d_heading) {
  if (d_pitch != 0) {
    // Pitch stops at its limits, while the heading below wraps round a full turn.
    Scene_Camera_Pitch = clamp_to(static_cast<i64>(Scene_Camera_Pitch) + d_pitch, MAP_PITCH_MIN, MAP_PITCH_MAX);
    recompute_camera();
  }
  if (d_heading != 0) {
    // The mask needs ANGLE_TURN to be a power of two. It also wraps negative sums: heading 0
    // turned by -1 becomes ANGLE_TURN - 1.
    Scene_Camera_Heading = static_cast<i32>((static_cast<i64>(Scene_Camera_Heading) + d_heading) & (ANGLE_TURN - 1));
    recompute_camera();
  }
}

void centre_map_on_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  if (Scene_Camera_Range < MAP_CENTRE_RANGE_MIN || Scene_Camera_Range > MAP_CENTRE_RANGE_MAX)
    set_map_zoom_for_distance(clamp_to(Scene_Camera_Range, MAP_CENTRE_RANGE_MIN, MAP_CENTRE_RANGE_MAX));
  // The target is set after the zoom, because leaving the overview inside
  // set_map_zoom_for_distance shifts the target.
  for (i32 k = 0; k < 3; ++k) Scene_Camera_Target[k] = Object_Position[object][k];
  recompute_camera();
}

// The middle of the box of the selected active units at height 0; the
// origin when none is active.
void center_map_on_selection() {
  // The box starts inside out, so the first active unit sets both ends. When no unit is active the
  // ends still add up to 0, which gives the origin without a special case.
  i64 lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {-INT32_MAX, -INT32_MAX, -INT32_MAX};
  const i32 n = std::clamp(Nof_Selected_Unit, 0, MAX_SELECTED_UNITS);
  for (i32 s = 0; s < n; ++s) {
    const u32 o = Selected_Unit[s];
    if (o >= static_cast<u32>(MAX_OBJECTS) || Object_Active[o] != 1) continue;
    for (i32 k = 0; k < 3; ++k) {
      lo[k] = std::min<i64>(lo[k], static_cast<i64>(Object_Position[o][k]) - Object_Rayon[o]);
      hi[k] = std::max<i64>(hi[k], static_cast<i64>(Object_Position[o][k]) + Object_Rayon[o]);
    }
  }
  // Units at x 100 with radius 10 and x 300 with radius 30 span 90 to 330, so the middle is 210.
  Scene_Camera_Target[0] = saturate((lo[0] + hi[0]) / 2);
  Scene_Camera_Target[1] = 0;
  Scene_Camera_Target[2] = saturate((lo[2] + hi[2]) / 2);
  recompute_camera();
}

// The camera turns to look from the player's fleet at the gate of the
// nearest fleet it is not allied with (the first one of a tie), then
// looks at the fleet.
void center_map_on_fleet() {
  if (Player_Fleet >= static_cast<u32>(NOF_FLEETS)) return;
  const Fleet_Record &own = Fleet[Player_Fleet];
  i32 nearest = -1, best = 0;
  for (i32 f = 0; f < NOF_FLEETS; ++f) {
    if (static_cast<u32>(f) == Player_Fleet || Fleet[f].Active != 1 || own.Ally[f] != 0) continue;
    // Measured from the middle of the own fleet to the other fleet's gate. The differences are
    // taken in 64 bits and saturated so that distant coordinates cannot wrap into small ones.
    const i32 d = approx_length3(saturate(static_cast<i64>(Fleet[f].Gate_Position[0]) - own.Mid_Position[0]),
                                 saturate(static_cast<i64>(Fleet[f].Gate_Position[1]) - own.Mid_Position[1]),
                                 saturate(static_cast<i64>(Fleet[f].Gate_Position[2]) - own.Mid_Position[2]));
    if (nearest < 0 || d < best) nearest = f, best = d;
  }
  if (nearest >= 0) {
    i32 pitch = 0, heading = 0;
    get_vector_angles(own.Mid_Position, Fleet[nearest].Gate_Position, &pitch, &heading);
    // The pitch that comes back is dropped, so the camera keeps its present tilt and only turns.
    Scene_Camera_Heading = heading & (ANGLE_TURN - 1);
  }
  recompute_camera();
  recompute_camera();
  std::memcpy(Scene_Camera_Target, own.Mid_Position, sizeof Scene_Camera_Target);
  recompute_camera();
}

void build_binocular_matrix() {
  // Built from the identity every time, so rounding does not pile up over many small turns. Yaw
  // and pitch go in as two separate calls whose order matters, since matrix rotations do not
  // commute.
  std::memcpy(Binocular_Matrix, IDENTITY, sizeof Binocular_Matrix);
  rotate_matrix(Binocular_Matrix, 0, Binocular_Yaw, 0);
  rotate_matrix(Binocular_Matrix, Binocular_Pitch, 0, 0);
}

void rotate_map_camera(i32 d_pitch, i32 d_yaw) {
  report_service("rotate_map_camera", {d_pitch, d_yaw});
  Binocular_Pitch = add_angles(Binocular_Pitch, d_pitch);
  Binocular_Yaw = add_angles(Binocular_Yaw, d_yaw);
  build_binocular_matrix();
}

// ---------------------------------------------------------------- the map keys

namespace {

// The map's Space: the camera moves on to the next own unit (or unit gate)
// in the playground, at most one full round from the last one.
void centre_map_on_next_own_unit() {
  const i32 n = static_cast<i32>(std::min<u32>(Nof_Universe_Object, MAX_OBJECTS));
  if (n <= 2) return;
  i32 o = Last_Cycled_Unit;
  for (i32 tries = 0; tries < n; ++tries) {
    // Runs through 2 to n - 1 and starts again at 2. With n = 6 and the last unit 5, the tries are
    // 2, 3, 4, 5, 2, 3, so the last unit is found again when no other fits.
    o = (o + 1 >= n || o + 1 < 2) ? 2 : o + 1;
    if (Object_Active[o] != 1 || Object_Fleet_No[o] != Player_Fleet) continue;
    if (!is_root_unit(o) && Object_Type_No[o] != UNIT_GATE_TYPE) continue;
    if (object_outside_playground(o)) continue;
    Last_Cycled_Unit = o;
    // The distance grows with the unit's height and size: height 1000 and radius 2000 ask for
    // 55000, and the zoom becomes the first entry above that.
    const i64 distance = static_cast<i64>(Object_Position[o][1]) + 2 * static_cast<i64>(Object_Rayon[o]) + 50000;
    set_map_zoom_for_distance(saturate(distance));
    // Set after the zoom call, which moves the target itself when it has to leave the overview.
    for (int k = 0; k < 3; ++k) Scene_Camera_Target[k] = Object_Position[o][k];
    change_view_coord(0, 0, 0);
    return;
  }
}

// Objects 0 and 1 are refused, so a Pointed_Unit of 0, meaning no unit, fails here as well.
bool valid_object(i64 o) { return o >= 2 && o < Nof_Universe_Object && o < MAX_OBJECTS; }

// Escape and F2..F8 lead back to the player's ship, when there is one.
i32 back_to_the_ship(i32 key) {
  const u32 p = Player_Object;
  // Without a live ship the view stays as it is and 0 goes back to the caller.
  if (!player_ship_live() || p < First_System_Object) return 0;
  reset_player_controls();
  if (key == 27)
    SELECT_VIEW(static_cast<i32>(Pilot.Start_View));
  else
    handle_game_key(key);
  refresh_command_panels();
  return 1;
}

i32 turn_camera(i32 d_pitch, i32 d_heading) {
  set_camera_zoom_heading(d_pitch, d_heading);
  refresh_command_panels();
  return 1;
}

i32 zoom_camera(i32 step) {
  step_map_zoom(step);
  refresh_command_panels();
  return 1;
}

}  // namespace

// A result of 0 does not mean that the key did nothing: the command mode keys, the stay order and
// the select-all key act and still return 0.
i32 handle_map_key(i32 key) {
  // An open typed line takes each key before the letters are folded to capitals, so lower case
  // reaches the text.
  if (Typed_Line_Active) {
    edit_typed_line(key);
    return 1;
  }
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  switch (key) {
    case 27:
    case 316: case 317: case 318: case 319: case 320: case 321: case 322:
      return back_to_the_ship(key);
    case 1:
      select_all_ships();
      return 0;
    case 'A': set_command_mode(0); return 0;
    case 'D': set_command_mode(2); return 0;
    case 'P': set_command_mode(3); return 0;
    case 'F': set_command_mode(4); return 0;
    case 'O': set_command_mode(5); return 0;
    case 'R': set_command_mode(6); return 0;
    case 'S': order_team_stay(); return 0;
    // These two keys are stopped here so that they do not fall through to do_game_command.
    case 'K': case 'T': return 0;
    case 'C': {
      const i32 o = Pointed_Unit;
      if (valid_object(o) && Object_Active[o] == 1 && !object_outside_playground(o)) {
        centre_map_on_object(o);
        refresh_command_panels();
      }
      return 1;
    }
    case 'L': {
      const i32 n = std::clamp(Nof_Selected_Unit, 0, MAX_SELECTED_UNITS);
      for (i32 s = 0; s < n; ++s)
        if (Selected_Unit[s] < static_cast<u32>(MAX_OBJECTS)) next_launch_style(static_cast<i32>(Selected_Unit[s]));
      return 1;
    }
    case 'V':
      if (Nof_Selected_Unit > 0) {
        center_map_on_selection();
        refresh_command_panels();
      }
      return 1;
    // In view 10 Space goes round the own units, in view 2 it returns to the pilot's start view,
    // and in other views it is taken without effect.
    case 32:
      if (Current_View == 10) {
        centre_map_on_next_own_unit();
      } else if (Current_View == 2) {
        Fire_Counter.store(0);
        SELECT_VIEW(static_cast<i32>(Pilot.Start_View));
      }
      return 1;
    case 'Q': case 331: return turn_camera(0, -MAP_TURN_STEP);
    case 'W': case 333: return turn_camera(0, MAP_TURN_STEP);
    case 328: return turn_camera(MAP_TURN_STEP, 0);
    case 336: return turn_camera(-MAP_TURN_STEP, 0);
    case 329: return zoom_camera(MAP_ZOOM_KEY_STEP);
    case 337: return zoom_camera(-MAP_ZOOM_KEY_STEP);
    case 327:
      center_map_on_fleet();
      return 1;
    case 573:
      set_overview_camera(Overview_Camera_On == 1 ? 0 : 1);
      return 1;
    // The help pauses the game as in flight; its dialog took the screen's
    // fields, so the style's screen is built again.
    case '?':
      handle_game_key(key);
      close_dialog();
      return 1;
    // Enter and Alt+M start a chat line on the map as in flight.
    case 13: case 524:
    case 'M': case '{': case '}':
    case 515: case 519: case 521: case 522: case 523: case 528: case 529: case 530: case 534:
      handle_game_key(key);
      refresh_command_panels();
      return 1;
    default:
      return do_game_command(key);
  }
}
