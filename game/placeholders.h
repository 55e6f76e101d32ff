// Stand-ins for game routines that come with their own modules. Each does
// the least the callers rely on and logs its name once.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- weapons and hits
void fire_current_weapon(i32 object);
// The one road by which an object's energy changes; kept within
// 0..Object_Max_Energy.
void change_energy(i32 object, i32 amount);
// Launch points that fire at once for the ship's current weapon.
i32 get_nof_launch(i32 object);

// ---------------------------------------------------------------- collisions
void reset_collision_state();
void prepare_collisions();
void apply_field_zones();
void collide_shots();
void collide_objects();

// ---------------------------------------------------------------- effects and unit life
void update_effects(i32 show_looks);
void animate_object_scales();
void update_generators();
void update_upgrades();
void repeat_pickup_materialise();
void run_fleet_production_jobs();
void remove_destroyed_local_units();
void draw_target_brackets();

// ---------------------------------------------------------------- AI
void execute_strategy(i32 object);
void set_default_strategy(i32 object);
void update_special_objects();
void pick_intro_target();
void select_nearest_target();
// 1 when the object is outside the playground.
i32 object_outside_playground(i32 object);

// ---------------------------------------------------------------- missions
void init_mission_logic();
void update_mission();
// Resets the mission stage, the race time taken and the result.
void start_mission_script();
void freeze_race_time();
void tick_lap_clock();
