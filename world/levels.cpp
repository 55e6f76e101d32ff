/*
 * Scales turn rate, speed, acceleration and energy to a difficulty level and prepares the objects
 * for a new game. The at_level functions take a percentage from a table, the base functions divide
 * by it again, and apply_object_level chains the two, so an object can move from one level to
 * another. init_object_lists depends on its order: trees are activated before generator templates
 * are taken out, level 10 values are set before scaling, and speed steps and structure energy are
 * derived from the scaled results.
 */
#include "world/levels.h"

#include <cmath>

#include "core/angles.h"
#include "core/objtypes.h"
#include "graphics/messages.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/strategies.h"
#include "world/trees.h"
#include "world/worldfile.h"

// Indexed by level. Here and in the energy and turn tables level 10 is 100 percent, so values at
// that level pass unchanged.
const i32 Level_Speed_Percent[NOF_LEVELS] = {0, 30, 40, 50, 60, 70, 80, 85, 90, 95, 100, 0};
const i32 Level_Energy_Percent[NOF_LEVELS] = {0, 5, 10, 20, 30, 40, 50, 65, 80, 90, 100, 0};
const i32 Level_Turn_Percent[NOF_LEVELS] = {0, 10, 20, 30, 40, 50, 65, 85, 90, 95, 100, 0};
// Lower levels get more time: a limit of 600 becomes 1800 at level 3 and stays 600 from level 5
// on.
const i32 Level_Time_Percent[NOF_LEVELS] = {0, 500, 400, 300, 200, 100, 100, 100, 100, 100, 100, 0};
// Falls as the level rises and is not 100 at level 10: a value of 50 gives 500 at level 1 and 10
// at level 10.
const i32 Level_Factor_Percent[NOF_LEVELS] = {0, 1000, 300, 100, 75, 50, 30, 25, 25, 20, 20, 0};

namespace {

// Levels come from the pilot file and the game start: keep them on the table.
i32 level_index(i32 level) { return level < 0 ? 0 : (level > 10 ? 10 : level); }

i32 saturate(i64 v) { return (i32)(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }

// The product is taken in 64 bits and the division drops the fraction: 7 at 30 percent is 2.
i32 percent_of(i32 value, i32 percent) { return saturate((i64)value * percent / 100); }

// value x 100 / percent at the object's level; the value itself when that
// level has no entry to divide by.
i32 back_to_ten(i32 object, i32 value, const i32 *table) {
  // Dropped fractions do not come back: an energy of 33 at level 3 is stored as 6, and 6 returns
  // as 30.
  i32 l = Object_Level[object];
  if (l < 1 || l > 10) return value;
  i64 v = (i64)value * 100 / table[l];
  return (i32)(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

}  // namespace

// The fraction is cut off, so levels 0 to 2 give 0, level 5 gives 2 and level 10 gives 4.
i32 regeneration_at_level(i32 level) { return (i32)(level_index(level) / 10.0 * 4.0); }

i32 energy_at_level(i32 value, i32 level) { return percent_of(value, Level_Energy_Percent[level_index(level)]); }

i32 speed_at_level(i32 value, i32 level) {
  // Speeds from 3000 up are the same at every level, and base_speed passes them through likewise.
  if (value >= 3000) return value;
  i32 v = percent_of(value, Level_Speed_Percent[level_index(level)]);
  // A result lost to rounding or to level 0 is first set to 10, which the next line lifts to 100.
  // Thus 200 at level 1 gives 60 and ends at 100, while an original speed of 0 stays 0.
  if (v == 0) v = value > 10 ? 10 : 0;
  if (v > 0 && v < 100) v = 100;
  return v;
}

i32 acceleration_at_level(i32 value, i32 level) {
  i32 v = percent_of(value, Level_Speed_Percent[level_index(level)]);
  // The floor holds for a value of 0 too, which comes out as 10.
  return v < 10 ? 10 : v;
}

i32 turn_at_level(i32 value, i32 level) {
  i32 v = percent_of(value, Level_Turn_Percent[level_index(level)]);
  // Zero stays zero here, unlike acceleration, because the lighting code treats an object with a
  // turn angle above 0 as moving.
  return (v < 10 && value > 0) ? 10 : v;
}

i32 factor_at_level(i32 value, i32 level) { return percent_of(value, Level_Factor_Percent[level_index(level)]); }

i32 base_energy(i32 object, i32 value) { return back_to_ten(object, value, Level_Energy_Percent); }

i32 base_speed(i32 object, i32 value) {
  if (value >= 3000) return value;
  i32 v = back_to_ten(object, value, Level_Speed_Percent);
  return (v == 0 && value > 10) ? 10 : v;
}

i32 base_acceleration(i32 object, i32 value) { return back_to_ten(object, value, Level_Speed_Percent); }

i32 base_turn(i32 object, i32 value) { return back_to_ten(object, value, Level_Turn_Percent); }

i32 base_factor(i32 object, i32 value) { return back_to_ten(object, value, Level_Factor_Percent); }

void apply_object_level(i32 object, i32 level) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  // Without a level of 1 to 10 there is nothing to divide by, so the object is left alone. Since
  // level 0 can be stored below, later calls also leave such an object as it is.
  if (Object_Level[object] < 1 || Object_Level[object] > 10) return;
  level = level_index(level);
  // The four level 10 values are worked out while Object_Level still holds the old level. It must
  // therefore be written last.
  i32 turn = base_turn(object, Object_Max_Turn_Angle[object]);
  i32 speed = base_speed(object, Object_Max_Speed[object]);
  i32 acceleration = base_acceleration(object, Object_Acceleration[object]);
  i32 energy = base_energy(object, Object_Max_Energy[object]);
  Object_Max_Turn_Angle[object] = turn_at_level(turn, level);
  Object_Max_Speed[object] = speed_at_level(speed, level);
  Object_Acceleration[object] = acceleration_at_level(acceleration, level);
  Object_Max_Energy[object] = energy_at_level(energy, level);
  Object_Regeneration[object] = (u8)regeneration_at_level(level);
  i64 limit = 2 * (i64)Object_Acceleration[object];
  Object_Acceleration_Limit[object] = (i32)(limit > INT32_MAX ? INT32_MAX : limit);
  // The object starts afresh, with full energy and at a standstill, so this is no change to make
  // quietly in flight.
  Object_Energy[object] = Object_Max_Energy[object];
  Object_Desired_Speed[object] = Object_Max_Speed[object];
  Object_Speed[object] = 0;
  Object_Level[object] = (u8)level;
}

void set_energy_level(i32 object, i32 level) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  Object_Regeneration[object] = (u8)regeneration_at_level(level);
  // Scales the present maximum without going back to level 10, so repeated calls add up: 1000 at
  // level 5 becomes 400, then 160. Object_Level and the current energy are not touched.
  Object_Max_Energy[object] = energy_at_level(Object_Max_Energy[object], level);
}

i32 is_playground_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return 0;
  u8 c = Object_Class[object];
  i32 t = Object_Type_No[object];
  // Shuts out two classes and a set of types, among them the suns, planets and moons and the two
  // fake scenery types.
  if (c == 1 || c == 9) return 0;
  if ((t >= 1 && t <= 14) || t == 123 || t == 126 || t == 130 || t == 132 || t == 133) return 0;
  return 1;
}

