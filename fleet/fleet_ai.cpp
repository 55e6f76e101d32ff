// The fleet AI driver and the task lists.
#include "fleet/fleet_ai.h"

#include <cstring>

#include "core/angles.h"
#include "fleet/fleetdef.h"
#include "fleet/areas.h"
#include "fleet/offensive.h"
#include "fleet/tasks.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/trees.h"

// Drives the fleets on a timer: a pass runs the task lists of the computer's fleets, then tops up
// production and sends idle units out for each fleet it handles. A due task gives up surplus
// units, gathers candidates, fills its ranks and runs the executor of its type. Membership is held
// twice, in each task's unit list and in Object_Task, and whatever adds, removes or moves tasks
// must keep the two in step. Lists are sorted by falling priority, so a task's place, and a
// pointer to it, holds only until the next add, sort or end.
u32 Task_Candidate[MAX_OBJECTS];
// The candidate list is scratch space for one task at a time: collect_task_candidates fills it,
// add_unit_to_task shrinks it, and the next collection overwrites it.
i32 Nof_Task_Candidate = 0;
// How many candidates had no target when they were collected; it is not lowered when a candidate
// is taken.
i32 Nof_Idle_Candidate = 0;
u32 Fleet_Ai_Time = 0;
// One clock for all fleets: the first fleet whose tasks run after the period rebuilds the areas
// for everyone.
u32 Area_Rebuild_Time = 0;
// Nonzero stops the whole pass, including the standing production and the deployment of the
// players' fleets.
u32 Fleet_Ai_Off = 0;

namespace {

// Marks a new task while the list is sorted, so that add_fleet_task can find it again.
constexpr u32 END_TIME_MARKER = 0xFFFFFFFFu;
constexpr u8 GATE_CLASS = 3;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }

bool valid_fleet(i32 fleet) { return fleet >= 0 && fleet < NOF_FLEETS; }

// An exclusive end that stays inside the object tables even if the universe's count runs past
// them.
u32 universe_end() {
  return Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
}

// Only these two classes are recruited for tasks or sent out by deploy_the_fleet.
bool is_combat_class(i32 object) { return Object_Class[object] == 6 || Object_Class[object] == 8; }

// Closes the gap and keeps the order of the rest; an object not in the list changes nothing. The
// shift is why fill_task walks a copy.
void remove_candidate(u32 object) {
  for (i32 k = 0; k < Nof_Task_Candidate; ++k) {
    if (Task_Candidate[k] != object) continue;
    std::memmove(&Task_Candidate[k], &Task_Candidate[k + 1], sizeof(u32) * static_cast<size_t>(Nof_Task_Candidate - k - 1));
    --Nof_Task_Candidate;
    return;
  }
}

// The first three types act for the fleet as a whole and get no place; the others are told which
// task is theirs. An unknown type does nothing.
void run_task_executor(i32 fleet, i32 place, u32 type) {
  switch (type) {
    case TASK_PLACE_UNITS: run_task_place_units(fleet); break;
    case TASK_PRODUCTION: run_task_production(fleet); break;
    case TASK_UPGRADE: run_task_upgrade(fleet); break;
    case TASK_DEFEND: run_task_defend(fleet, place); break;
    case TASK_GUARD: run_task_guard(fleet, place); break;
    case TASK_OFFENSIVE: run_task_offensive(fleet, place); break;
    case TASK_ATTACK: run_task_attack(fleet, place); break;
    case TASK_RAID: run_task_raid(fleet, place); break;
    case TASK_SPREAD: run_task_spread(fleet, place); break;
    default: break;
  }
}

// With limited credits, a fleet that has spent them all loses its gates.
void switch_off_fleet_gates(i32 fleet) {
  const u32 end = universe_end();
  for (u32 o = First_System_Object; o < end && !Quit_Flag; ++o)
    if (Object_Active[o] && Object_Class[o] == GATE_CLASS && Object_Fleet_No[o] == fleet)
      deactivate_object_tree(static_cast<i32>(o));
}

}  // namespace

// Null for a place outside the list, so callers can use it as their check. The pointer names a
// slot of the array: after a sort or an end the same slot may hold another task.
Fleet_Task *fleet_task(i32 fleet, i32 place) {
  if (!valid_fleet(fleet) || place < 0 || place >= static_cast<i32>(Fleet[fleet].Nof_Task) || place >= MAX_FLEET_TASKS)
    return nullptr;
  return &Fleet[fleet].Task[place];
}

