// Object motion: integer and 2.30 arithmetic over the per-object arrays.
#include "game/motion.h"

#include <algorithm>
#include <cstdlib>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/ai.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/hits.h"
#include "game/predicates.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/strategies.h"

namespace {

// Sums are formed in 64 bits and come back through here, so an overflow stops at the limit instead
// of wrapping to the other side.
i32 saturate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, FIXED_SAT_MIN, FIXED_SAT_MAX)); }
i64 abs64(i64 v) { return v < 0 ? -v : v; }

bool angles_differ(i32 obj) {
  return Object_Pitch[obj] != Object_Desired_Pitch[obj] || Object_Yaw[obj] != Object_Desired_Yaw[obj] ||
         Object_Roll[obj] != Object_Desired_Roll[obj];
}

bool has_spin(i32 obj) { return Object_Thrust_Pitch[obj] != 0 || Object_Thrust_Yaw[obj] != 0 || Object_Thrust_Roll[obj] != 0; }

// For spinning and orbiting objects the thrust angles are a constant turn per update, not a
// steering rate.
void add_spin_to_desired(i32 obj) {
  Object_Desired_Pitch[obj] = add_angles(Object_Desired_Pitch[obj], Object_Thrust_Pitch[obj]);
  Object_Desired_Yaw[obj] = add_angles(Object_Desired_Yaw[obj], Object_Thrust_Yaw[obj]);
  Object_Desired_Roll[obj] = add_angles(Object_Desired_Roll[obj], Object_Thrust_Roll[obj]);
}

// Jumps to the desired angles at once, without the rate limits of steer_object, and builds only
// the steer matrix.
void take_desired_angles(i32 obj) {
  Object_Pitch[obj] = Object_Desired_Pitch[obj];
  Object_Yaw[obj] = Object_Desired_Yaw[obj];
  Object_Roll[obj] = Object_Desired_Roll[obj];
  build_rotation_matrix(Object_Steer_Matrix[obj], Object_Pitch[obj], Object_Yaw[obj], Object_Roll[obj]);
}

// One axis of steer_object: the rate follows a quarter of the remaining
// difference (smooth) or the whole of it, within its limits. True when the
// angle moved.
bool steer_axis(i32 &angle, i32 desired, i32 &rate, i32 change_limit, i32 rate_limit, bool smooth) {
  // An angle already on target still goes on while a rate remains, so that the rate is brought
  // back to 0.
  if (angle == desired && rate == 0) return false;
  i64 d = angle_difference(desired, angle);
  i64 change;
  // A difference of 400 at rate 20 with a change limit of 50 asks for 100 - 20 = 80 and gets 50,
  // so the rate becomes 70. Below 8 the rate takes the whole difference and the angle lands on
  // target.
  if (abs64(d) >= 8 && smooth) change = std::clamp<i64>((d >> 2) - rate, -change_limit, change_limit);
  else change = d - rate;
  rate = static_cast<i32>(std::clamp<i64>(rate + change, -rate_limit, rate_limit));
  if (rate == 0) return false;
  angle = add_angles(angle, rate);
  return true;
}

// Speed change of the turbo regime; the gap is gained by a sixtieth (at
// least 216) and lost by a twenty-second (at least 590).
i64 turbo_change(i64 speed, i64 diff) {
  // A gap of 21600 gains 360, one of 1000 gains the least step of 216, and one of 100 is closed at
  // once, so the speed settles without overshooting. In reverse flight the signs are mirrored.
  if (speed >= 0) {
    if (diff > 216) return std::max<i64>(diff / 60, 216);
    if (diff < -590) return std::min<i64>(diff / 22, -590);
  } else {
    if (diff < -216) return std::min<i64>(diff / 60, -216);
    if (diff > 590) return std::max<i64>(diff / 22, 590);
  }
  return diff;
}

void pay_for_moving(i32 obj) {
  // The cost is in hundredths of an energy unit. At speed 32000 it is 13 per update: from an empty
  // drain, the eighth update reaches 104, takes one unit and carries 4 over.
  i64 cost = abs64(Object_Speed[obj]) * 13 / 32000;
  if (obj == static_cast<i32>(Player_Object) && GamLogic == 8) cost = 0;
  i64 drain = i64{Object_Energy_Drain[obj]} + cost;
  if (drain > 100) {
    if (Object_Energy[obj] > 0) {
      change_energy(obj, static_cast<i32>(-(drain / 100)));
      // Moving alone never empties a unit.
      if (Object_Energy[obj] <= 0) change_energy(obj, 1);
    }
    // The remainder is kept so that slow movement still costs energy in the long run.
    drain %= 100;
  }
  Object_Energy_Drain[obj] = saturate(drain);
  if (Object_Max_Energy[obj] <= 0) return;
  // Below 20 percent only units that want more than their maximum speed are slowed; below 5
  // percent any unit is.
  i64 percent = i64{Object_Energy[obj]} * 100 / Object_Max_Energy[obj];
  if ((Object_Desired_Speed[obj] > Object_Max_Speed[obj] && percent < 20) || percent < 5)
    slow_down_for_low_energy(obj);
}