void remove_world_objects() {
  i32 end = (i32)First_System_Object;
  if (end > MAX_OBJECTS) end = MAX_OBJECTS;
  // Stops before the system objects and leaves objects 0 and 1 alone.
  for (i32 o = 2; o < end; o++) deactivate_object_tree(o);
}

namespace {

// The starting strategies of the escort and guard types, shared by the
// system objects' pass and the pass over every object.
void set_type_strategy(i32 o) {
  switch (Object_Type_No[o]) {
    case 17: set_strategy(o, STRATEGY_PATROL); break;
    case 18: set_strategy(o, STRATEGY_GUARD); break;
    case 21:
      set_strategy(o, STRATEGY_HOLD_AND_FIRE);
      // A level 10 value, which init_object_lists scales to the game's level right after its last
      // call here.
      Object_Max_Turn_Angle[o] = 500;
      break;
    case 25: set_strategy(o, STRATEGY_FORMATION); break;
    default: break;
  }
}

i32 motor_freq_range(u8 motor_type) {
  static const i32 range[7] = {10000, 3000, 3000, 10000, 10000, 1000, 13000};
  return motor_type < 7 ? range[motor_type] : 1800;
}

bool first_face_gradient(i32 o) {
  if (Object_Nof_Face[o] < 1) return false;
  i64 f = Object_First_Face[o];
  if (f < 0 || f >= MAX_FACES) return false;
  // The first face alone decides. Type_In_Use is read, which the texture settings may have changed
  // from Type.
  u8 t = Universe_Face[f].Type_In_Use;
  return t == 7 || t == 9;
}

bool has_ready_effects(i32 type) {
  switch (type) {
    case 15: case 20: case 22: case 23: case 28: case 30: case 31: case 32: case 34: case 35: case 36:
    case 93: case 134:
      return true;
    default:
      return false;
  }
}

}  // namespace

