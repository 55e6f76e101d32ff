/*
 * Applies collected bonuses to units and fleets, restarts units at their fleet's gates, and runs
 * the timed services by which an object mines, jams or drains within reach. A pickup goes from
 * pick_up_bonus to collect_pickup when the local player owns it, and on to apply_bonus, which
 * changes either the unit itself or its fleet's stores. The services check the fleet, then a
 * per-object clock, then walk the active list. Fleet records are the shared state: mined energy
 * and captured supplies go in, and the repair and resupply passes run by mine_energy_source draw
 * them out again.
 */
#include "game/bounds.h"
#include "game/freespot.h"
#include "game/bonuses.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "game/effects.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "game/explosions.h"
#include "game/hits.h"
#include "game/predicates.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/objects.h"

// Index of the gate last considered by respawn_at_unit_gate. The fleets share it, so a respawn in
// one moves the starting point of the next search in another.
i32 Last_Unit_Gate = 0;

namespace {

constexpr i32 LOCAL_TELEPORTER = 138;
constexpr i32 ENERGY_SOURCE = 39;
constexpr i32 ALL_AMMO_BOX = 40;
constexpr i32 FLARE_KIND = 11;
constexpr i32 SERVICE_REACH = 50000;
// 0.02 x 2^30 = 21474836.48, cut to a whole number, for use with mul_2_30.
constexpr i32 TWO_PERCENT_2_30 = 21474836;

bool valid_object(i32 o) { return o >= 0 && o < MAX_OBJECTS; }

// Writes *fleet only on success, so callers must test the result before using it.
bool fleet_of(i32 o, i32 *fleet) {
  if (!valid_object(o) || Object_Fleet_No[o] >= NOF_FLEETS) return false;
  *fleet = Object_Fleet_No[o];
  return true;
}

bool is_ammo_type(i32 type) {
  static const i32 types[] = {57, 60, 63, 66, 69, 72, 75, 78, 81, 84, 87, 90, 94, 97, 100, 105, 108, 111, 113};
  for (i32 t : types)
    if (t == type) return true;
  return false;
}

i64 now() { return Game_Time.load(std::memory_order_relaxed); }

// Once per interval: the scan clock of a serving unit.
bool pass_due(i32 o, i64 interval) {
  // The stamp is read back as unsigned, so a time past 2^31, negative as i32, still gives the
  // right gap. The gap must exceed the interval: with 455, a pass at 1000 allows the next at 1456.
  // Mining, jamming and draining share this one field per object.
  if (now() - static_cast<u32>(Object_Scan_Time[o]) <= interval) return false;
  Object_Scan_Time[o] = static_cast<i32>(now());
  return true;
}

u32 active_count() { return Nof_Active_Object > static_cast<u32>(MAX_OBJECTS) ? MAX_OBJECTS : Nof_Active_Object; }

// Gives -1 for an entry outside the object table; callers must test for it before indexing, which
// own_unit does for them.
i32 active_at(u32 k) {
  u32 o = Active_Object_List[k];
  return o < static_cast<u32>(MAX_OBJECTS) ? static_cast<i32>(o) : -1;
}

bool own_unit(i32 u, i32 fleet) { return u >= 0 && is_unit(u) && Object_Fleet_No[u] == fleet; }

// Two passes over the active list: the first sums the fleet's missing energy, the second hands it
// out from Storage[0] in list order. When the need reaches the store or exceeds it the fraction is
// one, so units early in the list are served first and later ones may get nothing.
void repair_fleet(i32 fleet) {
  i64 store = Fleet[fleet].Storage[0];
  if (store <= 0) return;
  if (store > INT32_MAX) store = INT32_MAX;
  i64 need = 0;
  const u32 n = active_count();
  for (u32 k = 0; k < n; ++k) {
    i32 u = active_at(k);
    if (own_unit(u, fleet) && Object_Energy[u] < Object_Max_Energy[u])
      need += static_cast<i64>(Object_Max_Energy[u]) - Object_Energy[u];
  }
  const i32 fraction = need < store ? ratio_2_30(static_cast<i32>(need), static_cast<i32>(store)) : FIXED_ONE_2_30;
  for (u32 k = 0; k < n && store > 0; ++k) {
    i32 u = active_at(k);
    if (!own_unit(u, fleet) || Object_Energy[u] >= Object_Max_Energy[u]) continue;
    i64 give = mul_2_30(fraction, saturate_i32(static_cast<i64>(Object_Max_Energy[u]) - Object_Energy[u]));
    if (give > store) give = store;
    // At most 12 per unit in a pass, so a badly damaged unit recovers over several passes.
    if (give > 12) give = 12;
    change_energy(u, static_cast<i32>(give));
    store -= give;
  }
  Fleet[fleet].Storage[0] = static_cast<u32>(store < 0 ? 0 : store);
}

// A result of -1 also means the slot is already full, so both passes of resupply_fleet leave such
// units out.
i32 ammo_slot(i32 u, i32 kind) {
  const u32 t = Object_Unit_Type[u];
  if (t >= static_cast<u32>(NOF_UNIT_TYPES)) return -1;
  const i32 s = Weapon_Kind_Slot[t][kind];
  if (s < 0 || s > 3 || Object_Ammo[u][s] >= MaxAmmo[t][s]) return -1;
  return s;
}

void resupply_fleet(i32 fleet) {
  const u32 n = active_count();
  for (i32 w = 1; w < NOF_WEAPON_KINDS; ++w) {
    if (w == FLARE_KIND || Fleet[fleet].Weapon_Available[w] != 1) continue;
    i64 supply = Fleet[fleet].Weapon_Supply[w];
    if (supply <= 0) continue;
    if (supply > INT32_MAX) supply = INT32_MAX;
    i64 missing = 0;
    for (u32 k = 0; k < n; ++k) {
      i32 u = active_at(k);
      if (!own_unit(u, fleet)) continue;
      i32 s = ammo_slot(u, w);
      if (s >= 0) missing += MaxAmmo[Object_Unit_Type[u]][s] - Object_Ammo[u][s];
    }
    const i32 fraction =
        missing < supply ? ratio_2_30(static_cast<i32>(missing), static_cast<i32>(supply)) : FIXED_ONE_2_30;
    for (u32 k = 0; k < n && supply > 0; ++k) {
      i32 u = active_at(k);
      if (!own_unit(u, fleet)) continue;
      i32 s = ammo_slot(u, w);
      if (s < 0) continue;
      i64 give = mul_2_30(fraction, MaxAmmo[Object_Unit_Type[u]][s] - Object_Ammo[u][s]);
      if (give > supply) give = supply;
      Object_Ammo[u][s] = static_cast<i16>(Object_Ammo[u][s] + give);
      supply -= give;
    }
    Fleet[fleet].Weapon_Supply[w] = static_cast<u32>(supply < 0 ? 0 : supply);
  }
}

}  // namespace

