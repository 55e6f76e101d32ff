/*
 * Applies weapon damage and decides how the struck unit answers. weapon_hit passes the striker's
 * energy as a negative amount to change_energy, and a target that survives goes on to
 * react_to_hit, which may change its strategy and target. Hits between the player's fleet and
 * another can then raise an alert. Energy and reactions are handled only for objects whose player
 * number is Local_Player. The range helpers at the end compare the gap between two objects with
 * Object_Range.
 */
#include "game/hits.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/ai.h"
#include "game/explosions.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/effects.h"
#include "game/freespot.h"
#include "game/predicates.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/strategies.h"
#include "world/trees.h"

// On the Game_Time clock. The start value of 0 also means no warning in the first 910 ticks.
i32 Last_Low_Energy_Warning_Time = 0;
// Holds the number before the unit of interest, so a search that begins at the next number meets
// that unit first.
i32 Last_Cycled_Unit = 2;

namespace {

constexpr i32 SPACE_STATION = 32, SPACE_STATION_MODULE = 33, CANNON_BASE = 15;
constexpr i32 GATE_CLASS = 3, WEAPON_CLASS = 9;

// Guards only the table access, so objects 0 and 1 pass. in_universe also demands an object the
// loaded world really has.
bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
bool in_universe(i32 object) { return object >= 2 && object < MAX_OBJECTS && (u32)object < Nof_Universe_Object; }
i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (i32)v; }
i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
bool coin() { return random_between(0, 1) == 1; }

// A station stands while any module or cannon base of its fleet is on.
bool station_protected(i32 station) {
  u8 fleet = Object_Fleet_No[station];
  u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  for (u32 o = First_System_Object; o < end; o++) {
    i32 t = Object_Type_No[o];
    if ((t == SPACE_STATION_MODULE || t == CANNON_BASE) && Object_Active[o] == 1 && Object_Fleet_No[o] == fleet)
      return true;
  }
  return false;
}

// Gates never lose energy: their fleet pays for each hit instead.
void charge_gate(i32 gate, i32 amount) {
  u8 f = Object_Fleet_No[gate];
  if (f >= NOF_FLEETS) return;
  i64 credits = Fleet[f].Cdt_Left;
  // A quarter of the damage, but at least one credit: -40 costs 10, while -3 costs 1.
  credits += amount <= -4 ? (amount >> 2) : -1;
  if (!Pilot_Unlim && credits < 0) credits = 0;
  Fleet[f].Cdt_Left = saturate(credits);
}

}  // namespace

// Negative amounts are damage and positive ones repair, and both pass through the same effects.
// Protected stations, gates and shifted objects leave before their energy is touched.
void change_energy(i32 object, i32 amount) {
  if (!in_table(object) || Object_Player_No[object] != Local_Player) return;
  if (Object_Type_No[object] == SPACE_STATION && station_protected(object)) return;
  if (Object_Class[object] == GATE_CLASS) {
    charge_gate(object, amount);
    return;
  }
  // The slots' states as is_effect_engaged tests them, the row read once
  // (blasts call this for hundreds of objects).
  const u8 *state = Effect_State[object];
  auto on = [state](i32 slot) { return is_engaged_state(state[slot]); };
  if (on(DIMENSIONAL_SHIFT_SLOT)) return;
  // The effects add up: -800 becomes -100 with the booster and -25 with the boost as well. Right
  // shifts round downwards, so damage never fades to nothing (-1 stays -1), while a small repair
  // can: 7 >> 3 is 0.
  i64 a = amount;
  if (on(SHIELD_BOOSTER_SLOT)) a >>= 3;
  if (on(SHIELD_BOOST_SLOT)) a >>= 2;
  if (on(FORCE_FIELD_SLOT)) a >>= 1;
  if (on(ELECTRIC_FIELD_SLOT)) a *= 2;
  if (Object_Class[object] == WEAPON_CLASS) a >>= 2;
  i64 energy = (i64)Object_Energy[object] + a;
  if (energy > Object_Max_Energy[object]) energy = Object_Max_Energy[object];
  if (energy <= 0) energy = 0;
  Object_Energy[object] = (i32)energy;
  // The ship is refilled rather than spared, and only outside network play.
  if ((u32)object == Player_Object && Pilot_Invulnerable == 1 && Network_Mode == 0)
    Object_Energy[object] = Object_Max_Energy[object] > 0 ? Object_Max_Energy[object] : 0;
  if (Object_Max_Turn_Angle[object] == 0) queue_energy_event(object);
}

