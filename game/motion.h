// Object motion: the per-object step, orbits, free spin, turning toward the
// desired angles, speed changes with their energy cost, the correction of
// objects another machine runs, braking and the engine-sound frequency.
#pragma once
#include "core/types.h"

// 0.7 in 2.30: the decay of a remote object without news.
constexpr i32 REMOTE_DECAY_2_30 = 751619277;

void update_object(i32 obj);
void move_orbiting_object(i32 obj);
void spin_object(i32 obj);
void steer_object(i32 obj);
i32 bank_into_turn(i32 roll, i32 max_bank, i32 yaw_rate);
void apply_thrust(i32 obj);
// Brakes by twice step: the speed of the player's ship, the desired speed
// of any other object.
void step_speed(i32 obj, i32 step);
void update_engine_frequency(i32 obj);
// The object moved or turned: it is transformed again this frame.
void clear_frame_cache(i32 obj);
// Turbo flight: above the cruise maximum, or asked for a turbo step.
bool in_turbo(i32 obj);
