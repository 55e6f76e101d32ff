// The sides of a game (16 fleets and the four race templates they take
// their unit tables from) and its participants (one per machine; the local
// one in a single-player game).
#pragma once
#include "core/types.h"
#include "world/objects.h"

constexpr i32 NOF_RACES = 4;
constexpr i32 NOF_FLEET_SLOTS = 10;      // unit slots of a fleet
constexpr i32 NOF_UNIT_TYPES = 47;
constexpr i32 NOF_WEAPON_KINDS = 25;   // kinds 1..24; entry 0 is "no weapon"
constexpr i32 NOF_UPGRADES = 21;
constexpr i32 NOF_UPGRADE_STEPS = 7;
constexpr i32 NOF_FLEET_TASKS = 16;
constexpr i32 NOF_AREAS = 73;
constexpr i32 NOF_STATISTICS = 45;
constexpr i32 FLEET_NAME_SIZE = 40;

constexpr i32 MAX_FLEET_TASKS = 15;     // places used of the 16
constexpr i32 MAX_TASK_UNITS = 24;
constexpr u8 NO_FLEET_TASK = 16;       // Object_Task of a unit in no task

// One task of a computer fleet (kept in memory only). Times are Game_Time
// ticks.
struct Fleet_Task {
  u32 Type;           // 1..10
  u32 Stage;          // attack and raid: 0 new .. 4 attack running
  i32 Priority;
  u32 Last_Run;
  u32 End_Time;       // 0 never
  i32 Interval;
  i32 Interval_Min;
  i32 Interval_Max;
  i32 Rally_Point[3];
  u32 Unit[MAX_TASK_UNITS];
  i32 Nof_Unit;
  i32 Wanted;
  i32 Target;         // 0 or -1 none
};

struct Fleet_Record {
  u32 Active;
  u32 Slot_State;   // 0 free, 1 reserved, 3 commanded by a player
  u32 Def_Values[11];
  u32 Contr;        // 1 the computer runs the fleet, 0 a player
  u32 Player_No;
  char Name[FLEET_NAME_SIZE];
  i32 Color_No;     // -1 none
  u16 Color;
  u32 Race;
  Fleet_Task Task[NOF_FLEET_TASKS];
  u32 Nof_Task;
  u32 Cdt;
  i32 Cdt_Left;
  f32 Cdt_Factor;
  u32 Ally[NOF_FLEETS];
  u32 Statistics[NOF_STATISTICS];
  i32 Gate_Position[3];
  i32 Mid_Position[3];
  u32 Last_Job_Time;
  u32 Default_Combat_Mode[NOF_FLEET_SLOTS];
  u32 Default_Acceptable_Damage[NOF_FLEET_SLOTS];
  u32 Unit_Cost[NOF_UNIT_TYPES];
  u32 Start_Units[NOF_FLEET_SLOTS];
  u32 Build_Limit[NOF_FLEET_SLOTS];
  u32 First_Object;
  u32 Last_Object;
  u32 Objects_Per_Unit;
  u32 Max_Units;
  u32 Nof_Units;
  u32 Units_By_Slot[NOF_FLEET_SLOTS];
  u32 Units_By_Class[11];
  u32 Units_By_Type[NOF_OBJECT_TYPES];
  u32 Nof_Area;
  u32 Area_Flags[NOF_AREAS];   // 4 R resource, 2 P allies present, 1 A enemies present
  i32 Area_Centre[NOF_AREAS][3];
  u32 Area_Allied_Teleporter[NOF_AREAS];
  u32 Area_Enemy_Teleporter[NOF_AREAS];
  u32 Area_Enemy_Units[NOF_AREAS];
  u32 Area_Own_Units[NOF_AREAS];
  i32 Area_Enemy_Centre[NOF_AREAS][3];
  u32 Production_Start[NOF_FLEET_SLOTS];
  u32 Production_Count[NOF_FLEET_SLOTS];
  u32 Production_Max[NOF_FLEET_SLOTS];
  u32 Unit_Object_No[NOF_FLEET_SLOTS];
  u32 Upgrade_Done[NOF_UPGRADES][NOF_UPGRADE_STEPS];
  u32 Upgrade_Ordered[NOF_UPGRADES][NOF_UPGRADE_STEPS];
  u32 Upgrade_Time[NOF_UPGRADES][NOF_UPGRADE_STEPS];
  u32 Default_Weapon[NOF_FLEET_SLOTS];
  u32 Weapon_Available[NOF_WEAPON_KINDS];
  u32 Weapon_Supply_Max[NOF_WEAPON_KINDS];
  u32 Weapon_Supply[NOF_WEAPON_KINDS];
  u32 Storage_Capacity[2];   // [0] mined and drained energy, [1] resupply
  u32 Storage[2];
};