void run_fleet_ai() {
  if (Fleet_Ai_Off) return;
  const u32 t = now();
  // The unsigned difference stays right when the tick counter wraps round.
  if (t - Fleet_Ai_Time <= FLEET_AI_PERIOD) return;
  Fleet_Ai_Time = t;
  for (i32 f = 0; f < NOF_FLEETS && !Quit_Flag; ++f) {
    if (Fleet[f].Active != 1) continue;
    // The computer's fleets are the master's to run.
    if (Fleet[f].Contr == 1 && !runs_world_logic()) continue;
    // Only computer fleets have their tasks run. A player's fleet still goes on to production,
    // which is how the limits set on the unit buttons are met.
    if (Fleet[f].Contr == 1) run_fleet_tasks(f);
    check_fleet_production(f);
    deploy_the_fleet(f);
    // Only a balance of exactly 0 counts, and only when credits are limited.
    if (Pilot_Unlim == 0 && Fleet[f].Cdt_Left == 0) switch_off_fleet_gates(f);
  }
}

void run_fleet_tasks(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  const u32 t = now();
  if (t - Area_Rebuild_Time > AREA_REBUILD_PERIOD) {
    Area_Rebuild_Time = t;
    build_all_fleet_areas();
    mark_area_teleporters();
  }
  // The count is read afresh: a task may end or the planner add one.
  for (i32 place = 0; place < static_cast<i32>(Fleet[fleet].Nof_Task) && place < MAX_FLEET_TASKS && !Quit_Flag; ++place)
    run_fleet_task(fleet, place);
}

void run_fleet_task(i32 fleet, i32 place) {
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task) return;
  const u32 t = now();
  // The signed difference makes a last run that lies ahead of the clock count as not yet due.
  if (static_cast<i32>(t - task->Last_Run) >= task->Interval) {
    task->Last_Run = t;
    // Equal bounds give a fixed rhythm without drawing a random number; otherwise each run draws
    // the wait for the next.
    task->Interval = task->Interval_Min == task->Interval_Max ? task->Interval_Min
                                                              : random_between(task->Interval_Min, task->Interval_Max);
    if (task->Nof_Unit > task->Wanted) trim_task(fleet, place);
    // Collected even when the task has all its units, so that nothing after this works on the list
    // of an earlier task.
    collect_task_candidates(fleet, place);
    if (task->Nof_Unit < task->Wanted) fill_task(fleet, place);
    run_task_executor(fleet, place, task->Type);
  }
  // The executor may have ended tasks before this one; look again.
  task = fleet_task(fleet, place);
  // Tested on each call, even when the task was not due. An End_Time of 0 means no end; with an
  // end of 990, tick 1000 gives a difference of 10 and the task ends.
  if (task && task->End_Time != 0 && static_cast<i32>(t - task->End_Time) >= 0) end_fleet_task(fleet, place);
}

// Lists the units the task could have: those without a task, its own, and those held by tasks of
// lower priority.
void collect_task_candidates(i32 fleet, i32 place) {
  Nof_Task_Candidate = 0;
  Nof_Idle_Candidate = 0;
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task) return;
  const Fleet_Record &f = Fleet[fleet];
  const u32 end = universe_end();
  for (u32 o = First_System_Object; o < end && !Quit_Flag; ++o) {
    // Only objects directly under the root count, so a part attached to another object is not
    // recruited by itself.
    if (!Object_Active[o] || Object_Parent[o] != ROOT_PARENT || Object_Fleet_No[o] != fleet) continue;
    if (Object_Max_Speed[o] < 1 || !is_combat_class(static_cast<i32>(o))) continue;
    const u32 held_by = Object_Task[o];
    // A stale place (beyond the list) counts as no task.
    const bool free = held_by >= f.Nof_Task || held_by >= static_cast<u32>(MAX_FLEET_TASKS);
    // Equal priority is not enough: a task of priority 910 may take a unit from one of 900, but
    // two of 900 leave each other's alone. This keeps units from being passed back and forth.
    if (!free && static_cast<i32>(held_by) != place && f.Task[held_by].Priority >= task->Priority) continue;
    Task_Candidate[Nof_Task_Candidate++] = o;
    if (Object_Target[o] == 0) ++Nof_Idle_Candidate;
  }
}

