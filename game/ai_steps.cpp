// The AI steps of units: fighting a target, the special attacks of units
// with a way of their own, and going somewhere (waypoints, formations,
// races, returns). Each runs after the brain's target upkeep, which leaves
// Target_Distance and the aim of this object in the shared scratch values.
#include "game/ai_steps.h"

#include <algorithm>
#include <cstdlib>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/ai.h"
#include "game/avoid.h"
#include "game/bonuses.h"
#include "game/collisions.h"
#include "game/freespot.h"
#include "game/gameloop.h"
#include "game/hits.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/predicates.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "world/strategies.h"
#include "game/waypoints.h"
#include "game/weapons.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

constexpr i32 INTERCEPTED_SHIP = 19, TRANSPORT_SHIP = 26;

i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
// The difference is taken in 64 bits so that it cannot overflow. search_target stamps the same
// field, so a search restarts the age that the steps below measure.
i64 age(i32 object) { return (i64)now() - Object_Strategy_Time[object]; }
// The range is symmetric about zero. Sums and products are formed in 64 bits and brought back to
// i32 here, so large coordinates stop at the limit instead of wrapping round.
i32 saturate(i64 v) { return (i32)std::clamp<i64>(v, -FIXED_SAT_MAX, FIXED_SAT_MAX); }

// The target as an index the tables can take: a damaged number counts as
// none (the upkeep has normally cleared it already).
i32 target_of(i32 object) {
  i32 t = Object_Target[object];
  // 0 means no target and is still a valid index, so a caller that does not test for it reads
  // entry 0 of the tables.
  return t > 0 && t < MAX_OBJECTS ? t : 0;
}

void aim_at_target(i32 object) {
  Object_Desired_Yaw[object] = Point_Yaw;
  Object_Desired_Pitch[object] = Point_Pitch;
}

// Each of the two lead errors within m of 0: the target's nose points at
// this object.
bool faced_within(i32 m) {
  // Angles wrap, so near zero means either end of the turn. With m = 2730, errors 0..2729 and
  // 13654..16383 pass, which is exactly what the middle band 2730..13653 of Yaw_Rows leaves out.
  auto near_zero = [m](i32 e) { return e < m || e > ANGLE_TURN - 1 - m; };
  return near_zero(Lead_Yaw_Error) && near_zero(Lead_Pitch_Error);
}

// Turns around what lies ahead; when nothing does, brakes while the aim is
// off the nose.
void free_way_fallback(i32 object, i32 distance) {
  if (find_free_direction(object, 1, -1) == 0) brake_by_aim_offset(object, distance);
}

// A speed between three quarters of the top speed and the top speed.
i32 three_quarters_to_full(i32 object) {
  i32 m = Object_Max_Speed[object];
  // A top speed of 400 gives a draw between 300 and 400. The product is formed in 64 bits because
  // a large top speed times 75 would not fit i32.
  return random_between(saturate((i64)m * 75 / 100), m);
}

// The distance to hold is counted from the target's Rayon outward, so a bigger target is given
// more room for the same extra.
i32 standoff(i32 target, i64 extra) { return saturate((i64)Object_Rayon[target] + extra); }

bool returns_to_waypoints(i32 object) {
  i32 type = Object_Type_No[object];
  return type == TRANSPORT_SHIP || type == INTERCEPTED_SHIP;
}

// ---------------------------------------------------------------- dogfight tables

bool aim_ahead() { return Yaw_Offset < 4096 || Yaw_Offset > 12288; }

// The yaw bands. In each band of the lead yaw error the first row whose
// test of the aim's yaw offset holds gives the heading and the mode.
enum Yaw_Test : u8 { ANY_YO, YO_NEAR_NOSE, YO_455_TO_6144, YO_10240_TO_15928, YO_ABOVE_10240, YO_BELOW_6144 };
enum Heading : u8 { AIM_POINT, ACROSS_RIGHT, ACROSS_LEFT, REVERSE };   // PY, TY + 4096, TY - 4096, TY + 8192
// Leaves the mode that dogfight_yaw set before it went through the table.
constexpr i32 KEEP_MODE = -1;

struct Yaw_Row {
  i32 lo, hi;   // band of Lead_Yaw_Error, both ends in
  Yaw_Test test;
  Heading heading;
  i32 mode;
};

// Row order matters, as the first match wins. The bands cover 0..16383 without gap or overlap, and
// each ends in an ANY_YO row, so a lead yaw error in that range always finds a row. A new row with
// a narrower test has to stand before the ANY_YO row of its band or it is never reached.
constexpr Yaw_Row Yaw_Rows[] = {
    {15019, 16383, YO_455_TO_6144, ACROSS_RIGHT, KEEP_MODE},
    {15019, 16383, ANY_YO, ACROSS_LEFT, KEEP_MODE},
    {0, 1364, YO_10240_TO_15928, ACROSS_LEFT, KEEP_MODE},
    {0, 1364, ANY_YO, ACROSS_RIGHT, KEEP_MODE},
    {1365, 2047, YO_NEAR_NOSE, ACROSS_LEFT, KEEP_MODE},
    {1365, 2047, ANY_YO, ACROSS_RIGHT, KEEP_MODE},
    {14337, 15018, YO_NEAR_NOSE, ACROSS_RIGHT, KEEP_MODE},
    {14337, 15018, ANY_YO, ACROSS_LEFT, KEEP_MODE},
    {2048, 2729, YO_NEAR_NOSE, AIM_POINT, KEEP_MODE},
    {2048, 2729, YO_ABOVE_10240, ACROSS_RIGHT, KEEP_MODE},
    {2048, 2729, ANY_YO, REVERSE, KEEP_MODE},
    {13654, 14336, YO_NEAR_NOSE, AIM_POINT, KEEP_MODE},
    {13654, 14336, YO_BELOW_6144, ACROSS_LEFT, 0},
    {13654, 14336, ANY_YO, REVERSE, 0},
    {2730, 13653, YO_NEAR_NOSE, AIM_POINT, 1},
    {2730, 13653, ANY_YO, AIM_POINT, 0},
};

