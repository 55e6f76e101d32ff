// Orders to the current selection and to single units, the acknowledgement
// voices, and the wrappers through which the computer fleets order a task's
// units.
#pragma once
#include "core/types.h"
#include "game/fleetrec.h"

extern i32 Team_Box_Min[3], Team_Box_Max[3], Team_Centre[3];
// Points already added to the current patrol or waypoint chain (0..7).
extern i32 Waypoint_Chain_Count;
extern u32 Attack_Ack_Time, Unit_Go_Ack_Time, Team_Go_Ack_Time, Protect_Ack_Time, Follow_Ack_Time,
    Patrol_Ack_Time, Waypoint_Ack_Time;

void reset_team_orders();

// Orders to the selection; each does nothing with an empty selection. A
// point is three world coordinates; the go-to orders clamp it in place.
void order_team_attack(i32 target);
void order_team_go_to(i32 *point);
void order_team_protect(i32 leader);
void order_team_follow(i32 leader);
void order_team_patrol(const i32 *point);
void order_team_waypoint(const i32 *point);
void order_team_stay();
void order_team_effect(i32 slot);
void order_team_combat_mode(i32 mode);
void order_team_acceptable_damage(i32 percent);
void order_team_resupply();

void order_unit_attack(i32 target, i32 unit);
void order_unit_go_to(i32 unit, i32 *point);
void resupply_unit(i32 unit);
void recycle_unit(i32 unit);
// The n-th (1 = first) object of that name, letter case aside; -1 when none.
i32 find_object_by_name(const char *name, i32 n, i32 include_dead);

// 1 when an order must leave the unit alone (the player's ship while the
// player flies it in a space view); on the maps the ship goes to the AI.
i32 skip_player_ship(i32 unit);
void mark_team_ordered(i32 unit);
void compute_team_box();
void renumber_team_slots(i32 leader);

// The task's units as the selection; the task orders leave the player's
// selection as it was.
void load_team_from_task(const Fleet_Task &task);
void order_task_attack(const Fleet_Task &task, i32 target);
void order_task_go_to(const Fleet_Task &task, i32 *point);
