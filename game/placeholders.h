// Stand-ins for game routines that come with their own modules. Each does
// the least the callers rely on and logs its name once.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- motion and flight
// draw 0 places the camera only; 1 also builds the drawing matrices.
void make_a_copy(i32 draw);
void fly_player_ship();
void record_own_camera_matrix();
void record_target_camera_matrix();
void reset_camera_ring();
void close_on_target(i32 object);
void reset_player_ship();

// ---------------------------------------------------------------- weapons and hits
void fire_current_weapon(i32 object);
// The one road by which an object's energy changes; kept within
// 0..Object_Max_Energy.
void change_energy(i32 object, i32 amount);
i32 fire_if_ready(i32 object);
void weapon_hit(i32 attacker, i32 target, i32 striker);
void explode_object(i32 object);
i32 start_electric_arc(i32 object);
void rebuild_electric_arc(i32 object, i32 size);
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
i32 is_effect_engaged(i32 object, i32 slot);
i32 is_field_child_active(i32 object, i32 type);
void remove_unit(i32 object);

// ---------------------------------------------------------------- missions
void init_mission_logic();
void update_mission();
// Resets the mission stage, the race time taken and the result.
void start_mission_script();
void freeze_race_time();
void tick_lap_clock();
