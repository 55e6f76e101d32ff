#include "fleet/units.h"

#include <cstdio>

#include "core/datafile.h"
#include "graphics/messages.h"

Unit_Definition_Table Unit_Definition;
i32 (&Unit_Light_Limit)[NOF_UNIT_TYPES][2] = Unit_Definition.Unit_Light_Level;
Upgrade_Definition_Table Upgrade_Definition;
i32 Weapon_Param[NOF_WEAPON_KINDS];
i32 Weapon_Energy[NOF_WEAPON_KINDS];
i32 Weapon_Blast_Radius[NOF_WEAPON_KINDS];
i32 Weapon_Firing_Cone[NOF_WEAPON_KINDS];
f32 Unit_File_Factor[NOF_UNIT_FILE_FACTORS];
f32 Structure_Energy_Factor = 1.0f;
const i32 Unit_Object_Type_Table[NOF_UNIT_OBJECT_KINDS] = {
    138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
    148, 149, 150, 151, 152, 153, 154, 155, 26, 21,
};

void load_unit_definitions(i32 reload) {
  (void)reload;
  FILE *file = open_data_file("kvgame.cfg", "rb");
  if (!file) {
    report_load_error("kvgame.cfg");
    return;
  }
  fclose(file);
  log_placeholder_once("load_unit_definitions");
}

void compute_unit_costs(const u32 *upgrade_level, u32 *unit_cost) {
  (void)upgrade_level;
  (void)unit_cost;
  log_placeholder_once("compute_unit_costs");
}

void reset_unit_scale_factors() {
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) Unit_Definition.Applied_Unit_Scale[t] = 1.0f;
}

void apply_unit_scales() { log_placeholder_once("apply_unit_scales"); }
void scale_object_points(i32, f32) { log_placeholder_once("scale_object_points"); }
i32 type_to_weapon_kind(i32) { return 0; }
i32 weapon_kind_to_type(i32) { return -1; }
i32 weapon_kind_to_ammo_type(i32) { return -1; }
i32 get_health_percent(i32) { return 0; }
i32 get_damage_percent(i32) { return 100; }
