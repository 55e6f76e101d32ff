/*
 * Gives object slots their defaults, copies objects together with their geometry, lists objects by
 * type and brings the universe back to a base or an empty state. An object owns one run in the
 * coordinate pool and one in the face pool, with a colour-average entry behind it, so a copy moves
 * both runs and rebases the face corners. Tree copies share the Copy_Next cursor: copy_object_tree
 * sets it, copy_multiple_object checks the room and copy_tree_walk advances it.
 * build_type_object_lists must run before trim_object_world, which cuts behind the last object of
 * row 2. reset_universe builds Identity_Matrix before it hands out defaults.
 */
#include "world/slots.h"
#include <cstring>
#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "core/strings.h"
#include "graphics/draw2d.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/update.h"
#include "platform/joystick.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objsetup.h"
#include "world/planes.h"
#include "world/d3ddraw.h"
#include "world/frame.h"
#include "world/menu3d.h"
#include "world/pools.h"
#include "world/scene.h"
#include "world/sort.h"
#include "world/transform.h"
#include "world/trees.h"
#include "world/walks.h"

Type_Object_Row Type_Object_List[NOF_OBJECT_TYPES];
i32 Identity_Matrix[9];
i32 Distance_Table[DISTANCE_TABLE_ENTRIES];
i32 Copy_Next_Object;
i32 Copy_Next_Face;
i32 Copy_Next_Coord;

