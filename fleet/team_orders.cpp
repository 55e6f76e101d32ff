/*
 * Turns orders into per-object state: target, strategy, combat mode, destination, leader, slot and
 * waypoints. Team orders walk the shared selection and filter it through validity and player-ship
 * checks, and units that cannot take the order are passed over. Go-to orders meet in send_to,
 * while patrol and waypoint orders both go through add_chain_point and share one chain counter.
 * Protect and follow hand out provisional slots that renumber_team_slots then puts in order.
 * Computer fleets use the same team orders by loading a task's units as the selection, so the
 * player's selection has to be stored before and recalled after.
 */
#include "fleet/team_orders.h"

#include <strings.h>

#include <cstring>

#include "core/fixed.h"
#include "fleet/alerts.h"
#include "fleet/groups.h"
#include "fleet/units.h"
#include "fleet/voices.h"
#include "game/ai.h"
#include "world/effect_slots.h"
#include "world/strategies.h"
#include "game/bounds.h"
#include "game/effects.h"
#include "game/freespot.h"
#include "game/gameloop.h"
#include "game/hits.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/unit_life.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/pools.h"

i32 Team_Box_Min[3], Team_Box_Max[3], Team_Centre[3];
i32 Waypoint_Chain_Count = 0;
u32 Attack_Ack_Time = 0, Unit_Go_Ack_Time = 0, Team_Go_Ack_Time = 0, Protect_Ack_Time = 0, Follow_Ack_Time = 0,
    Patrol_Ack_Time = 0, Waypoint_Ack_Time = 0;

namespace {

constexpr i32 ACK_SPACING = 364;
constexpr i32 VOICE_MOVE = 2;
constexpr i32 VOICE_ATTACK = 3;
// Units nearer than this to the team centre keep their offset from it on a team go-to; the others
// head for the point itself.
constexpr i32 KEEP_SHAPE_DISTANCE = 10000;
// The chain counter stops here, so it can address at most the eighth waypoint of a unit, at offset
// 7; points added after that rewrite the same entry.
constexpr i32 MAX_CHAIN = 7;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }

// An order to a unit of the player's fleet is answered by its race voice,
// once per kind of order within 365 ticks.
void acknowledge(i32 unit, i32 type, u32 &last) {
  if (!is_valid_object(unit) || Object_Fleet_No[unit] != Player_Fleet) return;
  // The difference is signed and 64 bits wide, so a clock that stands below the stored time keeps
  // the voice silent instead of wrapping to a huge gap. With a last answer at 1000, tick 1364 is
  // still silent and 1365 speaks.
  if ((i64)now() - (i64)last <= ACK_SPACING) return;
  last = now();
  play_race_voice((i32)Player_Race, unit, type, -1, 127);
}