void trim_task(i32 fleet, i32 place) {
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task) return;
  // A negative wish counts as 0 and empties the task.
  const i32 keep = task->Wanted < 0 ? 0 : task->Wanted;
  if (task->Nof_Unit > MAX_TASK_UNITS) task->Nof_Unit = MAX_TASK_UNITS;
  while (task->Nof_Unit > keep && !Quit_Flag) {
    const i32 before = task->Nof_Unit;
    // Units leave from the end of the list, so those added last go first.
    const u32 unit = task->Unit[before - 1];
    remove_unit_from_tasks(fleet, static_cast<i32>(unit));
    if (task->Nof_Unit == before) --task->Nof_Unit;   // a unit outside the table
  }
}

// Fills the task in two passes. The first takes each candidate with an even chance, so the choice
// does not always fall on the lowest object numbers; the second takes whoever is left, in order,
// until the wish is met.
void fill_task(i32 fleet, i32 place) {
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task) return;
  // The loop needs a copy because add_unit_to_task removes entries from Task_Candidate. It is
  // static to keep an array of that size off the stack.
  static u32 pass_list[MAX_OBJECTS];
  for (i32 pass = 0; pass < 2 && task->Nof_Unit < task->Wanted; ++pass) {
    const i32 n = Nof_Task_Candidate;
    std::memcpy(pass_list, Task_Candidate, sizeof(u32) * static_cast<size_t>(n));
    for (i32 k = 0; k < n && task->Nof_Unit < task->Wanted && !Quit_Flag; ++k) {
      const i32 o = static_cast<i32>(pass_list[k]);
      // Units already in this task are candidates too and must be passed over, or they would be
      // taken out and added again.
      if (!is_universe_object(o) || !is_combat_class(o) || Object_Task[o] == place) continue;
      if (pass == 0 && random_between(0, 1) != 0) continue;
      add_unit_to_task(fleet, place, o);
    }
  }
}

// Appends a task and returns it at its sorted place, or null when the list is full. The caller
// sets the remaining fields through the pointer, before the list changes again.
Fleet_Task *add_fleet_task(i32 fleet, u32 type, i32 interval_min, i32 interval_max) {
  if (!valid_fleet(fleet)) return nullptr;
  Fleet_Record &f = Fleet[fleet];
  if (f.Nof_Task >= static_cast<u32>(MAX_FLEET_TASKS)) {
    debug_print("ERR: Too many task for fleet %ld", static_cast<long>(fleet));
    return nullptr;
  }
  Fleet_Task &task = f.Task[f.Nof_Task];
  ++f.Nof_Task;
  task = Fleet_Task{};
  task.Type = type;
  // Low type numbers come first, and the count, already raised, sets later ones back slightly.
  // Type 2 as the first task gets 1000 - 30 - 1 = 969, type 3 as the second 1000 - 45 - 2 = 953.
  task.Priority = 1000 - 15 * static_cast<i32>(type) - static_cast<i32>(f.Nof_Task);
  task.Interval_Min = interval_min;
  task.Interval_Max = interval_max;
  task.Interval = random_between(interval_min, interval_max);
  task.Stage = 0;
  task.End_Time = END_TIME_MARKER;
  sort_fleet_tasks(fleet);
  // After the sort the reference taken above may show a different task, so the new one is looked
  // up by its marker, which is then cleared to mean no end.
  for (u32 p = 0; p < f.Nof_Task; ++p) {
    if (f.Task[p].End_Time != END_TIME_MARKER) continue;
    f.Task[p].End_Time = 0;
    return &f.Task[p];
  }
  return nullptr;
}

// A selection sort, highest priority first. Whole records change places with their unit lists, so
// Object_Task is wrong until the index is rebuilt at the end.
void sort_fleet_tasks(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  Fleet_Record &f = Fleet[fleet];
  const i32 n = static_cast<i32>(f.Nof_Task < static_cast<u32>(MAX_FLEET_TASKS) ? f.Nof_Task : MAX_FLEET_TASKS);
  for (i32 i = 0; i + 1 < n; ++i) {
    i32 best = i;
    for (i32 j = i + 1; j < n; ++j)
      if (f.Task[j].Priority > f.Task[best].Priority) best = j;
    if (best != i) std::swap(f.Task[i], f.Task[best]);
  }
  rebuild_task_index(fleet);
}