namespace {

constexpr i32 TYPE_STAR = 0;
constexpr i32 TYPE_RACE_POLE = 37;
constexpr i32 TYPE_HOLOGRAM_RACE_POLE = 38;

bool valid_object(i64 o) { return o >= 0 && o < MAX_OBJECTS; }

// A run of count entries from first, with the colour-average entry behind
// it, inside a pool of capacity entries.
bool run_fits(i64 first, i64 count, i64 capacity) {
  // The extra 1 is the average entry. With a capacity of 100, a run starting at 90 may hold 9
  // entries, as 90 + 9 + 1 = 100; ten are refused.
  return first >= 0 && count >= 0 && first + count + 1 <= capacity;
}


// A geometric series: each entry is 1.0065 times the one before, cut to an integer only when
// stored, so the table starts 1500, 1509, 1519. The last entry is set apart to exactly 1500000,
// well above the value the series reaches.
void build_distance_table() {
  f32 d = 1500.0f;
  for (i32 k = 0; k < DISTANCE_TABLE_ENTRIES - 1; ++k) {
    Distance_Table[k] = static_cast<i32>(d);
    d = d * 1.0065f;
  }
  Distance_Table[DISTANCE_TABLE_ENTRIES - 1] = 1500000;
}

// The caller chooses count: copy_object_slot passes one more than the object's coordinates to
// bring the average entry along, duplicate_object passes the coordinates alone. Object_First_Coord
// of both objects must be set before the call.
void copy_run_coordinates(i32 destination, i32 source, i32 count) {
  i32 d = Object_First_Coord[destination], s = Object_First_Coord[source];
  for (i32 k = 0; k < count; ++k) {
    for (i32 a = 0; a < 3; ++a) {
      Local_Coordinate[d + k][a] = Local_Coordinate[s + k][a];
      Universe_Coordinate[d + k][a] = Universe_Coordinate[s + k][a];
      Coordinate_Light[d + k][a] = Coordinate_Light[s + k][a];
      Coordinate_Lit_Color[d + k][a] = Coordinate_Lit_Color[s + k][a];
      Coordinate_Shade[d + k][a] = Coordinate_Shade[s + k][a];
    }
  }
}

void copy_run_faces(i32 destination, i32 source, i32 count) {
  i32 d = Object_First_Face[destination], s = Object_First_Face[source];
  // Corners are indices into the whole pool, so they move by the distance between the two runs.
  // With the source run at 100 and the destination run at 500, the shift is 400 and corner 103
  // becomes 503.
  i64 shift = (i64)Object_First_Coord[destination] - Object_First_Coord[source];
  for (i32 k = 0; k < count; ++k) {
    Face &f = Universe_Face[d + k];
    f = Universe_Face[s + k];
    f.Owner = static_cast<i16>(destination);
    i32 sides = f.Nof_Sides > 4 ? 4 : f.Nof_Sides;
    for (i32 c = 0; c < sides; ++c) f.Coord[c] = static_cast<u32>((i64)f.Coord[c] + shift);
  }
}

// The copy is skipped for an object onto itself, because memcpy must not get overlapping blocks.
// The terminator goes in before cut_extension, so the name it receives ends inside its buffer.
void name_from_source(i32 destination, i32 source) {
  if (destination != source) std::memcpy(Object_Name[destination], Object_Name[source], OBJECT_NAME_SIZE);
  Object_Name[destination][OBJECT_NAME_SIZE - 1] = 0;
  cut_extension(Object_Name[destination]);
}

// Copies one object into the cursor's slot, moves the cursor behind it and then does the same for
// its children, so a subtree fills consecutive slots in depth-first order. Returns 0 as soon as a
// node fails, which also ends the walks above it.
i32 copy_tree_walk(i16 parent, i32 source, i32 *visits) {
  // The shared visit count ends the recursion even when child links form a loop.
  if (!valid_object(source) || *visits >= MAX_TREE_VISITS) return 0;
  ++*visits;
  i32 s = Copy_Next_Object;
  // The runs are assigned before the copy because copy_object_slot reads and keeps the
  // destination's own first face and first coordinate.
  Object_First_Face[s] = Copy_Next_Face;
  Object_First_Coord[s] = Copy_Next_Coord;
  if (!copy_object_slot(s, source)) return 0;
  Object_Parent[s] = parent;
  // The cursor stays put here and the children are left out, so no slot beyond this one is
  // written.
  if (s >= LAST_COPY_SLOT) {
    debug_print("Too many object copied in copy_multiple_object...");
    return 1;
  }
  Copy_Next_Object += 1;
  // One more than the count, to step over the average entry that copy_object_slot copied as well.
  Copy_Next_Face += Object_Nof_Face[source] + 1;
  Copy_Next_Coord += Object_Nof_Coord[source] + 1;
  i32 n = Object_Nof_Child[source] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[source];
  for (i32 k = 0; k < n; ++k) {
    // The link is written before the recursion because the child will take exactly the slot the
    // cursor shows now. After the call the cursor has moved past the child's whole subtree, ready
    // for the next sibling.
    Object_Child[s][k] = static_cast<i16>(Copy_Next_Object);
    if (!copy_tree_walk(static_cast<i16>(s), Object_Child[source][k], visits)) return 0;
  }
  return 1;
}

}  // namespace

void build_identity_matrix() {
  // Indices 0, 4 and 8 are the diagonal of the 3 by 3 matrix.
  for (i32 k = 0; k < 9; ++k) Identity_Matrix[k] = (k % 4 == 0) ? FIXED_ONE_2_30 : 0;
}