i32 clamp_to(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

void clamp_to_playground(i32 *p) {
  p[0] = clamp_to(p[0], Playground_Min[0], Playground_Max[0]);
  p[1] = clamp_to(p[1], Playground_Min[1], Playground_Height);
  p[2] = clamp_to(p[2], Playground_Min[2], Playground_Max[2]);
}

// The selected unit at place i when it is a valid object and the order
// may take it; 0 otherwise.
i32 orderable(i32 i) {
  i32 u = (i32)Selected_Unit[i];
  if (!is_valid_object(u) || skip_player_ship(u)) return 0;
  return u;
}

i32 last_selected() { return Nof_Selected_Unit > 0 ? (i32)Selected_Unit[Nof_Selected_Unit - 1] : 0; }

// Combat mode 3 drops to 2 and the old target is cleared before the go-to strategy is set. The
// goal is only a wish: the destination comes from the free spot search around it.
void send_to(i32 unit, const i32 *goal) {
  find_free_spot(goal, Object_Destination[unit], unit);
  if (Object_Combat_Mode[unit] == 3) Object_Combat_Mode[unit] = 2;
  set_target(unit, 0, 1);
  set_strategy(unit, STRATEGY_GO_TO_POINT);
  mark_team_ordered(unit);
}

void add_chain_point(const i32 *point, i32 strategy) {
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = orderable(i);
    // A unit without its own run of waypoints gets no point and keeps
    // what it does.
    if (!u || Object_Nof_Waypoint[u] == 0) continue;
    i64 first = Object_First_Waypoint[u];
    // A unit with fewer waypoints than the chain has points keeps rewriting its last one: with 4
    // waypoints and a chain count of 6 the offset is 3, its fourth entry.
    i32 count = Waypoint_Chain_Count < Object_Nof_Waypoint[u] - 1 ? Waypoint_Chain_Count : Object_Nof_Waypoint[u] - 1;
    if (first < 0 || first + count >= MAX_WAYPOINTS) continue;
    set_strategy(u, strategy);
    mark_team_ordered(u);
    // The first point of a chain restarts the route: current and last both go to the start of the
    // unit's run, so points of an earlier route drop out. Later points only move the last one, and
    // the unit's progress is kept.
    if (Waypoint_Chain_Count == 0) {
      Object_Last_Waypoint[u] = Object_Current_Waypoint[u] = (i32)first;
      set_target(u, 0, 1);
    } else {
      Object_Last_Waypoint[u] = (i32)first + count;
    }
    Waypoint_Record &w = Waypoint[Object_Last_Waypoint[u]];
    w.X = point[0];
    w.Y = point[1];
    w.Z = point[2];
    i32 top = Object_Max_Speed[u];
    // Patrols run at about three quarters of top speed: 100 gives 100 - 25 = 75.
    w.Speed = strategy == STRATEGY_PATROL ? top - (top >> 2) : top;
  }
  // Counted once per point, after the loop, so that the units of the selection file this point at
  // the same offset.
  if (Waypoint_Chain_Count < MAX_CHAIN) Waypoint_Chain_Count++;
}

}  // namespace

// Times kept from the last mission would hold back the next one's first
// acknowledgements (all of them, should the clock start again lower); its
// selection and groups name objects of the last world.
void reset_team_orders() {
  Attack_Ack_Time = Unit_Go_Ack_Time = Team_Go_Ack_Time = Protect_Ack_Time = Follow_Ack_Time = 0;
  Patrol_Ack_Time = Waypoint_Ack_Time = 0;
  Waypoint_Chain_Count = 0;
  clear_selection();
  clear_all_unit_groups();
}

// ---------------------------------------------------------------- common steps

i32 skip_player_ship(i32 unit) {
  // More than a query: on the maps, asking about the player's ship makes the player leave it. Ask
  // only when the order is really about to be given; orderable has the same effect.
  if (unit == 0 || (u32)unit != Player_Object) return 0;
  if (is_space_view_active()) return 1;
  leave_player_ship();
  return 0;
}

void mark_team_ordered(i32 unit) {
  if (!is_valid_object(unit) || (u32)unit == Player_Object || Object_Team_Ordered[unit]) return;
  Object_Team_Ordered[unit] = 1;
}

void compute_team_box() {
  if (Nof_Selected_Unit <= 0) {
    for (i32 a = 0; a < 3; a++) Team_Box_Min[a] = Team_Box_Max[a] = Team_Centre[a] = 0;
    return;
  }
  for (i32 a = 0; a < 3; a++) {
    Team_Box_Min[a] = 0x7FFFFFFF;
    Team_Box_Max[a] = -2147483647;
  }
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = (i32)Selected_Unit[i];
    if (!is_valid_object(u)) continue;
    for (i32 a = 0; a < 3; a++) {
      if (Object_Position[u][a] < Team_Box_Min[a]) Team_Box_Min[a] = Object_Position[u][a];
      if (Object_Position[u][a] > Team_Box_Max[a]) Team_Box_Max[a] = Object_Position[u][a];
    }
  }
  // Summed in 64 bits, as two large coordinates could overflow 32. If no selected unit was valid,
  // the start values 2147483647 and -2147483647 cancel out and the centre is 0.
  for (i32 a = 0; a < 3; a++) Team_Centre[a] = (i32)(((i64)Team_Box_Min[a] + Team_Box_Max[a]) >> 1);
}

