/*
 * Hangs lights, thrusters and fires on objects by borrowing inactive objects from the rows of
 * Type_Object_List, and hands them back. Object_Active tells whether a pool object is free:
 * free_pool_entry looks for 0 and attach_at sets 1. Lights and thrusters copy their look from
 * template entries at the start of their rows, so their searches and bulk removals begin past
 * those, while fires use the whole row. A child's position is relative to its parent, and the
 * parent's child list and the child's parent link have to change together.
 */
#include "fleet/lights.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "fleet/units.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "platform/timer.h"
#include "graphics/messages.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/trees.h"
#include "world/neighbours.h"

static bool valid_object(i32 o) { return o >= 0 && o < MAX_OBJECTS; }

// The cap is applied while the count is still unsigned, so even a huge count ends as
// TYPE_LIST_ENTRIES and not as a negative number.
static i32 row_count(i32 type) {
  u32 n = Type_Object_List[type].Count;
  return n > (u32)TYPE_LIST_ENTRIES ? TYPE_LIST_ENTRIES : (i32)n;
}

// The first inactive object of the type's row from entry first on, -1 none.
static i32 free_pool_entry(i32 type, i32 first) {
  for (i32 e = first; e < row_count(type); e++) {
    i32 o = (i32)Type_Object_List[type].Object[e];
    if (valid_object(o) && Object_Active[o] == 0) return o;
  }
  return -1;
}

// The template's look: its first face's pictures and its light colour.
static void copy_look(i32 to, i32 from) {
  for (i32 c = 0; c < 3; c++) Object_Light_Color[to][c] = Object_Light_Color[from][c];
  if (Object_Nof_Face[to] < 1 || Object_Nof_Face[from] < 1) return;
  i32 tf = Object_First_Face[to], ff = Object_First_Face[from];
  if (tf < 0 || ff < 0 || tf >= MAX_FACES || ff >= MAX_FACES) return;
  Face &t = Universe_Face[tf];
  const Face &f = Universe_Face[ff];
  t.First_Image = f.First_Image;
  t.Image = f.Image;
  t.Sequence_State = f.Sequence_State;
  t.Nof_Frames = f.Nof_Frames;
  t.Frame = 0;
}

// The pool object becomes the unit's last child at the point given.
static void attach_at(i32 unit, i32 child, const i32 *point) {
  Object_Child[unit][Object_Nof_Child[unit]] = (i16)child;
  Object_Nof_Child[unit]++;
  Object_Active[child] = 1;
  Object_Parent[child] = (i16)unit;
  for (i32 a = 0; a < 3; a++) Object_Translate[child][a] = point[a];
  Object_Transformed[child] = 0;
  Object_Child_Transformed[child] = 0;
}

void add_unit_lights(i32 unit) {
  if (!valid_object(unit)) return;
  u8 t = Object_Unit_Type[unit];
  if (t >= NOF_UNIT_TYPES) {
    debug_log("Error, unit_type %ld add light to '%s'...", (long)t, Object_Name[unit]);
    return;
  }
  const Unit_Definition_Table &d = Unit_Definition;
  // The definition's count is capped at MAX_UNIT_LIGHTS before it indexes the position, template
  // and radius tables.
  i32 count = d.Nof_Unit_Light[t] > MAX_UNIT_LIGHTS ? MAX_UNIT_LIGHTS : d.Nof_Unit_Light[t];
  for (i32 i = 0; i < count; i++) {
    if (Object_Nof_Child[unit] >= MAX_CHILDREN) {
      debug_log("Error, too many childs to add light to '%s'...", Object_Name[unit]);
      continue;
    }
    i32 light = free_pool_entry(LIGHT_OBJECT_TYPE, FIRST_UNIT_LIGHT_ENTRY);
    if (light < 0) {
      debug_log("Error, cant find any free unit light...");
      continue;
    }
    attach_at(unit, light, d.Unit_Light_Position[t][i]);
    // A template index past the row copies no look.
    i32 e = d.Unit_Light_Template[t][i];
    if (e < row_count(LIGHT_OBJECT_TYPE)) {
      i32 from = (i32)Type_Object_List[LIGHT_OBJECT_TYPE].Object[e];
      if (valid_object(from)) copy_look(light, from);
    }
    Object_Light_Radius[light] = (i32)d.Unit_Light_Radius[t][i];
  }
}

