// The strategy choosers: what an idle unit does, what it does when its
// target is gone, how it attacks a new target, how it breaks off after a
// pass, and what a change of combat mode makes of its strategy.
#include "core/angles.h"
#include "game/ai.h"
#include "game/hits.h"
#include "game/orders.h"
#include "game/explosions.h"
#include "game/weapons.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "game/effects.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/objects.h"

namespace {

// These numbers are compared with Object_Type_No.
constexpr i32 WAR_SHIP = 16, PATROL_SHIP = 17, GUARD_SHIP = 18, INTERCEPTED_SHIP = 19, CANNON = 21;
constexpr i32 LOCAL_TELEPORTER = 138, SNIPER_CANNON = 139, MINER = 140, KAMIKAZE = 141, ANTI_TELEPORT = 142,
              SHELTER = 143, BLADE = 144, SLOWER = 145, SABOTAGE = 146, NUKER = 147, TELEPORT_STEALER = 148,
              FIGHTER = 151, INTERCEPTOR = 152, TURRET = 153, SPACE_CANNON = 154, CRUISER = 155, FORCE_FIELD = 158;
// These are compared with Object_Weapon, a separate numbering: 21 is a mag bomb here but CANNON
// among the types above, so the two sets must not be mixed.
constexpr i32 KIND_PARTICLE_LAUNCHER = 1, KIND_ELECTRIC_DETONATOR = 9, KIND_BLACK_HOLE = 10, KIND_MAG_BOMB = 21;

// Guards the array indexes only; a number past Nof_Universe_Object still passes.
bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }

void stamp_choice(i32 object) {
  Object_Strategy_Time[object] = now();
  Object_Scan_Time[object] = now();
}

// Stay when it can move and does not hold its ground, else hold and fire.
i32 idle_strategy(i32 object) {
  // Reads the stored mode directly, so a stored 0 is not drawn at random as in get_combat_mode: it
  // counts as "not 1", and a mobile unit with mode 0 stays.
  return (Object_Max_Speed[object] != 0 && Object_Combat_Mode[object] != 1) ? STRATEGY_STAY : STRATEGY_HOLD_AND_FIRE;
}

// A patrol or guard ship that finds nothing goes back to its round.
void resume_round(i32 object, i32 strategy) {
  // A ship already on its round returns before the target search, so its strategy and speed are
  // left alone.
  if (Object_Strategy[object] == strategy) return;
  if (choose_ai_target(object, Object_Range[object])) return;
  set_strategy(object, strategy);
  // Waypoint 0 means there is none to head for, so the ship is told to stop.
  if (Object_Current_Waypoint[object] == 0) Object_Desired_Speed[object] = 0;
}

// Strategies from which a new target makes the unit attack by its mode.
bool attack_changes(i32 strategy) {
  // Strategies missing from this list, such as STRATEGY_GO_TO_POINT or STRATEGY_AREA_SHOT, are
  // kept when choose_attack_strategy reaches this test.
  switch (strategy) {
    case STRATEGY_PENDING_ATTACK: case STRATEGY_WAYPOINTS: case STRATEGY_GUARD: case STRATEGY_PATROL:
    case STRATEGY_UNUSED_7: case STRATEGY_UNUSED_8: case STRATEGY_DOGFIGHT: case STRATEGY_KEEP_STATION:
    case STRATEGY_BREAK_OFF: case STRATEGY_UNUSED_12: case STRATEGY_EVADE: case STRATEGY_UNUSED_14:
    case STRATEGY_FLY_PAST: case STRATEGY_HOLD_AND_FIRE: case STRATEGY_UNUSED_19: case STRATEGY_FORMATION:
    case STRATEGY_APPROACH_TAIL: case STRATEGY_RETURN_TO_PLAYGROUND: case STRATEGY_CHASE: case STRATEGY_STAY:
    case STRATEGY_BACK_OFF: case STRATEGY_LAY_MINES: case STRATEGY_STAND_AND_FIGHT:
      return true;
    default:
      return false;
  }
}

}  // namespace

// With a stored 0 two calls can disagree, so a caller that tests the mode more than once must keep
// the result. The draw is not stored.
i32 get_combat_mode(i32 object) {
  if (!in_table(object)) return 2;
  i32 m = Object_Combat_Mode[object];
  return m == 0 ? random_between(1, 3) : m;
}

i32 is_fighter_type(i32 object) {
  if (!in_table(object)) return 0;
  return (Object_Type_No[object] == FIGHTER || Object_Type_No[object] == INTERCEPTOR) ? 1 : 0;
}

void set_default_strategy(i32 object) {
  if (!in_table(object)) return;
  stamp_choice(object);
  // Only root units are sent back to the playground. The teleporter test comes first, so a local
  // teleporter keeps its own strategy even outside; other units just get the idle choice.
  if (is_root_unit(object)) {
    if (Object_Type_No[object] == LOCAL_TELEPORTER) set_strategy(object, STRATEGY_LOCAL_TELEPORTER);
    else if (object_outside_playground(object)) set_strategy(object, STRATEGY_RETURN_TO_PLAYGROUND);
    else set_strategy(object, idle_strategy(object));
  } else if (is_unit(object)) {
    set_strategy(object, idle_strategy(object));
  } else {
    debug_print("Trying to set default strategy to %ld '%.9s'", (long)object, Object_Name[object]);
  }
}