// Gives the leader's followers in the player's fleet distinct slots from 0 up, without gaps. At
// each slot the first holder in object order stays and other holders move up one; an empty slot is
// filled by the first follower found with a higher number. Slots 2, 2, 5 become 0, 1, 2, and 0, 0,
// 1 also become 0, 1, 2.
void renumber_team_slots(i32 leader) {
  if (Player_Fleet >= (u32)NOF_FLEETS) return;
  i32 end = (i32)Nof_Universe_Object < MAX_OBJECTS ? (i32)Nof_Universe_Object : MAX_OBJECTS;
  auto follows = [leader](i32 o) {
    return Object_Active[o] == 1 && Object_Fleet_No[o] == Player_Fleet && Object_Strategy[o] == STRATEGY_FORMATION &&
           Object_Leader[o] == leader;
  };
  i64 slots = Fleet[Player_Fleet].Max_Units;
  // Slots are stored in a byte: the highest s is then 254, and s + 1 still fits.
  if (slots > 255) slots = 255;
  for (i32 s = 0; s < slots; s++) {
    i32 first = -1;
    for (i32 o = 2; o < end; o++)
      if (follows(o) && Object_Team_Slot[o] == s) {
        first = o;
        break;
      }
    if (first >= 0) {
      for (i32 o = first + 1; o < end; o++)
        if (follows(o) && Object_Team_Slot[o] == s) Object_Team_Slot[o] = (u8)(s + 1);
      continue;
    }
    i32 above = -1;
    for (i32 o = 2; o < end; o++)
      if (follows(o) && Object_Team_Slot[o] > s) {
        above = o;
        break;
      }
    // No follower sits above the gap, so the numbering is complete.
    if (above < 0) return;
    Object_Team_Slot[above] = (u8)s;
  }
}

// ---------------------------------------------------------------- attack and go-to

void order_unit_attack(i32 target, i32 unit) {
  if (!is_valid_object(unit) || !is_valid_object(target) || skip_player_ship(unit)) return;
  // Read once, before the request below can change it. A unit's own shift is asked to end and the
  // attack goes on; the other two engaged states refuse the order with a message.
  u8 shift = Effect_State[unit][DIMENSIONAL_SHIFT_SLOT];
  if (shift == EFFECT_ENGAGED_OWN) request_effect(unit, DIMENSIONAL_SHIFT_SLOT, 0, 0);
  if (shift == EFFECT_ENGAGED_BOTH || shift == EFFECT_ENGAGED_OUTSIDE) {
    screen_message("%s", Game_Message(1669));
    return;
  }
  // A player's unit already damaged beyond its limit has the limit lifted, so the order does not
  // clash with it: damage 60 against a limit of 50 sets 100. The old limit is not kept.
  if (Object_Fleet_No[unit] == Player_Fleet && get_damage_percent(unit) > Object_Acceptable_Damage[unit])
    Object_Acceptable_Damage[unit] = 100;
  if (!target_in_range(unit, target) && Object_Combat_Mode[unit] == 1) Object_Combat_Mode[unit] = 2;
  set_target(unit, target, 1);
  set_strategy(unit, STRATEGY_PENDING_ATTACK);
  choose_attack_strategy(unit);
  mark_team_ordered(unit);
  acknowledge(unit, VOICE_ATTACK, Attack_Ack_Time);
}

void order_team_attack(i32 target) {
  if (Nof_Selected_Unit <= 0 || !is_valid_object(target)) return;
  // The units share one acknowledgement time, so a whole team answers with one voice at most.
  for (i32 i = 0; i < Nof_Selected_Unit; i++) order_unit_attack(target, (i32)Selected_Unit[i]);
  i32 first = (i32)Selected_Unit[0];
  if (is_valid_object(first) && Object_Fleet_No[first] == Player_Fleet) new_attack_zone(target, target);
}

void order_unit_go_to(i32 unit, i32 *point) {
  if (!is_valid_object(unit) || skip_player_ship(unit)) return;
  clamp_to_playground(point);
  send_to(unit, point);
  acknowledge(unit, VOICE_MOVE, Unit_Go_Ack_Time);
}

void order_team_go_to(i32 *point) {
  if (Nof_Selected_Unit <= 0) return;
  clamp_to_playground(point);
  // The centre must be taken before the loop, since the offsets below are measured from it.
  compute_team_box();
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = orderable(i);
    if (!u) continue;
    i32 goal[3] = {point[0], point[1], point[2]};
    i64 off[3];
    for (i32 a = 0; a < 3; a++) off[a] = (i64)Object_Position[u][a] - Team_Centre[a];
    // With the centre at x 5000, a unit at 5300 sent to 20000 gets the goal 20300, so a close team
    // arrives in the shape it had.
    if (approx_length3(saturate_i32(off[0]), saturate_i32(off[1]), saturate_i32(off[2])) < KEEP_SHAPE_DISTANCE)
      for (i32 a = 0; a < 3; a++) goal[a] = saturate_i32(goal[a] + off[a]);
    send_to(u, goal);
  }
  acknowledge(last_selected(), VOICE_MOVE, Team_Go_Ack_Time);
}

