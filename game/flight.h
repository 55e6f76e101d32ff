// The ship the player flies by hand, in the six flight modes of the view
// logic, and the short rings of past orientations the chase and target
// cameras lag behind on.
#pragma once
#include "core/types.h"

void fly_player_ship();
// (max_bank >> 3) x yaw_rate / max_turn; 0 without a bank or turn limit.
i32 roll_rate_from_yaw_rate(i32 yaw_rate, i32 max_bank, i32 max_turn);
void reset_player_ship();
void reset_camera_ring();
void advance_camera_ring();
void record_own_camera_matrix();
void record_target_camera_matrix();