bool yaw_test(Yaw_Test t) {
  const i32 yo = Yaw_Offset;
  switch (t) {
    case ANY_YO: return true;
    // Both limits lie 2048 from the nose, since 14336 is a full turn of 16384 less 2048.
    case YO_NEAR_NOSE: return yo > 14336 || yo < 2048;
    case YO_455_TO_6144: return yo > 455 && yo < 6144;
    case YO_10240_TO_15928: return yo > 10240 && yo < 15928;
    case YO_ABOVE_10240: return yo > 10240;
    case YO_BELOW_6144: return yo < 6144;
  }
  return false;
}

i32 heading_of(Heading h, i32 target_yaw) {
  switch (h) {
    case AIM_POINT: return Point_Yaw;
    // Across means a quarter turn from the target's own yaw, not from this object's. For a target
    // yaw of 14000, right gives 18096, which wraps to 1712, and left gives 9904.
    case ACROSS_RIGHT: return add_angles(target_yaw, 4096);
    case ACROSS_LEFT: return add_angles(target_yaw, -4096);
    case REVERSE: return add_angles(target_yaw, 8192);
  }
  return Point_Yaw;
}

// The pitch cases: by the target's pitch, then the lead pitch error, the
// first row whose test holds gives the desired pitch.
enum Target_Pitch : u8 { TP_LEVEL, TP_CLIMBING, TP_STEEP_UP, TP_STEEP_DOWN, TP_DIVING };
enum Lead_Pitch : u8 { ANY_LPE, LPE_BELOW_910, LPE_ABOVE_15473, LPE_910_TO_2047, LPE_14337_TO_15473 };
enum Pitch_Test : u8 {
  ALWAYS, AHEAD, OP_AT_MOST_8192, OP_ABOVE_8192, AHEAD_OR_OP_3185_TO_13198, OP_8192_TO_14336, OP_2048_TO_8192,
  OP_8192_TO_13198, PP_ABOVE_8192
};
constexpr i32 USE_PP = -1;

// A row applies when all three of its conditions hold: the target's pitch case, the lead pitch
// case and the test of this object's own pitch or aim.
struct Pitch_Row {
  Target_Pitch tp;
  Lead_Pitch lpe;
  Pitch_Test test;
  i32 pitch;   // USE_PP: Point_Pitch
};

// The narrower tests stand before the ALWAYS row of their group, which catches the rest. The
// level, climbing and diving groups have rows for all four lead pitch cases, while the steep ones
// ignore the lead error and go by Point_Pitch alone. Without its ALWAYS row a group could fall
// through to the plain aim in dogfight_pitch.
constexpr Pitch_Row Pitch_Rows[] = {
    {TP_LEVEL, LPE_BELOW_910, OP_AT_MOST_8192, 910},
    {TP_LEVEL, LPE_BELOW_910, ALWAYS, 14336},
    {TP_LEVEL, LPE_ABOVE_15473, OP_ABOVE_8192, 15473},
    {TP_LEVEL, LPE_ABOVE_15473, ALWAYS, 2048},
    {TP_LEVEL, LPE_910_TO_2047, AHEAD, 0},
    {TP_LEVEL, LPE_910_TO_2047, ALWAYS, 910},
    {TP_LEVEL, LPE_14337_TO_15473, AHEAD, 0},
    {TP_LEVEL, LPE_14337_TO_15473, ALWAYS, 15473},

    {TP_CLIMBING, LPE_BELOW_910, AHEAD_OR_OP_3185_TO_13198, 0},
    {TP_CLIMBING, LPE_BELOW_910, ALWAYS, 15473},
    {TP_CLIMBING, LPE_ABOVE_15473, OP_8192_TO_14336, 14336},
    {TP_CLIMBING, LPE_ABOVE_15473, AHEAD, 910},
    {TP_CLIMBING, LPE_ABOVE_15473, ALWAYS, 15473},
    {TP_CLIMBING, LPE_910_TO_2047, AHEAD, 0},
    {TP_CLIMBING, LPE_910_TO_2047, OP_8192_TO_14336, 14336},
    {TP_CLIMBING, LPE_910_TO_2047, ALWAYS, 2048},
    {TP_CLIMBING, LPE_14337_TO_15473, ALWAYS, 15473},

    {TP_STEEP_UP, ANY_LPE, PP_ABOVE_8192, 15473},
    {TP_STEEP_UP, ANY_LPE, ALWAYS, USE_PP},

    {TP_STEEP_DOWN, ANY_LPE, PP_ABOVE_8192, USE_PP},
    {TP_STEEP_DOWN, ANY_LPE, ALWAYS, 910},

    {TP_DIVING, LPE_ABOVE_15473, AHEAD_OR_OP_3185_TO_13198, 0},
    {TP_DIVING, LPE_ABOVE_15473, ALWAYS, 910},
    {TP_DIVING, LPE_BELOW_910, OP_2048_TO_8192, 2048},
    {TP_DIVING, LPE_BELOW_910, AHEAD, 15473},
    {TP_DIVING, LPE_BELOW_910, OP_8192_TO_13198, 15473},
    {TP_DIVING, LPE_BELOW_910, ALWAYS, 910},
    {TP_DIVING, LPE_910_TO_2047, AHEAD, 0},
    {TP_DIVING, LPE_910_TO_2047, OP_2048_TO_8192, 2048},
    {TP_DIVING, LPE_910_TO_2047, ALWAYS, 14336},
    {TP_DIVING, LPE_14337_TO_15473, ALWAYS, 910},
};