// ---------------------------------------------------------------- formations and routes

void order_team_protect(i32 leader) {
  bool ordered = false;
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = orderable(i);
    if (!u || u == leader) continue;
    set_target(u, 0, 1);
    set_strategy(u, STRATEGY_FORMATION);
    Object_Leader[u] = Object_Leader_2[u] = (i16)leader;
    // The place in the selection is only a provisional slot; skipped units leave gaps, which the
    // renumbering after the loop closes.
    Object_Team_Slot[u] = (u8)i;
    mark_team_ordered(u);
    ordered = true;
  }
  if (!ordered) return;
  renumber_team_slots(leader);
  acknowledge(last_selected(), VOICE_MOVE, Protect_Ack_Time);
}

void order_team_follow(i32 leader) {
  if (Nof_Selected_Unit <= 0) return;
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = orderable(i);
    if (!u || u == leader) continue;
    set_target(u, 0, 1);
    set_strategy(u, STRATEGY_FORMATION);
    Object_Leader[u] = (i16)leader;
    // Starting at 4 leaves slots 0 to 3 to units already following this leader. With no earlier
    // followers, three units get 4, 5 and 6 and are renumbered to 0, 1 and 2.
    Object_Team_Slot[u] = (u8)(i + 4);
    mark_team_ordered(u);
    acknowledge(u, VOICE_MOVE, Follow_Ack_Time);
  }
  renumber_team_slots(leader);
}

void order_team_patrol(const i32 *point) {
  if (Nof_Selected_Unit <= 0) return;
  add_chain_point(point, STRATEGY_PATROL);
  acknowledge(last_selected(), VOICE_MOVE, Patrol_Ack_Time);
}

void order_team_waypoint(const i32 *point) {
  if (Nof_Selected_Unit <= 0) return;
  add_chain_point(point, STRATEGY_WAYPOINTS);
  acknowledge(last_selected(), VOICE_MOVE, Waypoint_Ack_Time);
}

void order_team_stay() {
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = orderable(i);
    if (!u) continue;
    if (Object_Combat_Mode[u] == 3) Object_Combat_Mode[u] = 2;
    set_target(u, 0, 1);
    set_strategy(u, STRATEGY_STAY);
    mark_team_ordered(u);
  }
}

// ---------------------------------------------------------------- unit settings

void order_team_effect(i32 slot) {
  if (Nof_Selected_Unit <= 0 || slot < 0 || slot >= NOF_EFFECT_SLOTS) return;
  i32 first = (i32)Selected_Unit[0];
  if (!is_valid_object(first)) return;
  auto ready = [slot](i32 u) {
    return Effect_State[u][slot] == EFFECT_READY || Effect_State[u][slot] == EFFECT_SWITCHING_OFF;
  };
  // The first unit decides the direction for the whole selection, and units not in the matching
  // state are left alone. A mixed team therefore ends up alike instead of each unit toggling.
  bool switch_on = ready(first);
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = (i32)Selected_Unit[i];
    if (!is_valid_object(u) || ready(u) != switch_on) continue;
    request_effect(u, slot, 0, switch_on ? 1 : 0);
  }
}

void order_team_combat_mode(i32 mode) {
  if (mode < 1 || mode > 3) return;
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = (i32)Selected_Unit[i];
    if (!is_valid_object(u)) continue;
    Object_Combat_Mode[u] = (u8)mode;
    // A ship the player is flying still takes the new mode, but its strategy is not touched.
    if (!skip_player_ship(u)) apply_combat_mode_strategy(u);
  }
}

void order_team_acceptable_damage(i32 percent) {
  if (percent < 0 || percent > 100) return;
  for (i32 i = 0; i < Nof_Selected_Unit; i++) {
    i32 u = (i32)Selected_Unit[i];
    if (is_valid_object(u)) Object_Acceptable_Damage[u] = (u8)percent;
  }
}

