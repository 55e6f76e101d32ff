#include "game/placeholders.h"

#include "game/orders.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/trees.h"
#include "game/gameloop.h"
#include "game/neighbours.h"

// ---------------------------------------------------------------- motion and flight
// No camera placement yet: the camera stays where it was.
void make_a_copy(i32) { log_placeholder_once("make_a_copy"); }

void fly_player_ship() { log_placeholder_once("fly_player_ship"); }

void record_own_camera_matrix() { log_placeholder_once("record_own_camera_matrix"); }

void record_target_camera_matrix() { log_placeholder_once("record_target_camera_matrix"); }

void reset_camera_ring() { log_placeholder_once("reset_camera_ring"); }

// No speed control yet: the speed stays.
void close_on_target(i32) { log_placeholder_once("close_on_target"); }

void reset_player_ship() { log_placeholder_once("reset_player_ship"); }

// ---------------------------------------------------------------- weapons and hits
// No weapon fire yet: nothing is launched.
void fire_current_weapon(i32) { log_placeholder_once("fire_current_weapon"); }

void change_energy(i32 object, i32 amount) {
  log_placeholder_once("change_energy");
  if (object < 0 || object >= MAX_OBJECTS) return;
  i64 energy = static_cast<i64>(Object_Energy[object]) + amount;
  if (energy > Object_Max_Energy[object]) energy = Object_Max_Energy[object];
  if (energy < 0) energy = 0;
  Object_Energy[object] = static_cast<i32>(energy);
}

i32 fire_if_ready(i32) {
  log_placeholder_once("fire_if_ready");
  return 0;
}

void weapon_hit(i32, i32, i32) { log_placeholder_once("weapon_hit"); }

// No explosion yet: the object is switched off.
void explode_object(i32 object) {
  log_placeholder_once("explode_object");
  if (object >= 0 && object < MAX_OBJECTS) deactivate_object_tree(object);
}

i32 start_electric_arc(i32 object) {
  log_placeholder_once("start_electric_arc");
  if (object < 0 || object >= MAX_OBJECTS) return object;
  set_strategy(object, 43);
  Object_Scan_Time[object] = (i32)Game_Time.load(std::memory_order_relaxed);
  return object;
}

// The arc's points stay as they are; only its size follows.
void rebuild_electric_arc(i32 object, i32 size) {
  log_placeholder_once("rebuild_electric_arc");
  if (object >= 0 && object < MAX_OBJECTS && Object_Nof_Coord[object] == 96) Object_Rayon[object] = size;
}

// Every launch point of the slot at once, as the first launch style has it.
i32 get_nof_launch(i32 object) {
  log_placeholder_once("get_nof_launch");
  if (object < 0 || object >= MAX_OBJECTS) return 0;
  return unit_nof_launch(Object_Unit_Type[object], Object_Weapon_Slot[object]);
}


// ---------------------------------------------------------------- collisions
void reset_collision_state() { log_placeholder_once("reset_collision_state"); }

void prepare_collisions() { log_placeholder_once("prepare_collisions"); }

void apply_field_zones() { log_placeholder_once("apply_field_zones"); }

void collide_shots() { log_placeholder_once("collide_shots"); }

void collide_objects() { log_placeholder_once("collide_objects"); }

// ---------------------------------------------------------------- effects and unit life
void update_effects(i32) { log_placeholder_once("update_effects"); }

void animate_object_scales() { log_placeholder_once("animate_object_scales"); }

void update_generators() { log_placeholder_once("update_generators"); }

void update_upgrades() { log_placeholder_once("update_upgrades"); }

void repeat_pickup_materialise() { log_placeholder_once("repeat_pickup_materialise"); }

void run_fleet_production_jobs() { log_placeholder_once("run_fleet_production_jobs"); }

void remove_destroyed_local_units() { log_placeholder_once("remove_destroyed_local_units"); }

void draw_target_brackets() { log_placeholder_once("draw_target_brackets"); }

i32 is_effect_engaged(i32, i32) {
  log_placeholder_once("is_effect_engaged");
  return 0;
}

i32 is_field_child_active(i32, i32) {
  log_placeholder_once("is_field_child_active");
  return 0;
}

// Only the tree is switched off: no statistics, events or explosion yet.
void remove_unit(i32 object) {
  log_placeholder_once("remove_unit");
  if (object >= 0 && object < MAX_OBJECTS) deactivate_object_tree(object);
}

// ---------------------------------------------------------------- missions
void init_mission_logic() { log_placeholder_once("init_mission_logic"); }

// No mission logic yet: the stage stays where the start left it.
void update_mission() { log_placeholder_once("update_mission"); }

void start_mission_script() {
  log_placeholder_once("start_mission_script");
  MisLogicStg = 0;
  Race_Time_Taken = 0;
  Mission_Result = 0;
}

void freeze_race_time() { log_placeholder_once("freeze_race_time"); }

void tick_lap_clock() { log_placeholder_once("tick_lap_clock"); }
