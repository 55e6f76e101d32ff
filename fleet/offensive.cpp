// The offensive planner and the attack and raid tasks.
#include "fleet/offensive.h"

#include "core/angles.h"
#include "fleet/fleetdef.h"
#include "fleet/areas.h"
#include "fleet/fleet_ai.h"
#include "fleet/tasks.h"
#include "fleet/team_orders.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/trees.h"

namespace {

// Plans a computer fleet's strikes and carries them out. run_task_offensive compares the units
// already committed or engaged with two limits taken from the fleet's combat strength, then adds
// attack and raid tasks or ends one. The two task runners do a little work per call and keep their
// progress in the task's Stage: gather at a rally point, wait for the units, choose a target once,
// then press on. Target choice mixes chance with distance, measured from the slowest unit of the
// task.
constexpr i32 RAID_STAND_OFF = 25000;
constexpr i32 NEAREST_MARGIN = 100000;
constexpr i32 RE_ORDER_HEALTH = 75;   // stage 4 re-orders units above this

bool valid_fleet(i32 fleet) { return fleet >= 0 && fleet < NOF_FLEETS; }

// The object count is capped at the table size, so the scans below never index past the object
// arrays.
u32 universe_end() {
  return Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
}

u32 area_count(i32 fleet) {
  return Fleet[fleet].Nof_Area < static_cast<u32>(NOF_AREAS) ? Fleet[fleet].Nof_Area : NOF_AREAS;
}

i32 unit_count(const Fleet_Task &task) {
  return task.Nof_Unit < 0 ? 0 : task.Nof_Unit > MAX_TASK_UNITS ? MAX_TASK_UNITS : task.Nof_Unit;
}

// The areas with the flag, and optionally only those the filter accepts,
// by the randomised nearest rule: a later area wins while it is nearer
// than the best so far plus a random margin.
template <typename Filter>
i32 randomised_nearest_area(const i32 *point, i32 fleet, Filter filter) {
  i32 best = -1;
  // The bar starts at the largest 32-bit distance, and a gap equal to it is passed over.
  i64 bar = 0x7FFFFFFF;
  for (u32 a = 0; a < area_count(fleet); ++a) {
    if (!(Fleet[fleet].Area_Flags[a] & AREA_ENEMIES) || !filter(a)) continue;
    const i32 gap = point_gap(point, Fleet[fleet].Area_Centre[a]);
    if (gap >= bar) continue;
    best = static_cast<i32>(a);
    // The sum is made in 64 bits because gap plus margin can pass the 32-bit range. Example: a
    // first area at 300000 drawing a margin of 80000 sets the bar to 380000, so a later one at
    // 350000 still wins although it is farther; the bar then restarts from 350000.
    bar = static_cast<i64>(gap) + random_between(0, NEAREST_MARGIN);
    if (bar > 0x7FFFFFFF) bar = 0x7FFFFFFF;
  }
  return best;
}

i32 random_area_with_flag(i32 fleet, u32 flag) {
  if (!valid_fleet(fleet)) return -1;
  const i32 n = static_cast<i32>(area_count(fleet));
  if (n < 1) return -1;
  i32 a = random_between(0, n - 1);
  if (a < 0 || a >= n) a = 0;
  // Walks once round the list from the random start, wrapping at the end. The draw is not even
  // among matches: with 5 areas and the flag on 1 and 4, starts 0 and 1 give area 1, while starts
  // 2, 3 and 4 give area 4.
  for (i32 k = 0; k < n; ++k, a = a + 1 == n ? 0 : a + 1)
    if (Fleet[fleet].Area_Flags[a] & flag) return a;
  return -1;
}

void set_unit_orders(const Fleet_Task &task, i32 combat_mode, i32 damage_min, i32 damage_max, bool choose_weapon) {
  for (i32 k = 0; k < unit_count(task); ++k) {
    const i32 u = static_cast<i32>(task.Unit[k]);
    if (!is_universe_object(u)) continue;
    Object_Combat_Mode[u] = static_cast<u8>(combat_mode);
    // The damage limit is drawn anew for each unit, so units of one task do not all share the same
    // threshold.
    Object_Acceptable_Damage[u] = static_cast<u8>(random_between(damage_min, damage_max));
    if (choose_weapon && random_between(0, 1) == 0) select_best_weapon(u, 1);
  }
}

// The stages both kinds share; true when the task is at stage 3 or 4.
bool gathered(Fleet_Task &task, bool attack) {
  // Stage 0 is a fresh task and is handled as stage 1 in the same call.
  if (task.Stage == 0) task.Stage = 1;
  if (task.Stage == 1) {
    set_unit_orders(task, 2, attack ? 50 : 0, attack ? 100 : 50, false);
    // The rally point is the place where the first unit stands at this moment, so the others come
    // to it.
    const i32 first = static_cast<i32>(task.Unit[0]);
    if (is_universe_object(first))
      for (i32 k = 0; k < 3; ++k) task.Rally_Point[k] = Object_Position[first][k];
    order_task_go_to(task, task.Rally_Point);
    task.Stage = 2;
    // Returning here puts the first distance check off to a later call, after the go-to order has
    // been given.
    return false;
  }
  if (task.Stage == 2) {
    for (i32 k = 0; k < unit_count(task); ++k) {
      const i32 u = static_cast<i32>(task.Unit[k]);
      // One valid unit out of reach keeps the whole task waiting. Entries that are no longer
      // universe objects are ignored, so a lost unit cannot hold the others back.
      if (is_universe_object(u) && point_gap(Object_Position[u], task.Rally_Point) > RALLY_REACH) return false;
    }
    // Falls through to the return, so the target is chosen in the same call in which the last unit
    // arrives.
    task.Stage = 3;
  }
  return task.Stage == 3 || task.Stage == 4;
}

// Applies a stricter test than find_slowest_unit, which checks only the index range. On -1 the
// callers skip targeting but still move to stage 4.
i32 slowest_or_report(const Fleet_Task &task) {
  const i32 s = find_slowest_unit(task);
  if (!is_universe_object(s)) debug_print("ERR: invalid slowest object %ld ", static_cast<long>(s));
  return is_universe_object(s) ? s : -1;
}

}  // namespace

