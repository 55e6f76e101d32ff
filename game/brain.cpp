// The AI step of one object: keep its target up to date and aim at it,
// then run one step of its strategy. The steps of weapon objects in flight
// (slow homing objects, homing weapons, straight shots, stuck magnetic
// bombs, probes and mines) live here.
#include <algorithm>

#include "core/angles.h"
#include "game/waypoints.h"
#include "core/fixed.h"
#include "game/ai.h"
#include "game/ai_steps.h"
#include "game/explosions.h"
#include "game/weapons.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/hits.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/trees.h"

namespace {

constexpr i32 NO_PLAYER_SHIP = 8;
constexpr u8 CLASS_GATE = 3;
constexpr i32 ANY_DISTANCE = 2147483647;
constexpr i32 MAG_BOMB_WEAPON = 109, ELECTRIC_DETONATER_WEAPON = 82;
constexpr i32 ARMING_DISTANCE = 2000;
constexpr i32 ROOT = -32768;

bool in_table(i64 object) { return object >= 0 && object < MAX_OBJECTS; }
i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
// The subtraction runs in 64 bits, because two 32-bit times far apart could overflow the
// difference.
i64 age(i32 object) { return (i64)now() - Object_Strategy_Time[object]; }
i64 scan_age(i32 object) { return (i64)now() - Object_Scan_Time[object]; }

// The lower bound is -INT32_MAX rather than INT32_MIN, so a saturated result can still be negated
// without overflow.
i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : (i32)v; }

i32 distance_to_point(i32 object, const i32 *p) {
  const i32 *q = Object_Position[object];
  return approx_length3(saturate((i64)q[0] - p[0]), saturate((i64)q[1] - p[1]), saturate((i64)q[2] - p[2]));
}

// Negating INT32_MIN would overflow in 32 bits, so it is negated in 64 and comes back as
// INT32_MAX.
i32 magnitude(i32 v) { return v < 0 ? saturate(-(i64)v) : v; }

// Which objects have had a bad target or shooter reported.
u8 Reported_Bad_Reference[MAX_OBJECTS];

// The target, or 0 after clearing one that names no object of the
// universe (a damaged world or packet).
i32 checked_target(i32 object) {
  i32 t = Object_Target[object];
  // Zero and negative numbers mean no target and pass without a report; only a positive number
  // that names no universe object is logged and cleared.
  if (t <= 0) return 0;
  if (is_universe_object(t)) return t;
  // The flag is shared with checked_shooter, so an object is reported once in all, whichever of
  // its two references was bad first. Without it a damaged object could fill the log on each step.
  if (!Reported_Bad_Reference[object]) {
    Reported_Bad_Reference[object] = 1;
    debug_print("Object %ld '%.9s' has the bad target %ld: cleared", (long)object, Object_Name[object], (long)t);
  }
  set_target(object, 0, 1);
  return 0;
}

// Returns the shooter, or 0 when it names no universe object. Unlike checked_target it leaves the
// bad field as it stands, so callers must use the returned value and not read Object_Shooter
// again.
i32 checked_shooter(i32 object) {
  i32 s = Object_Shooter[object];
  if (is_universe_object(s)) return s;
  if (!Reported_Bad_Reference[object]) {
    Reported_Bad_Reference[object] = 1;
    debug_print("Object %ld '%.9s' has the bad shooter %ld", (long)object, Object_Name[object], (long)s);
  }
  return 0;
}

// Point_Yaw and Point_Pitch are shared scratch values holding the last computed aim. Call this
// only after an aim was worked out for the same object, either by the step itself or by
// target_upkeep just before the step.
void aim_at_target(i32 object) {
  Object_Desired_Yaw[object] = Point_Yaw;
  Object_Desired_Pitch[object] = Point_Pitch;
}

void explode_and_report(i32 object) {
  explode_object(object);
  queue_unit_removed_event(object);
}

