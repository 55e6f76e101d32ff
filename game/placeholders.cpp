#include "game/placeholders.h"

#include "graphics/messages.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "game/gameloop.h"
#include "game/neighbours.h"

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

// ---------------------------------------------------------------- AI
void execute_strategy(i32) { log_placeholder_once("execute_strategy"); }

// No strategy table yet: the object keeps the strategy it has.
void set_default_strategy(i32) { log_placeholder_once("set_default_strategy"); }

void update_special_objects() { log_placeholder_once("update_special_objects"); }

void pick_intro_target() { log_placeholder_once("pick_intro_target"); }

void select_nearest_target() { log_placeholder_once("select_nearest_target"); }

// Never outside.
i32 object_outside_playground(i32) {
  log_placeholder_once("object_outside_playground");
  return 0;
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