void add_unit_thrusters(i32 unit) {
  if (!valid_object(unit)) return;
  u8 t = Object_Unit_Type[unit];
  if (t >= NOF_UNIT_TYPES) return;
  const Unit_Definition_Table &d = Unit_Definition;
  u32 fleet = Object_Fleet_No[unit];
  u32 race = fleet < (u32)NOF_FLEETS ? Fleet[fleet].Race : (u32)NOF_RACES;
  // The look comes from the race's template, the first four of the row; a
  // world without a thruster pool has nothing to hand out.
  i32 templates = row_count(THRUSTER_OBJECT_TYPE);
  // For a valid race an empty row ends quietly; a row with some templates but fewer than four is
  // logged below, since the race number indexes them directly.
  if (templates == 0 && race < (u32)NOF_RACES) return;
  if (race >= (u32)NOF_RACES || templates < FIRST_UNIT_THRUSTER_ENTRY) {
    debug_log("No thrusters for '%s': race %ld, %ld thruster templates", Object_Name[unit], (long)race,
              (long)row_count(THRUSTER_OBJECT_TYPE));
    return;
  }
  i32 from = (i32)Type_Object_List[THRUSTER_OBJECT_TYPE].Object[race];
  if (!valid_object(from)) return;
  i32 count = d.Nof_Unit_Thruster[t] > MAX_UNIT_THRUSTERS ? MAX_UNIT_THRUSTERS : d.Nof_Unit_Thruster[t];
  // Sizes follow the unit's radius. With a radius of 1200, s is 100 and q is 25, so generated
  // objects have scale 100 and start within -25..25 on x and y and -50..-25 on z.
  i32 s = Object_Rayon[unit] / 12, q = s >> 2;
  for (i32 i = 0; i < count; i++) {
    if (Object_Nof_Child[unit] >= MAX_CHILDREN) {
      debug_log("Error, too many childs to add thrusters to '%s'...", Object_Name[unit]);
      continue;
    }
    i32 thruster = free_pool_entry(THRUSTER_OBJECT_TYPE, FIRST_UNIT_THRUSTER_ENTRY);
    if (thruster < 0) {
      debug_log("Error, cant find any free thrusters...");
      continue;
    }
    attach_at(unit, thruster, d.Unit_Thruster_Position[t][i]);
    copy_look(thruster, from);
    // At most 7 entries of the template's list are taken over, and the stored count is cut to
    // match.
    u8 listed = Object_Nof_Generated_Object[from] > 7 ? 7 : Object_Nof_Generated_Object[from];
    Object_Nof_Generated_Object[thruster] = listed;
    for (i32 k = 0; k < listed; k++) Generated_Object_List[thruster][k] = Generated_Object_List[from][k];
    Object_Light_Radius[thruster] = (i32)d.Unit_Thruster_Size[t][i];
    for (i32 a = 0; a < 3; a++) {
      Generated_Scale_Min[thruster][a] = s;
      Generated_Scale_Max[thruster][a] = s;
    }
    Generated_Coord_Min[thruster][0] = -q;
    Generated_Coord_Min[thruster][1] = -q;
    Generated_Coord_Min[thruster][2] = -(s >> 1);
    Generated_Coord_Max[thruster][0] = q;
    Generated_Coord_Max[thruster][1] = q;
    Generated_Coord_Max[thruster][2] = -q;
  }
}

// Takes the children of the type off the object and its descendants; the
// visit count bounds the walk through a damaged tree.
static void remove_children_of_type(i32 object, i32 type, i32 *visits) {
  if (!valid_object(object) || ++*visits > MAX_OBJECTS) return;
  i32 k = 0;
  while (k < Object_Nof_Child[object] && k < MAX_CHILDREN) {
    i32 c = Object_Child[object][k];
    if (!valid_object(c) || c == object) {
      k++;
      continue;
    }
    bool taken = Object_Type_No[c] == type;
    if (taken) {
      deactivate_object_tree(c);
      // The count is read before the detach so that an unchanged value shows that this list still
      // holds the child.
      u8 before = Object_Nof_Child[object];
      detach_child_object(c);
      // A child whose parent link names another object still leaves this list.
      if (Object_Nof_Child[object] == before) remove_child_at(object, k);
    }
    // A removed child is searched too, so nested objects of the type come off it as well.
    if (Object_Nof_Child[c] > 0) remove_children_of_type(c, type, visits);
    // After a removal the same index is looked at again, because the next child has moved into it.
    if (!taken) k++;
  }
}

static void remove_children(i32 object, i32 type) {
  i32 visits = 0;
  remove_children_of_type(object, type, &visits);
}

void remove_unit_lights_of(i32 object) { remove_children(object, LIGHT_OBJECT_TYPE); }
void remove_unit_thrusters_of(i32 object) { remove_children(object, THRUSTER_OBJECT_TYPE); }