// ---------------------------------------------------------------- bonuses

void pick_up_bonus(i32 unit, i32 pickup) {
  // Needs a root unit and a pickup whose dematerialise slot is ready. For a pickup held by another
  // player this call only asks for control and applies no bonus itself.
  if (!valid_object(pickup) || !is_root_unit(unit) || Effect_State[pickup][DEMATERIALISE_SLOT] != EFFECT_READY) return;
  request_effect(pickup, DEMATERIALISE_SLOT, 0, 1);
  if (Object_Player_No[pickup] != Local_Player)
    prepare_request_to_control_object(unit, pickup);
  else
    collect_pickup(unit, pickup);
}

void collect_pickup(i32 unit, i32 pickup) {
  if (!valid_object(unit) || !valid_object(pickup)) return;
  if (Object_Type_No[pickup] != ALL_AMMO_BOX) {
    apply_bonus(unit, Object_Type_No[pickup]);
    return;
  }
  i32 fleet;
  // Only the all-ammo box is tied to a side; other types were handed on above without this test.
  if (!is_same_side(unit, pickup) || !fleet_of(unit, &fleet)) return;
  for (i32 k = 0; k < NOF_WEAPON_KINDS; ++k)
    if (Fleet[fleet].Weapon_Available[k]) apply_bonus(unit, weapon_kind_to_ammo_type(k));
}