// Runs before the strategy step and leaves three things for it: a target that has been checked,
// the distance to it, and an aim in the Point values. It may also change the strategy when the
// target is gone.
void target_upkeep(i32 object) {
  i32 target = checked_target(object);
  if (target <= 0) {
    set_target(object, 0, 1);
    apply_default_no_target_strategy(object);
    return;
  }
  // An active target is kept if it is targetable or if it is allied. An ally that cannot be
  // targeted at the moment is therefore not lost, while a hostile one in that state is dropped
  // below.
  if (Object_Active[target] == 1 && (Object_Targetable[target] == 1 || are_not_allied(object, target) == 0)) {
    u32 fleet = Object_Fleet_No[object];
    // A unit of a fleet with Contr 1 that is after a gate, without a forced target, chooses again
    // on about one step in eight, so it doesn't stay fixed on one gate. The target is read again
    // afterwards because either call may have replaced it.
    if (Object_Class[target] == CLASS_GATE && Object_Forced_Target[object] == 0 && fleet < NOF_FLEETS &&
        Fleet[fleet].Contr == 1 && random_between(0, 7) == 0) {
      if (!attack_nearest_enemy(object, ANY_DISTANCE, CLASS_GATE)) choose_ai_target(object, ANY_DISTANCE);
      target = checked_target(object);
    }
    i32 strategy = Object_Strategy[object];
    distance_to_target(object);
    // For a homing weapon Object_Distance is left alone: step_homing_weapon compares it with the
    // weapon's range and with ARMING_DISTANCE, and measures the gap to the target separately.
    if (strategy != STRATEGY_HOMING_WEAPON) Object_Distance[object] = Target_Distance;
    if (Object_Range[object] <= 0) {
      // Unarmed: no lead, and no other object's aim left in the scratch values.
      angles_to_point(object, Object_Position[target], 0);
      return;
    }
    // The tolerance handed to aim_with_lead follows the target's radius. For a radius of 800 it is
    // 800 normally, 200 for a homing weapon and 0 for the two ramming strategies, which have to
    // meet the centre.
    i32 error = Object_Rayon[target];
    if (strategy == STRATEGY_KAMIKAZE || strategy == STRATEGY_BLADE_CHARGE) error = 0;
    else if (strategy == STRATEGY_HOMING_WEAPON) error = Object_Rayon[target] >> 2;
    aim_with_lead(object, target, error);
    return;
  }
  // The target is inactive, or hostile and not targetable. The default strategy is set only after
  // the target is cleared, and the desired speed is then capped at what the object can reach.
  set_target(object, 0, 1);
  set_default_strategy_by_type(object);
  if (Object_Desired_Speed[object] > Object_Max_Speed[object]) Object_Desired_Speed[object] = Object_Max_Speed[object];
}

}  // namespace

// execute_strategy skips target_upkeep for this strategy, so the target is checked and the aim
// computed here. The course is corrected only when more than 45 ticks have passed since the last
// correction; in between the weapon flies straight on.
void step_slow_homing(i32 object) {
  if ((i64)Object_Distance[object] >= range_with_margin(object)) {
    deactivate_object_tree(object);
    return;
  }
  i32 target = checked_target(object);
  if (target > 0 && age(object) > 45) {
    Object_Strategy_Time[object] = now();
    angles_to_point(object, Object_Position[target], 1);
    aim_at_target(object);
  }
}

namespace {
// The chase speed of a homing weapon by its distance D to the target.
i32 homing_speed(i32 object, i32 target, i32 d) {
  // With m = 4000 and a target moving at 600, a distance of 40000 gives 4000, 20000 gives
  // max(2600, 2000) = 2600, 10000 gives max(1600, 1000) = 1600 and 5000 gives 1100. The weapon
  // slows as it closes in but stays faster than its target where m allows.
  const i64 m = Object_Max_Speed[object], v = magnitude(Object_Speed[target]);
  i64 speed;
  if (d > 8 * m) speed = m;
  else if (d > 4 * m) speed = std::max(v + 2000, m >> 1);
  else if (d > 2 * m) speed = std::max(v + 1000, m >> 2);
  else speed = v + 500;
  // The floor comes before the cap, so a weapon whose maximum is below 500 still keeps to its
  // maximum: m = 300 gives 300.
  speed = std::max<i64>(speed, 500);
  speed = std::min(speed, m);
  return saturate(speed);
}
}  // namespace

void step_homing_weapon(i32 object) {
  i32 target = checked_target(object);
  bool mag_bomb = Object_Type_No[object] == MAG_BOMB_WEAPON;
  // The range is used up. A magnetic bomb lives on in its stuck state; another weapon bursts if
  // its target is within 2000 and otherwise vanishes without an explosion. The removal is reported
  // in both of these cases.
  if ((i64)Object_Distance[object] >= range_with_margin(object)) {
    if (mag_bomb) set_strategy(object, STRATEGY_STUCK_MAG_BOMB);
    else {
      // Without a target there is nothing to burst beside.
      if (target != 0 && distance_to_point(object, Object_Position[target]) < 2000) explode_object(object);
      else deactivate_object_tree(object);
      queue_unit_removed_event(object);
    }
    return;
  }
  // Below the arming distance the weapon neither steers nor bursts, so it keeps its launch course.
  // A weapon without a target likewise flies on until its range ends.
  if (Object_Distance[object] < ARMING_DISTANCE || target == 0) return;
  if (Object_Active[target] != 1 || Object_Hittable[target] != 1) return;
  i32 d = distance_to_point(object, Object_Position[target]);
  if (d < 500) {
    if (mag_bomb) set_strategy(object, STRATEGY_STUCK_MAG_BOMB);
    else explode_and_report(object);
    return;
  }
  // The angles are those target_upkeep computed for this object earlier in the same step.
  aim_at_target(object);
  Object_Desired_Speed[object] = homing_speed(object, target, d);
}