void change_speed(i32 obj) {
  bool mobile = is_mobile_unit(obj) != 0;
  i32 max = Object_Max_Speed[obj], first_turbo = Object_Speed_Step[obj][0];
  i32 &desired = Object_Desired_Speed[obj];
  if (mobile) {
    // Between cruise and the first turbo step there is no speed to hold.
    if (desired > max && desired < first_turbo) desired = max;
    else if (desired < -i64{max} && desired > -i64{first_turbo}) desired = -max;
  }
  i64 speed = Object_Speed[obj];
  i64 diff = i64{desired} - speed;
  if (mobile && in_turbo(obj)) {
    diff = turbo_change(speed, diff);
  } else {
    // Negative limits become 0, because clamp needs its lower bound not to exceed the upper one.
    i64 gain = std::max(Object_Acceleration[obj], 0), loss = std::max(Object_Acceleration_Limit[obj], 0);
    // In reverse the roles swap: at speed -50, with a gain of 10 and a loss of 30, the change lies
    // between -10 and 30.
    diff = speed >= 0 ? std::clamp(diff, -loss, gain) : std::clamp(diff, -gain, loss);
  }
  Object_Speed[obj] = saturate(speed + diff);
}

// The correction velocity of an object another machine runs follows the
// received velocity; without news the received one, then the desired
// speed, decay.
void correct_remote_velocity(i32 obj, i64 *v) {
  i32 *velocity = Object_Net_Velocity[obj];
  i32 *target = Object_Net_Target_Velocity[obj];
  bool moving = velocity[0] != 0 || velocity[1] != 0 || velocity[2] != 0;
  // The hold counts the updates for which the last received velocity is trusted at full value.
  // Once it has run out, the block goes on only until the correction itself is 0.
  if (Object_Net_Hold[obj] > 0 || moving) {
    bool turbo = in_turbo(obj);
    i64 limit = std::max(Object_Acceleration_Limit[obj], 0);
    for (i32 k = 0; k < 3; k++) {
      i64 d = i64{target[k]} - velocity[k];
      if (d == 0) continue;
      if (turbo) {
        if (d > 590) d = std::max<i64>(d / 22, 590);
        else if (d < -590) d = std::min<i64>(d / 22, -590);
      } else {
        d = std::clamp(d, -limit, limit);
      }
      velocity[k] = saturate(velocity[k] + d);
    }
    for (i32 k = 0; k < 3; k++) v[k] += velocity[k];
    if (Object_Net_Hold[obj] <= 0)
      for (i32 k = 0; k < 3; k++) target[k] = mul_2_30(target[k], REMOTE_DECAY_2_30);
  }
  // From a hold of 3, three updates follow the received velocity unchanged, then it decays; after
  // eight updates the hold is -5, and from the ninth the desired speed decays too.
  if (Object_Net_Hold[obj] > -5) Object_Net_Hold[obj]--;
  else if (Object_Desired_Speed[obj] != 0)
    Object_Desired_Speed[obj] = mul_2_30(Object_Desired_Speed[obj], REMOTE_DECAY_2_30);
}

}  // namespace

// make_view_current in game/intersect.cpp relies on this flag, so whatever changes an object's
// position or angles must clear it.
void clear_frame_cache(i32 obj) {
  Object_Transformed[obj] = 0;
  if (Object_Parent[obj] != ROOT_PARENT) Object_Child_Transformed[obj] = 0;
}

// The current speed counts as well as the desired one, so a ship slowing from turbo keeps the
// turbo rates until it is back within its maximum.
bool in_turbo(i32 obj) {
  return abs64(Object_Speed[obj]) > Object_Max_Speed[obj] ||
         abs64(Object_Desired_Speed[obj]) >= Object_Speed_Step[obj][0];
}