// The cases are tested in order, and each relies on the ones before. Pitches of 15900 and 400 are
// both level, because level spans the zero point; 2000 is climbing, 5000 steep up, 10000 steep
// down and 14000 diving.
Target_Pitch target_pitch_case(i32 tp) {
  if (tp < 910 || tp > 15473) return TP_LEVEL;
  if (tp < 3640) return TP_CLIMBING;
  if (tp > 3640 && tp <= 8192) return TP_STEEP_UP;
  if (tp > 8192 && tp < 12743) return TP_STEEP_DOWN;
  return TP_DIVING;   // 3640 itself, 12743..15473
}

bool lead_pitch_case(Lead_Pitch c, i32 lpe) {
  switch (c) {
    case ANY_LPE: return true;
    case LPE_BELOW_910: return lpe < 910;
    case LPE_ABOVE_15473: return lpe > 15473;
    case LPE_910_TO_2047: return lpe >= 910 && lpe < 2048;
    case LPE_14337_TO_15473: return lpe > 14336 && lpe <= 15473;
  }
  return false;
}

bool pitch_test(Pitch_Test t, i32 op) {
  switch (t) {
    case ALWAYS: return true;
    case AHEAD: return aim_ahead();
    case OP_AT_MOST_8192: return op <= 8192;
    case OP_ABOVE_8192: return op > 8192;
    // op is this object's own pitch. The second half lets a ship that is far from level pass even
    // when the aim is not ahead.
    case AHEAD_OR_OP_3185_TO_13198: return aim_ahead() || (op > 3185 && op < 13198);
    case OP_8192_TO_14336: return op > 8192 && op < 14336;
    case OP_2048_TO_8192: return op > 2048 && op <= 8192;
    case OP_8192_TO_13198: return op > 8192 && op < 13198;
    case PP_ABOVE_8192: return Point_Pitch > 8192;
  }
  return false;
}

// Both dogfight functions use this one test, so yaw and pitch change from plain aiming to the
// tables at the same distance.
bool beyond_half_range(i32 object) { return Target_Distance > (Object_Range[object] >> 1); }

}  // namespace

// Sets the desired yaw and tells the caller through mode how to treat the speed: 2 speeds up, 1
// keeps a distance, 0 slows down. Beyond half the range it simply points at the aim with mode 1.
void dogfight_yaw(i32 object, i32 &mode) {
  if (beyond_half_range(object)) {
    Object_Desired_Yaw[object] = Point_Yaw;
    mode = 1;
    return;
  }
  const i32 lye = Lead_Yaw_Error;
  // This default holds wherever the matching row says KEEP_MODE. Those rows all lie within a
  // quarter turn of zero, so they keep mode 2.
  mode = (lye < 4096 || lye > 12288) ? 2 : 1;
  const i32 ty = Object_Yaw[target_of(object)];
  for (const Yaw_Row &row : Yaw_Rows) {
    if (lye < row.lo || lye > row.hi || !yaw_test(row.test)) continue;
    // For a lead yaw error of 15500 and a yaw offset of 3000 the first row holds and the ship
    // turns to the target's yaw plus 4096. With an offset of 100 that row fails and the next one
    // gives the yaw minus 4096.
    Object_Desired_Yaw[object] = heading_of(row.heading, ty);
    if (row.mode != KEEP_MODE) mode = row.mode;
    return;
  }
  // An error outside 0..16383 matches no band: point at the aim.
  Object_Desired_Yaw[object] = Point_Yaw;
}

// Works like dogfight_yaw, but uses the table only while both lead errors are within 2048 of zero.
// What passes this gate falls into one of the four lead pitch cases of the rows; anything else
// aims straight at the target.
void dogfight_pitch(i32 object) {
  const i32 lye = Lead_Yaw_Error, lpe = Lead_Pitch_Error;
  if (beyond_half_range(object) || (lye >= 2048 && lye <= 14336) || (lpe >= 2048 && lpe <= 14336)) {
    Object_Desired_Pitch[object] = Point_Pitch;
    return;
  }
  const Target_Pitch tp = target_pitch_case(Object_Pitch[target_of(object)]);
  const i32 op = Object_Pitch[object];
  for (const Pitch_Row &row : Pitch_Rows) {
    if (row.tp != tp || !lead_pitch_case(row.lpe, lpe) || !pitch_test(row.test, op)) continue;
    // For a target pitch of 2000, a lead pitch error of 300 and an own pitch of 5000, the case is
    // climbing and below 910. As 5000 lies between 3185 and 13198, the first row of that group
    // gives a desired pitch of 0.
    Object_Desired_Pitch[object] = row.pitch == USE_PP ? Point_Pitch : row.pitch;
    return;
  }
  Object_Desired_Pitch[object] = Point_Pitch;
}

// ---------------------------------------------------------------- combat

void step_pending_attack(i32 object) {
  // The player's own ship keeps its target, speed and strategy.
  if ((u32)object == Player_Object) return;
  // The old target goes before the new strategy is chosen, so special_unit_strategy starts from a
  // unit that has none and stands still.
  set_target(object, 0, 1);
  Object_Desired_Speed[object] = 0;
  special_unit_strategy(object);
}

void step_hold_and_fire(i32 object) { attack_target(object); }

