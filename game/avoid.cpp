#include "game/avoid.h"
#include "game/ai.h"

#include <algorithm>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/collisions.h"
#include "game/gameloop.h"
#include "game/intersect.h"
#include "game/explosions.h"
#include "game/hits.h"
#include "game/response.h"
#include "game/steering.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

constexpr i32 CELL = 1137;
constexpr i32 RACE_SHIP = 27;
constexpr i32 SHIELD = 29;
constexpr i32 PROBE = 0;   // the reserved object the probe paths use

i32 iabs(i32 v) { return v < 0 ? -v : v; }
i64 abs64(i64 v) { return v < 0 ? -v : v; }

std::vector<i32> Large_Candidates;

i32 distance_to(const i32 *p, const i32 *q) {
  return approx_length3(clamp_to_i32((i64)p[0] - q[0]), clamp_to_i32((i64)p[1] - q[1]), clamp_to_i32((i64)p[2] - q[2]));
}

i32 stored_cell(u8 v) { return v <= 6 ? v : 3; }

struct Look {
  i32 o, all, ignore;
  bool ignore_valid;
  // Skips common to both passes: o itself and its family, own-fleet
  // shields.
  bool family_or_own_shield(i32 c) const {
    return c == o || Object_Parent[c] == o || c == Object_Parent[o] ||
           (Object_Type_No[c] == SHIELD && Object_Fleet_No[c] == Object_Fleet_No[o]);
  }
  bool left_out(i32 c) const {
    if (all == 0 && (Object_Max_Turn_Angle[c] == 0 || Object_Max_Speed[c] == 0)) return true;
    return ignore_valid && (c == ignore || Object_Parent[c] == ignore);
  }
};

void block(i32 col_lo, i32 col_hi, i32 row_lo, i32 row_hi) {
  for (i32 r = row_lo; r <= row_hi; ++r)
    for (i32 k = col_lo; k <= col_hi; ++k) Avoid_Grid[r][k] = 0;
}

struct Probe {
  i32 x, y;   // lateral offset in units of the radius
  i32 col_lo, col_hi, row_lo, row_hi;
};
constexpr Probe PROBES[5] = {
    {0, 0, 2, 4, 2, 4}, {-1, 0, 3, 6, 0, 6}, {0, 1, 0, 6, 0, 3}, {1, 0, 0, 3, 0, 6}, {0, -1, 0, 6, 3, 6},
};

// o's position plus its matrix times v (object axes), saturated.
void object_point(i32 o, const i64 *v, i32 *out) {
  const i32 *m = Object_Matrix[o];
  for (i32 r = 0; r < 3; ++r) {
    i64 sum = Object_Position[o][r];
    for (i32 c = 0; c < 3; ++c) sum += (i64)m[3 * r + c] * v[c] >> 30;
    out[r] = clamp_to_i32(sum);
  }
}

}  // namespace

i32 avoid_grid_cell(i32 angle) {
  i32 cell = angle / CELL + 3;
  return cell < 0 ? 0 : cell > 6 ? 6 : cell;
}