void resupply_unit(i32 unit) {
  if (!is_valid_object(unit) || Object_Strategy[unit] == STRATEGY_DEBRIS) return;
  u32 f = Object_Fleet_No[unit];
  if (f >= (u32)NOF_FLEETS) return;
  u32 &reserve = Fleet[f].Storage[1];
  if (reserve < 1) return;
  // The smallest of missing energy, reserve and 120 is moved. With 50 missing and 30 in reserve,
  // 30 go over; as the amount never exceeds the reserve, the unsigned subtraction cannot wrap.
  i64 amount = (i64)Object_Max_Energy[unit] - Object_Energy[unit];
  if (amount > reserve) amount = reserve;
  if (amount > 120) amount = 120;
  if (amount <= 0) return;
  change_energy(unit, (i32)amount);
  reserve -= (u32)amount;
}

void order_team_resupply() {
  for (i32 i = 0; i < Nof_Selected_Unit; i++) resupply_unit((i32)Selected_Unit[i]);
}

void recycle_unit(i32 unit) {
  if (!is_valid_object(unit) || Object_Active[unit] != 1) return;
  if (Object_Unit_Type[unit] >= NOF_UNIT_TYPES || Object_Fleet_No[unit] >= NOF_FLEETS) return;
  if (skip_player_ship(unit)) return;
  i64 cost = Unit_Definition.Cost[Object_Unit_Type[unit]];
  i64 refund = cost * 75 / 100;
  // The refund is 75 percent of the cost, scaled by remaining energy, but at least a quarter. For
  // a cost of 1000, half energy pays 375, while a tenth would give 75 and is raised to 250.
  if (Object_Max_Energy[unit] > 0) refund = refund * Object_Energy[unit] / Object_Max_Energy[unit];
  if (refund < (cost >> 2)) refund = cost >> 2;
  i32 &credits = Fleet[Object_Fleet_No[unit]].Cdt_Left;
  // Paid before the removal, while the unit's fleet and type can still be read.
  credits = saturate_i32((i64)credits + refund);
  remove_unit(unit);
  queue_unit_removed_event(unit);
}

i32 find_object_by_name(const char *name, i32 n, i32 include_dead) {
  if (!name || n < 1 || n >= (i32)Nof_Universe_Object) return -1;
  char wanted[OBJECT_NAME_SIZE];
  snprintf(wanted, sizeof wanted, "%s", name);
  if (strlen(name) >= sizeof wanted) return -1;   // longer than any object name
  i32 seen = 0;
  for (i32 o = (i32)First_System_Object; o < (i32)Nof_Universe_Object && o < MAX_OBJECTS; o++) {
    if (Object_Active[o] != 1 && include_dead != 1) continue;
    char own[OBJECT_NAME_SIZE];
    memcpy(own, Object_Name[o], sizeof own);
    // Ends the copy by force, so the comparison stops even if the stored name fills its whole
    // field.
    own[OBJECT_NAME_SIZE - 1] = 0;
    if (strcasecmp(own, wanted) == 0 && ++seen == n) return o;
  }
  return -1;
}

// ---------------------------------------------------------------- task wrappers

void load_team_from_task(const Fleet_Task &task) {
  i32 n = task.Nof_Unit < 0 ? 0 : task.Nof_Unit > MAX_SELECTED_UNITS ? MAX_SELECTED_UNITS : task.Nof_Unit;
  for (i32 i = 0; i < n; i++) Selected_Unit[i] = task.Unit[i];
  Nof_Selected_Unit = n;
}

void order_task_attack(const Fleet_Task &task, i32 target) {
  // The scratch group holds the player's selection while the task's units stand in for it, so
  // nothing may store to that group before the recall.
  store_group(SCRATCH_GROUP);
  load_team_from_task(task);
  order_team_attack(target);
  recall_group(SCRATCH_GROUP);
}

void order_task_go_to(const Fleet_Task &task, i32 *point) {
  store_group(SCRATCH_GROUP);
  load_team_from_task(task);
  // This also recomputes the team box and centre for the task's units, and the recall does not
  // bring back the earlier values.
  order_team_go_to(point);
  recall_group(SCRATCH_GROUP);
}