void step_stay(i32 object) {
  special_unit_strategy(object);
  // Runs even when the call above has just chosen another strategy; the new one takes over with
  // the next step.
  attack_target(object);
}

void step_chase(i32 object) {
  // The distance is copied first, so the braking at the end works with the value the target upkeep
  // left, whatever the calls in between do to the shared scratch.
  const i32 d = Target_Distance;
  aim_at_target(object);
  Object_Desired_Speed[object] = Object_Max_Speed[object];
  if (target_in_range(object, target_of(object))) {
    fire_when_aimed(object);
    choose_evasive_strategy(object);
  }
  free_way_fallback(object, d);
}

void step_dogfight(i32 object) {
  const i32 d = Target_Distance, r = Object_Range[object], m = Object_Max_Speed[object];
  const i32 target = target_of(object);
  // The facing test comes before the range test, so a ship in the target's line of fire breaks
  // away first. 2730 is a sixth of a turn to either side.
  if (d < r && faced_within(2730)) {
    // Faced: break away, far off by evading or closing in, near by
    // flying past or evading.
    i32 next;
    // Beyond 30000 a draw of 0 from 0..2 evades and the other draws keep station. Nearer, only a
    // draw of 4 from 0..4 flies past.
    if (d > 30000) next = random_between(0, 2) == 0 ? STRATEGY_EVADE : STRATEGY_KEEP_STATION;
    else next = random_between(0, 4) == 4 ? STRATEGY_FLY_PAST : STRATEGY_EVADE;
    set_strategy(object, next);
    Object_Desired_Speed[object] = three_quarters_to_full(object);
  } else if (!target_in_range(object, target)) {
    set_strategy(object, STRATEGY_CHASE);
  } else {
    // dogfight_yaw has to run before the speed is set, since it decides the mode; dogfight_pitch
    // leaves the mode alone.
    i32 mode = 2;
    dogfight_yaw(object, mode);
    dogfight_pitch(object);
    i32 &speed = Object_Desired_Speed[object];
    if (mode == 2) {
      // The step adds to the desired speed, not to the actual one, and sets no upper limit here.
      speed = saturate((i64)speed + Object_Acceleration[object]);
      if (d > 30000 && random_between(0, 2) == 0) set_strategy(object, STRATEGY_KEEP_STATION);
    } else if (mode == 0) {
      // Slows by one step but never below half the top speed. With a top speed of 600 and a limit
      // of 30, 400 becomes 370 and 310 becomes 300. A desired speed already under 300 is raised to
      // 300.
      speed = saturate(std::max((i64)speed - Object_Acceleration_Limit[object], (i64)(m >> 1)));
    } else {
      keep_distance_to_target(object, Object_Speed[target], standoff(target, 10000));
    }
  }
  fire_when_aimed(object);
  // Comes last so that a crowd of moving obstacles overrides whichever strategy was chosen above.
  // Both parts are needed: a way had to be looked for, and more than three movers were counted.
  if (find_free_direction(object, 1, -1) > 0 && Avoid_Moving_Count > 3) set_strategy(object, STRATEGY_BREAK_OFF);
}

void step_keep_station(i32 object) {
  const i32 d = Target_Distance, target = target_of(object);
  aim_at_target(object);
  // The distance held is half this object's own range beyond the target's Rayon, so the target
  // stays well within reach while the speeds are matched.
  keep_distance_to_target(object, Object_Speed[target], standoff(target, Object_Range[object] >> 1));
  fire_when_aimed(object);
  free_way_fallback(object, d);
  // The evasive choice is made after aiming, firing and avoiding, so this step is finished as
  // station keeping and a new strategy starts with the next one.
  choose_evasive_strategy(object);
}

void step_break_off(i32 object) {
  const i32 target = target_of(object);
  // Breaking off lasts a single step: the next strategy is set at once and the heading is changed
  // just this once. step_approach_tail then flies on along it.
  set_strategy(object, STRATEGY_APPROACH_TAIL);
  keep_distance_to_target(object, Object_Speed[target], standoff(target, 10000));
  change_wander_heading(object);
  find_free_direction(object, 1, -1);
}

// No aim here: the unit keeps the wander heading of its break-off.
void step_approach_tail(i32 object) {
  const i32 target = target_of(object);
  // The cone is narrower than in the dogfight: errors 0..1591 and 14792..16383 count as faced.
  if (!faced_within(1592)) {
    // The unit goes back to station keeping once the target is in range or after 182 at the
    // latest, so a target that stays out of range cannot hold it here.
    if (age(object) > 182) {
      set_strategy(object, STRATEGY_KEEP_STATION);
    } else {
      fire_when_aimed(object);
      if (target_in_range(object, target)) set_strategy(object, STRATEGY_KEEP_STATION);
    }
    keep_distance_to_target(object, Object_Speed[target], standoff(target, 10000));
  } else {
    set_strategy(object, random_between(0, 3) == 3 ? STRATEGY_FLY_PAST : STRATEGY_EVADE);
    Object_Desired_Speed[object] = three_quarters_to_full(object);
  }
  find_free_direction(object, 1, -1);
}

