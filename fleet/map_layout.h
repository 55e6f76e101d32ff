// Where the command screen and the briefing map put their parts: the
// rectangles and steps read from the map layout file, one entry per part.
#pragma once
#include "core/types.h"

constexpr i32 NOF_MAP_LAYOUT_ENTRIES = 19;
// Every entry of the file carries this many numbers; the record keeps the
// first ones of each (NOF_MAP_LAYOUT_STORED).
constexpr i32 MAP_LAYOUT_NUMBERS = 9;

struct Map_Layout_Record {
  i32 Radar_Area[4];      // x1 y1 x2 y2: window 9, the radar's click and drag area
  i32 View_Area[4];       // x1 y1 x2 y2: window 10, the 3D command view
  i32 Spare_3[4];
  i32 Panel_Area[4];      // x1 y1 x2 y2: cleared under panel pages 1..5
  i32 Bottom_Buttons[4];  // [1]: y of the help and menu buttons
  i32 Fov_Slider[4];      // x1 y1 x2 y2
  i32 Zoom_Slider[4];     // x1 y1 x2 y2
  i32 Spare_8[4];
  i32 Spare_9[4];
  i32 Spare_10[4];
  i32 Icon_Row[6];              // -, y, width, height, x step, -
  i32 Page_Buttons[6];          // x, y, width, height, column step, row step
  i32 Upgrade_Page_Buttons[6];  // x, y, width, height, x step, y step
  i32 Upgrade_Rows[6];          // x, y, width (bar length), height, level step, row step
  i32 Order_Buttons[6];         // x, y, width, height, -, y step
  i32 Weapon_Stock[6];          // x, y, bar length, y step, bar x offset, bar y offset
  i32 Combat_Mode_Slider[6];    // caption x, y; slider x1 y1 x2 y2
  i32 Damage_Slider[6];         // caption x, y; slider x1 y1 x2 y2
  i32 Unit_Grid[9];             // x, y, width, height, column step, row step,
                                // queued x offset, numbers' y offset, limit x offset
};

extern Map_Layout_Record Map_Layout;
// The block count of the last load, 0 when it was refused.
extern i32 Nof_Map_Layout;

struct Map_Layout_Entry {
  const char *Name;
  i32 Stored;   // how many of the entry's numbers the record keeps
  i32 *Values;
};
// Entry k (0..18) in file order.
Map_Layout_Entry map_layout_entry(i32 k);