i32 find_slowest_unit(const Fleet_Task &task) {
  i32 best = -1;
  for (i32 k = 0; k < unit_count(task); ++k) {
    const i32 u = static_cast<i32>(task.Unit[k]);
    if (u < 0 || u >= MAX_OBJECTS) continue;
    if (best < 0 || Object_Max_Speed[u] < Object_Max_Speed[best]) best = u;
  }
  return best;
}

i32 random_allied_area(i32 fleet) { return random_area_with_flag(fleet, AREA_ALLIES); }
i32 random_enemy_area(i32 fleet) { return random_area_with_flag(fleet, AREA_ENEMIES); }

i32 nearest_enemy_area(const i32 *point, i32 fleet) {
  if (!valid_fleet(fleet)) return -1;
  return randomised_nearest_area(point, fleet, [](u32) { return true; });
}

i32 weakest_enemy_area(const i32 *point, i32 fleet) {
  if (!valid_fleet(fleet)) return -1;
  const Fleet_Record &f = Fleet[fleet];
  bool any = false;
  u32 fewest = 0;
  for (u32 a = 0; a < area_count(fleet); ++a) {
    if (!(f.Area_Flags[a] & AREA_ENEMIES)) continue;
    // A separate flag marks the first match because 0 is a valid unit count and could not serve as
    // "nothing found yet".
    if (!any || f.Area_Enemy_Units[a] < fewest) fewest = f.Area_Enemy_Units[a];
    any = true;
  }
  if (!any) return -1;
  // Second pass: only areas tied at the minimum compete on distance. With enemy counts 4, 2 and 2,
  // the first area is out however near it is.
  return randomised_nearest_area(point, fleet, [&](u32 a) { return f.Area_Enemy_Units[a] == fewest; });
}