void step_evade(i32 object) {
  const i32 target = target_of(object), m = Object_Max_Speed[object];
  // The distance is compared with the target's range, not this object's: evading ends once the
  // ship is out of the target's reach, or after 455.
  if (age(object) > 455 || Target_Distance > Object_Range[target]) {
    if (returns_to_waypoints(object)) {
      // A transport or intercepted ship without a current waypoint has nowhere to return to, so it
      // keeps this strategy and comes through this branch again at the next step.
      if (Object_Current_Waypoint[object] > 0) set_strategy(object, STRATEGY_WAYPOINTS);
    } else if (is_fighter_type(object)) {
      set_strategy(object, target_in_range(object, target) ? STRATEGY_DOGFIGHT : STRATEGY_CHASE);
    } else {
      set_strategy(object, STRATEGY_CHASE);
    }
  } else if (age(object) < 63 || (Ai_Random_Tick == 1 && random_between(0, 2) != 2)) {
    // Jink: a new heading near the old one, or a random one when the ship
    // already flies the last one.
    bool on_heading = std::abs(angle_difference(Object_Pitch[object], Object_Desired_Pitch[object])) < 4096 &&
                      std::abs(angle_difference(Object_Yaw[object], Object_Desired_Yaw[object])) < 4096;
    // A ship still more than a quarter turn from its desired heading on either axis gets no random
    // new one, so it has time to complete the turn.
    if (random_between(0, 1) == 1) change_wander_heading(object);
    else if (on_heading) set_random_wander_heading(object);
    // The level sets how wide the draw is. At level 0 the speed is always a quarter of the top
    // speed; at level 10, draws of 6 to 10 give full speed. For a top speed of 400, a draw of 1
    // gives 100..400 and draws of 2 to 5 give 200..400. The level is capped first because it is
    // unsigned and the draw takes i32.
    i32 r = random_between(0, (i32)std::min<u32>(Pilot_Level, FIXED_SAT_MAX));
    i32 &speed = Object_Desired_Speed[object];
    if (r == 0) speed = m >> 2;
    else if (r == 1) speed = random_between(m >> 2, m);
    else if (r <= 5) speed = random_between(m >> 1, m);
    else speed = m;
  } else if (!returns_to_waypoints(object) && is_ship(object) && Object_Desired_Speed[object] < (m >> 1)) {
    Object_Desired_Speed[object] = random_between(m >> 1, m);
  }
  fire_when_aimed(object);
  find_free_direction(object, 1, -1);
}

void step_fly_past(i32 object) {
  const i32 r = Object_Range[object];
  // The run ends after 455 or beyond three quarters of the range: with a range of 20000, past
  // 15000.
  if (age(object) > 455 || (i64)Target_Distance > (i64)r - (r >> 2)) {
    // Restarts the age first, so a unit with neither a waypoint nor a target, which stays in this
    // strategy, gets another full period instead of ending it again for its age at every step.
    Object_Strategy_Time[object] = now();
    if (returns_to_waypoints(object)) {
      if (Object_Current_Waypoint[object] > 0) set_strategy(object, STRATEGY_WAYPOINTS);
    } else if (Object_Target[object] != 0) {
      set_strategy(object, STRATEGY_KEEP_STATION);
    }
  } else {
    if (Ai_Random_Tick == 1 && random_between(0, 1) == 1) {
      if (random_between(0, 4) == 4) set_random_wander_heading(object);
      else change_wander_heading(object);
    }
    Object_Desired_Speed[object] = Object_Max_Speed[object];
  }
  fire_when_aimed(object);
  find_free_direction(object, 1, -1);
}

// Reverses: the desired speed is negative.
void step_back_off(i32 object) {
  const i32 target = target_of(object);
  // Without a target there is no gap to measure, so only the age ends the retreat. With one, it
  // stops as soon as the gap exceeds half the range.
  if (age(object) > 455 || (target != 0 && unit_gap(object, target) > (Object_Range[object] >> 1))) {
    set_strategy(object, STRATEGY_KEEP_STATION);
    return;
  }
  aim_at_target(object);
  if (target != 0) fire_when_aimed(object);
  find_free_direction(object, 1, -1);
  // Set after find_free_direction, so the reverse speed is what stands at the end of the step.
  Object_Desired_Speed[object] = -(Object_Max_Speed[object] >> 1);
}

void step_stand_and_fight(i32 object) {
  const i32 d = Target_Distance, target = target_of(object);
  aim_at_target(object);
  Object_Desired_Speed[object] = 0;
  if (target_in_range(object, target)) {
    fire_when_aimed(object);
    // Too close means nearer than half the range, the same limit at which step_back_off stops.
    // Otherwise only a draw of 7 from 0..7 looks for an evasive strategy, so the unit mostly
    // stands its ground.
    if (unit_gap(object, target) < (Object_Range[object] >> 1)) set_strategy(object, STRATEGY_BACK_OFF);
    else if (random_between(0, 7) == 7) choose_evasive_strategy(object);
  } else {
    set_strategy(object, STRATEGY_CHASE);
  }
  free_way_fallback(object, d);
}

// ---------------------------------------------------------------- special attacks

namespace {

// The scratch distance and the object's own distance to a point.
i32 measure_to(i32 object, const i32 *p) {
  const i32 *q = Object_Position[object];
  i32 d = approx_length3(saturate((i64)q[0] - p[0]), saturate((i64)q[1] - p[1]), saturate((i64)q[2] - p[2]));
  // Target_Distance now holds the distance to the point and no longer the one to the target. A
  // step that still needs the target's distance has to copy it before this call.
  Target_Distance = Object_Distance[object] = d;
  return d;
}

// Turns toward the point: the aim angles and offsets of angles_to_point
// become the desired heading.
void head_for(i32 object, const i32 *p, i32 angles_only) {
  // This overwrites the shared aim, so a firing cone test made afterwards is about the point. The
  // steps that go on to test the cone or to brake by the aim offset pass 0 for angles_only.
  angles_to_point(object, p, angles_only);
  aim_at_target(object);
}

bool may_fire_now(i32 object) { return Ai_Shot_Budget > 0 && aim_within_firing_cone(object); }

void charge(i32 object, i64 speed_floor) {
  const i32 target = target_of(object);
  // With no target or an inactive one, the heading and speed of the last step are left as they
  // are.
  if (target == 0 || Object_Active[target] != 1) return;
  const i32 d = Target_Distance;
  aim_at_target(object);
  Object_Distance[object] = d;
  close_on_target(object);
  // The floor is applied after close_on_target, so whatever speed that leaves, the ship arrives
  // with at least the given one.
  Object_Desired_Speed[object] = saturate(std::max<i64>(Object_Desired_Speed[object], speed_floor));
  // The target is what the run is meant to hit: no obstacle.
  if (find_free_direction(object, 1, target) == 0) brake_by_aim_offset(object, d);
}

}  // namespace