void init_object_lists() {
  const i32 n = Nof_Universe_Object > (u32)MAX_OBJECTS ? MAX_OBJECTS : (i32)Nof_Universe_Object;
  // Cut to n as well, so the loops up to f and from f onward stay inside the table.
  const i32 f = First_System_Object > (u32)n ? n : (i32)First_System_Object;
  const i32 level = level_index(pilot_level());

  // Scaled in place, so a second run on the same world would scale the limit again.
  Time_Limit = percent_of(Time_Limit, Level_Time_Percent[level]);

  // Before the generator pass, so a template inside one of these trees still ends up inactive.
  for (i32 o = 2; o < f; o++)
    if (Object_Class[o] == 1) activate_object_tree(o);

  for (i32 o = 2; o < n; o++) {
    if (Object_Generate[o] == 0) continue;
    i32 count = Object_Nof_Generated_Object[o];
    // No more than seven list entries are read, whatever count was loaded.
    if (count > 7) count = 7;
    for (i32 k = 0; k < count; k++) {
      i32 e = Generated_Object_List[o][k];
      if (e >= 2 && e < n) deactivate_object_tree(e);
      else debug_print("Err: object# %ld invalid in object list of '%s'", (long)e, Object_Name[o]);
    }
    // The reserved slots come from the world file: only those inside the
    // world are touched.
    i32 first = Object_First_Generated[o] < 2 ? 2 : Object_First_Generated[o];
    i32 last = Object_Last_Generated[o] > n - 1 ? n - 1 : Object_Last_Generated[o];
    for (i32 s = first; s <= last; s++) {
      deactivate_object_tree(s);
      Generated_Flag[s] = 1;
      Generated_Life_Zone_Relative_To_Camera[s] = Generated_Life_Zone_Relative_To_Camera[o];
      Object_Death_Time[s] = 0;
    }
  }

  for (i32 o = 2; o < n; o++) Object_Takes_Damage[o] = (u8)object_takes_damage(o);

  for (i32 o = 2; o < n; o++) {
    i32 t = Object_Type_No[o];
    // Render kind 1 makes collect_scene_objects project the object as a billboard.
    if (t == 1 || t == 5 || t == 38 || t == 118 || t == 126 || first_face_gradient(o)) Object_Render[o] = 1;
  }

  for (i32 o = 2; o < f; o++) {
    if (Object_Type_No[o] >= 1 && Object_Type_No[o] <= 4) Object_Max_Turn_Angle[o] = 100;
    set_type_strategy(o);
  }

  for (i32 o = 2; o < n; o++) {
    Object_Group[o] = 11;
    Object_Team_Ordered[o] = 1;
  }

  for (i32 o = 2; o < n; o++) {
    if (Object_Type_No[o] != 27) continue;
    Object_Motor_Frequency[o] = 2000;
    Object_Motor_Freq_Range[o] = (u16)motor_freq_range(Object_Motor_Type[o]);
  }

  for (i32 o = 2; o < n; o++) {
    if (Object_Type_No[o] == 13) {
      set_strategy(o, STRATEGY_DEBRIS);
      Object_Thrust_Pitch[o] = random_between(-40, 40);
      Object_Thrust_Yaw[o] = random_between(-40, 40);
      Object_Thrust_Roll[o] = random_between(-40, 40);
      Object_Max_Turn_Angle[o] = 100;
    }
    set_type_strategy(o);
    // Marks the loaded values as level 10, so the base functions return them unchanged and a
    // single scaling follows. Values already scaled would be reduced twice.
    Object_Level[o] = 10;
    apply_object_level(o, level);
  }

  for (i32 o = 2; o < n; o++) {
    if (!is_mobile_unit(o)) continue;
    // Built from the scaled maximum: 900 gives steps of 1000, 1100, 1200 and 1300.
    for (i32 k = 0; k < 4; k++) Object_Speed_Step[o][k] = saturate((i64)Object_Max_Speed[o] + 100 * (k + 1));
  }

  // Multiplies the energy already scaled to the level, so this must follow apply_object_level. The
  // result is kept between 1 and INT32_MAX before the cast, which is undefined for a double out of
  // range.
  for (i32 o = f; o < n; o++) {
    if (is_unit(o) || !object_is_attackable(o)) continue;
    double e = std::floor((double)Object_Max_Energy[o] * (double)Structure_Energy_Factor);
    if (!(e >= 1.0)) e = 1.0;   // a NaN factor too
    if (e > (double)INT32_MAX) e = (double)INT32_MAX;
    Object_Max_Energy[o] = (i32)e;
    Object_Energy[o] = Object_Max_Energy[o];
  }

  for (i32 o = f; o < n; o++) {
    if (Object_Type_No[o] != 93) continue;
    // Replaces the strategy and range these system objects were loaded with.
    Object_Strategy[o] = STRATEGY_MINE;
    Object_Range[o] = 20000;
  }

  for (i32 o = f; o < n; o++)
    if (has_ready_effects(Object_Type_No[o]))
      for (u8 &state : Effect_State[o]) state = EFFECT_READY;
}