i32 nearest_target_at_area(i32 fleet, i32 area, i32 unit, i32 excluded_class) {
  if (!is_fleet_area(fleet, area) || !is_universe_object(unit)) return 0;
  i32 best = 0, best_gap = 0;
  const u32 end = universe_end();
  // When the program is quitting the scan stops early and the best object so far is returned.
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    if (Object_Class[o] == excluded_class || !can_attack_target(unit, o) || !object_in_area(o, fleet, area)) continue;
    const i32 gap = point_gap(Object_Position[o], Object_Position[unit]);
    // Object 0 doubles as "none yet", which is why this search returns 0 on failure while
    // nearest_enemy_special_object returns -1.
    if (best == 0 || gap < best_gap) best = o, best_gap = gap;
  }
  return best;
}

i32 nearest_enemy_special_object(const i32 *point, i32 fleet) {
  i32 best = -1, best_gap = 0;
  const u32 end = universe_end();
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    if (!Object_Active[o] || !is_enemy_special_object(fleet, o)) continue;
    const i32 gap = point_gap(Object_Position[o], point);
    if (best < 0 || gap < best_gap) best = o, best_gap = gap;
  }
  return best;
}

void run_task_offensive(i32 fleet, i32 place) {
  if (!fleet_task(fleet, place)) return;
  const i32 n = count_combat_units(fleet);
  if (n < 1) return;
  // The limits are 5/16 and 10/16 of the combat units, rounded down but at least 1: 16 units give
  // 5 and 10, 3 units give 1 and 1.
  i32 low = (5 * n) >> 4, high = (10 * n) >> 4;
  if (low < 1) low = 1;
  if (high < 1) high = 1;
  const i32 engaged = count_engaged_units(fleet);
  const Fleet_Record &f = Fleet[fleet];
  i32 tasks = 0, raids = 0, committed = 0;
  for (u32 p = 0; p < f.Nof_Task && p < static_cast<u32>(MAX_FLEET_TASKS); ++p) {
    if (f.Task[p].Type != TASK_ATTACK && f.Task[p].Type != TASK_RAID) continue;
    ++tasks;
    if (f.Task[p].Type == TASK_RAID) ++raids;
    // Counts the units each task asks for, not those it has, so a task still filling up already
    // weighs in full.
    committed += f.Task[p].Wanted;
  }
  // New tasks need both counts under the low limit, while ending one needs a count over the high
  // limit; the gap between them keeps the planner from adding and ending by turns.
  if (tasks < 3 && committed < low && engaged < low && Nof_Idle_Candidate != 0) {
    for (i32 pass = 0; pass < 2; ++pass) {
      i32 kind;
      if (count_root_combat_units(fleet) >= defenders_needed(count_hostile_units(fleet)) && allied_credits(fleet) < 2000) {
        // Both results are cut to 1 below, so this branch asks for a raid.
        kind = random_between(3, 4);
      } else {
        const i32 m = Nof_Idle_Candidate <= 3 ? Nof_Idle_Candidate : 3;
        // The nested draw yields 0 to 3, where 0 is an attack and the rest become raids. With
        // three or more candidates and even draws, an attack comes up in (1/2 + 1/3 + 1/4) / 3,
        // about 36 percent of cases.
        kind = random_between(0, random_between(1, m));
      }
      kind = kind < 0 ? 0 : kind > 1 ? 1 : kind;
      if (kind == 1 && raids >= 2) kind = 0;
      Fleet_Task *task = add_fleet_task(fleet, kind == 0 ? TASK_ATTACK : TASK_RAID, 455, 910);
      if (!task) continue;   // the list is full
      const u32 t = Game_Time.load(std::memory_order_relaxed);
      task->End_Time = t + static_cast<u32>(kind == 0 ? random_between(27300, 54600) : random_between(21840, 32760));
      i32 wanted = random_between(1, 4);
      if (wanted > Nof_Idle_Candidate) wanted = Nof_Idle_Candidate;
      if (wanted > high - committed) wanted = high - committed;
      if (wanted > high - engaged) wanted = high - engaged;
      // The minimum of 1 may overshoot the high limit. With 6 units the high limit is 3: a first
      // task of 3 leaves no room, yet a second pass still adds a task of 1, making 4.
      if (wanted < 1) wanted = 1;
      task->Wanted = wanted;
      if (kind == 1) ++raids;   // never a third raid, even within one run
      if (++tasks >= 3) break;
      committed += wanted;
      if (committed > high) break;
    }
    // A run that was allowed to add tasks never goes on to end one.
    return;
  }
  if (n >= 4 && (committed > high || engaged > high) && tasks >= 2) {
    // Raids are given up before attacks, and only the first match is ended per run.
    const u32 ending = raids > 0 ? TASK_RAID : TASK_ATTACK;
    for (u32 p = 0; p < f.Nof_Task && p < static_cast<u32>(MAX_FLEET_TASKS); ++p)
      if (f.Task[p].Type == ending) {
        end_fleet_task(fleet, static_cast<i32>(p));
        return;
      }
  }
}

