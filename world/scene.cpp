/*
 * Reads a text scene into the global object and waypoint tables, and writes those tables back out
 * as text. Loading runs in two stages: a token loop passes each keyword to a switch that fills the
 * table row of the current entry, then a finishing pass loads models, makes copies, links parents,
 * converts orbits and relights. The second stage needs the final object count, so references to
 * later entries are settled there. The tokenizer's current token is shared state that the readers
 * advance in turn. Once the quit flag is seen, loading stops early and leaves the scene
 * unfinished.
 */
#include "world/scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/angles.h"
#include "core/datafile.h"
#include "core/fixed.h"
#include "core/iolib.h"
#include "core/objtypes.h"
#include "core/strings.h"
#include "core/tokens.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/lighting.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/worldfile.h"

// Holds 30 characters at most: read_keyword refuses a title of 31 or more and keeps the previous
// text.
char Scene_Mission_Title[32];
// One row per fleet number 0..15, each with room for 12 characters and the terminator.
char Scene_Fleet_Title[16][13];

// Counts OBJECT keywords, not objects: an entry refused for lack of room counts too, and copies do
// not. load_scene zeroes it before it looks for the file, so it reads 0 after a failed open.
i32 Scene_Entries_Read = 0;

namespace {

// Upper bound for Nof_Waypoint while a scene is read, so the highest index filled is 670.
constexpr i32 LAST_SCENE_WAYPOINT = 671;

// Progress of one load_scene call. Current and the three waypoint fields belong to one entry and
// are reset by start_entry; the other two last for the whole file.
struct Scene_Reader {
  i32 Current;          // object of the entry being read
  // Tells load_scene whether entry keywords have a row to write to, and finish_scene whether a
  // last entry is still uncounted.
  bool Seen_Object;
  // Carried from one WAYPOINTS line to the next within an entry, so an orbit line without SPEED
  // takes the speed of an earlier line.
  i32 Last_Waypoint_Speed;
  i32 Use_Count;        // "USE" waypoints read in this entry
  i32 Route_Count;      // waypoints this entry's lines added so far
  // Game_Time at the last process_windows call.
  u32 Last_Pump;
};

// Makes the equals sign optional: "TYPE=X" and "TYPE X" both leave X as the current token. One
// sign is skipped, not a run of them.
void next_value_token() {
  next_token();
  if (Token_Type == TOKEN_EQUAL) next_token();
}

// The last argument is the size in bytes of one element and must match the variable's type. The
// initial 0 is the result when the list reader stores nothing.
i32 read_i32() {
  i32 v = 0;
  read_numeric_list(&v, 1, 4);
  return v;
}

// Same as read_i32 with one-byte storage; callers with a narrower range, such as fleet or weapon,
// check it themselves.
u8 read_u8() {
  u8 v = 0;
  read_numeric_list(&v, 1, 1);
  return v;
}

// Two-byte form, used for PARENT, where negative values have a meaning.
i16 read_i16() {
  i16 v = 0;
  read_numeric_list(&v, 1, 2);
  return v;
}

// Scene files give times in milliseconds, the tables hold ticks at 91 a second. 1000 gives 91, and
// 500 gives 45 because 45.5 is cut. The product is taken in 64 bits since it would overflow 32
// bits above about 23.5 million ms.
i32 ms_to_ticks(i32 ms) {
  i64 t = (i64)ms * 91 / 1000;   // C++ division already rounds toward zero
  return (i32)t;
}

// Opposite direction, for save_scene, rounded to the nearest millisecond: 45 ticks are 494.5 ms
// and are written as 495.
i32 ticks_to_ms(i32 ticks) { return (i32)std::floor((f64)ticks * 1000.0 / 91.0 + 0.5); }

// Three floats, each after an optional "=": component k = value x scale,
// rounded; an integer or other token leaves it unchanged.
void read_float_triple(i16 *out, f64 scale, bool limit) {
  // A skipped component still uses up its token, so the next one keeps its place.
  for (i32 k = 0; k < 3; k++) {
    next_value_token();
    if (Token_Type != TOKEN_FLOAT) continue;
    // Adding 0.5 before floor rounds to nearest: an ambient of 0.5 gives 255.5, stored as 256.
    f64 v = std::floor((f64)Token_Float * scale + 0.5);
    // The clamp comes before the cast because converting a float outside the i16 range is
    // undefined. Ambient is held to 0..511, light colour just to what an i16 can hold.
    if (limit) v = v < 0 ? 0 : (v > 511 ? 511 : v);
    else v = v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
    out[k] = (i16)v;
  }
}

// True for an object already read, the current entry included. Rows 0 and 1 are reserved, and the
// -1 that read_waypoints uses for a bad number fails the first test.
bool entry_in_scene(i32 o, i32 current) { return o >= 2 && o <= current && o < MAX_OBJECTS; }

// Room for n more waypoints in the table and in the entry's route (its
// count is one byte); a line that does not fit adds nothing.
bool route_has_room(const Scene_Reader &r, i64 n) {
  // Both limits are tested before anything is stored, in 64 bits so that a huge USE count cannot
  // wrap. With 250 waypoints in the route, a line asking for 6 is refused and one asking for 5
  // fits.
  if ((i64)Nof_Waypoint + n <= LAST_SCENE_WAYPOINT && r.Route_Count + n <= 255) return true;
  debug_log("WAYPOINTS at line %ld: no room for %ld more waypoints (%lu in use)", (long)Token_Line, (long)n,
            (unsigned long)Nof_Waypoint);
  return false;
}

// The WAYPOINTS lines of one entry make one run of the waypoint table: the
// first line that adds a waypoint fixes the run's start and the object's
// position, every line extends it.
void read_waypoints(Scene_Reader &r) {
  i32 cur = r.Current;
  // Only the pending attack gives way to the route; a strategy set by an earlier keyword such as
  // ORBIT stays.
  if (Object_Strategy[cur] == STRATEGY_PENDING_ATTACK) Object_Strategy[cur] = STRATEGY_WAYPOINTS;
  // Until a waypoint has been added the run would start at the table's next free row; later lines
  // keep the start already stored for the object.
  const i32 first = r.Route_Count == 0 ? (i32)Nof_Waypoint : Object_First_Waypoint[cur];
  bool orbit = false;
  // Stays 0 when the line is refused or malformed, which makes the rest of the function leave the
  // route alone.
  i32 added = 0, centre = 0;
  i32 plane[9];
  // The orbit plane starts unrotated, so without ROTATE the circle lies in the X-Z plane.
  for (i32 k = 0; k < 9; k++) plane[k] = Identity_Matrix[k];
  next_value_token();
  if (Token_Type == TOKEN_INTEGER) {
    i32 yz[2] = {0, 0};
    i32 x = Token_Integer;
    // X was already consumed as the token that chose this branch, so two numbers remain. They are
    // read before the room test so that a refused line is still consumed.
    read_numeric_list(yz, 2, 4);
    if (route_has_room(r, 1)) {
      Waypoint_Record &w = Waypoint[Nof_Waypoint++];
      w.X = x;
      w.Y = yz[0];
      w.Z = yz[1];
      added = 1;
    }
  } else if (Token_Type == KW_AROUND_OBJECT) {
    i32 k = read_i32();
    i32 u = 0;
    next_token();
    if (Token_Type == KW_USE) {
      u = read_i32();
      next_value_token();
      if (Token_Type == KW_ROTATE) {
        i32 ab[2] = {0, 0};
        read_numeric_list(ab, 2, 4);
        rotate_matrix(plane, ab[0], 0, ab[1]);
      }
    }
    // Object numbers in the file count from 1 within the scene: with First_System_Object 2, number
    // 3 is row 4. The 64-bit sum keeps an extreme number from wrapping into the valid range.
    i64 wanted = (i64)First_System_Object + k - 1;
    centre = wanted >= 0 && wanted < MAX_OBJECTS ? (i32)wanted : -1;
    // The centre must have been read by now, because its position and radius are used below; a
    // later entry is refused.
    if (!entry_in_scene(centre, cur)) {
      status_error_message("Orbit object %ld outside the scene at line %ld ", (long)k, (long)Token_Line);
    } else if (u > 0 && route_has_room(r, u)) {
      // Only reserves the rows. They are filled further down, once a SPEED on the same line has
      // been read.
      Nof_Waypoint += (u32)u;
      added = u;
      orbit = true;
    }
  }
  next_token();
  if (Token_Type == KW_SPEED) {
    next_value_token();
    if (Token_Type == TOKEN_INTEGER) {
      r.Last_Waypoint_Speed = Token_Integer;
      // Goes to the line's last row, which is its only row for a plain waypoint; the orbit loop
      // below gives the speed to its whole circle.
      if (added > 0) Waypoint[Nof_Waypoint - 1].Speed = Token_Integer;
      // The object's own desired speed follows these lines until an orbit line has added
      // waypoints. Use_Count rises only after this test, so the first orbit line's speed still
      // counts.
      if (r.Use_Count == 0) Object_Desired_Speed[cur] = Token_Integer;
    }
  }
  if (orbit) {
    r.Use_Count += added;
    // Spreads the points evenly over a full turn at three times the centre's Object_Rayon. With
    // USE 4 and no rotation they lie at +X, +Z, -X and -Z. The division is reached only when added
    // is at least 1.
    f32 step = (f32)(6.2831853071794 / added);
    f32 radius = 3.0f * (f32)Object_Rayon[centre];
    f32 a0 = 0.0f;
    for (i32 j = 0; j < added; j++) {
      Work_Vector[0] = (i32)(std::cos(a0) * radius);
      Work_Vector[1] = 0;
      Work_Vector[2] = (i32)(std::sin(a0) * radius);
      // Takes its input from Work_Vector and leaves the result there, so the three components must
      // be set again for each point.
      rotate_vector(plane);
      Waypoint_Record &w = Waypoint[Nof_Waypoint - added + j];
      // The sum is formed in 64 bits, then cut to the table's 32.
      w.X = (i32)((i64)Work_Vector[0] + Object_Position[centre][0]);
      w.Y = (i32)((i64)Work_Vector[1] + Object_Position[centre][1]);
      w.Z = (i32)((i64)Work_Vector[2] + Object_Position[centre][2]);
      w.Speed = r.Last_Waypoint_Speed;
      a0 += step;
    }
  }
  if (added == 0) return;
  // The object is placed on its first waypoint. Later lines only lengthen the run, so they must
  // not move it.
  if (r.Route_Count == 0) {
    Object_First_Waypoint[cur] = first;
    const Waypoint_Record &w = Waypoint[first];
    Write_Position[cur][0] = w.X;
    Write_Position[cur][1] = w.Y;
    Write_Position[cur][2] = w.Z;
  }
  r.Route_Count += added;
  // Fits a byte because route_has_room caps the route at 255.
  Object_Nof_Waypoint[cur] = (u8)r.Route_Count;
  Object_Last_Waypoint[cur] = first + r.Route_Count - 1;
  // The object already stands on the first waypoint, so it heads for the second if there is one.
  // For a run starting at 10 with three points, first is 10, last 12 and current 11.
  Object_Current_Waypoint[cur] = r.Route_Count > 1 ? first + 1 : first;
}

// Reads a count of 1..7 and then that many quoted names, turned into object indices. Only entries
// before the current one can be named.
void read_generated_list(i32 cur) {
  i32 count = read_u8();
  if (count < 1 || count > 7) {
    // A bad count leaves a usable one-item list that points at object 2, and the names that follow
    // are not read here.
    Object_Nof_Generated_Object[cur] = 1;
    Generated_Object_List[cur][0] = 2;
    status_error_message("too many object in object list %ld (max %ld) at line %ld ", (long)count, 7L,
                         (long)Token_Line);
    return;
  }
  Object_Nof_Generated_Object[cur] = (u8)count;
  for (i32 k = 0; k < count; k++) {
    next_value_token();
    if (Token_Type != TOKEN_STRING) {
      status_error_message("string not found in object list at line %ld ", (long)Token_Line);
      // The slot keeps its former value, but the loop goes on so that the later names land in
      // their own slots.
      continue;
    }
    // 0 can stand for "not found" because the search starts at 2. Case is ignored and the lowest
    // matching index wins, objects from before this scene included.
    i32 found = 0;
    for (i32 o = 2; o < cur && !found; o++)
      if (strcasecmp(Object_Name[o], Token_String) == 0) found = o;
    if (found) Generated_Object_List[cur][k] = (i16)found;
    else status_error_message("object '%s' not found in object list at line %ld ", Token_String, (long)Token_Line);
  }
}

// Nof_Universe_Object is the index of the entry being read and rises only when the next OBJECT
// arrives. Starting at 2, the first entry is row 2 with the count still 2, the second raises it to
// 3. The last entry is therefore counted by finish_scene.
void start_entry(Scene_Reader &r) {
  next_value_token();
  Scene_Entries_Read++;
  if (r.Seen_Object) {
    // Keeps the count, and so the current index, at MAX_OBJECTS - 1 or below.
    if (Nof_Universe_Object >= (u32)MAX_OBJECTS - 1) status_error_message("Too many objects ");
    else Nof_Universe_Object++;
  }
  r.Seen_Object = true;
  r.Current = (i32)Nof_Universe_Object;
  r.Last_Waypoint_Speed = 0;
  r.Use_Count = 0;
  r.Route_Count = 0;
  // Must come before the name and the entry's other keywords, since it resets the row they write
  // to.
  init_object_defaults(r.Current);
  // The model is found by this name: a longer one is refused, not cut.
  if (strlen(Token_Text) > 8) {
    status_error_message("Object name '%s' too long at line %ld ", Token_Text, (long)Token_Line);
    // An empty name makes finish_scene report the object instead of looking for a model.
    Object_Name[r.Current][0] = 0;
  } else {
    snprintf(Object_Name[r.Current], 9, "%s", Token_Text);
  }
}

// One keyword of an entry or of the scene.
void read_keyword(Scene_Reader &r, u32 kind) {
  i32 cur = r.Current;
  i32 v3[4];
  switch (kind) {
    case KW_OBJECT: start_entry(r); break;
    case KW_CATEGORY:
      next_value_token();
      Object_Class[cur] = (u8)Token_Type;
      break;
    case KW_TYPE: {
      next_value_token();
      // The type counts only if it maps back to the very keyword that was read, so a keyword that
      // is not an object type cannot slip through.
      i32 type = keyword_to_object_type((i32)Token_Type);
      if (Token_Type < TOKEN_FIRST_KEYWORD || type < 0 || type >= NOF_OBJECT_TYPES ||
          object_type_to_keyword(type) != (i32)Token_Type) {
        // The keyword table is indexed only for a token within it; for other tokens the message
        // shows the text as read.
        const char *word = Token_Type < (u32)NOF_KEYWORD ? Keyword_Table[Token_Type] : Token_Text;
        if (Token_Type < TOKEN_FIRST_KEYWORD) word = Token_Text;
        status_error_message("Unknown object type '%s' at line %ld ", word, (long)Token_Line);
        break;
      }
      Object_Type_No[cur] = type;
      Object_Class[cur] = (u8)object_type_class(type);
      break;
    }
    case KW_COPIES: Object_Copies[cur] = read_u8(); break;
    case KW_MIN_Y: Object_Min_Y[cur] = read_i32(); break;
    case KW_RACE_POLE_NO: Object_Race_Pole_No[cur] = read_u8(); break;
    case KW_FLEET_POST_NO: Object_Fleet_Post_No[cur] = read_u8(); break;
    case KW_UNIT_TYPE: Object_Unit_Type[cur] = read_u8(); break;
    case KW_UNIT_NO: Object_Unit_No[cur] = read_u8(); break;
    case KW_FLEET_NO: {
      u8 fleet = read_u8();
      // Fleet numbers match the 16 rows of Scene_Fleet_Title; a larger one is reported and becomes
      // fleet 0.
      if (fleet > 15) {
        status_error_message("Fleet invalid %ld at line %ld ", (long)fleet, (long)Token_Line);
        fleet = 0;
      }
      Object_Fleet_No[cur] = fleet;
      break;
    }
    case KW_GENERATE_TEMPORARY_OBJECT: Object_Generate[cur] = read_u8(); break;
    case KW_GENERATE_CHILD: Object_Generate_Child[cur] = read_u8(); break;
    case KW_GENERATED_LIFE_ZONE_RELATIVE_TO_CAMERA: Generated_Life_Zone_Relative_To_Camera[cur] = read_u8(); break;
    // The delay and life times are converted to ticks here; quantities, speeds and coordinates are
    // stored as written.
    case KW_GENERATED_DELAY_MIN: Generated_Delay_Min[cur] = ms_to_ticks(read_i32()); break;
    case KW_GENERATED_DELAY_MAX: Generated_Delay_Max[cur] = ms_to_ticks(read_i32()); break;
    case KW_GENERATED_LIFE_TIME_MIN: Generated_Life_Time_Min[cur] = ms_to_ticks(read_i32()); break;
    case KW_GENERATED_LIFE_TIME_MAX: Generated_Life_Time_Max[cur] = ms_to_ticks(read_i32()); break;
    case KW_GENERATED_QTY_MIN: Generated_Qty_Min[cur] = read_i32(); break;
    case KW_GENERATED_QTY_MAX: Generated_Qty_Max[cur] = read_i32(); break;
    case KW_GENERATED_AT_ONCE: Generated_At_Once[cur] = read_i32(); break;
    case KW_GENERATED_SPEED_MIN: Generated_Speed_Min[cur] = read_i32(); break;
    case KW_GENERATED_SPEED_MAX: Generated_Speed_Max[cur] = read_i32(); break;
    case KW_GENERATED_ACCELERATION_MIN: Generated_Acceleration_Min[cur] = read_i32(); break;
    case KW_GENERATED_ACCELERATION_MAX: Generated_Acceleration_Max[cur] = read_i32(); break;
    case KW_GENERATED_COORD_SCALE_X_MIN: Generated_Coord_Scale_X_Min[cur] = read_i32(); break;
    case KW_GENERATED_COORD_SCALE_Y_MIN: Generated_Coord_Scale_Y_Min[cur] = read_i32(); break;
    case KW_GENERATED_COORD_SCALE_X_MAX: Generated_Coord_Scale_X_Max[cur] = read_i32(); break;
    case KW_GENERATED_COORD_SCALE_Y_MAX: Generated_Coord_Scale_Y_Max[cur] = read_i32(); break;
    case KW_GENERATED_COORD_MIN: read_numeric_list(Generated_Coord_Min[cur], 3, 4); break;
    case KW_GENERATED_COORD_MAX: read_numeric_list(Generated_Coord_Max[cur], 3, 4); break;
    case KW_GENERATED_MATRIX_ANGLE_MIN: read_numeric_list(Generated_Matrix_Angle_Min[cur], 3, 4); break;
    case KW_GENERATED_MATRIX_ANGLE_MAX: read_numeric_list(Generated_Matrix_Angle_Max[cur], 3, 4); break;
    case KW_GENERATED_THRUST_ANGLE_MIN: read_numeric_list(Generated_Thrust_Angle_Min[cur], 3, 4); break;
    case KW_GENERATED_THRUST_ANGLE_MAX: read_numeric_list(Generated_Thrust_Angle_Max[cur], 3, 4); break;
    case KW_GENERATED_LIFE_ZONE_MIN: read_numeric_list(Generated_Life_Zone_Min[cur], 3, 4); break;
    case KW_GENERATED_LIFE_ZONE_MAX: read_numeric_list(Generated_Life_Zone_Max[cur], 3, 4); break;
    case KW_GENERATED_SCALE_MIN: read_numeric_list(Generated_Scale_Min[cur], 3, 4); break;
    case KW_GENERATED_SCALE_MAX: read_numeric_list(Generated_Scale_Max[cur], 3, 4); break;
    case KW_GENERATED_OBJECT_LIST: read_generated_list(cur); break;
    case KW_PARENT: {
      i16 p = read_i16();
      // A negative parent counts back from this entry: -2 in entry 10 means object 8. ROOT_PARENT
      // is exempt and kept as it is. The range is checked in finish_scene, when the number of
      // objects is known.
      if (p < 0 && p != ROOT_PARENT) p = (i16)(cur + p);
      Object_Parent[cur] = p;
      break;
    }
    case KW_SCALE_VARY: Object_Scale_Vary[cur] = read_u8(); break;
    case KW_SCALE_ADSR_TIME:
      read_numeric_list(Object_Scale_Adsr_Time[cur], 5, 4);
      for (i32 &t : Object_Scale_Adsr_Time[cur]) t = ms_to_ticks(t);
      break;
    // Fifteen values make five rows of three axes, one row for each of the five times.
    case KW_SCALE_ADSR_VALUE: read_numeric_list(Object_Scale_Adsr_Value[cur], 15, 2); break;
    case KW_TO_BLAST: Object_To_Save[cur] = 0; break;
    case KW_TO_SAVE: Object_To_Save[cur] = 1; break;
    case KW_TO_IGNORE: Object_To_Save[cur] = 2; break;
    case KW_TARGET: {
      i32 k = read_i32();
      // Negative means no target; otherwise numbers count from 1 within the scene, as for orbit
      // centres. Only the table size is checked here because the target may be a later entry.
      i64 target = k < 0 ? 0 : (i64)First_System_Object + k - 1;
      if (target != 0 && !(target >= 2 && target < MAX_OBJECTS)) {
        status_error_message("Target %ld outside the scene at line %ld ", (long)k, (long)Token_Line);
        break;
      }
      Object_Target[cur] = (i32)target;
      // Type 24 keeps its strategy, so TYPE has to come before TARGET for this test to see it.
      if (Object_Type_No[cur] != 24) Object_Strategy[cur] = STRATEGY_DOGFIGHT;
      break;
    }
    // Takes three angles and then the step. The matrix is rebuilt from identity so that a repeated
    // line does not add to the earlier rotation. The body to circle comes from PARENT, which
    // finish_scene turns into the orbit centre.
    case KW_ORBIT:
      Object_Strategy[cur] = STRATEGY_ORBIT;
      read_numeric_list(Object_Orbit[cur], 3, 4);
      for (i32 k = 0; k < 9; k++) Object_Orbit_Matrix[cur][k] = Identity_Matrix[k];
      rotate_matrix(Object_Orbit_Matrix[cur], Object_Orbit[cur][0], Object_Orbit[cur][1], Object_Orbit[cur][2]);
      Object_Orbit_Step[cur] = read_i32();
      break;
    case KW_WAYPOINTS: read_waypoints(r); break;
    case KW_SPEED: {
      i32 s = read_i32();
      Object_Speed[cur] = Object_Desired_Speed[cur] = s;
      // A moving object needs a turn rate; 100 is filled in only where none is set, so a
      // MAX_TURN_ANGLE before or after this line wins if it is not zero.
      if (s > 0 && Object_Max_Turn_Angle[cur] == 0) Object_Max_Turn_Angle[cur] = 100;
      break;
    }
    case KW_THRUST:
      read_numeric_list(v3, 3, 4);
      Object_Thrust_Pitch[cur] = v3[0];
      Object_Thrust_Yaw[cur] = v3[1];
      Object_Thrust_Roll[cur] = v3[2];
      // An all-zero THRUST line changes neither strategy nor turn angle, which lets save_scene
      // write the line for every object.
      if (v3[0] || v3[1] || v3[2]) {
        if (Object_Max_Turn_Angle[cur] == 0) Object_Max_Turn_Angle[cur] = 100;
        Object_Strategy[cur] = STRATEGY_DEBRIS;
      }
      break;
    case KW_SHADING: Object_Shading[cur] = read_u8(); break;
    case KW_RENDER: Object_Render[cur] = read_i32(); break;
    case KW_TRANSLATE: read_numeric_list(Write_Position[cur], 3, 4); break;
    case KW_ROTATE:
      read_numeric_list(v3, 3, 4);
      Object_Desired_Pitch[cur] = v3[0];
      Object_Desired_Yaw[cur] = v3[1];
      Object_Desired_Roll[cur] = v3[2];
      break;
    case KW_SCALE: read_numeric_list(Object_Scale[cur], 3, 4); break;
    case KW_CONVEX: Object_Convex[cur] = 1; break;
    case KW_COMPLEX: Object_Convex[cur] = 0; break;
    case KW_MAX_BANK_ANGLE:
      Object_Max_Bank_Angle[cur] = read_i32();
      // Converted in place from degrees to the program's angle unit, like each of the four firing
      // angles.
      degrees_to_angle(&Object_Max_Bank_Angle[cur]);
      break;
    case KW_FIRING_ANGLES:
      read_numeric_list(Object_Firing_Angles[cur], 4, 4);
      for (i32 &a : Object_Firing_Angles[cur]) degrees_to_angle(&a);
      break;
    case KW_MAX_TURN_ANGLE: Object_Max_Turn_Angle[cur] = read_i32(); break;
    case KW_ENERGY: Object_Max_Energy[cur] = Object_Energy[cur] = read_i32(); break;
    case KW_MAX_SPEED: {
      i32 s = read_i32();
      Object_Max_Speed[cur] = s;
      if (s > 0) {
        // Every speed step starts at the full maximum. The class test below reads what TYPE or
        // CATEGORY has set so far.
        for (i32 &step : Object_Speed_Step[cur]) step = s;
        if (Object_Class[cur] != 9 && Object_Max_Turn_Angle[cur] == 0) Object_Max_Turn_Angle[cur] = 100;
      }
      break;
    }
    case KW_ACCELERATION: Object_Acceleration[cur] = Object_Acceleration_Limit[cur] = read_i32(); break;
    case KW_WEAPON: {
      u8 w = read_u8();
      Object_Weapon[cur] = w;
      // Weapons run from 0 to 24; a larger number falls back to weapon 0 and slot 0.
      if (w >= 25) {
        debug_print("ERROR, OBJ '%s' WEAPON MUST BE BETWEEN 0 and %ld ", Object_Name[cur], 24L);
        Object_Weapon[cur] = 0;
        Object_Weapon_Slot[cur] = 0;
      }
      break;
    }
    case KW_MOTOR_TYPE: {
      u8 t = read_u8();
      // 0..7 are kept, a larger number becomes 99.
      Object_Motor_Type[cur] = t > 7 ? 99 : t;
      break;
    }
    case KW_MOTOR_FREQUENCY: {
      i32 f = read_i32();
      Object_Motor_Frequency[cur] = (u16)((f < 200 || f > 20000) ? 2000 : f);
      break;
    }
    case KW_MOTOR_FREQ_RANGE: {
      i32 range = read_i32();
      // Judged by its sum with the frequency, so MOTOR_FREQUENCY must come first. At 14000 a range
      // of 500 is kept, while 2000 gives 16000, above 15000, and is replaced by 1000.
      i64 sum = (i64)Object_Motor_Frequency[cur] + range;
      Object_Motor_Freq_Range[cur] = (u16)((sum < 2000 || sum > 15000) ? 1000 : range);
      break;
    }
    case KW_LIGHT_COLOR: read_float_triple(Object_Light_Color[cur], 31.0, false); break;
    case KW_LIGHT_RENDERING: Object_Light_Rendering[cur] = read_u8(); break;
    case KW_LIGHT_RADIUS: Object_Light_Radius[cur] = read_i32(); break;
    case KW_AMBIENT:
      read_float_triple(Object_Ambient[cur], 511.0, true);
      // The base copy takes all three components, also those the line left unchanged.
      for (i32 k = 0; k < 3; k++) Object_Base_Ambient[cur][k] = Object_Ambient[cur][k];
      break;
    case KW_TIME_LIMIT: Time_Limit = read_i32(); break;
    case KW_MISSION_TITLE: {
      next_value_token();
      size_t len = strlen(Token_String);
      if (Token_Type != TOKEN_STRING || len >= 31)
        status_error_message("Error on mission title string type=%ld size=%ld ...", (long)Token_Type, (long)len);
      else
        snprintf(Scene_Mission_Title, sizeof Scene_Mission_Title, "%s", Token_String);
      break;
    }
    case KW_FLEET_TITLE: {
      i32 fleet = read_i32();
      next_value_token();
      if (fleet < 0 || fleet > 15) status_error_message("Error on Fleet Title No...");
      else if (Token_Type != TOKEN_STRING || strlen(Token_String) >= 13)
        status_error_message("Error on fleet title string...");
      else
        snprintf(Scene_Fleet_Title[fleet], sizeof Scene_Fleet_Title[fleet], "%s", Token_String);
      break;
    }
    // The name is checked for its token type but not stored.
    case KW_MUSIC:
      next_value_token();
      if (Token_Type != TOKEN_IDENTIFIER && Token_Type != TOKEN_STRING)
        status_error_message("Error : [music name].  Please reinstall software.");
      break;
    case KW_MUSIC_LOOP: read_numeric_list(v3, 2, 4); break;
    // These values are read and dropped, so that the scan resumes behind them.
    case KW_GAME_TYPE:
    case KW_LIFE:
    case KW_FLEET_POST_TYPE:
    case KW_FLEET_POST_STYLE: read_i32(); break;
    default: break;
  }
}

// Turns the rows read into a working scene. The order is binding: geometry before copying, copying
// before the final count is taken, and all links before orbits are converted. It returns midway if
// the quit flag is set.
void finish_scene(bool seen_object) {
  if (seen_object) {
    if (Nof_Universe_Object >= (u32)MAX_OBJECTS - 1) status_error_message("Too many objects ");
    else Nof_Universe_Object++;
  }
  const i32 first = (i32)First_System_Object;
  for (i32 o = first; o < (i32)Nof_Universe_Object; o++) {
    Object_Transformed[o] = 0;
    if (Quit_Flag == 1) return;
    char name[16];
    snprintf(name, sizeof name, "%s", Object_Name[o]);
    // A model that fails to load is reported and the object stays in the table, so indices held by
    // other entries remain right.
    if (name[0] && read_object_file(o, name) == 1) setup_object_geometry(o, name);
    else status_error_message("Unable to load object '%s'", name);
  }
  for (i32 o = first; o < (i32)Nof_Universe_Object; o++) {
    if (Object_Copies[o] > 1) {
      // COPIES counts the original too: 3 makes two duplicates. The outer loop rereads the object
      // count and so reaches the new rows as well; setting their count to 1 keeps them from being
      // copied again.
      for (i32 k = 1; k < Object_Copies[o]; k++) {
        debug_print("   duplicating '%s' NofObject %ld ", Object_Name[o], (long)Nof_Universe_Object);
        if (Quit_Flag == 1) return;
        i32 copy = duplicate_object(o);
        if (copy < 0) break;
        Object_Copies[copy] = 1;
      }
      Object_Copies[o] = 1;
    }
  }
  // Taken after copying, so the duplicates are linked and relit too.
  const i32 n = (i32)Nof_Universe_Object;
  for (i32 o = first; o < n; o++) {
    // Child lists are rebuilt from Object_Parent below, so they must start empty.
    Object_Nof_Child[o] = 0;
    for (i16 &c : Object_Child[o]) c = 0;
  }
  // Targets may name a later entry; one past the scene's end is dropped.
  for (i32 o = first; o < n; o++)
    if (Object_Target[o] != 0 && Object_Target[o] >= n) {
      status_error_message("Target of object '%s' outside the scene...", Object_Name[o]);
      Object_Target[o] = 0;
    }
  // Static, so it holds values from an earlier scene; the loop below resets each row before it is
  // used.
  static bool linked[MAX_OBJECTS];
  for (i32 o = first; o < n; o++) {
    linked[o] = false;
    i32 p = Object_Parent[o];
    if (p == ROOT_PARENT) continue;
    if (p < 2 || p >= n) {
      // A parent outside the universe is dropped.
      status_error_message("Parent %ld of object '%s' outside the scene...", (long)p, Object_Name[o]);
      Object_Parent[o] = ROOT_PARENT;
      continue;
    }
    linked[o] = true;
    // An orbiting object is not entered in the parent's child list. Its offset is stored only for
    // the radius worked out further down.
    if (Object_Strategy[o] == STRATEGY_ORBIT) {
      for (i32 a = 0; a < 3; a++) Object_Translate[o][a] = Object_Position[o][a] - Object_Position[p][a];
    } else if (Object_Nof_Child[p] < MAX_CHILDREN) {
      Object_Child[p][Object_Nof_Child[p]++] = (i16)o;
      // Turns a position into an offset from the parent: a parent at X 100 and a child at 130 give
      // 30.
      for (i32 a = 0; a < 3; a++) Object_Translate[o][a] = Object_Position[o][a] - Object_Position[p][a];
    } else {
      status_error_message("Too many childs for object '%s'...", Object_Name[p]);
      Object_Parent[o] = ROOT_PARENT;
    }
    if (p > o)
      status_error_message("Child '%s' Forward reference of a parent object '%s'...", Object_Name[o], Object_Name[p]);
  }
  // A separate pass, so that no position is cleared before the offsets of all objects have been
  // taken.
  for (i32 o = first; o < n; o++)
    if (linked[o])
      for (i32 &v : Write_Position[o]) v = 0;
  for (i32 o = first; o < n; o++) {
    if (Object_Strategy[o] != STRATEGY_ORBIT || !linked[o]) continue;
    // The parent becomes the orbit centre and the object itself a root, with the length of its
    // offset as radius. The offset is then cleared, and a turn angle below 1 is raised to 1.
    Object_Orbit_Center[o] = Object_Parent[o];
    Object_Parent[o] = ROOT_PARENT;
    Object_Orbit_Radius[o] = approx_length3(Object_Translate[o][0], Object_Translate[o][1], Object_Translate[o][2]);
    for (i32 &v : Object_Translate[o]) v = 0;
    if (Object_Max_Turn_Angle[o] < 1) Object_Max_Turn_Angle[o] = 1;
  }
  build_type_object_lists();
  // Starts at 2, not at the scene's first object, so objects kept from before are relit along with
  // the new ones.
  relight_objects(2, n - 1);
}

}  // namespace