i32 find_free_direction(i32 o, i32 all_obstacles, i32 ignore) {
  Avoid_Moving_Count = 0;
  if (o < 1 || o >= MAX_OBJECTS || Object_Speed[o] == 0 || (u32)o == Player_Object) return 0;
  for (auto &row : Avoid_Grid)
    for (u8 &cell : row) cell = 1;
  i32 count = 0;
  i64 r = Object_Rayon[o], v = Object_Speed[o], look;
  if (Object_Type_No[o] == RACE_SHIP) {
    look = std::min<i64>(10 * v + r, 12000);
  } else if (v <= 1750) {
    look = std::max<i64>(std::min<i64>(21 * v + 2 * r, 25000), 5000);
  } else {
    look = std::max<i64>(30 * v + 2 * r, 5000);
  }
  i32 factor = FIXED_ONE_2_30;
  if (v < 200) factor = std::max(ratio_2_30(static_cast<i32>(v), 200), 0x20000000);
  Look lk{o, all_obstacles, ignore, ignore >= 2 && (u32)ignore < Nof_Universe_Object};
  u32 n = Nof_Collision_Candidate < (u32)MAX_COLLISION_CANDIDATES ? Nof_Collision_Candidate
                                                                  : (u32)MAX_COLLISION_CANDIDATES;

  if (Setup[8] == 1) {
    for (u32 i = 0; i < n; ++i) {
      i32 c = static_cast<i32>(Collision_Candidate[i]);
      if (c >= MAX_OBJECTS || Object_Rayon[c] > 5000) continue;
      // A distance is at least its largest component: beyond reach on one
      // axis is beyond reach.
      i64 reach = look + 2 * (i64)Object_Rayon[c];
      if (abs64((i64)Object_Position[c][0] - Object_Position[o][0]) > reach ||
          abs64((i64)Object_Position[c][1] - Object_Position[o][1]) > reach ||
          abs64((i64)Object_Position[c][2] - Object_Position[o][2]) > reach)
        continue;
      if (lk.family_or_own_shield(c)) continue;
      i64 gap = (i64)distance_to(Object_Position[o], Object_Position[c]) - 2 * (i64)Object_Rayon[c];
      if (gap < 0) gap = 0;
      if (gap > look || lk.left_out(c)) continue;
      ++count;
      if (Object_Speed[c] > 0) ++Avoid_Moving_Count;
      angles_to_point(o, Object_Position[c], 1);
      i32 w = mul_2_30(angle_of_vector(clamp_to_i32(2 * (i64)Object_Rayon[c]), static_cast<i32>(gap)), factor);
      i32 c0 = avoid_grid_cell(angle_difference(add_angles(Point_Yaw, -w), Object_Yaw[o]));
      i32 c1 = avoid_grid_cell(angle_difference(add_angles(Point_Yaw, w), Object_Yaw[o]));
      i32 r0 = avoid_grid_cell(angle_difference(add_angles(Point_Pitch, -w), Object_Pitch[o]));
      i32 r1 = avoid_grid_cell(angle_difference(add_angles(Point_Pitch, w), Object_Pitch[o]));
      block(std::min(c0, c1), std::max(c0, c1), std::min(r0, r1), std::max(r0, r1));
    }
  }

  if (Setup[9] == 1) {
    // Only large obstacles meet the probes; found once for the five.
    std::vector<i32> &large = Large_Candidates;
    large.clear();
    for (u32 i = 0; i < n; ++i) {
      i32 c = static_cast<i32>(Collision_Candidate[i]);
      if (c < MAX_OBJECTS && Object_Rayon[c] > 5000) large.push_back(c);
    }
    Object_Rayon[PROBE] = static_cast<i32>(r);
    for (const Probe &p : PROBES) {
      i64 back[3] = {p.x * r, p.y * r, -r}, ahead[3] = {p.x * r, p.y * r, look};
      object_point(o, back, Object_Previous_Position[PROBE]);
      object_point(o, ahead, Object_Position[PROBE]);
      set_up_object_path(PROBE);
      i32 lo[3], hi[3];
      for (i32 k = 0; k < 3; ++k) {
        lo[k] = std::min(Object_Previous_Position[PROBE][k], Object_Position[PROBE][k]);
        hi[k] = std::max(Object_Previous_Position[PROBE][k], Object_Position[PROBE][k]);
      }
      Nearest_Hit_Distance = NO_HIT_DISTANCE;
      for (i32 c : large) {
        if (lk.family_or_own_shield(c)) continue;
        bool meets = true;
        for (i32 k = 0; k < 3 && meets; ++k)
          meets = (i64)Object_Position[c][k] + Object_Rayon[c] >= lo[k] &&
                  (i64)Object_Position[c][k] - Object_Rayon[c] <= hi[k];
        if (!meets || lk.left_out(c)) continue;
        i32 hit = Object_Max_Turn_Angle[c] > 0 ? segment_hits_turning_faces(PROBE, c, 0)
                                               : segment_hits_static_faces(PROBE, c, 0);
        if (!hit) continue;
        ++count;
        if (Object_Speed[c] > 0) ++Avoid_Moving_Count;
        block(p.col_lo, p.col_hi, p.row_lo, p.row_hi);
        break;
      }
    }
  }

  if (count == 0) {
    Object_Avoid_A[o] = Object_Avoid_B[o] = 3;
    return 0;
  }
  i32 dx = avoid_grid_cell(angle_difference(Object_Desired_Yaw[o], Object_Yaw[o]));
  i32 dy = avoid_grid_cell(angle_difference(Object_Desired_Pitch[o], Object_Pitch[o]));
  if (Avoid_Grid[3][3]) {
    Object_Avoid_A[o] = Object_Avoid_B[o] = 3;
    return 0;
  }
  if (GamLogic == 7 && Player_Object < (u32)MAX_OBJECTS && Object_Target[Player_Object] == o) pick_intro_target();
  auto cost = [&](i32 row, i32 col) {
    return 2 * iabs(row - dy) + 2 * iabs(col - dx) + 2 * iabs(row - 3) + 2 * iabs(col - 3);
  };
  i32 row = stored_cell(Object_Avoid_A[o]), col = stored_cell(Object_Avoid_B[o]);
  i32 best = Avoid_Grid[row][col] ? cost(row, col) : NO_HIT_DISTANCE;
  i32 kept = best, best_row = row, best_col = col;
  for (i32 k = 0; k <= 6; ++k)
    for (i32 rr = 6; rr >= 0; --rr)
      if (Avoid_Grid[rr][k] && cost(rr, k) < best) {
        best = cost(rr, k);
        best_row = rr;
        best_col = k;
      }
  if (best < kept) {
    row = best_row;
    col = best_col;
  } else if (best == NO_HIT_DISTANCE && !Avoid_Grid[row][col]) {
    // Boxed in: a ship inside the grid escapes toward a corner.
    bool border = row == 0 || row == 6 || col == 0 || col == 6;
    if (!border) {
      row = Object_Position[o][1] < -12500 ? 0 : (random_between(0, 1) == 1 ? 6 : 0);
      col = random_between(0, 1) == 1 ? 6 : 0;
    }
  }
  Object_Avoid_A[o] = static_cast<u8>(row);
  Object_Avoid_B[o] = static_cast<u8>(col);
  Object_Desired_Yaw[o] = add_angles(Object_Yaw[o], (col - 3) * CELL);
  Object_Desired_Pitch[o] = add_angles(Object_Pitch[o], (row - 3) * CELL);
  return (row == 3 && col == 3) ? 0 : count;
}

