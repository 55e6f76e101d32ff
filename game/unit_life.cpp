/*
 * Brings units into play, applies their fleet's upgrades and takes them out again. Activation and
 * removal both walk the tree of child objects, parent first, with one visit counter per walk that
 * bounds its size. Activating an object resets its state, places a root unit and then sets
 * upgrades before weapons. Removal lowers the fleet's counts and releases whoever was targeting
 * the object. Everything lives in shared object tables and fleet records, and the regular way out
 * is the scan for local units without energy.
 */
#include "game/bounds.h"
#include "game/camera.h"
#include "game/ai.h"
#include "game/freespot.h"
#include "game/unit_life.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/bonuses.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/explosions.h"
#include "game/hits.h"
#include "game/predicates.h"
#include "game/steering.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/levels.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/walks.h"

namespace {

constexpr i32 LOCAL_TELEPORTER = 138;
constexpr i32 SHIELD = 29;
constexpr i32 WARP_FIELD = 157;
constexpr i32 FORCE_FIELD = 158;
constexpr i32 CANNON_BASE = 15;
constexpr i32 MOVING_BASE = 20;
constexpr i32 CANNON = 21;
constexpr i32 WING_MAN_SHIP = 25;
constexpr i32 SPACE_STATION = 32;
constexpr i32 NO_TASK = 16;

// Never below 2, so the scans here leave objects 0 and 1 alone.
i32 first_unit_object() {
  return First_System_Object < 2 ? 2 : static_cast<i32>(First_System_Object);
}

bool in_universe(i32 object, const char *what) {
  if (object >= 2 && object < universe_end()) return true;
  log_message("%s: object %ld outside the universe ", what, static_cast<long>(object));
  return false;
}

i32 clamp_level(u32 level, u32 top) { return static_cast<i32>(level > top ? top : level); }

// value x factor / 100 in 64 bits, truncated toward zero, then cut to the
// width of the field it goes back to.
template <typename T>
void raise(T &value, i64 factor) {
  value = static_cast<T>(static_cast<i64>(value) * factor / 100);
}

// Stops at zero, since an unsigned count would otherwise wrap to a huge number.
void held_decrement(u32 &count) {
  if (count > 0) --count;
}

// These types set off a blast when removed and are themselves spared by the blasts of others.
bool is_base(i32 type) { return type == CANNON_BASE || type == MOVING_BASE || type == SPACE_STATION; }

void place_at_gate(i32 o, i32 fleet) {
  // Both the previous and the new position are set to the gate, so the jump there does not read as
  // movement.
  for (i32 a = 0; a < 3; ++a) Object_Previous_Position[o][a] = Write_Position[o][a] = Fleet[fleet].Gate_Position[a];
  find_gate_spot(Fleet[fleet].Gate_Position, Object_Destination[o], o);
  set_strategy(o, STRATEGY_GO_TO_POINT);
  // The last argument asks for the angles only: Point_Pitch and Point_Yaw are set, while the
  // shared offsets stay as they were.
  angles_to_point(o, Object_Destination[o], 1);
  Object_Desired_Pitch[o] = Point_Pitch;
  Object_Desired_Yaw[o] = Point_Yaw;
  // One unit short of the heading, through the angle wrap.
  Object_Pitch[o] = add_angles(Object_Desired_Pitch[o], ANGLE_TURN - 1);
  Object_Yaw[o] = add_angles(Object_Desired_Yaw[o], ANGLE_TURN - 1);
}

void count_in(i32 o, i32 fleet) {
  count_fleet_units(fleet);
  count_unit_in(o);
}

void weapon_settings(i32 o, i32 fleet, i32 t, bool root) {
  for (i32 w = 0; w < 4; ++w) {
    Object_Ammo[o][w] = MaxAmmo[t][w];
    Object_Last_Fire_Time[o][w] = 0;
  }
  u32 slot = Object_Unit_No[o];
  // Fleet defaults exist for root units in slots 0 to 9. Other objects get weapon slot 0, combat
  // mode 1 and an acceptable damage of 100.
  if (root && slot < 10) {
    const Fleet_Record &f = Fleet[fleet];
    // Cut to 3, the last of the four weapon slots, because it indexes Weapon_List below.
    Object_Weapon_Slot[o] = static_cast<u8>(f.Default_Weapon[slot] > 3 ? 3 : f.Default_Weapon[slot]);
    Object_Combat_Mode[o] = static_cast<u8>(f.Default_Combat_Mode[slot]);
    Object_Acceptable_Damage[o] = static_cast<u8>(f.Default_Acceptable_Damage[slot]);
  } else {
    Object_Weapon_Slot[o] = 0;
    Object_Combat_Mode[o] = 1;
    Object_Acceptable_Damage[o] = 100;
  }
  u8 kind = static_cast<u8>(Weapon_List[t][Object_Weapon_Slot[o]]);
  Object_Weapon[o] = kind >= NOF_WEAPON_KINDS ? 0 : kind;
  select_best_weapon(o, 0);
  load_ship_weapon(o);
}

void activate_tree(i32 o, i32 *visits);
void remove_tree(i32 o, i32 *visits);

void activate_one(i32 o) {
  if (static_cast<u32>(o) == Player_Object) Fire_Counter.store(0);
  const i32 end = universe_end();
  // Object numbers are used again, so anything still aiming at this number from its earlier time
  // in play lets go of it first.
  for (i32 p = first_unit_object(); p < end; ++p)
    if (Object_Target[p] == o) set_target(p, 0, 1);

  Object_Active[o] = 1;
  Object_Shooter[o] = 0;
  Object_Static_Update[o] = 0;
  Object_Transformed[o] = 0;
  if (Object_Parent[o] != ROOT_PARENT) Object_Child_Transformed[o] = 0;
  Object_Projected[o] = 0;
  for (i32 k = 0; k < 9; ++k) Object_Steer_Matrix[o][k] = Object_Matrix[o][k] = Identity_Matrix[k];
  Object_Desired_Pitch[o] = Object_Desired_Yaw[o] = Object_Desired_Roll[o] = 0;
  Object_Pitch[o] = Object_Yaw[o] = Object_Roll[o] = 0;
  Object_Speed[o] = 0;
  Object_Engine_Frequency[o].store(0, std::memory_order_relaxed);
  Object_Desired_Speed[o] = (Object_Team_Ordered[o] != 0 && Object_Max_Speed[o] != 0) ? 200 : 0;
  // change_energy takes a difference, so filling up means passing the shortfall: 300 out of 1000
  // gives +700.
  change_energy(o, saturate_i32(static_cast<i64>(Object_Max_Energy[o]) - Object_Energy[o]));

  const i32 fleet = Object_Fleet_No[o];
  if (is_unit(o) && fleet < NOF_FLEETS) {
    const bool race = current_mission_type() == 1;
    // The player's ship and units in a race keep the target and strategy they already have.
    if (static_cast<u32>(o) != Player_Object && !race) {
      set_target(o, 0, 1);
      set_default_strategy(o);
    }
    const bool root = is_root_unit(o) != 0;
    if (root) {
      count_in(o, fleet);
      if (race) {
        // In a race the unit stays where it is but is lifted by two radii: height 500 with radius
        // 200 becomes 900. Other missions move it to a gate instead.
        Write_Position[o][1] = saturate_i32(static_cast<i64>(Object_Position[o][1]) + 2 * static_cast<i64>(Object_Rayon[o]));
        for (i32 a = 0; a < 3; ++a) Object_Previous_Position[o][a] = Object_Position[o][a];
      } else if (Pilot_Game_Style == 3) {
        respawn_at_unit_gate(o);
      } else {
        place_at_gate(o, fleet);
      }
    }
    const i32 t = Object_Unit_Type[o];
    if (t < NOF_UNIT_TYPES) {
      // Must come before weapon_settings, which picks and loads a weapon and should find the
      // upgraded ranges, speeds and delays in place.
      upgrade_unit(o);
      weapon_settings(o, fleet, t, root);
    }
    if (GamLogic == 2) apply_object_level(o, pilot_level());
    Object_Task[o] = NO_TASK;
  }
  if (Object_Player_No[o] == Local_Player) prepare_in_game_object_update(o);
}

// The counter is shared by the whole walk, so even a child list that loops back ends after
// MAX_TREE_VISITS objects.
void activate_tree(i32 o, i32 *visits) {
  if (o < 0 || o >= MAX_OBJECTS || *visits >= MAX_TREE_VISITS) return;
  ++*visits;
  activate_one(o);
  const i32 n = Object_Nof_Child[o] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[o];
  for (i32 k = 0; k < n; ++k) {
    const i32 c = Object_Child[o][k];
    if (c < 0 || c >= MAX_OBJECTS) continue;
    const i32 type = Object_Type_No[c];
    // Skipping one of these also skips everything attached below it.
    if (type == SHIELD || type == WARP_FIELD || type == FORCE_FIELD) continue;  // their effect slots switch them
    activate_tree(c, visits);
  }
}

// With a radius of 1000, cannons closer than 2500 lose 16383 energy. Other objects closer than
// 1500 lose half their maximum, or a flat 4000 when under team orders.
void base_blast(i32 o) {
  const i64 r = Object_Rayon[o];
  const i64 half = r >> 1;
  const i32 end = universe_end();
  for (i32 p = first_unit_object(); p < end; ++p) {
    // Only the local player's active, damageable objects are hit. Bases are left out, so one
    // base's blast does not bring down the next.
    if (!Object_Active[p] || Object_Player_No[p] != Local_Player || is_base(Object_Type_No[p]) ||
        Object_Takes_Damage[p] != 1)
      continue;
    const i32 d = position_gap(o, p);
    if (Object_Type_No[p] == CANNON) {
      if (d < 2 * r + half) {
        change_energy(p, -16383);
        // Replaces any earlier shooter, so the loss is not put down to whoever last hit the
        // object.
        Object_Shooter[p] = 0;
      }
    } else if (d < r + half) {
      change_energy(p, Object_Team_Ordered[p] == 0 ? -(Object_Max_Energy[p] / 2) : -4000);
      Object_Shooter[p] = 0;
    }
  }
}

void lose_player_ship() {
  select_start_view();
  if (Current_View == 10) {
    // View 10 gives up the ship, views 7 and 8 stay as they are, and any other view becomes a
    // chase view at distance 5.
    leave_player_ship();
  } else if (Current_View != 7 && Current_View != 8) {
    set_chase_view();
    View_Distance = 5;
    make_a_copy(1);
  }
  Redraw_All = 1;
  screen_message("%s", Game_Message(632));
  clear_voice_slots();
}

void remove_one(i32 o) {
  const i32 shooter = Object_Shooter[o];
  Object_Active[o] = 0;
  Object_Energy[o] = 0;
  const i32 fleet = Object_Fleet_No[o];
  // Only root units are counted in the fleet record, so parts removed along with them leave these
  // counts alone.
  if (is_root_unit(o) && fleet < NOF_FLEETS) {
    Fleet_Record &f = Fleet[fleet];
    count_fleet_units(fleet);
    if (Object_Class[o] < 11) held_decrement(f.Units_By_Class[Object_Class[o]]);
    if (Object_Type_No[o] >= 0 && Object_Type_No[o] < NOF_OBJECT_TYPES) held_decrement(f.Units_By_Type[Object_Type_No[o]]);
    const u32 slot = Object_Unit_No[o];
    if (slot < 10) {
      held_decrement(f.Units_By_Slot[slot]);
      // Tested after the count has dropped, so it is true only when the last teleporter in that
      // slot goes. The fleet then loses its stored supplies.
      if (Object_Type_No[o] == LOCAL_TELEPORTER && f.Units_By_Slot[slot] == 0) {
        if (static_cast<u32>(fleet) == Player_Fleet) play_named_sound("LOWENER2", 2000, 127, 0, 0, 0);
        empty_fleet_storage(fleet);
      }
    }
    if (static_cast<u32>(fleet) == Player_Fleet) unselect_unit(o);
    remove_unit_from_tasks(fleet, o);
  }
  Object_Strategy_Time[o] = static_cast<i32>(Game_Time.load(std::memory_order_relaxed));

  if (object_is_attackable(o)) {
    const i32 end = universe_end();
    // Local objects that were targeting this one let go of it. The player gets a cockpit message,
    // and the others return to the default strategy for their type.
    for (i32 p = first_unit_object(); p < end; ++p) {
      if (Object_Player_No[p] != Local_Player || !Object_Active[p] || Object_Target[p] != o) continue;
      set_target(p, 0, 1);
      if (static_cast<u32>(p) == Player_Object) {
        if (GamLogic != 7) {
          set_cockpit_message(39, 0);
          cancel_speed_matching();
        }
      } else {
        set_default_strategy_by_type(p);
      }
    }
    // A kill is recorded only when the shooter is a valid root unit.
    if (shooter >= 0 && shooter < MAX_OBJECTS && is_root_unit(shooter)) record_kill(shooter, o);
    if (Object_Type_No[o] == WING_MAN_SHIP) set_cockpit_message(35, o);
    if (static_cast<u32>(o) == Player_Object && GamLogic != 7) lose_player_ship();
    // The blast only lowers energy here. Units it drains are removed by
    // remove_destroyed_local_units, not from within this call.
    if (is_base(Object_Type_No[o])) base_blast(o);
    reset_attack_tasks_of_target(o);
  }

  // Sounds the alert for a lost ally other than the player's own ship, and only if it was less
  // than 2 in size on screen.
  if (static_cast<u32>(o) != Player_Object && Player_Object < static_cast<u32>(MAX_OBJECTS) &&
      is_allied_unit(Object_Fleet_No[Player_Object], o) && Object_Screen_Size[o] < 2)
    alert_unit_destroyed();
  if (Object_Light_Rendering[o] != 3) Object_Relight[o] = 1;
}

void remove_tree(i32 o, i32 *visits) {
  if (o < 0 || o >= MAX_OBJECTS || *visits >= MAX_TREE_VISITS) return;
  ++*visits;
  remove_one(o);
  const i32 n = Object_Nof_Child[o] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[o];
  // Unlike activation, removal makes no exception for shield and field children: all of them are
  // switched off.
  for (i32 k = 0; k < n; ++k) remove_tree(Object_Child[o][k], visits);
}

}  // namespace