// Loads a scene behind the objects that trim_object_world keeps. A null name is treated as an
// empty one. The caller has to look at Quit_Flag afterwards, since a quit returns before the
// finishing pass is complete.
void load_scene(const char *name, i32 keep_images) {
  Scene_Entries_Read = 0;
  char file_name[260];
  snprintf(file_name, sizeof file_name, "%s", name ? name : "");
  set_extension(file_name, sizeof file_name, ".3d");
  char path[512];
  FILE *f = map_data_file_name(file_name, 1, path, sizeof path) ? fopen(path, "r") : nullptr;
  // Checked before the world is trimmed, so a missing file leaves the current objects and
  // waypoints as they were.
  if (!f) {
    status_error_message("file '%s' not found...", file_name);
    clear_last_row();
    return;
  }
  trim_object_world();
  // Objects 0 and 1 stay reserved even in an emptied world.
  if (Nof_Universe_Object < 2) Nof_Universe_Object = 2;
  // Base of the scene's own numbering: targets and orbit centres in the file are counted from
  // here, and finish_scene works from this index up.
  First_System_Object = Nof_Universe_Object;
  // Default for a file without a TIME_LIMIT line.
  Time_Limit = 20000;
  Nof_Waypoint = 0;
  if (keep_images == 0 && Program_Is_Game == 1) free_images_to_weap_mark();

  int version = 0;
  // The leading number is read in a first opening of the file; the file is then opened again in
  // binary mode for the tokenizer.
  if (fscanf(f, "%d", &version) != 1) version = 0;
  fclose(f);
  Scene_Reader r{};
  r.Current = (i32)Nof_Universe_Object;
  // A refused version or a failed second opening still reaches finish_scene, with no entry seen,
  // so the type lists and lighting are brought up to date for what remains.
  if (version != 9404 && version != 9310 && version != 9610) {
    status_error_message("can't load old version...");
  } else if (!(f = fopen(path, "rb"))) {
    status_error_message("Can't open...'%s'", file_name);
  } else {
    open_definition_file(f);
    rewind_definition_file();
    // Steps over the version number at the head of the file.
    next_token();
    r.Last_Pump = Game_Time.load(std::memory_order_relaxed);
    bool quit = false;
    for (;;) {
      u32 now = Game_Time.load(std::memory_order_relaxed);
      // Keeps the windows responsive during a long load. The unsigned difference also holds when
      // the timer wraps: from 0xFFFFFFF0 to 0x50 is 96.
      if (now - r.Last_Pump > 91) {
        r.Last_Pump = now;
        process_windows();
        if (Quit_Flag == 1) {
          quit = true;
          break;
        }
      }
      next_token();
      if (Token_Type == TOKEN_END_OF_FILE || Token_End_Of_File) break;
      // Keywords of an entry before the first OBJECT have no object yet.
      if (Token_Type == KW_OBJECT || r.Seen_Object || Token_Type == KW_TIME_LIMIT ||
          Token_Type == KW_MISSION_TITLE || Token_Type == KW_FLEET_TITLE || Token_Type == KW_MUSIC ||
          Token_Type == KW_MUSIC_LOOP || Token_Type == KW_GAME_TYPE)
        read_keyword(r, Token_Type);
      // Tested again because the flag may be raised while a keyword is handled, not just in
      // process_windows.
      if (Quit_Flag == 1) {
        quit = true;
        break;
      }
    }
    fclose(f);
    if (quit) return;
  }
  finish_scene(r.Seen_Object);
}