// Works in two passes. The first goes through the pool row from the given entry, clears the type
// from each parent and deactivates the object; the second scans the child lists of all objects
// from number 2 on, to drop entries that no parent link led to.
static void remove_all_of_type(i32 type, i32 first) {
  for (i32 e = first; e < row_count(type); e++) {
    i32 o = (i32)Type_Object_List[type].Object[e];
    if (!valid_object(o)) continue;
    if (Object_Parent[o] >= 0) remove_children(Object_Parent[o], type);
    deactivate_object_tree(o);
  }
  i32 end = Nof_Universe_Object > (u32)MAX_OBJECTS ? MAX_OBJECTS : (i32)Nof_Universe_Object;
  for (i32 o = 2; o < end; o++)
    for (i32 k = 0; k < Object_Nof_Child[o] && k < MAX_CHILDREN; k++) {
      i32 c = Object_Child[o][k];
      if (valid_object(c) && Object_Type_No[c] == type) {
        remove_child_at(o, k);
        // Cancels the loop's own step, so the child that moved into this place is tested too.
        k--;
      }
    }
}

void remove_all_unit_lights() { remove_all_of_type(LIGHT_OBJECT_TYPE, FIRST_UNIT_LIGHT_ENTRY); }
void remove_all_unit_thrusters() { remove_all_of_type(THRUSTER_OBJECT_TYPE, FIRST_UNIT_THRUSTER_ENTRY); }

// Thrusters from the fifth entry of their row on follow their parents.
void orient_attached_thrusters() {
  for (i32 e = FIRST_UNIT_THRUSTER_ENTRY; e < row_count(THRUSTER_OBJECT_TYPE); e++) {
    i32 o = (i32)Type_Object_List[THRUSTER_OBJECT_TYPE].Object[e];
    if (!valid_object(o) || Object_Active[o] != 1 || Object_Screen_Size[o] < 1) continue;
    i32 p = Object_Parent[o];
    if (p == ROOT_PARENT || !valid_object(p) || Object_Screen_Size[p] < 4) continue;
    for (i32 k = 0; k < 9; k++) {
      Object_Steer_Matrix[o][k] = Object_Steer_Matrix[p][k];
      Object_Matrix[o][k] = Object_Matrix[p][k];
    }
  }
}

// ---------------------------------------------------------------- fires

void reset_fire_pool() {
  for (i32 e = 0; e < row_count(FIRE_OBJECT_TYPE); e++) {
    i32 o = (i32)Type_Object_List[FIRE_OBJECT_TYPE].Object[e];
    if (!valid_object(o)) continue;
    deactivate_object_tree(o);
    // A fire without a parent is in no child list, so there is nothing to detach.
    if (Object_Parent[o] != ROOT_PARENT) detach_child_object(o);
  }
}

void attach_fire_to_object(i32 object, const i32 *point) {
  // An object with 10 children can still take an eleventh; with 11 the fire is refused.
  if (!valid_object(object) || Object_Nof_Child[object] > 10) return;
  i32 fires = 0;
  for (i32 k = 0; k < Object_Nof_Child[object] && k < MAX_CHILDREN; k++) {
    i32 c = Object_Child[object][k];
    if (valid_object(c) && Object_Type_No[c] == FIRE_OBJECT_TYPE) fires++;
  }
  if (fires >= MAX_FIRES_PER_OBJECT) return;
  i32 fire = free_pool_entry(FIRE_OBJECT_TYPE, 0);
  if (fire < 0 || fire == object) return;
  i32 offset[3];
  // The difference is taken in 64 bits so that far apart coordinates can't overflow in the
  // subtraction.
  for (i32 a = 0; a < 3; a++) offset[a] = (i32)((i64)point[a] - Object_Position[object][a]);
  attach_at(object, fire, offset);
  Object_Strategy[fire] = STRATEGY_TIMED;
  // The fire's time lies 45 to 27300 past the current game time, so fires lit together don't end
  // together.
  Object_Strategy_Time[fire] = (i32)(Game_Time.load(std::memory_order_relaxed) + (u32)random_between(45, 27300));
  // Turned by a negated copy: the object's own matrix stays as it is.
  i32 m[9];
  for (i32 k = 0; k < 9; k++) m[k] = Object_Steer_Matrix[object][k];
  negate_matrix(m);
  // Work_Vector is shared and rotate_vector works on it in place, so it is loaded just before the
  // call and read back right after. The turned offset replaces the one attach_at stored.
  for (i32 a = 0; a < 3; a++) Work_Vector[a] = Object_Translate[fire][a];
  rotate_vector(m);
  for (i32 a = 0; a < 3; a++) Object_Translate[fire][a] = Work_Vector[a];
}