// Most types search for a target first and fall back to set_default_strategy only when
// choose_ai_target returns 0. A cannon keeps the strategy it has.
void set_default_strategy_by_type(i32 object) {
  if (!in_table(object)) return;
  switch (Object_Type_No[object]) {
    case WAR_SHIP:
      if (!choose_ai_target(object, Object_Range[object])) set_default_strategy(object);
      break;
    case PATROL_SHIP: resume_round(object, STRATEGY_PATROL); break;
    case GUARD_SHIP: resume_round(object, STRATEGY_GUARD); break;
    case INTERCEPTED_SHIP:
      set_strategy(object, Object_Current_Waypoint[object] > 0 ? STRATEGY_WAYPOINTS : STRATEGY_PENDING_ATTACK);
      break;
    case CANNON: break;
    default:
      if (is_unit(object) && !choose_ai_target(object, Object_Range[object])) set_default_strategy(object);
      break;
  }
}

// The weapon decides first, then the type, and only then the combat mode, so an early return means
// the mode had no say. The mode is fetched once at the top, which draws a number for a stored 0
// even if it ends up unused.
void choose_attack_strategy(i32 object) {
  if (!in_table(object)) return;
  i32 m = get_combat_mode(object);
  stamp_choice(object);
  if (is_unit(object) != 1) return;
  i32 target = Object_Target[object];
  switch (Object_Weapon[object]) {
    case KIND_PARTICLE_LAUNCHER: case KIND_ELECTRIC_DETONATOR: case KIND_BLACK_HOLE: {
      // A target number outside the tables, such as -1, falls back to object 0's position to keep
      // the index in bounds. The position is copied, so the destination does not follow the target
      // afterwards.
      const i32 *p = Object_Position[in_table(target) ? target : 0];
      for (int k = 0; k < 3; ++k) Object_Destination[object][k] = p[k];
      set_strategy(object, STRATEGY_AREA_SHOT);
      return;
    }
    case KIND_MAG_BOMB: set_strategy(object, STRATEGY_LAY_MAG_BOMB); return;
    default: break;
  }
  bool mobile = Object_Max_Speed[object] != 0;
  switch (Object_Type_No[object]) {
    case LOCAL_TELEPORTER:
      set_strategy(object, target_in_range(object, target) ? STRATEGY_LOCAL_TELEPORTER : STRATEGY_CHASE);
      return;
    case SNIPER_CANNON: case TURRET: case SPACE_CANNON:
      // A gun that cannot move holds even when the target is out of range, since a chase would
      // need speed.
      set_strategy(object, (target_in_range(object, target) || !mobile) ? STRATEGY_HOLD_AND_FIRE : STRATEGY_CHASE);
      return;
    case MINER: case SHELTER: case SLOWER: case SABOTAGE: case NUKER: case TELEPORT_STEALER: case CRUISER:
      set_strategy(object, STRATEGY_CHASE);
      return;
    case KAMIKAZE:
      set_strategy(object, is_effect_engaged(object, ELECTRIC_FIELD_SLOT) ? STRATEGY_KAMIKAZE : STRATEGY_CHASE);
      return;
    case ANTI_TELEPORT: set_strategy(object, STRATEGY_GATE_JAMMER); return;
    case BLADE:
      // Both conditions are needed for the charge: a unit number of 10 or more chases even with
      // its force field active.
      set_strategy(object, (Object_Unit_No[object] < 10 && is_field_child_active(object, FORCE_FIELD))
                               ? STRATEGY_BLADE_CHARGE : STRATEGY_CHASE);
      return;
    default: break;
  }
  i32 current = Object_Strategy[object];
  if (!attack_changes(current)) return;
  // This only logs. A stored mode of 5, for example, goes on and is handled like 2 or 3 below.
  if ((current == STRATEGY_HOLD_AND_FIRE || current == STRATEGY_FORMATION || current == STRATEGY_STAY) &&
      (m < 1 || m > 3))
    debug_print("Unknown combat mode1 %ld ", (long)m);
  // Mode 1 never chases: out of range it stays. Other modes chase whatever the range, unless the
  // unit has no speed.
  if (m == 1) set_strategy(object, target_in_range(object, target) ? STRATEGY_HOLD_AND_FIRE : STRATEGY_STAY);
  else set_strategy(object, mobile ? STRATEGY_CHASE : STRATEGY_HOLD_AND_FIRE);
}

void choose_evasive_strategy(i32 object) {
  if (!in_table(object)) return;
  i32 m = get_combat_mode(object);
  if (m == 1) special_unit_strategy(object);
  else if (is_fighter_type(object)) set_strategy(object, random_between(0, 2) == 0 ? STRATEGY_DOGFIGHT : STRATEGY_KEEP_STATION);
  else set_strategy(object, STRATEGY_STAND_AND_FIGHT);
  // Only the strategy time is renewed; unlike stamp_choice, this leaves the scan time as it was.
  Object_Strategy_Time[object] = now();
}

void apply_combat_mode_strategy(i32 object) {
  if (!in_table(object)) return;
  // Only mode 1 can change the strategy here. A stored 0 is drawn afresh, so such a unit passes
  // this test on some calls and not on others.
  if (get_combat_mode(object) != 1) return;
  switch (Object_Strategy[object]) {
    // These strategies carry on under mode 1, including a chase already begun; the others are
    // replaced through special_unit_strategy.
    case STRATEGY_WAYPOINTS: case STRATEGY_HOLD_AND_FIRE: case STRATEGY_RETURN_TO_PLAYGROUND: case STRATEGY_CHASE:
    case STRATEGY_GO_TO_POINT:
      return;
    default: special_unit_strategy(object);
  }
}
