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
void reset_player_ship();

// ---------------------------------------------------------------- weapons and hits
void fire_current_weapon(i32 object);
// The one road by which an object's energy changes; kept within
// 0..Object_Max_Energy.
void change_energy(i32 object, i32 amount);
void explode_object(i32 object);
// The hit of striker (a weapon object) fired by attacker on target.
void weapon_hit(i32 attacker, i32 target, i32 striker);
// An electric detonator turned into its arc; 1 when it was.
i32 start_electric_arc(i32 object);
// The push and bounce of two objects in contact.
void collision_response(i32 o, i32 c);
// Launch points that fire at once for the ship's current weapon.
i32 get_nof_launch(i32 object);

// ---------------------------------------------------------------- effects and unit life
void animate_object_scales();
void update_generators();
void update_upgrades();
void repeat_pickup_materialise();
void run_fleet_production_jobs();
void draw_target_brackets();

// ---------------------------------------------------------------- AI
void execute_strategy(i32 object);
void set_default_strategy(i32 object);
void update_special_objects();
void pick_intro_target();
void select_nearest_target();
// 1 when the object is outside the playground.
i32 object_outside_playground(i32 object);
void set_default_strategy_by_type(i32 object);

// ---------------------------------------------------------------- missions
void init_mission_logic();
void update_mission();
// Resets the mission stage, the race time taken and the result.
void start_mission_script();
void freeze_race_time();
void tick_lap_clock();
