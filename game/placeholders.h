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


// ---------------------------------------------------------------- missions
void init_mission_logic();
void update_mission();
// Resets the mission stage, the race time taken and the result.
void start_mission_script();
void freeze_race_time();
void tick_lap_clock();
