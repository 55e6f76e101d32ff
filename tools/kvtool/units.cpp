// kvtool units [FILE]: reads a units file ("kvgame.cfg" of the working
// folder when none is named) as the game does, into an empty universe, and
// prints the tables as read, one item a line:
//   factor INDEX VALUE
//   upgrade U steps N counted P
//   upgrade U level L cost C delay TICKS improvement A
//   weapon K param P energy E blast B cone C hit_light H
//   type T cost C build_ticks B scale S light_floor F ambient A effects E0..E9
//   type T weapon W kind K ammo A energy E0 E1 E2 speed S0 S1 S2
//          delay D0 D1 D2 range R0 R1 R2 styles X.. launch N      (one line)
//   type T launch W P at X Y Z
//   type T light I template E radius R at X Y Z
//   type T thruster I size S at X Y Z
// Messages of the reader go to stderr; a file that cannot be opened or is
// not a units file exits 1.
#include <cstdio>

#include "core/datafile.h"
#include "core/objtypes.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "fleet/units.h"
#include "graphics/messages.h"
#include "kvtool.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "tool_support.h"

namespace {

void print_tables() {
  for (i32 f = 0; f < NOF_UNIT_FILE_FACTORS; f++) printf("factor %ld %g\n", (long)f, (double)Unit_File_Factor[f]);
  const Upgrade_Definition_Table &u = Upgrade_Definition;
  for (i32 k = 0; k < NOF_UPGRADES; k++) {
    printf("upgrade %ld steps %lu counted %lu\n", (long)k, (unsigned long)u.Nof_Upgrade[k],
           (unsigned long)u.Upgrade_Prereq[k]);
    for (u32 l = 0; l < u.Nof_Upgrade[k] && l < 8; l++)
      printf("upgrade %ld level %lu cost %lu delay %lu improvement %lu\n", (long)k, (unsigned long)l,
             (unsigned long)u.Upgrade_Cost[k][l], (unsigned long)u.Upgrade_Delay[k][l],
             (unsigned long)u.Upgrade_Ameliora[k][l]);
  }
  for (i32 k = 1; k < NOF_WEAPON_KINDS; k++)
    printf("weapon %ld param %ld energy %ld blast %ld cone %ld hit_light %ld\n", (long)k, (long)Weapon_Param[k],
           (long)Weapon_Energy[k], (long)Weapon_Blast_Radius[k], (long)Weapon_Firing_Cone[k], (long)Weapon_Hit_Light[k]);
  const Unit_Definition_Table &d = Unit_Definition;
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
    printf("type %ld cost %lu build_ticks %lu scale %g light_floor %ld ambient %ld effects", (long)t,
           (unsigned long)d.Cost[t], (unsigned long)d.CreateTime[t], (double)d.Unit_Scale[t],
           (long)d.Unit_Light_Level[t][0], (long)d.Unit_Light_Level[t][1]);
    for (i32 s = 0; s < NOF_UNIT_EFFECTS; s++) printf(" %lu", (unsigned long)d.Unit_Effect_Available[t][s]);
    printf("\n");
    for (i32 w = 0; w < MAX_UNIT_WEAPONS; w++) {
      i32 kind = d.Weapon_List[t][w];
      if (kind < 1 || kind >= NOF_WEAPON_KINDS) break;
      printf("type %ld weapon %ld kind %ld ammo %d energy", (long)t, (long)w, (long)kind, (int)d.MaxAmmo[t][w]);
      for (i32 l = 0; l < 3; l++) printf(" %d", (int)d.Firing_Energy[t][w][l]);
      printf(" speed");
      for (i32 l = 0; l < 3; l++) printf(" %d", (int)d.Weapon_Speed[t][w][l]);
      printf(" delay");
      for (i32 l = 0; l < 3; l++) printf(" %ld", (long)d.Weapon_Delay[t][w][l]);
      printf(" range");
      for (i32 l = 0; l < 3; l++) printf(" %ld", (long)d.Weapon_Range[t][w][l]);
      printf(" styles");
      for (i32 s = 0; s < MAX_LAUNCH_STYLES && d.Launch_Style[t][w][s] != -1; s++)
        printf(" %ld", (long)d.Launch_Style[t][w][s]);
      printf(" launch %lu\n", (unsigned long)d.Nof_Launch[t][w]);
      for (u32 p = 0; p < d.Nof_Launch[t][w] && p < (u32)MAX_LAUNCH_POINTS; p++)
        printf("type %ld launch %ld %lu at %ld %ld %ld\n", (long)t, (long)w, (unsigned long)p,
               (long)d.Launch_Coord[t][w][p][0], (long)d.Launch_Coord[t][w][p][1], (long)d.Launch_Coord[t][w][p][2]);
    }
    for (i32 i = 0; i < d.Nof_Unit_Light[t] && i < MAX_UNIT_LIGHTS; i++)
      printf("type %ld light %ld template %u radius %lu at %ld %ld %ld\n", (long)t, (long)i,
             (unsigned)d.Unit_Light_Template[t][i], (unsigned long)d.Unit_Light_Radius[t][i],
             (long)d.Unit_Light_Position[t][i][0], (long)d.Unit_Light_Position[t][i][1],
             (long)d.Unit_Light_Position[t][i][2]);
    for (i32 i = 0; i < d.Nof_Unit_Thruster[t] && i < MAX_UNIT_THRUSTERS; i++)
      printf("type %ld thruster %ld size %lu at %ld %ld %ld\n", (long)t, (long)i,
             (unsigned long)d.Unit_Thruster_Size[t][i], (long)d.Unit_Thruster_Position[t][i][0],
             (long)d.Unit_Thruster_Position[t][i][1], (long)d.Unit_Thruster_Position[t][i][2]);
  }
}

int units_main(int argc, char **argv) {
  if (argc > 2) {
    fprintf(stderr, "usage: kvtool units [FILE]\n");
    return 2;
  }
  const char *path = argc == 2 ? argv[1] : "kvgame.cfg";
  setup_reader_tool();
  FILE *file = open_data_file(path, "rb");
  if (!file) {
    fprintf(stderr, "kvtool units: cannot open %s\n", path);
    return 1;
  }
  long mark = log_mark();
  const u32 reports = Nof_Error_Reports;
  i32 read = read_unit_definition_file(file, path);
  fclose(file);
  print_log_since(mark);
  if (!read) return 1;
  print_tables();
  // What the reader refused is in the tables as the game would hold it,
  // but the file is damaged.
  return Nof_Error_Reports != reports ? 1 : 0;
}

}  // namespace

static KvtoolCommand cmd("units", "[FILE]", units_main);