// Unpacks an all-zero record over the slot first, then sets the fields whose default is not zero,
// so a field not named below starts from what the zero record gives. Identity_Matrix must be built
// before the first call, since both object matrices are copied from it.
void init_object_defaults(i32 object) {
  static const u8 zero_record[OBJECT_RECORD_SIZE] = {};
  if (!valid_object(object)) return;
  unpack_object_record(object, zero_record);
  i32 o = object;
  Object_Parent[o] = ROOT_PARENT;
  Object_Shading[o] = 4;
  Object_Light_Rendering[o] = 3;
  for (i32 k = 0; k < 3; ++k) {
    Object_Base_Ambient[o][k] = 256;
    Object_Ambient[o][k] = 256;
  }
  Object_Radar_Visible[o] = 1;
  Object_Targetable[o] = 1;
  Object_Hittable[o] = 1;
  Object_Name[o][0] = 0;
  Object_Fleet_No[o] = 1;
  Object_Class[o] = 2;
  Object_Type_No[o] = 10;
  Object_Unit_No[o] = 255;
  Object_Unit_Type[o] = 255;
  Object_Combat_Mode[o] = 2;
  Object_Acceptable_Damage[o] = 50;
  Object_Avoid_A[o] = 3;
  Object_Avoid_B[o] = 3;
  Object_Max_Energy[o] = 1000;
  Object_Energy[o] = 1000;
  Object_Regeneration[o] = 5;
  for (i32 k = 0; k < 4; ++k) {
    Object_Weapon_Speed[o][k] = 0;
    Object_Weapon_Delay[o][k] = 36;
    Object_Weapon_Range[o][k] = 100000;
  }
  for (i32 k = 0; k < 9; ++k) {
    Object_Matrix[o][k] = Identity_Matrix[k];
    Object_Steer_Matrix[o][k] = Identity_Matrix[k];
  }
  Object_Firing_Angles[o][0] = 12288;
  Object_Firing_Angles[o][1] = 4096;
  Object_Firing_Angles[o][2] = 0;
  Object_Firing_Angles[o][3] = 16383;
  Object_Min_Y[o] = -2147483647;
  Object_Motor_Type[o] = 99;
  Object_Motor_Frequency[o] = 2000;
  // Relaxed order makes the store itself indivisible but does not order the other writes of this
  // function against it.
  Object_Engine_Frequency[o].store(2000, std::memory_order_relaxed);
  Object_Motor_Freq_Range[o] = 1000;
  Object_To_Save[o] = 2;
  Generated_Delay_Min[o] = 1000;
  Generated_Delay_Max[o] = 1000;
  Generated_Qty_Min[o] = 1;
  Generated_Qty_Max[o] = 1;
  Generated_At_Once[o] = 1;
  Generated_Life_Time_Min[o] = 0x3fffffff;
  Generated_Life_Time_Max[o] = 0x3fffffff;
  Generated_Coord_Scale_X_Min[o] = 100;
  Generated_Coord_Scale_X_Max[o] = 100;
  Generated_Coord_Scale_Y_Min[o] = 100;
  Generated_Coord_Scale_Y_Max[o] = 100;
  for (i32 k = 0; k < 3; ++k) {
    Object_Scale[o][k] = 100;
    Generated_Scale_Min[o][k] = 100;
    Generated_Scale_Max[o][k] = 100;
  }
  for (i32 k = 0; k < 5; ++k) {
    // The five times are evenly spaced: 0, 91, 182, 273 and 364. With every value at 100, equal to
    // the default scale, the curve is flat.
    Object_Scale_Adsr_Time[o][k] = 91 * k;
    for (i32 a = 0; a < 3; ++a) Object_Scale_Adsr_Value[o][k][a] = 100;
  }
  Object_Upgrade_Value[o] = 100;
  Object_Reserved_671[o] = 100;
  clear_task_slot(o);
}

// Scans the universe once per type, starting at object 2 because 0 and 1 are reserved. Rows are
// filled in rising object order, which trim_object_world relies on when it takes a row's last
// entry as the highest object. The lists are a snapshot: adding, removing or retyping objects
// needs another call.
void build_type_object_lists() {
  u32 end = Nof_Universe_Object > MAX_OBJECTS ? MAX_OBJECTS : Nof_Universe_Object;
  for (i32 t = 0; t < NOF_OBJECT_TYPES; ++t) {
    Type_Object_Row &row = Type_Object_List[t];
    row.Count = 0;
    for (u32 &entry : row.Object) entry = 2;
    if (t == TYPE_STAR || t == 126 || t == 130 || t == 134) continue;
    for (u32 o = 2; o < end; ++o) {
      i32 type = Object_Type_No[o];
      // Both kinds of race pole share row 37. An object of type 38 is compared as 37, so row 38
      // stays empty.
      if (type == TYPE_HOLOGRAM_RACE_POLE) type = TYPE_RACE_POLE;
      if (type != t) continue;
      // Objects beyond the 225th of a type are reported and left out of the row, while they stay
      // in the universe.
      if (row.Count < TYPE_LIST_ENTRIES)
        row.Object[row.Count++] = o;
      else
        debug_print("ERR: too many object of type %ld '%s' ", (long)t, object_type_name(t));
    }
  }
}