// The counterpart of the decrements in remove_one. The limits on slot, class and type must match
// there, or the counts drift apart.
void count_unit_in(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS || Object_Fleet_No[o] >= NOF_FLEETS) return;
  Fleet_Record &f = Fleet[Object_Fleet_No[o]];
  if (Object_Unit_No[o] < 10) ++f.Units_By_Slot[Object_Unit_No[o]];
  if (Object_Class[o] < 11) ++f.Units_By_Class[Object_Class[o]];
  if (Object_Type_No[o] >= 0 && Object_Type_No[o] < NOF_OBJECT_TYPES) ++f.Units_By_Type[Object_Type_No[o]];
}

void upgrade_unit(i32 o) {
  if (!in_universe(o, "upgrade_unit")) return;
  const u32 fleet = Object_Fleet_No[o];
  const u32 t = Object_Unit_Type[o];
  if (fleet >= static_cast<u32>(NOF_FLEETS) || t >= static_cast<u32>(NOF_UNIT_TYPES)) return;
  const Fleet_Record &f = Fleet[fleet];
  // The weapon tables have three levels, so these are cut to 2, while the percentage table below
  // is read up to level 7.
  const i32 l2 = clamp_level(f.Upgrade_Done[2][0], 2);
  const i32 l10 = clamp_level(f.Upgrade_Done[10][0], 2);
  for (i32 w = 0; w < 4; ++w) {
    // Weapon values start afresh from the type's tables before the percentages apply. The other
    // fields are scaled from what they already hold.
    Object_Weapon_Speed[o][w] = Weapon_Speed[t][w][l10];
    Object_Weapon_Delay[o][w] = static_cast<i16>(Weapon_Delay[t][w][l10]);
    Object_Weapon_Range[o][w] = Weapon_Range[t][w][l2];
  }
  const bool teleporter = Object_Type_No[o] == LOCAL_TELEPORTER;
  for (i32 u = 2; u < NOF_UPGRADES; ++u) {
    if (Upgrade_Prereq[u] != 1) continue;
    const i32 level = clamp_level(f.Upgrade_Done[u][0], 7);
    // The table entry is a percentage change: 15 gives a factor of 115, and a value of 250 becomes
    // 287, the fraction being dropped.
    const i64 factor = 100 + static_cast<i64>(static_cast<i32>(Upgrade_Ameliora[u][level]));
    if (factor == 100) continue;
    switch (u) {
      case 2:
        for (i32 w = 0; w < 4; ++w) raise(Object_Weapon_Range[o][w], factor);
        break;
      case 3: raise(Object_Max_Energy[o], factor); break;
      case 4:
        for (i32 k = 0; k < 4; ++k) raise(Object_Speed_Step[o][k], factor);
        break;
      case 5:
        raise(Object_Max_Speed[o], factor);
        raise(Object_Acceleration[o], factor);
        raise(Object_Acceleration_Limit[o], factor);
        break;
      case 6: raise(Object_Upgrade_Value[o], factor); break;
      case 8: raise(Object_Upgrade_Factor[o], factor); break;
      case 9: raise(Object_Max_Turn_Angle[o], factor); break;
      case 10:
        for (i32 w = 0; w < 4; ++w) {
          raise(Object_Weapon_Speed[o][w], factor);
          raise(Object_Weapon_Delay[o][w], factor);
        }
        break;
      case 15:
        // Applies on top of upgrade 3: a maximum of 1000 with +10 and then +20 percent becomes
        // 1100 and then 1320.
        if (teleporter) raise(Object_Max_Energy[o], factor);
        break;
      case 16:
        if (teleporter) raise(Object_Upgrade_Value[o], factor);
        break;
      default: break;
    }
  }
}

void activate_unit(i32 o) {
  if (!in_universe(o, "activate_unit")) return;
  i32 visits = 0;
  activate_tree(o, &visits);
}

void remove_unit(i32 o) {
  if (!in_universe(o, "remove_unit")) return;
  i32 visits = 0;
  remove_tree(o, &visits);
}

void remove_destroyed_local_units() {
  const i32 end = universe_end();
  // Removing a unit also switches off its parts, which the activity test then skips. A unit
  // drained by a base blast goes in this same pass if its number is higher, otherwise in the next.
  for (i32 o = first_unit_object(); o < end; ++o) {
    if (Object_Player_No[o] != Local_Player || !Object_Active[o] || Object_Takes_Damage[o] != 1 ||
        Object_Energy[o] > 0)
      continue;
    remove_unit(o);
    queue_unit_removed_event(o);
    explode_object(o);
  }
}

void empty_fleet_storage(i32 fleet) {
  // A fleet number outside the table is ignored.
  if (fleet < 0 || fleet >= NOF_FLEETS) return;
  for (u32 &s : Fleet[fleet].Weapon_Supply) s = 0;
  Fleet[fleet].Storage[0] = 0;
  Fleet[fleet].Storage[1] = 0;
}
