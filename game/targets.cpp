// Target choices: the player's target keys and the command overlay's pick,
// the computer's general choice, the nearest enemy, the call of an idle
// defender, and the intro camera's subject.
#include <utility>

#include "core/angles.h"
#include "game/flight.h"
#include "game/camera.h"
#include "core/fixed.h"
#include "game/ai.h"
#include "game/explosions.h"
#include "game/weapons.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "game/predicates.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/strategies.h"

namespace {

constexpr i32 FAR_IN_VIEW = 0x1fffffff;
constexpr i32 NO_BEST = 0x7fffffff;
constexpr i32 SHIELD_MODULE = 30;
constexpr i32 TARGET_VIEW = 9;
constexpr i32 ROOT = -32768;
constexpr i32 INTRO = 7;
constexpr u32 RACE_MISSION = 1;

// Capped at the table size, so scans up to this end never index past the object tables.
u32 universe_end() { return Nof_Universe_Object > (u32)MAX_OBJECTS ? (u32)MAX_OBJECTS : Nof_Universe_Object; }
// Signed on purpose: with no system objects the result is zero or negative, and the loops that
// count down from it do not run.
i32 nof_system_objects() { return (i32)universe_end() - (i32)First_System_Object; }
bool in_table(i64 object) { return object >= 0 && object < MAX_OBJECTS; }
// A player number outside the tables becomes 0, so the reads that follow use row 0.
i32 player() { return in_table(Player_Object) ? (i32)Player_Object : 0; }

// The gap along one axis, at most INT32_MAX: where an axis reaches that,
// so does the length. The length is never below any axis's gap.
u64 axis_gap(i32 p, i32 q) {
  // Widened first, since positions of -2000000000 and 2000000000 lie 4000000000 apart, which is
  // then cut to INT32_MAX.
  i64 d = (i64)p - q;
  if (d < 0) d = -d;
  return d > INT32_MAX ? (u64)INT32_MAX : (u64)d;
}

// approx_length3 of the difference of two positions, inline: the target
// scans measure every candidate.
inline i32 distance_between(i32 a, i32 b) {
  const i32 *p = Object_Position[a], *q = Object_Position[b];
  u64 hi = axis_gap(p[0], q[0]), mid = axis_gap(p[1], q[1]), lo = axis_gap(p[2], q[2]);
  // Three swaps sort the gaps from large to small, as the weights below need. Gaps of 40, 100 and
  // 20 give 100 + 20 + 5 = 125.
  if (hi < mid) std::swap(hi, mid);
  if (mid < lo) std::swap(mid, lo);
  if (hi < mid) std::swap(hi, mid);
  u64 sum = hi + (mid >> 1) + (lo >> 2);
  return sum > (u64)INT32_MAX ? INT32_MAX : (i32)sum;
}

// The angle as a signed offset from straight ahead, written back.
i32 fold(i32 &angle) {
  // With a turn of 16384, an angle of 16284 becomes -100, so slightly left and slightly right
  // score alike.
  if (angle > ANGLE_HALF_TURN) angle -= ANGLE_TURN;
  return angle;
}

// Squared angular distance from the view's centre, lower being better: pitch 30 and yaw -40 give
// 2500. It uses the offsets of the latest relative_angles_from_view call and leaves them folded.
i32 view_score() {
  i32 p = fold(Pitch_Offset), y = fold(Yaw_Offset);
  return p * p + y * y;
}

void restart_target_view() {
  if (Current_View != TARGET_VIEW) return;
  reset_camera_ring();
  record_target_camera_matrix();
}

void report_new_target(i32 object) {
  if (Local_Player == Master_Player) queue_target_event(object);
}

// A fleet's own row: does it count the other fleet as an ally.
u32 ally_flag(u32 fleet, u32 other) { return fleet < NOF_FLEETS && other < NOF_FLEETS ? Fleet[fleet].Ally[other] : 1; }

// Goes to the opposite end rather than by remainder, so a step larger than one that overshoots
// still lands on the first or last object.
i32 wrap(i64 c) {
  if (c >= (i64)universe_end()) return (i32)First_System_Object;
  if (c < (i64)First_System_Object) return (i32)universe_end() - 1;
  return (i32)c;
}

}  // namespace

// Picks the fleet's root unit closest to the centre of the map camera's view, not the nearest in
// space. Returns 0 if none qualifies, and on equal scores the lower index wins.
i32 find_own_unit_in_view() {
  i32 ship = player(), best = 0, best_score = NO_BEST;
  for (u32 o = First_System_Object; o < universe_end(); ++o) {
    if (Object_Active[o] != 1 || Object_Fleet_No[o] != Player_Fleet || (i32)o == ship || !is_root_unit((i32)o))
      continue;
    relative_angles_from_view(0, (i32)o);
    if (distance_between(ship, (i32)o) >= FAR_IN_VIEW) continue;
    i32 score = view_score();
    if (score < best_score) best_score = score, best = (i32)o;
  }
  return best;
}

