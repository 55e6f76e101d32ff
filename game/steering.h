// Steering geometry and aim: positions turned into the angles that
// steering, aiming, the HUD and target selection work with. Results go to
// shared scalars that the caller reads right after the call.
#pragma once
#include <algorithm>
#include <cstdlib>

#include "core/angles.h"
#include "core/types.h"
#include "game/camera.h"

// Yaw_Offset and Pitch_Offset are declared in world/neighbours.h.
extern i32 Point_Yaw, Point_Pitch;
extern i32 Lead_Yaw, Lead_Pitch;
extern i32 Lead_Yaw_Error, Lead_Pitch_Error;

// Halves the three components together (toward 0) until each is below
// 2^29: then every component, its negation, a rotation of the vector and
// the 2D distance of two components fit in 32 bits.
inline void scale_to_fit(i64 &x, i64 &y, i64 &z) {
  constexpr i64 SAFE_COMPONENT = i64{1} << 29;
  while (std::max({std::llabs(x), std::llabs(y), std::llabs(z)}) >= SAFE_COMPONENT) {
    x /= 2;
    y /= 2;
    z /= 2;
  }
}

// Yaw and pitch of a direction (yaw 0 looks along +z). Components of any
// size: they are scaled down together until the arithmetic fits. In the
// header: the look-ahead takes it for every obstacle.
inline void direction_angles(i64 dx, i64 dy, i64 dz, i32 &yaw, i32 &pitch) {
  scale_to_fit(dx, dy, dz);
  i32 x = static_cast<i32>(dx), y = static_cast<i32>(dy), z = static_cast<i32>(dz);
  yaw = angle_of_vector(-x, z);
  pitch = angle_of_vector(-y, approx_distance_2d(x, z));
}

void player_forward_angles();
// View 1: as seen from the player's ship; any other: from the map camera
// (still measured from the player's ship's position).
void relative_angles_from_view(i32 view, i32 obj);
void angles_to_point(i32 obj, const i32 *point, i32 angles_only);
// error: amplitude of the wandering aim offset, 0 or less aims exactly.
void aim_with_lead(i32 shooter, i32 target, i32 error);