// Writes every object from row 0, using the keywords that read_keyword understands. The name is
// used as given, apart from its extension, without the data-file lookup that load_scene makes.
void save_scene(const char *name) {
  char file_name[260];
  snprintf(file_name, sizeof file_name, "%s", name ? name : "");
  cut_extension(file_name);
  // The 4 covers ".3d" and its terminator: a stem of 256 characters just fits in the 260 bytes.
  if (strlen(file_name) + 4 > sizeof file_name) return;
  strcat(file_name, ".3d");
  FILE *f = fopen(file_name, "w");
  if (!f) {
    status_error_message("Cannot open file '%s' for writing...", file_name);
    return;
  }
  // No music player keeps a current piece yet, so no "MUSIC" line.
  fprintf(f, "%ld\n", 9610L);
  fprintf(f, "%s=%ld\n", "TIME_LIMIT", (long)Time_Limit);
  fprintf(f, "\n");
  // Bounds the loop by the tables even if the count is larger.
  const i32 n = Nof_Universe_Object > (u32)MAX_OBJECTS ? MAX_OBJECTS : (i32)Nof_Universe_Object;
  for (i32 o = 0; o < n; o++) {
    char object_name[9];
    snprintf(object_name, sizeof object_name, "%s", Object_Name[o]);
    if (Object_Copies[o] > 1) fprintf(f, "%s=%s     COPIES=%ld\n", "OBJECT", object_name, (long)Object_Copies[o]);
    else fprintf(f, "%s=%s\n", "OBJECT", object_name);
    i32 row = object_type_to_keyword(Object_Type_No[o]);
    fprintf(f, "   %s=%s\n", "TYPE", row >= 0 && row < NOF_KEYWORD ? Keyword_Table[row] : "");
    // Undoes the scaling of the reader: 256 is written as 0.500978, which reads back as 256.
    fprintf(f, "   %s=%f %f %f\n", "AMBIENT", Object_Ambient[o][0] / 511.0, Object_Ambient[o][1] / 511.0,
            Object_Ambient[o][2] / 511.0);
    i32 p = Object_Parent[o];
    // An earlier parent is written as a negative distance, 8 seen from 10 as -2, and a later one
    // by its index. The reader tells the two apart by the sign.
    if (p != ROOT_PARENT) fprintf(f, "   %s=%ld\n", "PARENT", (long)(p < o ? p - o : p));
    fprintf(f, "   %s=%ld\n", "SHADING", (long)Object_Shading[o]);
    fprintf(f, "   %s=%ld\n", "RENDER", (long)Object_Render[o]);
    if (Object_Light_Rendering[o] != 3) {
      fprintf(f, "   %s=%ld\n", "LIGHT_RENDERING", (long)Object_Light_Rendering[o]);
      fprintf(f, "   %s=%f %f %f\n", "LIGHT_COLOR", Object_Light_Color[o][0] / 31.0, Object_Light_Color[o][1] / 31.0,
              Object_Light_Color[o][2] / 31.0);
      fprintf(f, "   %s=%ld\n", "LIGHT_RADIUS", (long)Object_Light_Radius[o]);
    }
    // One WAYPOINTS line a waypoint: read back, they make the same run.
    for (i32 k = 0; k < Object_Nof_Waypoint[o]; k++) {
      i64 w = (i64)Object_First_Waypoint[o] + k;
      // Stops at the first index outside the waypoint table, so a damaged run is cut short.
      if (w < 0 || w >= MAX_WAYPOINTS) break;
      const Waypoint_Record &wp = Waypoint[w];
      fprintf(f, "   %s=%ld %ld %ld %s=%ld\n", "WAYPOINTS", (long)wp.X, (long)wp.Y, (long)wp.Z, "SPEED",
              (long)wp.Speed);
    }
    // A linked object is written with its offset from the parent, a root object with its position.
    const i32 *t = p != ROOT_PARENT ? Object_Translate[o] : Object_Position[o];
    fprintf(f, "   %s=%ld %ld %ld \n", "TRANSLATE", (long)t[0], (long)t[1], (long)t[2]);
    fprintf(f, "   %s=%ld %ld %ld \n", "SCALE", (long)Object_Scale[o][0], (long)Object_Scale[o][1],
            (long)Object_Scale[o][2]);
    if (Object_Target[o] != 0) fprintf(f, "   %s=%ld\n", "TARGET", (long)Object_Target[o]);
    if (Object_Desired_Speed[o] != 0) fprintf(f, "   %s=%ld\n", "SPEED", (long)Object_Desired_Speed[o]);
    fprintf(f, "   %s=%ld %ld %ld\n", "ROTATE", (long)Object_Pitch[o], (long)Object_Yaw[o], (long)Object_Roll[o]);
    fprintf(f, "   %s=%d %d %d\n", "THRUST", (int)Object_Thrust_Pitch[o], (int)Object_Thrust_Yaw[o],
            (int)Object_Thrust_Roll[o]);
    fprintf(f, "   %s=%ld %ld %ld %ld\n", "FIRING_ANGLES", (long)Object_Firing_Angles[o][0],
            (long)Object_Firing_Angles[o][1], (long)Object_Firing_Angles[o][2], (long)Object_Firing_Angles[o][3]);
    fprintf(f, "   %s=%ld\n", "MIN_Y", (long)Object_Min_Y[o]);
    if (Object_Unit_No[o] != 255) fprintf(f, "   %s=%ld\n", "UNIT_NO", (long)Object_Unit_No[o]);
    if (Object_Unit_Type[o] != 255) fprintf(f, "   %s=%ld\n", "UNIT_TYPE", (long)Object_Unit_Type[o]);
    fprintf(f, "   %s=%ld\n", "FLEET_NO", (long)Object_Fleet_No[o]);
    fprintf(f, "   %s=%ld\n", "FLEET_POST_NO", (long)Object_Fleet_Post_No[o]);
    fprintf(f, "   %s=%ld\n", "RACE_POLE_NO", (long)Object_Race_Pole_No[o]);
    if (Object_To_Save[o] == 1) fprintf(f, "   TO_SAVE\n");
    else if (Object_To_Save[o] == 0) fprintf(f, "   TO_BLAST\n");
    else fprintf(f, "   TO_IGNORE\n");
    if (Object_Scale_Vary[o] == 1) {
      fprintf(f, "   %s=%ld\n", "SCALE_VARY", 1L);
      fprintf(f, "   %s=", "SCALE_ADSR_TIME");
      for (i32 k = 0; k < 5; k++) fprintf(f, "%11ld  ", (long)Object_Scale_Adsr_Time[o][k]);
      fprintf(f, "\n");
      fprintf(f, "   %s=", "SCALE_ADSR_VALUE");
      for (i32 k = 0; k < 5; k++) {
        for (i32 a = 0; a < 3; a++) fprintf(f, "%3ld ", (long)Object_Scale_Adsr_Value[o][k][a]);
        fprintf(f, " ");
      }
      fprintf(f, "\n");
    }
    if (Object_Generate[o] != 0) {
      fprintf(f, "   %s=%ld\n", "GENERATE_TEMPORARY_OBJECT", (long)Object_Generate[o]);
      fprintf(f, "   %s=%ld\n", "GENERATED_DELAY_MIN", (long)ticks_to_ms(Generated_Delay_Min[o]));
      fprintf(f, "   %s=%ld\n", "GENERATED_DELAY_MAX", (long)ticks_to_ms(Generated_Delay_Max[o]));
      fprintf(f, "   %s=%ld\n", "GENERATED_QTY_MIN", (long)Generated_Qty_Min[o]);
      fprintf(f, "   %s=%ld\n", "GENERATED_QTY_MAX", (long)Generated_Qty_Max[o]);
      fprintf(f, "   %s=%ld\n", "GENERATED_AT_ONCE", (long)Generated_At_Once[o]);
      i32 count = Object_Nof_Generated_Object[o] > 7 ? 7 : Object_Nof_Generated_Object[o];
      fprintf(f, "   %s=%ld", "GENERATED_OBJECT_LIST", (long)Object_Nof_Generated_Object[o]);
      for (i32 k = 0; k < count; k++) {
        i32 g = Generated_Object_List[o][k];
        char listed[9];
        // An index outside the object table is written as an empty name, which keeps the later
        // names in their places.
        snprintf(listed, sizeof listed, "%s", g >= 0 && g < MAX_OBJECTS ? Object_Name[g] : "");
        fprintf(f, " \"%s\"", listed);
      }
      fprintf(f, "\n");
      // 0x3FFFFFFF is not converted to milliseconds; the line is left out, and the same goes for
      // the maximum.
      if (Generated_Life_Time_Min[o] != 0x3FFFFFFF)
        fprintf(f, "   %s=%ld\n", "GENERATED_LIFE_TIME_MIN", (long)ticks_to_ms(Generated_Life_Time_Min[o]));
      if (Generated_Life_Time_Max[o] != 0x3FFFFFFF)
        fprintf(f, "   %s=%ld\n", "GENERATED_LIFE_TIME_MAX", (long)ticks_to_ms(Generated_Life_Time_Max[o]));
      fprintf(f, "   %s=%ld\n", "GENERATED_COORD_SCALE_X_MIN", (long)Generated_Coord_Scale_X_Min[o]);
      fprintf(f, "   %s=%ld\n", "GENERATED_COORD_SCALE_Y_MIN", (long)Generated_Coord_Scale_Y_Min[o]);
      fprintf(f, "   %s=%ld\n", "GENERATED_COORD_SCALE_X_MAX", (long)Generated_Coord_Scale_X_Max[o]);
      fprintf(f, "   %s=%ld\n", "GENERATED_COORD_SCALE_Y_MAX", (long)Generated_Coord_Scale_Y_Max[o]);
      auto triple = [&](const char *key, const i32 *v) {
        fprintf(f, "   %s=%ld %ld %ld\n", key, (long)v[0], (long)v[1], (long)v[2]);
      };
      triple("GENERATED_COORD_MIN", Generated_Coord_Min[o]);
      triple("GENERATED_COORD_MAX", Generated_Coord_Max[o]);
      if (Generated_Life_Zone_Relative_To_Camera[o] == 1)
        fprintf(f, "   %s=%ld\n", "GENERATED_LIFE_ZONE_RELATIVE_TO_CAMERA", 1L);
      triple("GENERATED_LIFE_ZONE_MIN", Generated_Life_Zone_Min[o]);
      triple("GENERATED_LIFE_ZONE_MAX", Generated_Life_Zone_Max[o]);
      triple("GENERATED_MATRIX_ANGLE_MIN", Generated_Matrix_Angle_Min[o]);
      triple("GENERATED_MATRIX_ANGLE_MAX", Generated_Matrix_Angle_Max[o]);
      triple("GENERATED_THRUST_ANGLE_MIN", Generated_Thrust_Angle_Min[o]);
      triple("GENERATED_THRUST_ANGLE_MAX", Generated_Thrust_Angle_Max[o]);
      triple("GENERATED_SCALE_MIN", Generated_Scale_Min[o]);
      triple("GENERATED_SCALE_MAX", Generated_Scale_Max[o]);
    }
    // The values follow in the order the ORBIT case reads them, three angles and then the step;
    // the sign after the keyword is optional there.
    if (Object_Strategy[o] == STRATEGY_ORBIT)
      fprintf(f, "   %s %ld %ld %ld   %ld\n", "ORBIT", (long)Object_Orbit[o][0], (long)Object_Orbit[o][1],
              (long)Object_Orbit[o][2], (long)Object_Orbit_Step[o]);
    fprintf(f, "\n");
  }
  fprintf(f, "\n---------------------------------------------------\n\n");
  fclose(f);
}