void regulate_group_speed(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return;
  i32 ahead = 0;
  i64 top = (i64)Object_Speed_Step[o][3] + 1, limit = top;
  u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  for (u32 ui = First_System_Object; ui < end; ++ui) {
    i32 i = static_cast<i32>(ui);
    if (!Object_Active[i] || i == o || Object_Race_Pole_No[i] != Object_Race_Pole_No[o]) continue;
    i32 w = Object_Current_Waypoint[i];
    if (w < 0 || w >= MAX_WAYPOINTS) continue;
    const i32 wp[3] = {Waypoint[w].X, Waypoint[w].Y, Waypoint[w].Z};
    if (distance_to(wp, Object_Position[i]) >= Object_Distance[o]) continue;
    ++ahead;
    if (limit > Object_Speed[o]) limit = Object_Speed[o];
    i64 dist = distance_to(Object_Position[o], Object_Position[i]);
    if (dist < 7 * (i64)Object_Rayon[o]) {
      if (Object_Distance[o] > 15000 && Object_Max_Speed[o] > Object_Max_Speed[i])
        Object_Desired_Speed[o] = Object_Max_Speed[o];
      else if (dist < 3 * (i64)Object_Rayon[o])
        Object_Desired_Speed[o] = clamp_to_i32((i64)Object_Desired_Speed[o] - Object_Acceleration_Limit[o]);
    }
  }
  bool early = (i64)Mission_Minutes * 60 + Mission_Seconds_Count < 10;
  if (limit != top && limit > 250 && (ahead > 2 || early)) Object_Desired_Speed[o] = static_cast<i32>(limit);
}