void step_local_teleporter(i32 object) {
  // The unit's special action comes first and the ordinary stationary fight follows in the same
  // step; the next two steps are built the same way.
  mine_energy_source(object);
  attack_target(object);
}

void step_gate_jammer(i32 object) {
  jam_enemy_gates(object);
  attack_target(object);
}

void step_energy_drain(i32 object) {
  drain_enemy_energy(object);
  attack_target(object);
}

void step_lay_mag_bomb(i32 object) {
  const i32 target = target_of(object);
  if (target == 0) return;
  i32 *destination = Object_Destination[object];
  // Copied again at every step, so the unit follows a moving target until the bomb is dropped.
  for (int k = 0; k < 3; ++k) destination[k] = Object_Position[target][k];
  head_for(object, destination, 0);
  const i32 d = measure_to(object, destination), r = Object_Range[object];
  const i32 target_speed = Object_Speed[target];
  // A standing target may be bombed from under three quarters of the range, a slow one only from
  // under a quarter. With a range of 8000 that is 6000 and 2000.
  if ((target_speed == 0 && (i64)d < (i64)r - (r >> 2)) || (target_speed < 100 && d < (r >> 2))) {
    Object_Desired_Speed[object] = 0;
    // The shot counts only when fire_if_ready returns 1. Until then the unit waits here at zero
    // speed and tries again at the next step.
    if (may_fire_now(object) && fire_if_ready(object) == 1) {
      // Dropped: leave for a free spot a range behind.
      Work_Vector[0] = 0;
      Work_Vector[1] = 0;
      Work_Vector[2] = -r;
      rotate_vector(Object_Matrix[object]);
      // rotate_vector has turned Work_Vector in place from the ship's own frame into the world's,
      // so it can be added to the position. find_free_spot then takes this point as its start and
      // writes the result over it.
      for (int k = 0; k < 3; ++k) destination[k] = saturate((i64)Object_Position[object][k] + Work_Vector[k]);
      find_free_spot(destination, destination, object);
      set_strategy(object, STRATEGY_GO_TO_POINT);
    }
    return;
  }
  close_on_target(object);
  free_way_fallback(object, d);
}

// The destination is where the target was when the strategy was chosen.
void step_area_shot(i32 object) {
  const i32 *destination = Object_Destination[object];
  head_for(object, destination, 0);
  const i32 d = measure_to(object, destination), r = Object_Range[object];
  // Three zones around the destination. With a range of 8000 the unit closes in from 6000 outward,
  // stops and fires between 4000 and 6000, and backs away below 4000, so it never fires from too
  // near.
  if ((i64)d < (i64)r - (r >> 2)) {
    if (d < (r >> 1)) {
      find_free_direction(object, 1, -1);
      Object_Desired_Speed[object] = -(Object_Max_Speed[object] >> 1);
    } else {
      Object_Desired_Speed[object] = 0;
      if (may_fire_now(object) && fire_if_ready(object) == 1) set_strategy(object, STRATEGY_REVERSE_AFTER_SHOT);
    }
    return;
  }
  close_on_target(object);
  free_way_fallback(object, d);
}

void step_reverse_after_shot(i32 object) {
  if (age(object) > 910) {
    set_strategy(object, STRATEGY_STAY);
    return;
  }
  // No point is measured here, so the shared aim is still the one the upkeep left for the target:
  // the unit backs off with its nose on the target.
  aim_at_target(object);
  find_free_direction(object, 1, -1);
  Object_Desired_Speed[object] = -(Object_Max_Speed[object] >> 1);
}

// The floor of half the top speed keeps a ramming unit from slowing down in front of its target.
void step_kamikaze(i32 object) { charge(object, Object_Max_Speed[object] >> 1); }

void step_blade_charge(i32 object) {
  const i32 target = target_of(object);
  // A floor of 10 above the target's speed lets the unit gain on a target that flies straight away
  // from it.
  charge(object, (i64)Object_Speed[target] + 10);
}

// ---------------------------------------------------------------- movement