i32 copy_object_slot(i32 destination, i32 source) {
  if (!valid_object(destination) || !valid_object(source)) return 0;
  // Geometry goes into the destination's own runs: both must lie in the pools.
  if (!run_fits(Object_First_Coord[source], Object_Nof_Coord[source], MAX_COORDINATES) ||
      !run_fits(Object_First_Face[source], Object_Nof_Face[source], MAX_FACES) ||
      !run_fits(Object_First_Coord[destination], Object_Nof_Coord[source], MAX_COORDINATES) ||
      !run_fits(Object_First_Face[destination], Object_Nof_Face[source], MAX_FACES)) {
    debug_print("Err copy obj %ld into %ld: coord %ld face %ld past the pools",
                (long)source, (long)destination, (long)Object_First_Coord[destination],
                (long)Object_First_Face[destination]);
    return 0;
  }
  // These belong to the slot and not to the source: the destination keeps its own waypoints and
  // its own place in the pools. They are saved here and written back after the property copy.
  u8 nof_waypoint = Object_Nof_Waypoint[destination];
  i32 first_waypoint = Object_First_Waypoint[destination];
  i32 last_waypoint = Object_Last_Waypoint[destination];
  i32 current_waypoint = Object_Current_Waypoint[destination];
  i32 first_coord = Object_First_Coord[destination];
  i32 first_face = Object_First_Face[destination];
  copy_object_properties(destination, source);
  Object_Nof_Waypoint[destination] = nof_waypoint;
  Object_First_Waypoint[destination] = first_waypoint;
  Object_Last_Waypoint[destination] = last_waypoint;
  Object_Current_Waypoint[destination] = current_waypoint;
  Object_First_Coord[destination] = first_coord;
  Object_First_Face[destination] = first_face;

  Object_Copies[destination] = 1;
  // The copy starts unplaced and unturned: position and angles at zero, scale at 100, whatever the
  // source had.
  for (i32 k = 0; k < 3; ++k) {
    Object_Scale[destination][k] = 100;
    Write_Position[destination][k] = 0;
  }
  Object_Pitch[destination] = Object_Yaw[destination] = Object_Roll[destination] = 0;
  Object_Desired_Pitch[destination] = Object_Desired_Yaw[destination] =
      Object_Desired_Roll[destination] = 0;
  name_from_source(destination, source);

  // A copy onto itself has its geometry in place already. Otherwise the average entries go along,
  // hence the + 1 on both counts.
  if (destination != source) {
    copy_run_coordinates(destination, source, Object_Nof_Coord[source] + 1);
    copy_run_faces(destination, source, Object_Nof_Face[source] + 1);
  }
  return destination;
}

i32 copy_object_to(i32 destination, i32 source) {
  if (!valid_object(destination) || !valid_object(source)) return 0;
  if (Object_Generate[source])
    debug_print("copy_object_to(%ld '%s') cant copy object that generates object...",
                (long)source, object_type_name(Object_Type_No[source]));
  // A slot with a successor may only use the space up to that successor's runs. If the two
  // coordinate runs start at 100 and 141, the room is 141 - 100 - 1 = 40 coordinates, the last
  // place being kept for the average entry.
  if ((i64)destination < (i64)Nof_Universe_Object - 1) {
    i64 coord_room = (i64)Object_First_Coord[destination + 1] - Object_First_Coord[destination] - 1;
    i64 face_room = (i64)Object_First_Face[destination + 1] - Object_First_Face[destination] - 1;
    if (Object_Nof_Coord[source] > coord_room) {
      status_error_message("copy_object_to() too many coordinates %ld max= %ld ",
                           (long)Object_Nof_Coord[source], (long)coord_room);
      return 0;
    }
    if (Object_Nof_Face[source] > face_room) {
      status_error_message("copy_object_to() too many faces %ld max= %ld ",
                           (long)Object_Nof_Face[source], (long)face_room);
      return 0;
    }
  }
  // The last object has no neighbour to bound it: copy_object_slot keeps
  // it inside the pools.
  return copy_object_slot(destination, source);
}

