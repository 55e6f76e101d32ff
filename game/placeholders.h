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


// ---------------------------------------------------------------- AI
// The stored combat mode 1..3; a stored 0 is drawn anew at every call.
i32 get_combat_mode(i32 object);
// A FIGHTER or an INTERCEPTOR.
i32 is_fighter_type(i32 object);
// A free defender of the fleet is sent against the attacker.
void send_idle_defender(i32 fleet, i32 attacker);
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