// Searches by angle from the ship's view first. If nothing lies within FAR_IN_VIEW, a second pass
// takes the nearest selectable object at any distance.
void target_object_in_view() {
  i32 ship = player(), best = 0, best_score = NO_BEST;
  for (u32 o = First_System_Object; o < universe_end(); ++o) {
    if (!is_selectable_target(ship, (i32)o)) continue;
    relative_angles_from_view(1, (i32)o);
    if (distance_between(ship, (i32)o) >= FAR_IN_VIEW) continue;
    i32 score = view_score();
    if (score < best_score) best_score = score, best = (i32)o;
  }
  if (best == 0) {
    i32 nearest = NO_BEST;
    for (u32 o = First_System_Object; o < universe_end(); ++o) {
      if (!is_selectable_target(ship, (i32)o)) continue;
      i32 d = distance_between(ship, (i32)o);
      if (d < nearest) nearest = d, best = (i32)o;
    }
  }
  // If both passes fail, best is still 0, the value that select_next_target also passes when it
  // finds nothing.
  set_target(ship, best, 1);
  restart_target_view();
  cancel_speed_matching();
}

void select_next_target(i32 step) {
  play_sound(Click_Sound, 2000, 127, 0, 0, 0);
  i32 ship = player();
  i32 current = Object_Target[ship] != 0 ? Object_Target[ship] : (i32)First_System_Object;
  bool found = false;
  // Steps before testing, so with a step of 1 or -1 the current target comes last and is chosen
  // again only when no other object qualifies.
  for (i32 tries = nof_system_objects(); tries > 0; --tries) {
    current = wrap((i64)current + step);
    // Objects under team orders are passed over here, though target_object_in_view may still pick
    // them.
    if (is_selectable_target(ship, current) && Object_Team_Ordered[current] == 0) {
      set_target(ship, current, 1);
      found = true;
      break;
    }
  }
  if (!found) set_target(ship, 0, 1);
  else restart_target_view();
  cancel_speed_matching();
}

void select_nearest_target() {
  i32 ship = player(), best = 0, nearest = NO_BEST;
  for (u32 o = First_System_Object; o < universe_end(); ++o) {
    if (!can_attack_target(ship, (i32)o)) continue;
    i32 d = distance_between(ship, (i32)o);
    if (d < nearest) nearest = d, best = (i32)o;
  }
  // The scan runs in every mode, but from INTRO upward its result is dropped and the target stays.
  if (GamLogic < INTRO) set_target(ship, best, 1);
}

// Takes the first candidate that passes, not the nearest, and returns 1 once a target is set. The
// random start and direction spread the choices over the table.
i32 choose_ai_target(i32 object, i32 range) {
  if (!in_table(object)) return 0;
  // The master player may choose for any object, other players only for their own.
  if (Local_Player != Master_Player && Object_Player_No[object] != Local_Player) return 0;
  i32 start = random_between((i32)First_System_Object, (i32)universe_end() - 1);
  if (nof_system_objects() <= 0) return 0;
  i32 direction = random_between(0, 1) == 0 ? 1 : -1;
  i32 roll = -1;
  // About half the calls look for an active shield module whose fleet does not count this one as
  // an ally. If found, the scan starts there with roll 0, which admits nothing but special objects
  // of that type.
  if (random_between(0, 1) == 0) {
    u32 own = Object_Fleet_No[object];
    for (u32 m = First_System_Object; m < universe_end(); ++m) {
      if (Object_Active[m] == 1 && Object_Type_No[m] == SHIELD_MODULE && ally_flag(Object_Fleet_No[m], own) == 0) {
        start = (i32)m;
        roll = 0;
        break;
      }
    }
  }
  // One roll serves the whole scan. Special objects pass at any value from 1 to 15, units from 8
  // upward, and everything else from 11 upward.
  if (roll < 0) roll = random_between(1, 15);
  if (start < (i32)First_System_Object || start >= (i32)universe_end()) start = (i32)First_System_Object;
  const i32 ship = player(), first = (i32)First_System_Object, end = (i32)universe_end();
  const i32 here[3] = {Object_Position[object][0], Object_Position[object][1], Object_Position[object][2]};
  i32 c = start;
  for (i32 visits = end - first; visits > 0; --visits) {
    // The first visit tests the start itself, and only later visits move on, so each index is seen
    // exactly once.
    if (visits != end - first) {
      c += direction;
      if (c >= end) c = first;
      else if (c < first) c = end - 1;
    }
    if (Object_Active[c] != 1) continue;
    // Cheap tests first: one axis farther than the reach rules it out.
    const i64 reach = (i64)range + Object_Rayon[c];
    const i32 *there = Object_Position[c];
    if ((i64)axis_gap(here[0], there[0]) > reach || (i64)axis_gap(here[2], there[2]) > reach ||
        (i64)axis_gap(here[1], there[1]) > reach)
      continue;
    if ((i64)distance_between(object, c) - Object_Rayon[c] > range) continue;
    if (!can_attack_target(object, c)) continue;
    bool admitted = (is_special_object(c) && (roll > 0 || Object_Type_No[c] == SHIELD_MODULE)) ||
                    (is_unit(c) && roll > 7) || roll > 10;
    if (!admitted) continue;
    // In the intro the player's ship is never chosen as a target.
    if (GamLogic == INTRO && c == ship) continue;
    set_target(object, c, 1);
    report_new_target(object);
    choose_attack_strategy(object);
    return 1;
  }
  return 0;
}