// target_upkeep is skipped here, so the shot never steers; it ends when its Object_Distance
// reaches its range.
void step_straight_shot(i32 object) {
  if (Object_Distance[object] < Object_Range[object]) return;
  if (Object_Type_No[object] == ELECTRIC_DETONATER_WEAPON) start_electric_arc(object);
  else explode_and_report(object);
}

// A bomb attached to a parent stops moving by itself. A free one beyond its range drifts on at 10.
// Either way it explodes when more than 2730 ticks have passed since Object_Scan_Time, so writing
// that field restarts the fuse.
void step_stuck_mag_bomb(i32 object) {
  if (Object_Parent[object] != ROOT) Object_Desired_Speed[object] = 0;
  else if ((i64)Object_Distance[object] >= range_with_margin(object)) Object_Desired_Speed[object] = 10;
  if (scan_age(object) > 2730) explode_and_report(object);
}

void step_probe(i32 object) {
  i32 target = checked_target(object);
  i32 shooter = checked_shooter(object);
  // A probe needs both a target and a shooter, since its hits are credited to the shooter. It also
  // ends by age, or when the target is farther than twice the probe's range.
  if (target == 0 || shooter == 0 || scan_age(object) > 2730 ||
      (i64)distance_to_point(object, Object_Position[target]) > 2 * (i64)Object_Range[object]) {
    explode_and_report(object);
    return;
  }
  // The probe heads for a point beside the target, in the target's own axes. With a radius of 300
  // the point is 600 along the Y axis and up to 600 either way on X and Z. It is drawn anew each
  // step, so the probe keeps shifting about.
  const i32 r = saturate(2 * (i64)Object_Rayon[target]);
  Work_Vector[0] = random_between(-r, r);
  Work_Vector[1] = r;
  Work_Vector[2] = random_between(-r, r);
  rotate_vector(Object_Matrix[target]);
  i32 p[3];
  for (int k = 0; k < 3; ++k) p[k] = saturate((i64)Object_Position[target][k] + Work_Vector[k]);
  angles_to_point(object, p, 0);
  aim_at_target(object);
  // Replaces the distances target_upkeep measured to the target with those to the chosen point,
  // before close_on_target steers by them.
  Target_Distance = Object_Distance[object] = distance_to_point(object, p);
  for (int k = 0; k < 3; ++k) Object_Destination[object][k] = p[k];
  close_on_target(object);
  // The probe isn't used up by a hit: it strikes again on each step on which the target is in
  // range.
  if (target_in_range(object, target)) weapon_hit(shooter, target, object);
}

void step_mine(i32 object) {
  i32 target = checked_target(object);
  if (target == 0) {
    // Without a target a laid mine first runs out to a distance of 3000, adding its speed on each
    // step, and then brakes. It searches for a target only once it has come to rest.
    if (Object_Desired_Speed[object] > 0) {
      Object_Distance[object] = saturate((i64)Object_Distance[object] + Object_Speed[object]);
      if (Object_Distance[object] >= 3000) Object_Desired_Speed[object] = 0;
    }
    if (Object_Desired_Speed[object] <= 0 && Object_Speed[object] == 0) search_target(object);
    return;
  }
  // A mine doesn't pursue beyond its range; it drops the target and can search again on a later
  // step.
  if (!target_in_range(object, target)) {
    set_target(object, 0, 1);
    return;
  }
  aim_at_target(object);
  // The mine goes at least 100 faster than its target, and at least 250. A target at 80 gives 250
  // and one at 900 gives 1000. As the present desired speed takes part in the maximum, the mine
  // doesn't slow down during a chase unless its own maximum forces it.
  i64 speed = std::max<i64>(Object_Desired_Speed[object], (i64)magnitude(Object_Speed[target]) + 100);
  speed = std::max<i64>(speed, 250);
  speed = std::min<i64>(speed, Object_Max_Speed[object]);
  Object_Desired_Speed[object] = saturate(speed);
}