void update_object(i32 obj) {
  if (Paused == 1 && Object_Class[obj] != 2) return;
  // Saved before anything moves: the path tests in game/intersect.cpp use it as the start of the
  // segment.
  for (i32 k = 0; k < 3; k++) Object_Previous_Position[obj][k] = Object_Position[obj][k];
  bool steered = Object_Team_Ordered[obj] == 1 || obj == static_cast<i32>(Player_Object);
  u8 strategy = Object_Strategy[obj];
  if (Object_Player_No[obj] == Local_Player) {
    if (Ai_Step == 1) execute_strategy(obj);
    // Read again because execute_strategy may have replaced it.
    strategy = Object_Strategy[obj];
    if (strategy == STRATEGY_ORBIT) move_orbiting_object(obj);
    else if (strategy == STRATEGY_DEBRIS) spin_object(obj);
    else if (strategy != STRATEGY_SLOW_HOMING && steered) steer_object(obj);
    if (Object_Max_Speed[obj] > 0 && (Object_Desired_Speed[obj] != 0 || Object_Speed[obj] != 0)) apply_thrust(obj);
    return;
  }
  i32 type = Object_Type_No[obj];
  // Slow-homing objects and these types run their strategy here even though another machine owns
  // them.
  if (strategy == STRATEGY_SLOW_HOMING || type == 2 || type == 3 || type == 4) {
    if (Ai_Step == 1) execute_strategy(obj);
    if (Object_Strategy[obj] == STRATEGY_DEBRIS) spin_object(obj);
    else if (steered) steer_object(obj);
  } else if (Object_Team_Ordered[obj] == 1) {
    steer_object(obj);
  }
  // Called even at rest, unlike for local objects, because the network correction may still have
  // to move the object.
  apply_thrust(obj);
  clear_frame_cache(obj);
}

void move_orbiting_object(i32 obj) {
  if (has_spin(obj)) add_spin_to_desired(obj);
  if (angles_differ(obj)) take_desired_angles(obj);
  Object_Orbit_Angle[obj] = add_angles(Object_Orbit_Angle[obj], Object_Orbit_Step[obj]);
  for (i32 k = 0; k < 3; k++) Object_Previous_Position[obj][k] = Object_Position[obj][k];
  i32 turn[9];
  build_rotation_matrix(turn, 0, Object_Orbit_Angle[obj], 0);
  Work_Vector[0] = 0;
  Work_Vector[1] = 0;
  // The radius starts on the third axis, is turned by the orbit angle, and is then tilted into the
  // orbit's plane. rotate_vector works on the shared Work_Vector, so the two calls must keep this
  // order with nothing between them.
  Work_Vector[2] = Object_Orbit_Radius[obj];
  rotate_vector(turn);
  rotate_vector(Object_Orbit_Matrix[obj]);
  // A centre outside the object table orbits the origin.
  i32 centre = Object_Orbit_Center[obj];
  bool known = centre >= 0 && centre < MAX_OBJECTS;
  // The centre is read from Object_Position while results go to Write_Position, so it does not
  // matter which of the two objects is updated first.
  for (i32 k = 0; k < 3; k++)
    Write_Position[obj][k] = saturate(i64{Work_Vector[k]} + (known ? Object_Position[centre][k] : 0));
  clear_frame_cache(obj);
}

void spin_object(i32 obj) {
  if (Object_Max_Turn_Angle[obj] <= 0) return;
  // Off screen or too small to see, the spin waits.
  if (Object_Screen_Size[obj] >= 4 && has_spin(obj)) add_spin_to_desired(obj);
  if (!angles_differ(obj)) return;
  clear_frame_cache(obj);
  take_desired_angles(obj);
}

void steer_object(i32 obj) {
  i32 m = std::max(Object_Max_Turn_Angle[obj], 0);
  bool smooth = Object_Team_Ordered[obj] == 1 || Pilot_Device == 1;
  // Pitch gets half of yaw's limits: a maximum turn of 400 allows pitch a rate of 200 changing by
  // 100, and yaw 400 changing by 200.
  bool turned = steer_axis(Object_Pitch[obj], Object_Desired_Pitch[obj], Object_Thrust_Pitch[obj], m >> 2, m >> 1, smooth);
  turned |= steer_axis(Object_Yaw[obj], Object_Desired_Yaw[obj], Object_Thrust_Yaw[obj], m >> 1, m, smooth);
  if (Object_Render[obj] != 1)
    Object_Roll[obj] = bank_into_turn(Object_Roll[obj], Object_Max_Bank_Angle[obj], Object_Thrust_Yaw[obj]);
  if (!turned && Object_Roll[obj] == 0) return;
  clear_frame_cache(obj);
  build_rotation_matrix(Object_Matrix[obj], Object_Pitch[obj], Object_Yaw[obj], Object_Roll[obj]);
  std::copy_n(Object_Matrix[obj], 9, Object_Steer_Matrix[obj]);
}