i32 attack_nearest_enemy(i32 object, i32 distance, i32 excluded_class) {
  if (!in_table(object)) return 0;
  // The distance limit doubles as the first value to beat, so an enemy at exactly that distance is
  // not taken.
  i32 best = 0, nearest = distance;
  for (u32 o = First_System_Object; o < universe_end(); ++o) {
    if (Object_Class[o] == excluded_class || !can_attack_target(object, (i32)o)) continue;
    i32 d = distance_between(object, (i32)o);
    if (d < nearest) nearest = d, best = (i32)o;
  }
  if (best == 0) return 0;
  set_target(object, best, 1);
  report_new_target(object);
  choose_attack_strategy(object);
  return 1;
}

// Sends the nearest root unit of the fleet that has no target, holds the stay strategy, is of
// class 6 or 8, is not in combat mode 1 and can attack the intruder. Does nothing if there is
// none.
void send_idle_defender(i32 fleet, i32 attacker) {
  if (!is_universe_object(attacker) || !is_enemy(fleet, attacker)) return;
  i32 best = 0, nearest = NO_BEST;
  for (u32 o = First_System_Object; o < universe_end(); ++o) {
    if (Object_Fleet_No[o] != fleet || Object_Parent[o] != ROOT || Object_Target[o] != 0) continue;
    if (Object_Strategy[o] != STRATEGY_STAY || (Object_Class[o] != 6 && Object_Class[o] != 8)) continue;
    if (Object_Combat_Mode[o] == 1 || !can_attack_target((i32)o, attacker)) continue;
    i32 d = distance_between((i32)o, attacker);
    if (d < nearest) nearest = d, best = (i32)o;
  }
  if (best == 0) return;
  set_target(best, attacker, 1);
  report_new_target(best);
  choose_attack_strategy(best);
}

void pick_intro_target() {
  i32 ship = player();
  i32 old = Object_Target[ship];
  i32 start;
  // Half the time the search goes on from the old target, otherwise from a random object. The loop
  // steps first, so the old target itself is tried last.
  if (old >= (i32)First_System_Object && old < (i32)universe_end() && random_between(0, 1) == 0) start = old;
  else start = random_between((i32)First_System_Object, (i32)universe_end() - 1);
  if (nof_system_objects() <= 0) return;
  if (start < (i32)First_System_Object || start >= (i32)universe_end()) start = (i32)First_System_Object;
  for (i32 tries = nof_system_objects(); tries > 0; --tries) {
    start = wrap((i64)start + 1);
    i32 c = start;
    if (Object_Active[c] != 1 || Object_Parent[c] != ROOT || c == ship) continue;
    // Leaves out shapes with too few faces or points to be worth showing.
    if (Object_Nof_Face[c] <= 6 || Object_Nof_Coord[c] <= 4) continue;
    // Ships pass outright, while an object of class 8 passes one time in three.
    if (!is_ship(c) && !(Object_Class[c] == 8 && random_between(0, 2) == 2)) continue;
    // Outside race missions a candidate without a target of its own is not taken. The search still
    // ends there, and the old target remains.
    if (Object_Target[c] != 0 || current_mission_type() == RACE_MISSION) set_target(ship, c, 1);
    break;
  }
  // The distance changes only with a new target: one time in four it is drawn from 3 to 12,
  // otherwise from 3 to 7.
  if (Object_Target[ship] != old) View_Distance = random_between(0, 3) == 3 ? random_between(3, 12) : random_between(3, 7);
}