void apply_bonus(i32 unit, i32 type) {
  i32 fleet;
  if (type < 0 || type >= NOF_OBJECT_TYPES || !fleet_of(unit, &fleet)) return;
  const bool teleporter = Object_Type_No[unit] == LOCAL_TELEPORTER;
  // Types 42 to 45 carry 1000 to 4000 energy. The 2% charge is taken on the full amount, before it
  // is cut to what the unit lacks: type 44 gives e = 3000 and costs the fleet about 60 credits,
  // even if the unit has room for only 500.
  if (type >= 42 && type <= 45) {
    i32 e = 1000 * (type - 41);
    add_credits(fleet, mul_2_30(-e, TWO_PERCENT_2_30));
    if (teleporter) {
      store_mined_energy(fleet, e, type);
    } else {
      i64 lack = static_cast<i64>(Object_Max_Energy[unit]) - Object_Energy[unit];
      if (e > lack) e = static_cast<i32>(lack);
      if (e > 0) change_energy(unit, e);
    }
  } else if (type == 46) {
    Object_Light_Speed[unit] = 100;
  } else if (type == 47) {
    Object_Battery[unit] = Object_Max_Energy[unit];
  } else if (is_ammo_type(type)) {
    const i32 kind = type_to_weapon_kind(type);
    if (kind < 0 || kind >= NOF_WEAPON_KINDS) return;
    // A teleporter restocks the fleet's supply; another unit loads its own slot, up to MaxAmmo.
    if (teleporter) {
      refill_weapon_supply(fleet, kind);
      return;
    }
    const u32 t = Object_Unit_Type[unit];
    if (t >= static_cast<u32>(NOF_UNIT_TYPES)) return;
    const i32 s = Weapon_Kind_Slot[t][kind];
    if (s < 0 || s > 3) return;
    i32 ammo = Object_Ammo[unit][s] + Weapon_Supply_Refill[kind];
    if (ammo > MaxAmmo[t][s]) ammo = MaxAmmo[t][s];
    Object_Ammo[unit][s] = static_cast<i16>(ammo);
  }
}

i32 is_same_side(i32 a, i32 b) {
  i32 fa, fb;
  if (!fleet_of(a, &fa) || !fleet_of(b, &fb)) return 0;
  // Races pair up: 0 with 1, 2 with 3. An object without a valid fleet is on no side, not even its
  // own.
  return Fleet[fa].Race / 2 == Fleet[fb].Race / 2 ? 1 : 0;
}

void add_credits(i32 fleet, i32 amount) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  i64 c = static_cast<i64>(Fleet[fleet].Cdt_Left) + amount;
  // A charge stops at zero unless Pilot_Unlim is 1, when the balance may go negative.
  if (c < 0 && Pilot_Unlim != 1) c = 0;
  if (c > MAX_CREDITS) c = MAX_CREDITS;
  Fleet[fleet].Cdt_Left = saturate_i32(c);
}

void respawn_at_unit_gate(i32 unit) {
  if (!valid_object(unit)) return;
  const i32 first = First_System_Object < 2 ? 2 : static_cast<i32>(First_System_Object);
  const i32 end = universe_end();
  i32 gate = -1;
  if (end > first) {
    const i32 span = end - first;
    i32 o = Last_Unit_Gate + 1;
    if (o < first || o >= end) o = first;
    // Visits each index in the range once, wrapping at the end. Each match replaces the one
    // before, and a draw of 3 ends the search; if no draw does, the last match is used, so a fleet
    // with a single gate still gets it.
    for (i32 k = 0; k < span; ++k, o = (o + 1 >= end) ? first : o + 1) {
      if (Object_Type_No[o] != UNIT_GATE || Object_Fleet_No[o] != Object_Fleet_No[unit]) continue;
      Last_Unit_Gate = o;
      gate = o;
      if (random_between(0, 3) == 3) break;
    }
  }
  if (gate >= 0) {
    for (i32 a = 0; a < 3; ++a) Object_Previous_Position[unit][a] = Object_Position[gate][a];
    find_gate_spot(Object_Position[gate], Write_Position[unit], unit);
  } else {
    // With no gate, the previous position serves as the search centre, set to the origin.
    for (i32 a = 0; a < 3; ++a) Object_Previous_Position[unit][a] = 0;
    find_spot_near(Object_Previous_Position[unit], Write_Position[unit], unit);
  }
  // Must follow the search: until now this field held the gate's centre or the origin, and leaving
  // it would show a jump to the new spot.
  for (i32 a = 0; a < 3; ++a) Object_Previous_Position[unit][a] = Object_Position[unit][a];
}

// ---------------------------------------------------------------- services