void run_task_attack(i32 fleet, i32 place) {
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task || task->Nof_Unit < 1 || !gathered(*task, true)) return;
  if (task->Stage == 3) {
    task->Target = 0;
    const i32 s = slowest_or_report(*task);
    if (s >= 0) {
      const i32 area = random_between(0, 1) == 0 ? weakest_enemy_area(Object_Position[s], fleet)
                                                 : nearest_enemy_area(Object_Position[s], fleet);
      if (area >= 0) {
        // The special object is tried on a coin toss; each later line is a fallback used only
        // while no valid target is found. Class 3 is left out at first and admitted on the second
        // search of the area.
        i32 target = random_between(0, 1) == 0 ? nearest_enemy_special_object(Object_Position[s], fleet) : -1;
        if (!is_universe_object(target)) target = nearest_target_at_area(fleet, area, s, 3);
        if (!is_universe_object(target)) target = nearest_target_at_area(fleet, area, s, 11);
        // choose_ai_target reports success with 1 and leaves its choice in the unit's own
        // Object_Target.
        if (!is_universe_object(target) && choose_ai_target(s, 0x7FFFFFFF) == 1) target = Object_Target[s];
        task->Target = target;
      }
      if (is_universe_object(task->Target))
        order_task_attack(*task, task->Target);
      else
        task->Target = 0;
      set_unit_orders(*task, 3, 50, 100, true);
    }
    // The stage advances even when nothing was found, so the choice is made once in a task's life.
    task->Stage = 4;
    return;
  }
  const i32 target = task->Target;
  if (!is_universe_object(target) || !Object_Active[target]) return;
  for (i32 k = 0; k < unit_count(*task); ++k) {
    const i32 u = static_cast<i32>(task->Unit[k]);
    // Only units that have drifted to another target are ordered again, and a unit at exactly 75
    // percent health or less is left to its own course.
    if (is_universe_object(u) && get_health_percent(u) > RE_ORDER_HEALTH && Object_Target[u] != target)
      order_unit_attack(target, u);
  }
}

void run_task_raid(i32 fleet, i32 place) {
  Fleet_Task *task = fleet_task(fleet, place);
  // Unlike an attack, a raid has no follow-up: once stage 4 is reached, later calls return here.
  if (!task || task->Nof_Unit < 1 || !gathered(*task, false) || task->Stage != 3) return;
  task->Target = 0;
  const i32 s = slowest_or_report(*task);
  if (s >= 0) {
    // Four cases: strike near the slowest unit, strike near an allied area, move to a point by an
    // enemy area, or give no movement order at all.
    switch (random_between(0, 3)) {
      case 0:
        task->Target = nearest_enemy_to_point(Object_Position[s], fleet);
        if (is_universe_object(task->Target)) order_task_attack(*task, task->Target);
        break;
      case 1: {
        const i32 a = random_allied_area(fleet);
        if (a >= 0) {
          task->Target = nearest_enemy_to_point(Fleet[fleet].Area_Centre[a], fleet);
          if (is_universe_object(task->Target)) order_task_attack(*task, task->Target);
        }
        break;
      }
      case 2: {
        const i32 a = random_enemy_area(fleet);
        if (a >= 0) {
          // Rally_Point is reused for the destination; gathering is over by now, and stage 4 no
          // longer reads it.
          point_towards(task->Rally_Point, RAID_STAND_OFF, Fleet[fleet].Area_Centre[a], Object_Position[s]);
          order_task_go_to(*task, task->Rally_Point);
        }
        break;
      }
      default: break;
    }
    set_unit_orders(*task, 3, 0, 50, true);
  }
  task->Stage = 4;
}