// Appends the copy behind the current counts, so unlike copy_object_slot it needs no prepared
// destination runs. The result is transformed and active but marked as neither transformed nor
// projected, and -1 means that nothing was added.
i32 duplicate_object(i32 source) {
  if (!valid_object(source)) return -1;
  // The would-be totals, computed in 64 bits and including an average entry per pool. They are
  // tested before any counter moves.
  i64 objects = (i64)Nof_Universe_Object + 1;
  i64 coords = (i64)Nof_Universe_Coordinate + Object_Nof_Coord[source] + 1;
  i64 faces = (i64)Nof_Universe_Face + Object_Nof_Face[source] + 1;
  bool source_ok = run_fits(Object_First_Coord[source], Object_Nof_Coord[source], MAX_COORDINATES) &&
                   run_fits(Object_First_Face[source], Object_Nof_Face[source], MAX_FACES);
  if (objects >= 4999 || coords >= 48999 || faces >= 40999 || !source_ok) {
    debug_print("Err duplicate obj %ld (%ld) coord %ld (%ld) face %ld (%ld)", (long)objects, 4999L,
                (long)coords, 48999L, (long)faces, 40999L);
    status_line_message("cant duplicate...");
    return -1;
  }
  // Objects 0 and 1 stay reserved, also in an emptied world.
  if (Nof_Universe_Object < 2) Nof_Universe_Object = 2;
  i32 o = static_cast<i32>(Nof_Universe_Object);
  copy_object_properties(o, source);
  Object_Copies[o] = 1;
  // These must follow the property copy and precede the run copies: copy_run_coordinates and
  // copy_run_faces take the destination's place from these fields.
  Object_First_Coord[o] = static_cast<i32>(Nof_Universe_Coordinate);
  Object_First_Face[o] = static_cast<i32>(Nof_Universe_Face);
  Nof_Universe_Coordinate += Object_Nof_Coord[source];
  Nof_Universe_Face += Object_Nof_Face[source];
  Nof_Universe_Object += 1;
  name_from_source(o, source);
  // Only the real entries are copied here. add_color_average_face handles the average entry for
  // the new object afterwards, when its faces and coordinates are in place.
  copy_run_coordinates(o, source, Object_Nof_Coord[source]);
  copy_run_faces(o, source, Object_Nof_Face[source]);
  add_color_average_face(o);
  transform_object(o);
  Object_Child_Transformed[o] = 0;
  Object_Transformed[o] = 0;
  Object_Projected[o] = 0;
  Object_Active[o] = 1;
  return o;
}

i32 copy_multiple_object(i16 parent, i32 source) {
  if (!valid_object(source)) return 0;
  // The whole tree must fit before the first slot is written.
  i64 objects = count_subtree_objects(source);
  i64 faces = count_subtree_faces(source);
  i64 coords = count_subtree_coords(source);
  // The last slot of the tree may be 4998 at most. From cursor 4990, nine objects end at 4998 and
  // are accepted, while ten would end at 4999 and are refused. The cursor is left unchanged by a
  // refusal.
  if (objects >= MAX_TREE_VISITS || Copy_Next_Object < 0 ||
      (i64)Copy_Next_Object + objects - 1 > LAST_COPY_SLOT - 1 || Copy_Next_Face < 0 ||
      (i64)Copy_Next_Face + faces > MAX_FACES || Copy_Next_Coord < 0 ||
      (i64)Copy_Next_Coord + coords > MAX_COORDINATES) {
    debug_print("Err copy tree of obj %ld: %ld objects from %ld, %ld faces from %ld, %ld coord from %ld",
                (long)source, (long)objects, (long)Copy_Next_Object, (long)faces,
                (long)Copy_Next_Face, (long)coords, (long)Copy_Next_Coord);
    return 0;
  }
  i32 visits = 0;
  return copy_tree_walk(parent, source, &visits);
}