// Writes each listed unit's place back into Object_Task. It does not clear units that are in no
// list; remove_unit_from_tasks does that.
void rebuild_task_index(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  const Fleet_Record &f = Fleet[fleet];
  for (u32 p = 0; p < f.Nof_Task && p < static_cast<u32>(MAX_FLEET_TASKS); ++p) {
    const Fleet_Task &task = f.Task[p];
    for (i32 k = 0; k < task.Nof_Unit && k < MAX_TASK_UNITS; ++k)
      if (task.Unit[k] < static_cast<u32>(MAX_OBJECTS)) Object_Task[task.Unit[k]] = static_cast<u8>(p);
  }
}

// Frees the units first, while the place still names this task, and only then closes the gap.
void end_fleet_task(i32 fleet, i32 place) {
  if (!valid_fleet(fleet)) return;
  Fleet_Record &f = Fleet[fleet];
  if (f.Nof_Task < 1 || place < 0 || static_cast<u32>(place) >= f.Nof_Task || place >= MAX_FLEET_TASKS) {
    log_message("ERR: end_fleet_task(%ld, %ld) time %ld noftask %ld", static_cast<long>(fleet),
                static_cast<long>(place), static_cast<long>(now()), static_cast<long>(f.Nof_Task));
    return;
  }
  Fleet_Task &task = f.Task[place];
  if (task.Nof_Unit > MAX_TASK_UNITS) task.Nof_Unit = MAX_TASK_UNITS;
  while (task.Nof_Unit > 0) {
    const i32 before = task.Nof_Unit;
    remove_unit_from_tasks(fleet, static_cast<i32>(task.Unit[before - 1]));
    if (task.Nof_Unit == before) --task.Nof_Unit;   // a unit outside the table, or the quit flag
  }
  const u32 last = f.Nof_Task < static_cast<u32>(MAX_FLEET_TASKS) ? f.Nof_Task : MAX_FLEET_TASKS;
  // Later tasks move up by one: ending place 1 of 4 turns 2 into 1 and 3 into 2. Their units still
  // carry the old numbers, hence the rebuild below.
  for (u32 p = static_cast<u32>(place); p + 1 < last; ++p) f.Task[p] = f.Task[p + 1];
  f.Nof_Task = last - 1;
  rebuild_task_index(fleet);
}

void add_unit_to_task(i32 fleet, i32 place, i32 object) {
  Fleet_Task *task = fleet_task(fleet, place);
  if (!task || object < 0 || object >= MAX_OBJECTS) return;
  // Taken off the candidates first, so that the same unit is not offered again in this run.
  remove_candidate(static_cast<u32>(object));
  // A unit belongs to one task at a time, so it leaves its old one before it is entered here.
  if (Object_Task[object] != NO_FLEET_TASK) remove_unit_from_tasks(fleet, object);
  if (task->Nof_Unit < 0) task->Nof_Unit = 0;
  if (task->Nof_Unit < MAX_TASK_UNITS) {
    Object_Task[object] = static_cast<u8>(place);
    task->Unit[task->Nof_Unit++] = static_cast<u32>(object);
  } else {
    debug_print("ERR: too many units for task %ld goal %ld ", static_cast<long>(place), static_cast<long>(task->Type));
  }
}

// Searches all of the fleet's tasks instead of relying on Object_Task, so an outdated place there
// does no harm.
void remove_unit_from_tasks(i32 fleet, i32 object) {
  if (valid_fleet(fleet)) {
    Fleet_Record &f = Fleet[fleet];
    for (u32 p = 0; p < f.Nof_Task && p < static_cast<u32>(MAX_FLEET_TASKS); ++p) {
      Fleet_Task &task = f.Task[p];
      if (task.Nof_Unit > MAX_TASK_UNITS) task.Nof_Unit = MAX_TASK_UNITS;
      i32 kept = 0;
      i32 k = 0;
      // The list is packed in place: removing 9 from 5, 9, 7 writes 5 and 7 to the front and
      // leaves a count of 2.
      for (; k < task.Nof_Unit && !Quit_Flag; ++k)
        if (task.Unit[k] != static_cast<u32>(object)) task.Unit[kept++] = task.Unit[k];
      // When the quit flag ends the scan early, the unread rest is copied too; otherwise those
      // units would drop out of the list.
      for (; k < task.Nof_Unit; ++k) task.Unit[kept++] = task.Unit[k];   // the scan was stopped
      task.Nof_Unit = kept;
    }
  }
  // Done even for an invalid fleet, so the object is without a task afterwards in either case.
  if (object >= 0 && object < MAX_OBJECTS) Object_Task[object] = NO_FLEET_TASK;
}

