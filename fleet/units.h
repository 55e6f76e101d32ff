// Unit types, weapon kinds and upgrades as the units file defines them,
// the per-fleet unit prices, unit sizes, and the mappings between object
// types and weapon kinds.
#pragma once
#include <cstdio>

#include "core/types.h"
#include "game/fleetrec.h"

constexpr i32 MAX_UNIT_WEAPONS = 4;
constexpr i32 MAX_LAUNCH_POINTS = 6;
constexpr i32 MAX_LAUNCH_STYLES = 4;
constexpr i32 MAX_UNIT_LIGHTS = 4;
constexpr i32 MAX_UNIT_THRUSTERS = 3;
constexpr i32 NOF_UNIT_EFFECTS = 10;
constexpr i32 NOF_UNIT_FILE_FACTORS = 10;
constexpr i32 NOF_UNIT_OBJECT_KINDS = 20;
constexpr i32 UNITS_FILE_VERSION = 9712;

// One array of 47 per field, indexed by unit type.
struct Unit_Definition_Table {
  u32 Cost[NOF_UNIT_TYPES];
  u32 CreateTime[NOF_UNIT_TYPES];                 // ticks
  f32 Unit_Scale[NOF_UNIT_TYPES];
  f32 Applied_Unit_Scale[NOF_UNIT_TYPES];
  i32 Weapon_List[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS];        // kind, -1 empty
  i32 Weapon_Slot_Of_Kind[NOF_UNIT_TYPES][NOF_WEAPON_KINDS];  // slot, -1 none
  u32 Weapon_Avail_List[NOF_UNIT_TYPES][NOF_WEAPON_KINDS];
  i16 MaxAmmo[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS];
  i16 Firing_Energy[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][3];
  i16 Weapon_Speed[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][3];
  i32 Weapon_Delay[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][3];     // ticks per volley
  i32 Weapon_Range[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][3];
  i32 Launch_Style[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][MAX_LAUNCH_STYLES];  // -1 ends
  u32 Nof_Launch[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS];
  i32 Launch_Coord[NOF_UNIT_TYPES][MAX_UNIT_WEAPONS][MAX_LAUNCH_POINTS][3];
  u32 Unit_Effect_Available[NOF_UNIT_TYPES][NOF_UNIT_EFFECTS];
  i32 Unit_Light_Level[NOF_UNIT_TYPES][2];       // minimum vertex light, ambient (8.8)
  u8 Nof_Unit_Light[NOF_UNIT_TYPES];
  u8 Unit_Light_Template[NOF_UNIT_TYPES][MAX_UNIT_LIGHTS];
  u32 Unit_Light_Radius[NOF_UNIT_TYPES][MAX_UNIT_LIGHTS];
  i32 Unit_Light_Position[NOF_UNIT_TYPES][MAX_UNIT_LIGHTS][3];
  u8 Nof_Unit_Thruster[NOF_UNIT_TYPES];
  u32 Unit_Thruster_Size[NOF_UNIT_TYPES][MAX_UNIT_THRUSTERS];
  i32 Unit_Thruster_Position[NOF_UNIT_TYPES][MAX_UNIT_THRUSTERS][3];
};
extern Unit_Definition_Table Unit_Definition;

// The unit types' two light levels under the name the world's lighting uses.
extern i32 (&Unit_Light_Limit)[NOF_UNIT_TYPES][2];

// One array of 21 per field, indexed by upgrade.
struct Upgrade_Definition_Table {
  u32 Nof_Upgrade[NOF_UPGRADES];
  u32 Upgrade_Prereq[NOF_UPGRADES];
  u32 Upgrade_Cost[NOF_UPGRADES][8];
  u32 Upgrade_Delay[NOF_UPGRADES][8];             // ticks
  u32 Upgrade_Ameliora[NOF_UPGRADES][8];          // percent
};
extern Upgrade_Definition_Table Upgrade_Definition;

// Per weapon kind.
extern i32 Weapon_Param[NOF_WEAPON_KINDS];
extern i32 Weapon_Energy[NOF_WEAPON_KINDS];
// Half the reach of the light a hit of the kind casts (WEAPON field 9).
extern i32 Weapon_Hit_Light[NOF_WEAPON_KINDS];
extern i32 Weapon_Blast_Radius[NOF_WEAPON_KINDS];
extern i32 Weapon_Firing_Cone[NOF_WEAPON_KINDS];

extern f32 Unit_File_Factor[NOF_UNIT_FILE_FACTORS];
extern f32 Structure_Energy_Factor;
extern const i32 Unit_Object_Type_Table[NOF_UNIT_OBJECT_KINDS];

// Reads "kvgame.cfg"; with reload 1 the unit objects of the universe are
// resized and get their lights and thrusters again.
void load_unit_definitions(i32 reload);
// The records of an open units file (name for the messages); 0 when its
// version is not ours. The caller closes the file.
i32 read_unit_definition_file(FILE *file, const char *name);
// Runs the message pump when more than 91 ticks have passed since
// last_pump (then last_pump is now), so a long file read keeps the window
// alive.
void keep_window_alive(u32 &last_pump);
// Fleet.Unit_Cost[t] = price of unit type t with the fleet's upgrade levels
// (the first word of each upgrade's row); a fleet outside 0..15 is left.
void compute_unit_costs(i32 fleet);
void reset_unit_scale_factors();
void apply_unit_scales();
void scale_object_points(i32 object, f32 factor);

i32 type_to_weapon_kind(i32 type);
i32 weapon_kind_to_type(i32 kind);
i32 weapon_kind_to_ammo_type(i32 kind);

i32 get_health_percent(i32 object);
i32 get_damage_percent(i32 object);
