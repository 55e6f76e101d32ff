// The computer fleets' strategy: the driver that runs once a second, the
// task list of each fleet (Fleet.Task, kept sorted by priority) and the
// units each task holds, the automatic production and the deployment of
// idle units.
#pragma once
#include "core/types.h"
#include "game/fleetrec.h"

// Task types (Fleet_Task.Type).
constexpr u32 TASK_PLACE_UNITS = 1;   // a local teleporter at every resource area
constexpr u32 TASK_PRODUCTION = 2;
constexpr u32 TASK_UPGRADE = 3;
constexpr u32 TASK_DEFEND = 4;
constexpr u32 TASK_GUARD = 5;
constexpr u32 TASK_OFFENSIVE = 6;
constexpr u32 TASK_ATTACK = 7;
constexpr u32 TASK_RAID = 9;
constexpr u32 TASK_SPREAD = 10;

// Ticks between two driver passes (strictly more) and between two rebuilds
// of every fleet's areas.
constexpr u32 FLEET_AI_PERIOD = 91;
constexpr u32 AREA_REBUILD_PERIOD = 455;

// The units the task being run may take: collected just before each run;
// taking one into a task removes it. Room for every object of the table.
extern u32 Task_Candidate[];
extern i32 Nof_Task_Candidate;
extern i32 Nof_Idle_Candidate;   // of them, those without a target
extern u32 Fleet_Ai_Time;
extern u32 Area_Rebuild_Time;
// 1: the driver does nothing, no fleet plays by the computer strategy (the
// scripted scenes of kvtool sim --no-fleet-ai).
extern u32 Fleet_Ai_Off;

void run_fleet_ai();
void init_fleet_tasks();
void run_fleet_tasks(i32 fleet);
void run_fleet_task(i32 fleet, i32 place);

// The new task (sorted into its place, End_Time 0), or null when the
// fleet's list is full.
Fleet_Task *add_fleet_task(i32 fleet, u32 type, i32 interval_min, i32 interval_max);
void end_fleet_task(i32 fleet, i32 place);
void sort_fleet_tasks(i32 fleet);
void rebuild_task_index(i32 fleet);
void add_unit_to_task(i32 fleet, i32 place, i32 object);
void remove_unit_from_tasks(i32 fleet, i32 object);
void reset_attack_tasks_of_target(i32 object);

void collect_task_candidates(i32 fleet, i32 place);
void trim_task(i32 fleet, i32 place);
void fill_task(i32 fleet, i32 place);

void check_fleet_production(i32 fleet);
void deploy_the_fleet(i32 fleet);

// The task at the place of the fleet's list, or null when either is out of
// range.
Fleet_Task *fleet_task(i32 fleet, i32 place);