namespace {
struct Step_Table {
  Strategy_Step_Fn step[256];
  Step_Table() {
    // Each slot is filled first, so an unlisted number falls back to the default strategy; the
    // null entries and the named steps then overwrite their own slots, which makes the order of
    // the three stages matter.
    for (Strategy_Step_Fn &s : step) s = set_default_strategy;   // 7, 8, 12, 14, 19, 25 and above 50
    // A null entry means there is no step to run: execute_strategy tests for it before calling.
    for (i32 n : {STRATEGY_EXPLOSION, STRATEGY_LASER_BEAM, STRATEGY_GENERATED, STRATEGY_ORBIT}) step[n] = nullptr;
    const struct {
      i32 strategy;
      Strategy_Step_Fn step;
    } own[] = {
        {STRATEGY_PENDING_ATTACK, step_pending_attack},
        {STRATEGY_SLOW_HOMING, step_slow_homing},
        {STRATEGY_HOMING_WEAPON, step_homing_weapon},
        {STRATEGY_WAYPOINTS, step_waypoints},
        {STRATEGY_GUARD, step_guard},
        {STRATEGY_PATROL, step_patrol},
        {STRATEGY_DOGFIGHT, step_dogfight},
        {STRATEGY_KEEP_STATION, step_keep_station},
        {STRATEGY_BREAK_OFF, step_break_off},
        {STRATEGY_EVADE, step_evade},
        {STRATEGY_FLY_PAST, step_fly_past},
        {STRATEGY_RACE, step_race},
        {STRATEGY_DEBRIS, step_debris},
        {STRATEGY_HOLD_AND_FIRE, step_hold_and_fire},
        {STRATEGY_SPEED_CYCLING, step_speed_cycling},
        {STRATEGY_RACE_CLIMB, step_race_climb},
        {STRATEGY_FORMATION, step_formation},
        {STRATEGY_APPROACH_TAIL, step_approach_tail},
        {STRATEGY_RETURN_TO_PLAYGROUND, step_return_to_playground},
        {STRATEGY_CHASE, step_chase},
        {STRATEGY_RACE_REVERSE, step_race_reverse},
        {STRATEGY_STAY, step_stay},
        {STRATEGY_GO_TO_POINT, step_go_to_point},
        {STRATEGY_LOCAL_TELEPORTER, step_local_teleporter},
        {STRATEGY_BACK_OFF, step_back_off},
        {STRATEGY_LAY_MAG_BOMB, step_lay_mag_bomb},
        {STRATEGY_AREA_SHOT, step_area_shot},
        {STRATEGY_REVERSE_AFTER_SHOT, step_reverse_after_shot},
        {STRATEGY_KAMIKAZE, step_kamikaze},
        {STRATEGY_LAY_MINES, step_lay_mines},
        {STRATEGY_GATE_JAMMER, step_gate_jammer},
        {STRATEGY_ENERGY_DRAIN, step_energy_drain},
        {STRATEGY_STRAIGHT_SHOT, step_straight_shot},
        {STRATEGY_STUCK_MAG_BOMB, step_stuck_mag_bomb},
        {STRATEGY_PROBE, step_probe},
        {STRATEGY_MINE, step_mine},
        {STRATEGY_ELECTRIC_ARC, step_electric_arc},
        {STRATEGY_SHOCK_WAVE, step_shock_wave},
        {STRATEGY_STAND_AND_FIGHT, step_stand_and_fight},
        {STRATEGY_BLADE_CHARGE, step_blade_charge},
        {STRATEGY_TIMED, step_timed_object},
    };
    for (const auto &o : own) step[o.strategy] = o.step;
  }
};
const Step_Table Steps;
}  // namespace

Strategy_Step_Fn ai_step_of(i32 strategy) { return strategy >= 0 && strategy < 256 ? Steps.step[strategy] : set_default_strategy; }

// Numbers 0 and 1 never qualify, which lets the checks above return 0 for none. The count in use
// and the table size both bound the number from above.
i32 is_universe_object(i32 object) {
  return object >= 2 && (u32)object < Nof_Universe_Object && object < MAX_OBJECTS ? 1 : 0;
}

void execute_strategy(i32 object) {
  if (!in_table(object)) return;
  i32 s = Object_Strategy[object];
  // These strategies hold a course or steer without the upkeep, which would otherwise overwrite
  // their distance and could replace their strategy. The player's object is left out as well while
  // GamLogic says there is no player ship.
  bool skip = s == STRATEGY_SLOW_HOMING || s == STRATEGY_STRAIGHT_SHOT || s == STRATEGY_STUCK_MAG_BOMB ||
              ((u32)object == Player_Object && GamLogic == NO_PLAYER_SHIP);
  if (!skip) target_upkeep(object);
  // The upkeep may have changed the strategy.
  if (Strategy_Step_Fn step = Steps.step[Object_Strategy[object]]) step(object);
}