namespace {

constexpr i32 MINE_KIND = 14;

// The formation offsets in the leader's frame (x right, y up, z forward);
// slot 9 and up line up behind.
constexpr i32 Formation_Offset[9][3] = {
    {-6500, -1000, 13000}, {6500, -1000, 13000},     {-13000, 1000, 0},
    {13000, 1000, 0},      {-19500, 7500, -13000},   {19500, 7500, -13000},
    {-26000, -10000, -19500}, {26000, -10000, -19500}, {0, 10000, -19500},
};

void formation_offset(i32 slot, i32 *offset) {
  if (slot < 9) {
    for (int k = 0; k < 3; ++k) offset[k] = Formation_Offset[slot][k];
    return;
  }
  offset[0] = offset[1] = 0;
  // Slot 9 sits at -26000 and slot 10 at -32500, each further slot 6500 behind the one before.
  offset[2] = saturate(-((i64)slot - 5) * 6500);
}

// The run first..last lies in the table and the current waypoint in it.
bool run_in_table(i32 object) {
  const i32 first = Object_First_Waypoint[object], last = Object_Last_Waypoint[object];
  const i32 current = Object_Current_Waypoint[object];
  // The waypoint helpers below index the table unchecked, so callers test this or on_a_run first.
  // Waypoint 0 is accepted here, which the races rely on, but not by on_a_run.
  return first >= 0 && first <= last && last < MAX_WAYPOINTS && current >= first && current <= last;
}

// A current waypoint of 0 means no run; a damaged one counts as a run over.
bool on_a_run(i32 object) { return Object_Current_Waypoint[object] > 0 && run_in_table(object); }

void waypoint_point(i32 w, i32 *p) {
  p[0] = Waypoint[w].X;
  p[1] = Waypoint[w].Y;
  p[2] = Waypoint[w].Z;
}

void head_for_waypoint(i32 object, i32 w, i32 angles_only) {
  i32 p[3];
  waypoint_point(w, p);
  head_for(object, p, angles_only);
}

// Races and their manoeuvres wait through the set-up and the countdown.
bool race_running() { return MisLogicStg == 7 || is_mission_over(); }

// The waypoint before w on the run, the last one before the first.
i32 previous_waypoint(i32 object, i32 w) {
  // On a run from 10 to 14 the waypoint before 12 is 11 and the one before 10 is 14, so the run is
  // treated as a closed course.
  return w - 1 < Object_First_Waypoint[object] ? Object_Last_Waypoint[object] : w - 1;
}

void guard_or_patrol(i32 object) {
  // Searches only while there is no target, then goes on along the route in the same step. A
  // strategy chosen here takes effect with the next one.
  if (Object_Target[object] == 0) {
    search_target(object);
    if (Object_Target[object] != 0) {
      // Found an enemy: one that held its ground now goes for it.
      if (Object_Combat_Mode[object] == 1) Object_Combat_Mode[object] = 2;
      choose_attack_strategy(object);
    }
  }
  if (!on_a_run(object)) {
    Object_Desired_Speed[object] = 0;
    return;
  }
  follow_waypoint_route(object);
  head_for_waypoint(object, Object_Current_Waypoint[object], 0);
  if (find_free_direction(object, 1, -1) == 0) brake_by_aim_offset(object, 10000);
}

}  // namespace

void step_waypoints(i32 object) {
  if (!on_a_run(object)) {
    // With the run over, a unit in combat mode 1 holds its ground and fires; others stay and may
    // pick a special strategy.
    set_strategy(object, Object_Combat_Mode[object] == 1 ? STRATEGY_HOLD_AND_FIRE : STRATEGY_STAY);
    Object_Desired_Speed[object] = 0;
    return;
  }
  follow_waypoint_route(object);
  head_for_waypoint(object, Object_Current_Waypoint[object], 1);
  find_free_direction(object, 1, -1);
}

void step_guard(i32 object) { guard_or_patrol(object); }
void step_patrol(i32 object) { guard_or_patrol(object); }

// A mine goes down at each waypoint passed, unless the mine is already the
// current weapon.
void step_lay_mines(i32 object) {
  if (!on_a_run(object)) {
    Object_Desired_Speed[object] = 0;
    return;
  }
  // Remembered before follow_waypoint_route, which may move the unit on to another waypoint; the
  // comparison below is how passing one is noticed.
  const i32 before = Object_Current_Waypoint[object];
  follow_waypoint_route(object);
  if (Object_Current_Waypoint[object] != before && Object_Weapon[object] != MINE_KIND) {
    select_ship_weapon(object, MINE_KIND);
    fire_if_ready(object);
  }
  head_for_waypoint(object, Object_Current_Waypoint[object], 1);
  find_free_direction(object, 1, -1);
}

void step_go_to_point(i32 object) {
  const i32 *destination = Object_Destination[object];
  head_for(object, destination, 0);
  const i32 d = measure_to(object, destination);
  // Arrival needs nearness and low speed together, so a unit rushing past its goal does not stop.
  // With a Rayon of 600 and a limit of 40 it must be nearer than 300 and slower than 80.
  if (d < (Object_Rayon[object] >> 1) && (i64)Object_Speed[object] < 2 * (i64)Object_Acceleration_Limit[object]) {
    if (Object_Combat_Mode[object] == 1) special_unit_strategy(object);
    else set_strategy(object, STRATEGY_STAY);
    find_free_direction(object, 1, -1);
    Object_Desired_Speed[object] = 0;
    return;
  }
  close_on_target(object);
  free_way_fallback(object, d);
}

void step_formation(i32 object) {
  const i32 leader = Object_Leader[object];
  // The leader is checked before its position and matrix are read; without a valid one the unit
  // falls back to its default strategy.
  if (!is_universe_object(leader)) {
    set_default_strategy(object);
    return;
  }
  i32 offset[3];
  formation_offset(Object_Team_Slot[object], offset);
  for (int k = 0; k < 3; ++k) Work_Vector[k] = offset[k];
  // The leader's matrix is used, not the unit's own, so the place in the formation turns with the
  // leader.
  rotate_vector(Object_Matrix[leader]);
  i32 p[3];
  for (int k = 0; k < 3; ++k) p[k] = saturate((i64)Object_Position[leader][k] + Work_Vector[k]);
  head_for(object, p, 0);
  const i32 d = measure_to(object, p);
  // measure_to has just put the distance to the place, not to the leader, into Target_Distance.
  keep_distance_to_target(object, Object_Speed[leader], 10000);
  free_way_fallback(object, d);
}