// The striker is the weapon object and its remaining energy is the damage. The attacker is the
// unit that fired it, and may be 0.
void weapon_hit(i32 attacker, i32 target, i32 striker) {
  if (!in_table(target) || !in_table(striker) || !object_takes_damage(target)) return;
  if (object_is_movable(target) && Object_Rayon[target] <= 2000) {
    // Listed types do not shake the target. Type 156 shakes it five to six times as hard as the
    // rest.
    switch (Object_Type_No[striker]) {
      case 82: case 85: case 88: case 101: case 112: case 123: case 158:
        break;
      case 156:
        shake_object(target, 682, 1365);
        break;
      default:
        shake_object(target, 136, 227);
        break;
    }
  }
  // Recorded even when change_energy then ignores the hit.
  Object_Shooter[target] = (i16)attacker;
  change_energy(target, saturate(-(i64)Object_Energy[striker]));
  if (Object_Energy[target] > 0) {
    react_to_hit(attacker, target);
    if (in_table(attacker) && Object_Player_No[attacker] != Local_Player) {
      i32 point[3];
      i32 r = Object_Rayon[target] < 0 ? 0 : Object_Rayon[target];
      // Each axis moves by up to twice the radius: with a radius of 300 the sound comes from
      // within 600 of the centre.
      for (i32 a = 0; a < 3; a++) point[a] = saturate((i64)Object_Position[target][a] + 2 * (i64)random_between(-r, r));
      play_explosion_sound(type_to_weapon_kind(Object_Type_No[striker]), point_volume(point));
    }
  }
  if ((u32)target == Player_Object && get_health_percent(target) < 25 &&
      (i64)now() - Last_Low_Energy_Warning_Time > 910) {
    Last_Low_Energy_Warning_Time = now();
    play_voice_message(5, 127);
  }
  // Object 0 stands for no attacker (a mine placed in the world): no alert.
  if (!in_universe(attacker)) return;
  // Exactly one side must be the player's fleet, so battles between two other fleets, or within
  // one, raise no alert.
  bool target_ours = Object_Fleet_No[target] == Player_Fleet, attacker_ours = Object_Fleet_No[attacker] == Player_Fleet;
  if (target_ours == attacker_ours) return;
  // The zone call comes first, so it also sees the player's own attacks, which raise no alert.
  if (new_attack_zone(attacker, target) != 1 || (u32)attacker == Player_Object) return;
  if ((u32)target == Player_Object && is_space_view_active()) return;
  if (target_ours) {
    Last_Cycled_Unit = target - 1;
    alert_under_attack();
  } else {
    Last_Cycled_Unit = attacker - 1;
    alert_engaging_enemy();
  }
}