// Angles have 16384 units a circle, so a roll below 8192 leans one way and one above it the other.
// Each call leans by one and a half times the yaw rate, then levels by 90: from 0, a rate of 100
// gives 150 and then 60.
i32 bank_into_turn(i32 roll, i32 max_bank, i32 yaw_rate) {
  i64 rate = yaw_rate;
  if (max_bank > 0 && abs64(rate) > 10) {
    i32 b = saturate(rate + (rate >> 1));
    roll = add_angles(roll, b);
    if (b >= 0 && max_bank < roll && roll < 8192) roll = max_bank;
    // The limit on the other side: with a maximum bank of 1000, the roll stops at 15384.
    if (b < 0 && 8192 < roll && roll < 16384 - i64{max_bank}) roll = 16384 - max_bank;
  }
  if (roll == 0) return 0;
  if (roll < 8192) {
    // A roll of 50 less 90 wraps to 16344; landing past the half circle means level was crossed,
    // so the result is 0.
    i32 r = add_angles(roll, -90);
    return r > 8192 ? 0 : r;
  }
  i32 r = add_angles(roll, 90);
  return r < 8192 ? 0 : r;
}

void apply_thrust(i32 obj) {
  bool local = Object_Player_No[obj] == Local_Player;
  // Paid by the owning machine only, and for the speed held before this update's change.
  if (Simulation_Started == 1 && is_root_unit(obj) && local && Object_Speed[obj] != 0) pay_for_moving(obj);
  if (Object_Speed[obj] != Object_Desired_Speed[obj]) change_speed(obj);
  Work_Vector[0] = 0;
  Work_Vector[1] = 0;
  // Forward is the object's third axis, so its matrix turns the speed into a world velocity.
  Work_Vector[2] = Object_Speed[obj];
  rotate_vector(Object_Matrix[obj]);
  i64 v[3] = {Work_Vector[0], Work_Vector[1], Work_Vector[2]};
  if (!local) correct_remote_velocity(obj, v);
  for (i32 k = 0; k < 3; k++) Write_Position[obj][k] = saturate(Object_Position[obj][k] + v[k]);
  // Flat flight: the pitch input lifts and lowers the ship.
  if (obj == static_cast<i32>(Player_Object) && View_Logic == 2)
    Write_Position[obj][1] = saturate(Object_Position[obj][1] - 7 * i64{Pitch_Input});
  if (v[0] != 0 || v[1] != 0 || v[2] != 0) clear_frame_cache(obj);
}

void step_speed(i32 obj, i32 step) {
  i64 s = Object_Speed[obj];
  i64 max = Object_Max_Speed[obj];
  if (abs64(s) > max) {
    // Overspeed is halved but not below the maximum: 1000 with a maximum of 600 becomes 600, not
    // 500.
    s >>= 1;
    if (s > 0 && s < max) s = max;
    else if (s <= 0 && s > -max) s = -max;
  } else if (step <= 0) {
    return;   // no braking limit, no braking
  } else if (abs64(s) > 2 * i64{step}) {
    s += s > 0 ? -2 * i64{step} : 2 * i64{step};
  } else {
    s = 0;
  }
  // The player's ship brakes at once; other units only get a new desired speed, which change_speed
  // approaches within their limits.
  if (obj == static_cast<i32>(Player_Object)) Object_Speed[obj] = saturate(s);
  else Object_Desired_Speed[obj] = saturate(s);
}

void update_engine_frequency(i32 obj) {
  if (Object_Motor_Type[obj] == 99) return;
  i64 base = Object_Motor_Frequency[obj], range = Object_Motor_Freq_Range[obj];
  i64 max = Object_Max_Speed[obj];
  i64 f;
  // An object that cannot move sounds by its turning: rates of 50 and 50 with a limit of 200 add
  // half the range.
  if (max == 0) {
    i64 limit = Object_Max_Turn_Angle[obj];
    if (limit <= 0) return;
    i64 t = std::min(abs64(Object_Thrust_Pitch[obj]) + abs64(Object_Thrust_Yaw[obj]), limit);
    f = base + t * range / limit;
  } else {
    if (max < 0) return;
    i64 top = Object_Speed_Step[obj][3];
    i64 v = std::min(abs64(Object_Speed[obj]), top);
    // Above the maximum a further share is added: with maximum 100, top 400 and range 1000, speed
    // 100 gives base + 1000 and speed 200 gives base + 1500.
    if (v > max) f = top > 0 ? base + range + v * range / top : base + range;
    else f = base + std::max<i64>(v, 0) * range / max;
  }
  // Relaxed order is enough for a reader that needs this value alone; it orders no other data.
  Object_Engine_Frequency[obj].store(static_cast<i32>(f), std::memory_order_relaxed);
}