extern Fleet_Record Fleet[NOF_FLEETS];
extern Fleet_Record Fleet_Template[NOF_RACES];
// Ammunition of one pick-up per weapon kind; ten times it is a fleet's
// first supply and its capacity.
extern const i32 Weapon_Supply_Refill[NOF_WEAPON_KINDS];

// is_template 1: Fleet_Template[fleet] (fleet is a race), else Fleet[fleet].
// An index outside the table changes nothing.
void init_fleet_record(i32 fleet, i32 is_template);
void init_fleet_templates();
void init_game_fleets();
// The destruction ratio of a statistics block in hundredths of a percent:
// value destroyed x 10,000 / value lost, at most 99,999.
u32 destruction_ratio(const u32 *statistics);

constexpr i32 NOF_PLAYERS = 16;
constexpr i32 PLAYER_NAME_SIZE = 11;
constexpr i32 NOF_SCORE_VALUES = 45;
constexpr i32 SCORE_BLOCK_BYTES = NOF_SCORE_VALUES * 4;

struct Player_Record {
  u32 Scored;
  u32 In_Game;
  u32 Ready;
  u8 Valid;
  u8 Present;
  i32 Ping;
  u32 Ping_Time;
  u32 Info_Time;
  char Name[PLAYER_NAME_SIZE];
  i32 Mission_No;
  i32 Mis_Stg;
  i32 Time;
  i32 Current;   // the master this player names; 16 = none
  u32 Rank[2];
  u32 Fleet;
  u32 Post;
  u32 Ship;
  u32 Nof_Objects;
  u32 Game_Frame_Interval;
  u32 Last_Game_Frame_Time;
  u32 Score_Block[NOF_SCORE_VALUES];
  u8 Score_Valid;
  i32 Place;
  u32 Last_Seen;
};

// Elements of the score block that the player counts itself (0..36 are the
// fleet's statistics).
constexpr i32 SCORE_MACHINE_SHOTS = 37;
constexpr i32 SCORE_SHOTS_FIRED = 40;
constexpr i32 SCORE_SHOTS_HIT = 41;
constexpr i32 SCORE_BEST_LAP_MINUTES = 42;
constexpr i32 SCORE_BEST_LAP_SECONDS = 43;
constexpr i32 SCORE_RACE_TIME = 44;
// The fleet statistics copied into the player's block after a kill.
constexpr i32 NOF_FLEET_SCORE_VALUES = 37;

extern Player_Record Player[NOF_PLAYERS];
extern u32 Local_Player;    // this machine's player
extern u32 Master_Player;   // the machine that runs the game logic; 16 = none

// The record's start values, then its score reset.
void init_player_record(i32 player);
// The player's own counters and kill counts to zero, the best lap to
// 99:59; the destruction ratio and the unused values stay.
void reset_player_score(i32 player);
// 1 where the computer fleets and the mission logic run: alone, or on the
// master of a network game (the others follow its units).
i32 runs_world_logic();
// The local player is valid and present, with the pilot's name and ranks.
void set_local_player_from_pilot();
// The score block as it travels: element i at byte 4 x i, little-endian.
void write_score_block(const u32 *block, u8 *bytes);
void read_score_block(const u8 *bytes, u32 *block);