namespace {

// Strategies from which a badly damaged unit heads home.
bool retreats_from(i32 s) {
  // The ranges depend on the order of the strategy constants. A new constant placed inside one
  // would join it unnoticed.
  return s == STRATEGY_PENDING_ATTACK || (s >= STRATEGY_WAYPOINTS && s <= STRATEGY_FLY_PAST) ||
         s == STRATEGY_HOLD_AND_FIRE || s == STRATEGY_UNUSED_19 || s == STRATEGY_FORMATION ||
         s == STRATEGY_APPROACH_TAIL || s == STRATEGY_CHASE || s == STRATEGY_STAY || s == STRATEGY_LOCAL_TELEPORTER ||
         s == STRATEGY_BACK_OFF || (s >= STRATEGY_KAMIKAZE && s <= STRATEGY_ENERGY_DRAIN) ||
         s == STRATEGY_STAND_AND_FIGHT || s == STRATEGY_BLADE_CHARGE;
}

// Out of control: a tumble with a spin of its own, slower for big units.
void tumble(i32 attacker, i32 unit) {
  Object_Shooter[unit] = (i16)attacker;
  set_strategy(unit, STRATEGY_DEBRIS);
  if (coin()) request_effect(unit, ELECTRIC_FIELD_SLOT, 0, 1);
  if (coin()) {
    i32 speed = random_between(20, 75);
    if (speed > Object_Max_Speed[unit]) speed = Object_Max_Speed[unit];
    Object_Speed[unit] = Object_Desired_Speed[unit] = speed;
  }
  // This time lies ahead of the clock, whereas start_electric_arc stores the current time.
  Object_Strategy_Time[unit] = saturate((i64)now() + random_between(45, 728));
  i32 *spin[3] = {&Object_Thrust_Pitch[unit], &Object_Thrust_Yaw[unit], &Object_Thrust_Roll[unit]};
  bool spinning = false;
  for (i32 *s : spin) {
    i64 m = *s < 0 ? -(i64)*s : *s;
    // A turn of 100 to 300 on one axis is enough, and the unit then keeps the spin it has.
    if (m >= 100 && m <= 300) spinning = true;
  }
  // One random axis gets the main spin, in either direction, and the others at most 50.
  if (!spinning) {
    i32 axis = random_between(0, 2);
    if (axis < 0 || axis > 2) axis = 0;
    i32 v = random_between(50, 300);
    *spin[axis] = coin() ? -v : v;
    for (i32 a = 0; a < 3; a++)
      if (a != axis) *spin[a] = random_between(-50, 50);
  }
  // A radius of 800 gives a factor of 200 / 800, so a spin of 240 drops to 60.
  if (Object_Rayon[unit] > 200) {
    i32 k = ratio_2_30(200, Object_Rayon[unit]);
    for (i32 *s : spin) *s = mul_2_30(*s, k);
  }
}

// The answer depends on what the unit was doing. Strategies in none of the three groups are left
// alone.
void fight_back(i32 attacker, i32 unit, i32 cm) {
  i32 s = Object_Strategy[unit];
  u8 fleet = Object_Fleet_No[unit];
  bool computer_fleet = fleet < NOF_FLEETS && Fleet[fleet].Contr == 1;
  if (s == STRATEGY_PENDING_ATTACK || (s >= STRATEGY_WAYPOINTS && s <= STRATEGY_UNUSED_8) || s == STRATEGY_UNUSED_19 ||
      s == STRATEGY_FORMATION || s == STRATEGY_LAY_MINES) {
    // The request may be turned down, so the strategy changes only if the attacker really became
    // the target.
    set_target(unit, attacker, 0);
    if (Object_Target[unit] == attacker) set_strategy(unit, STRATEGY_KEEP_STATION);
  } else if ((s >= STRATEGY_DOGFIGHT && s <= STRATEGY_FLY_PAST) || s == STRATEGY_APPROACH_TAIL || s == STRATEGY_CHASE ||
             s == STRATEGY_STAND_AND_FIGHT) {
    if (cm != 1) {
      // A quarter of the draws mean evading, a quarter flying past and half turning on the
      // attacker. The first two need a fighter whose strategy is older than 455 ticks, so it does
      // not change its mind at every hit.
      i32 r = random_between(0, 7);
      bool fighter = is_fighter_type(unit) != 0;
      bool old = (i64)now() - Object_Strategy_Time[unit] > 455;
      if (r == 0 || r == 1) {
        if (fighter && old) set_strategy(unit, STRATEGY_EVADE);
      } else if (r == 2 || r == 3) {
        if (fighter && old) set_strategy(unit, STRATEGY_FLY_PAST);
      } else if (Object_Target[unit] != attacker && set_target(unit, attacker, 0)) {
        set_strategy(unit, fighter ? (coin() ? STRATEGY_DOGFIGHT : STRATEGY_STAND_AND_FIGHT) : STRATEGY_CHASE);
      }
    }
    if (Object_Target[unit] != attacker) {
      // At 25 percent health or more a unit keeps its old target three times in four. Below that
      // it tries to switch, without a draw.
      bool keep = get_health_percent(unit) >= 25 && random_between(0, 3) != 0;
      if (!keep) set_target(unit, attacker, 0);
    }
  } else if (s == STRATEGY_HOLD_AND_FIRE || s == STRATEGY_STAY || s == STRATEGY_LOCAL_TELEPORTER ||
             s == STRATEGY_GATE_JAMMER || s == STRATEGY_ENERGY_DRAIN) {
    if (cm == 1) {
      if (Object_Type_No[unit] == 138 && computer_fleet) send_idle_defender(fleet, attacker);
    } else if (Object_Target[unit] == 0 || random_between(0, 3) == 0) {
      if (set_target(unit, attacker, 0)) set_strategy(unit, STRATEGY_CHASE);
    }
  }
}

}  // namespace

