#include "world/levels.h"

#include <cmath>

#include "world/objects.h"
#include "world/trees.h"

const i32 Level_Speed_Percent[NOF_LEVELS] = {0, 30, 40, 50, 60, 70, 80, 85, 90, 95, 100, 0};
const i32 Level_Energy_Percent[NOF_LEVELS] = {0, 5, 10, 20, 30, 40, 50, 65, 80, 90, 100, 0};
const i32 Level_Turn_Percent[NOF_LEVELS] = {0, 10, 20, 30, 40, 50, 65, 85, 90, 95, 100, 0};
const i32 Level_Time_Percent[NOF_LEVELS] = {0, 500, 400, 300, 200, 100, 100, 100, 100, 100, 100, 0};
const i32 Level_Factor_Percent[NOF_LEVELS] = {0, 1000, 300, 100, 75, 50, 30, 25, 25, 20, 20, 0};

namespace {

// Levels come from the pilot file and the game start: keep them on the table.
i32 level_index(i32 level) { return level < 0 ? 0 : (level > 10 ? 10 : level); }

i32 percent_of(i32 value, i32 percent) { return (i32)((i64)value * percent / 100); }

// value x 100 / percent at the object's level; the value itself when that
// level has no entry to divide by.
i32 back_to_ten(i32 object, i32 value, const i32 *table) {
  i32 l = Object_Level[object];
  if (l < 1 || l > 10) return value;
  i64 v = (i64)value * 100 / table[l];
  return (i32)(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

}  // namespace

i32 regeneration_at_level(i32 level) { return (i32)(level_index(level) / 10.0 * 4.0); }

i32 energy_at_level(i32 value, i32 level) { return percent_of(value, Level_Energy_Percent[level_index(level)]); }

i32 speed_at_level(i32 value, i32 level) {
  if (value >= 3000) return value;
  i32 v = percent_of(value, Level_Speed_Percent[level_index(level)]);
  if (v == 0) v = value > 10 ? 10 : 0;
  if (v > 0 && v < 100) v = 100;
  return v;
}

i32 acceleration_at_level(i32 value, i32 level) {
  i32 v = percent_of(value, Level_Speed_Percent[level_index(level)]);
  return v < 10 ? 10 : v;
}

i32 turn_at_level(i32 value, i32 level) {
  i32 v = percent_of(value, Level_Turn_Percent[level_index(level)]);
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
  if (Object_Level[object] < 1 || Object_Level[object] > 10) return;
  level = level_index(level);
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
  Object_Energy[object] = Object_Max_Energy[object];
  Object_Desired_Speed[object] = Object_Max_Speed[object];
  Object_Speed[object] = 0;
  Object_Level[object] = (u8)level;
}

void set_energy_level(i32 object, i32 level) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  Object_Regeneration[object] = (u8)regeneration_at_level(level);
  Object_Max_Energy[object] = energy_at_level(Object_Max_Energy[object], level);
}

i32 is_playground_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return 0;
  u8 c = Object_Class[object];
  i32 t = Object_Type_No[object];
  if (c == 1 || c == 9) return 0;
  if ((t >= 1 && t <= 14) || t == 123 || t == 126 || t == 130 || t == 132 || t == 133) return 0;
  return 1;
}

void remove_world_objects() {
  i32 end = (i32)First_System_Object;
  if (end > MAX_OBJECTS) end = MAX_OBJECTS;
  for (i32 o = 2; o < end; o++) deactivate_object_tree(o);
}
