// The table of missions found in the mission folder, and the mission map
// module's start and end hooks.
#pragma once
#include "core/types.h"

constexpr i32 NOF_MISSIONS = 30;
constexpr i32 NOF_MISSION_LINES = 16;
// The number a world played outside the campaign runs as (the KORVANE_WORLD
// shortcut, kvtool sim without --mission): no campaign mission uses it.
constexpr i32 SHORTCUT_MISSION = 29;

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
// mission 29, which becomes the pilot's mission: defined, its kind (0
// without the file) and its title.
void read_world_kind(const char *world);

// The mission folder: Mission_Path_Prefix[Mission_Kind] ("MAPS\\MIS" with
// kind 1, the one the game uses; each campaign race has its own map file).
extern u32 Mission_Kind;
extern char Mission_Path_Prefix[3][20];
// The prefix of Mission_Kind, kind 1's when it is outside 0..2.
const char *mission_path_prefix();
// The mission number of the pilot's record brought into 0..29.
i32 current_mission_no();
// The campaign race of the pilot's record brought into 0..3.
i32 current_campaign_race();

// Rebuilds Defined, Race, Type and Title of every mission from the map
// files present; none at all shows message 599 and quits.
void get_list_of_mission();
// Reads the current mission's map file whole, its title going to the
// pilot's campaign race.
void load_current_mission_map();
// The mission map screen of the current mission: the difficulty, the
// sector buttons, the title and the picture panels.
void show_mission_map(i32 flag);
// The screen's layout and the first legend's picture.
void reset_mission_map_layout();
// Each mission's picture "maps\mis" + m, -1 when it cannot be loaded.
void load_mission_pictures();

// The picture panel, the title panel's top, and the markers' zoom and
// offsets, as reset_mission_map_layout sets them.
struct Mission_Map_Layout_Record {
  i32 Picture_Left, Picture_Top, Picture_Right, Picture_Bottom;
  i32 Title_Top;
  i32 Zoom_X, Zoom_Y;   // percent
  i32 Offset_X, Offset_Y;
};
extern Mission_Map_Layout_Record Mission_Map_Layout;

// Waits up to ms milliseconds of game time, calling idle (when given) on
// each turn: 27, 32 or 13 when Escape, Space or Enter ends it, else 13
// when the left button was seen down (with a mouse) and 0 when not.
i32 wait_key_timeout(i32 ms, void (*idle)());

void init_mission_map();
void end_mission_map();