// The destination's existing first face and first coordinate decide where the whole tree's
// geometry goes, so they must be set beforehand. After a complete copy the cursor stands behind
// the last object.
i32 copy_object_tree(i32 destination, i32 source) {
  if (!valid_object(destination)) return 0;
  Copy_Next_Object = destination;
  Copy_Next_Face = Object_First_Face[destination];
  Copy_Next_Coord = Object_First_Coord[destination];
  return copy_multiple_object(ROOT_PARENT, source);
}

// Cuts the universe behind the highest object listed in row 2 and sets all three pool counts to
// match. It trusts the type lists as they are, so they must describe the present universe.
void trim_object_world() {
  const Type_Object_Row &row = Type_Object_List[2];
  u32 count = row.Count > TYPE_LIST_ENTRIES ? TYPE_LIST_ENTRIES : row.Count;
  // The count is one more than the last kept index: if the row ends with object 41, 42 slots
  // remain. An empty row gives 0, which resets the pools to their first object positions.
  u32 objects = count >= 1 ? row.Object[count - 1] + 1 : 0;
  if (objects > MAX_OBJECTS) objects = 0;
  Nof_Universe_Object = objects;
  First_System_Object = objects;
  if (objects == 0) {
    Nof_Universe_Coordinate = FIRST_OBJECT_COORDINATE;
    Nof_Universe_Face = FIRST_OBJECT_FACE;
    return;
  }
  i32 l = static_cast<i32>(objects - 1);
  // The end of the last object's run plus its average entry, then clamped between the first object
  // position and the pool size.
  i64 coords = (i64)Object_First_Coord[l] + Object_Nof_Coord[l] + 1;
  i64 faces = (i64)Object_First_Face[l] + Object_Nof_Face[l] + 1;
  Nof_Universe_Coordinate = static_cast<u32>(coords < FIRST_OBJECT_COORDINATE ? FIRST_OBJECT_COORDINATE
                                             : coords > MAX_COORDINATES ? MAX_COORDINATES : coords);
  Nof_Universe_Face = static_cast<u32>(faces < FIRST_OBJECT_FACE ? FIRST_OBJECT_FACE
                                       : faces > MAX_FACES ? MAX_FACES : faces);
}

// The lengths come from the caller, not from the object's counts, so a run can be cleared before
// its object has any. Clearing stops at the edge of a pool.
void clear_object_geometry(i32 object, i32 faces, i32 coordinates) {
  if (!valid_object(object)) return;
  i64 first_coord = Object_First_Coord[object];
  for (i64 k = 0; k < coordinates; ++k) {
    if (first_coord + k < 0 || first_coord + k >= MAX_COORDINATES) break;
    reset_coordinate(static_cast<i32>(first_coord + k));
  }
  i64 first_face = Object_First_Face[object];
  for (i64 k = 0; k < faces; ++k) {
    if (first_face + k < 0 || first_face + k >= MAX_FACES) break;
    init_polygon(&Universe_Face[first_face + k]);
    // Set after init_polygon, so that nothing it writes can replace the owner.
    Universe_Face[first_face + k].Owner = static_cast<i16>(object);
  }
}

void set_face_owners(i32 object) {
  if (!valid_object(object)) return;
  i64 first = Object_First_Face[object];
  for (i64 k = 0; k < Object_Nof_Face[object]; ++k) {
    if (first + k < 0 || first + k >= MAX_FACES) break;
    Universe_Face[first + k].Owner = static_cast<i16>(object);
  }
}