void step_return_to_playground(i32 object) {
  if (object_outside_playground(object)) {
    // The nearest point of the inner box, worked out again at every step.
    const i32 side = (i32)(0.8 * Playground_Size), height = (i32)(0.6 * Playground_Height);
    const i32 bound[3] = {side, height, side};
    i32 *p = Object_Destination[object];
    for (int k = 0; k < 3; ++k) {
      const i32 v = Object_Position[object][k];
      // Each axis is limited by itself, so one that is already inside keeps its value. With bounds
      // of 80000, 30000 and 80000, the position 95000, 5000, -90000 gives 80000, 5000, -80000.
      p[k] = v > bound[k] ? bound[k] : v < -bound[k] ? -bound[k] : v;
    }
    head_for(object, p, 1);
    measure_to(object, p);
    Object_Desired_Speed[object] = Object_Max_Speed[object];
  } else {
    const i32 target = target_of(object);
    if (target != 0) {
      // A target outside is dropped, since following it would lead the unit straight out again.
      if (object_outside_playground(target)) set_target(object, 0, 1);
      else choose_attack_strategy(object);
    }
    // The table is read again because set_target above may have changed it since target was
    // copied.
    if (Object_Target[object] == 0) set_default_strategy(object);
    Object_Desired_Speed[object] = 0;
  }
  find_free_direction(object, 1, -1);
}

void step_race(i32 object) {
  if (!race_running()) return;
  navigate_to_waypoint(object);
  if (run_in_table(object)) {
    head_for_waypoint(object, Object_Current_Waypoint[object], 1);
    // Aim a little low while the waypoint is far.
    const i32 d = Object_Distance[object];
    // Angles wrap at 16384, so adding 16156 takes off 228 and adding 16338 takes off 46. A
    // Point_Pitch of 1000 becomes 772 or 954.
    if (d >= 40000) Object_Desired_Pitch[object] = add_angles(Point_Pitch, 16156);
    else if (d >= 25000) Object_Desired_Pitch[object] = add_angles(Point_Pitch, 16338);
  }
  // Group speed is left alone at the very start, until the seconds count passes 2 or a minute has
  // gone by.
  if (Mission_Minutes > 0 || Mission_Seconds_Count > 2) regulate_group_speed(object);
  find_free_direction(object, 0, -1);
}

// After a collision: climb over the track toward a point above it.
void step_race_climb(i32 object) {
  if (!race_running()) return;
  navigate_to_waypoint(object);
  if (run_in_table(object)) {
    const i32 c = Object_Current_Waypoint[object];
    const i32 p = previous_waypoint(object, c), q = previous_waypoint(object, p);
    const Waypoint_Record &wc = Waypoint[c], &wp = Waypoint[p], &wq = Waypoint[q];
    const i64 a[3] = {wp.X, wp.Y, wp.Z}, b[3] = {wc.X, wc.Y, wc.Z}, e[3] = {wq.X, wq.Y, wq.Z};
    i32 point[3];
    for (int k = 0; k < 3; ++k) {
      // Nearer than 15000 the point is halfway between the previous and the current waypoint.
      // Otherwise it lies past the previous one, by an eighth of the leg that led there: with 0
      // and 8000 on an axis it is 9000.
      const i64 v = Object_Distance[object] < 15000 ? (a[k] + b[k]) >> 1 : a[k] + (a[k] - e[k]) / 8;
      point[k] = saturate(v);
    }
    point[1] = saturate((i64)point[1] + 15000);
    const i32 *q0 = Object_Position[object];
    const i32 gap = approx_length3(saturate((i64)q0[0] - point[0]), saturate((i64)q0[1] - point[1]),
                                   saturate((i64)q0[2] - point[2]));
    // The time limit of 273 sends a ship that cannot reach the point back into the race all the
    // same.
    if (gap < 5000 || age(object) > 273) {
      head_for_waypoint(object, c, 1);
      set_strategy(object, STRATEGY_RACE);
    } else {
      head_for(object, point, 1);
    }
  }
  find_free_direction(object, 1, -1);
}

// After a collision: back away from the other racer, then race on.
void step_race_reverse(i32 object) {
  if (!race_running()) return;
  // The change applies from the next step on; this one still reverses to its end.
  if (age(object) > 91) set_strategy(object, STRATEGY_RACE);
  navigate_to_waypoint(object);
  if (run_in_table(object)) head_for_waypoint(object, Object_Current_Waypoint[object], 1);
  find_free_direction(object, 0, -1);
  // Set last, so nothing called above can replace the reverse speed.
  Object_Desired_Speed[object] = -500;
}

void step_speed_cycling(i32 object) {
  if (age(object) <= 2730) return;
  // Stamped before the speed test, so a ship that has not yet reached its desired speed waits
  // another full period before it is looked at again.
  Object_Strategy_Time[object] = now();
  if (Object_Speed[object] != Object_Desired_Speed[object]) return;
  set_random_wander_heading(object);
  const i32 *step = Object_Speed_Step[object];
  i32 &speed = Object_Desired_Speed[object];
  // With steps of 100, 200, 300 and 400 the speed climbs one step per period and then falls back
  // to 100. A speed between two steps, such as 250, matches nothing and stays.
  if (speed < step[0]) speed = step[0];
  else if (speed == step[0]) speed = step[1];
  else if (speed == step[1]) speed = step[2];
  else if (speed == step[2]) speed = step[3];
  else if (speed == step[3]) {
    speed = step[0];
    // Passes the difference to 200, so 150 asks for 50 more and 260 for 60 less.
    change_energy(object, saturate(200 - (i64)Object_Energy[object]));
  }
}