// Puts the attack and raid tasks aimed at this object into stage 3, in all active fleets. The
// change is only recorded here; the executor meets it on its next run.
void reset_attack_tasks_of_target(i32 object) {
  if (object <= 0) return;
  for (i32 f = 0; f < NOF_FLEETS; ++f) {
    if (Fleet[f].Active != 1) continue;
    for (u32 p = 0; p < Fleet[f].Nof_Task && p < static_cast<u32>(MAX_FLEET_TASKS); ++p) {
      Fleet_Task &task = Fleet[f].Task[p];
      if ((task.Type == TASK_ATTACK || task.Type == TASK_RAID) && task.Target == object) task.Stage = 3;
    }
  }
}

void init_fleet_tasks() {
  // The first pass comes a period into the mission, as in the first mission.
  Fleet_Ai_Time = Area_Rebuild_Time = 0;
  build_all_fleet_areas();
  mark_area_teleporters();
  // Each row holds type, shortest and longest interval. The order of the rows is not the order of
  // running: the priorities come to 969, 953, 982, 936, 920, 904 and 843, so the types run as 1,
  // 2, 3, 4, 5, 6, 10.
  static const i32 standing[7][3] = {{2, 182, 182},   {3, 1365, 1365}, {1, 1365, 1365}, {4, 91, 91},
                                     {5, 455, 455},   {6, 4095, 10920}, {10, 455, 455}};
  for (i32 fl = 0; fl < NOF_FLEETS; ++fl) {
    Fleet_Record &f = Fleet[fl];
    // Active player fleets get the standing tasks as well, although run_fleet_ai runs them only
    // for computer fleets.
    if (f.Active != 1) continue;
    for (i32 p = 0; p < MAX_FLEET_TASKS; ++p) f.Task[p] = Fleet_Task{};
    f.Nof_Task = 0;
    for (const auto &s : standing) add_fleet_task(fl, static_cast<u32>(s[0]), s[1], s[2]);
  }
}

void check_fleet_production(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  Fleet_Record &f = Fleet[fleet];
  // A fleet at its unit limit orders nothing, whatever its slots still lack.
  if (f.Nof_Units >= f.Max_Units) return;
  for (i32 s = 0; s < NOF_FLEET_SLOTS; ++s)
    if (f.Units_By_Slot[s] < f.Production_Max[s] && unit_slot_available(fleet, s) && f.Production_Count[s] == 0)
      buy_unit(fleet, s);
}

// Sends idle combat units after an enemy, for player fleets too. Each test below leaves out units
// that are already busy or are meant to hold back.
void deploy_the_fleet(i32 fleet) {
  if (!valid_fleet(fleet)) return;
  const u32 end = universe_end();
  for (u32 u = First_System_Object; u < end && !Quit_Flag; ++u) {
    const i32 o = static_cast<i32>(u);
    // The player flies the player's ship: the computer never sends it.
    if (u == Player_Object) continue;
    if (!Object_Active[o] || Object_Parent[o] != ROOT_PARENT || Object_Fleet_No[o] != fleet) continue;
    // Units in formation or on their way to a point are following an order, and those with a
    // target are already engaged.
    if (Object_Strategy[o] == STRATEGY_FORMATION || Object_Strategy[o] == STRATEGY_GO_TO_POINT || !is_combat_class(o) || Object_Target[o] != 0) continue;
    const i32 mode = get_combat_mode(o);
    // Units in combat mode 1 or 2 are not sent off by themselves.
    if (mode == 1 || mode == 2) continue;
    // Damage is what is missing from full health: at 60 percent it is 40, so a unit that accepts
    // 30 stays behind and one that accepts 40 still goes.
    if (100 - get_health_percent(o) > Object_Acceptable_Damage[o]) continue;
    set_strategy(o, STRATEGY_PENDING_ATTACK);
    // The second search, with a different last argument, is tried only when the first reports no
    // success.
    if (!attack_nearest_enemy(o, 0x7FFFFFFF, 3)) attack_nearest_enemy(o, 0x7FFFFFFF, 11);
  }
}
