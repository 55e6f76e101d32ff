// Functions and records of the game that other parts of the game build;
// until they land these do the least their callers rely on and log their
// name once. Each heading names the area that will replace them.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- game loop
struct Fleet_Record {
  u32 Active;
  u32 Contr;
  u32 Player_No;
  u16 Color;
  u32 Race;
  i32 Cdt_Left;
  u32 Ally[16];
  u32 Statistics[45];
  i32 Gate_Position[3];
  u32 Last_Job_Time;
  u32 Default_Combat_Mode[10];
  u32 Default_Acceptable_Damage[10];
  u32 Unit_Cost[47];
  u32 First_Object;
  u32 Last_Object;
  u32 Nof_Units;
  u32 Units_By_Slot[10];
  u32 Units_By_Class[11];
  u32 Units_By_Type[179];
  u32 Unit_Object_No[10];
  u32 Upgrade_Done[21][7];
  u32 Upgrade_Ordered[21][7];
  u32 Upgrade_Time[21][7];
  u32 Default_Weapon[10];
  u32 Weapon_Available[25];
  u32 Weapon_Supply_Max[25];
  u32 Weapon_Supply[25];
  u32 Storage_Capacity[2];
  u32 Storage[2];
};
extern Fleet_Record Fleet[16];
extern const i32 Weapon_Supply_Refill[25];
extern i32 Player_Fleet;
extern i32 Local_Player;
extern i32 Current_View;
// Recounts Fleet.Nof_Units over the fleet's object run.
void count_fleet_units(i32 fleet);
void record_kill(i32 killer, i32 victim);
void leave_player_ship();
void select_start_view();
void set_chase_view();
void cancel_speed_matching();
void set_cockpit_message(i32 code, i32 parameter);
void select_best_weapon(i32 object, i32 flag);
// The text of one game message ("" when there is none).
const char *game_message(i32 number);

// ---------------------------------------------------------------- motion and flight
extern i32 Point_Pitch, Point_Yaw;
void angles_to_point(i32 object, const i32 *point, i32 flag);
void make_a_copy(i32 what);

// ---------------------------------------------------------------- weapons and hits
void change_energy(i32 object, i32 amount);
void explode_object(i32 object);
i32 is_root_unit(i32 object);
i32 is_allied_unit(i32 fleet, i32 object);
i32 is_enemy(i32 fleet, i32 object);
void scale_object_shape(i32 object, i32 source, const i32 *scale, const i32 *jitter);

// ---------------------------------------------------------------- collisions
void find_gate_spot(const i32 *gate, i32 *out, i32 object);
void find_spot_near(const i32 *centre, i32 *out, i32 object);

// ---------------------------------------------------------------- AI
void set_default_strategy(i32 object);
void set_default_strategy_by_type(i32 object);
