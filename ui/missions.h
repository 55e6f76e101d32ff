// The table of missions found in the mission folder, and the mission map
// module's start and end hooks.
#pragma once
#include "core/types.h"

constexpr i32 NOF_MISSIONS = 30;
constexpr i32 NOF_MISSION_LINES = 16;

struct Mission_Record {
  u32 Defined;
  u32 Race[4];
  u32 Type;
  char Title[4][31];
  char Text[4][NOF_MISSION_LINES][13];
  i32 Image_No;
};

extern Mission_Record Mission[NOF_MISSIONS];

// The mission map file read last (one page).
struct Mission_Map_Label {
  char Text[20];
  i32 X, Y;
};
struct Mission_Map_Marker {
  i32 X, Y;
  u32 Colour;   // a screen pixel
};
constexpr i32 NOF_MAP_LABELS = 8;
constexpr i32 NOF_MAP_LINES = 50;
constexpr i32 NOF_LEGENDS = 6;
struct Mission_Map_Record {
  i32 Page;
  Mission_Map_Label Label[NOF_MAP_LABELS];
  Mission_Map_Marker You[1], Suns[1], Planets[4], Moons[6], Enemies[10], Stations[2], Enemy_Stations[2];
  char Line[NOF_MAP_LINES][64];
  i32 Nof_Line;
  char Legend_Name[NOF_LEGENDS][26];
  i32 Legend_First_Line[NOF_LEGENDS];
  i32 Nof_Legend;
  i32 Legend_Image[NOF_LEGENDS];
  i32 Current_Legend;
};
extern Mission_Map_Record Mission_Map;

// Reads one mission map file into mission m's record for campaign race r
// and into Mission_Map. Mode 1 (the list) stops after MISSION_TYPE and
// passes over a missing file; mode 0 reads it all and a missing file is
// fatal.
void load_mission_map(const char *name, i32 m, i32 r, i32 mode);
// The screen pixel of a marker's colour keyword (palette entry 14 for any
// other token).
u16 colour_of_keyword(u32 token);
// The world's map file ("WORLD.B" + language) read in list mode into
// mission 0: defined, its kind (0 without the file) and its title.
void read_world_kind(const char *world);

void init_mission_map();
void end_mission_map();
void get_list_of_mission();