void store_mined_energy(i32 fleet, i32 amount, i32 kind) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  Fleet_Record &f = Fleet[fleet];
  // Each of the two stores is offered a share, and what the first cannot hold is carried to the
  // second; the rest is sold at 2%. For 3000 from an energy source the share is 1000: with room
  // for 400 and 1000, the first store passes on 600, the second is offered 1600 and leaves 600,
  // which earns about 12 credits.
  const i64 share = kind == ENERGY_SOURCE ? amount / 3 : amount / 2;
  i64 carry = 0;
  for (i32 p = 0; p < 2; ++p) {
    carry += share;
    const i64 room = static_cast<i64>(f.Storage_Capacity[p]) - f.Storage[p];
    if (carry <= 0 || room <= 0) continue;
    if (room >= carry) {
      f.Storage[p] = static_cast<u32>(f.Storage[p] + carry);
      carry = 0;
    } else {
      f.Storage[p] = f.Storage_Capacity[p];
      carry -= room;
    }
  }
  if (carry > 0) add_credits(fleet, mul_2_30(TWO_PERCENT_2_30, saturate_i32(carry)));
}

void refill_weapon_supply(i32 fleet, i32 kind) {
  if (fleet < 0 || fleet >= NOF_FLEETS || kind < 0 || kind >= NOF_WEAPON_KINDS) return;
  Fleet_Record &f = Fleet[fleet];
  const i64 room = static_cast<i64>(f.Weapon_Supply_Max[kind]) - f.Weapon_Supply[kind];
  if (room <= 0) return;
  f.Weapon_Supply[kind] += static_cast<u32>(room < Weapon_Supply_Refill[kind] ? room : Weapon_Supply_Refill[kind]);
}

void mine_energy_source(i32 o) {
  i32 fleet;
  if (!fleet_of(o, &fleet) || !pass_due(o, 455)) return;
  const u32 n = active_count();
  for (u32 k = 0; k < n; ++k) {
    i32 s = active_at(k);
    if (s < 0 || s == o) continue;
    if (Object_Type_No[s] == ENERGY_SOURCE && position_gap(o, s) < SERVICE_REACH)
      store_mined_energy(fleet, Object_Energy[s], ENERGY_SOURCE);
    else if (Object_Class[s] == 4 && position_gap(o, s) < SERVICE_REACH)
      pick_up_bonus(o, s);
  }
  // Runs after the scan, so energy just mined can be spent at once. The fleet's active units are
  // served whatever their distance, even when the scan found nothing.
  repair_fleet(fleet);
  resupply_fleet(fleet);
}

void jam_enemy_gates(i32 o) {
  i32 fleet;
  if (!fleet_of(o, &fleet) || !pass_due(o, 91)) return;
  const u32 n = active_count();
  for (u32 k = 0; k < n; ++k) {
    i32 g = active_at(k);
    // Stamping an enemy gate in reach with the current time restarts the time since its last
    // generation on each pass.
    if (g >= 0 && Object_Class[g] == 3 && is_enemy(fleet, g) && position_gap(o, g) < SERVICE_REACH)
      Object_Last_Generation_Time[g] = static_cast<i32>(now());
  }
}

void drain_enemy_energy(i32 o) {
  i32 fleet;
  if (!fleet_of(o, &fleet) || !pass_due(o, 91)) return;
  const u32 n = active_count();
  for (u32 k = 0; k < n; ++k) {
    i32 v = active_at(k);
    // A victim needs more than 25 energy, so the loss leaves it at least 1. The pass ends at the
    // first one that qualifies, in list order.
    if (v < 0 || !is_unit(v) || !is_enemy(fleet, v) || position_gap(o, v) >= SERVICE_REACH || Object_Energy[v] <= 25)
      continue;
    change_energy(v, -25);
    // The taker is filled first; the rest goes to the fleet's first store, and what exceeds its
    // capacity is lost. With a lack of 10, the taker gets 10 and the store is offered 15.
    const i64 deficit = static_cast<i64>(Object_Max_Energy[o]) - Object_Energy[o];
    if (deficit >= 25) {
      change_energy(o, 25);
    } else {
      change_energy(o, static_cast<i32>(deficit));
      Fleet_Record &f = Fleet[fleet];
      i64 s = static_cast<i64>(f.Storage[0]) + (25 - deficit);
      if (s > f.Storage_Capacity[0]) s = f.Storage_Capacity[0];
      f.Storage[0] = static_cast<u32>(s);
    }
    return;
  }
}