// The player's own ship is left to the player, and units of another player number are skipped. The
// order of the tests sets the priority: tumbling, then hits from friends, then retreat, then
// fighting back.
void react_to_hit(i32 attacker, i32 unit) {
  // A mine placed in a world has no shooter: nobody to turn on.
  if (!in_universe(attacker) || !in_table(unit)) return;
  if ((u32)unit == Player_Object || Object_Player_No[unit] != Local_Player) return;
  i32 cm = get_combat_mode(unit);
  i32 type = Object_Type_No[unit];
  u8 fleet = Object_Fleet_No[unit];
  switch (type) {
    case 19:
      set_strategy(unit, STRATEGY_EVADE);
      if (Object_Fleet_No[attacker] != fleet) set_target(unit, attacker, 0);
      return;
    // These types do not answer themselves. A computer fleet sends an idle defender, other fleets
    // do nothing.
    case 23: case 31: case 32: case 135: case 136: case 137:
      if (fleet < NOF_FLEETS && Fleet[fleet].Contr == 1) send_idle_defender(fleet, attacker);
      return;
    case 16: case 17: case 18: case 21: case 25:
      break;
    default:
      if (type < 138 || type > 155) return;
      break;
  }
  // Tested before the attacker's side, so a hit from a friend can cause it as well.
  if (get_health_percent(unit) < 10 && coin()) {
    tumble(attacker, unit);
    return;
  }
  if (!is_enemy(fleet, attacker)) {
    if (Object_Strategy[unit] == STRATEGY_GO_TO_POINT || Object_Target[unit] == 0 || cm == 1) return;
    set_strategy(unit, STRATEGY_EVADE);
    return;
  }
  // Beyond its accepted damage a unit does not fight back, even if its strategy or speed keeps it
  // from heading home.
  if (get_damage_percent(unit) > Object_Acceptable_Damage[unit]) {
    if (retreats_from(Object_Strategy[unit]) && Object_Max_Speed[unit] > 0 && fleet < NOF_FLEETS) {
      find_spot_near(Fleet[fleet].Gate_Position, Object_Destination[unit], unit);
      set_strategy(unit, STRATEGY_GO_TO_POINT);
      set_target(unit, 0, 1);
    }
    return;
  }
  fight_back(attacker, unit, cm);
}

i32 start_electric_arc(i32 object) {
  if (!in_table(object)) return object;
  // Repeated calls keep the first start time and only hold the speed at 0.
  if (Object_Strategy[object] != STRATEGY_ELECTRIC_ARC) {
    set_strategy(object, STRATEGY_ELECTRIC_ARC);
    Object_Strategy_Time[object] = Object_Scan_Time[object] = now();
    Write_Rayon[object] = Weapon_Blast_Radius[9];
  }
  Object_Desired_Speed[object] = 0;
  return object;
}

i32 unit_gap(i32 a, i32 b) { return object_gap(a, b); }

// A gap equal to the range counts as out of range.
i32 target_in_range(i32 object, i32 target) {
  if (!in_table(object) || !in_table(target)) return 0;
  return unit_gap(object, target) < Object_Range[object] ? 1 : 0;
}

i32 range_with_margin(i32 object) {
  if (!in_table(object)) return 0;
  // The saturating sum keeps a very large range at the top of i32 instead of wrapping to a
  // negative one.
  return sat_add(Object_Range[object], 2000);
}