// The radius is the largest distance of a local coordinate from the object's origin. The average
// entry is not measured.
void compute_object_radius(i32 object) {
  if (!valid_object(object)) return;
  // Starting at 1 keeps the radius above zero for an object without coordinates or with all of
  // them at the origin.
  i32 r = 1;
  i64 first = Object_First_Coord[object];
  for (i64 k = 0; k < Object_Nof_Coord[object]; ++k) {
    if (first + k < 0 || first + k >= MAX_COORDINATES) break;
    const i32 *p = Local_Coordinate[first + k];
    i32 d = length3(p[0], p[1], p[2]);
    if (d > r) r = d;
  }
  Write_Rayon[object] = r;
  Object_Original_Rayon[object] = r;
}

// Puts the shared state back to its start values: settings, pools, objects, waypoints, camera,
// windows and tasks. Anything loaded or built earlier is lost.
void reset_universe() {
  for (i32 &v : Setup) v = 0;
  // Needed first: the object defaults and the camera and view matrices below are copied from
  // Identity_Matrix.
  build_identity_matrix();
  build_distance_table();

  Joystick_Range = 0;
  Frame_No = 0;
  Language = 0;
  Color_Cycling_Changed = 0;
  Mouse_Available = 0;
  Joystick_Present = 0;
  Target_Distance = 0;
  Scene_Mission_Title[0] = 0;
  for (char *title : Scene_Fleet_Title) title[0] = 0;
  Pitch_Offset = Yaw_Offset = 0;
  set_field_of_view(1000);

  for (i32 i = 0; i < MAX_FACES; ++i) {
    Face_Draw_List[i] = nullptr;
    Face_Draw_Depth[i] = 0;
  }
  // Only the counts are cleared. Row 0's count doubles as the number of stars, so no stars are
  // left either.
  for (Type_Object_Row &row : Type_Object_List) row.Count = 0;
  for (i32 &o : Visible_Object_List) o = 0;

  for (i32 c = 0; c < MAX_COORDINATES; ++c) {
    for (i32 k = 0; k < 3; ++k) {
      Local_Coordinate[c][k] = 0;
      Universe_Coordinate[c][k] = 0;
    }
    Coordinate_Screen_X[c] = Coordinate_Screen_Y[c] = 0;
    Coordinate_View_X[c] = Coordinate_View_Y[c] = Coordinate_View_Z[c] = 0;
    Vertex_Rhw[c] = 0;
  }
  Nof_Universe_Coordinate = FIRST_OBJECT_COORDINATE;

  for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);

  for (Waypoint_Record &w : Waypoint) w.X = w.Y = w.Z = w.Speed = 0;

  Nof_Universe_Object = 0;
  reset_menu3d();
  for (Face &f : Universe_Face) init_polygon(&f);

  Pending_Steps.store(0);
  Nof_Universe_Face = FIRST_OBJECT_FACE;
  Nof_Face_Draw = 0;
  First_System_Object = 0;
  Nof_Visible_Object = 0;
  View_Distance = 4;
  Work_Vector[0] = Work_Vector[1] = Work_Vector[2] = 0;
  for (i32 k = 0; k < 3; ++k) View_Position[k] = 0;
  Camera_X = Camera_Y = Camera_Z = 0;

  for (i32 k = 0; k < 9; ++k) {
    Camera_Matrix[k] = Identity_Matrix[k];
    View_Matrix[k] = View_Offset_Matrix[k] = Identity_Matrix[k];
  }

  load_trig_tables();

  for (Window &w : Window_Table) {
    w.Border = 0;
    w.X = w.Y = w.Width = w.Height = 0;
    w.Center_X = w.Center_Y = 0;
    w.Left = w.Top = w.Right = w.Bottom = 0;
    w.Active = 0;
  }
  Current_Window = &Window_Table[0];

  clear_background_tasks();
}
