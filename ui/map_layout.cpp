/*
 * Reads the map layout definition token by token, keeps the numbers of one block in the shared
 * Map_Layout, and builds the radar and map view windows from them. The set-up zeroes the layout,
 * loads the file, directs output to the screen and then defines the windows. The reader works
 * through the shared token variables, so fetching a token replaces the one just tested. A failed
 * load does not stop the set-up: the windows are built from whatever was stored, and zero
 * rectangles become empty windows.
 */
#include "ui/map_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "fleet/groups.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "platform/video.h"

const char Map_Layout_File_Name[] = "rac1map.def";

namespace {

// The next token, a leading "=" before a number skipped.
void next_value_token() {
  next_token();
  if (Token_Type == TOKEN_EQUAL) next_token();
}

}  // namespace

void define_layout_window(i32 n, u16 color, i32 x1, i32 y1, i32 x2, i32 y2, u32 border) {
  // Noted before the cut to the screen, because corners are inclusive and an all-zero rectangle
  // would otherwise count as a window of one pixel.
  const bool unset = x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0;
  x1 = std::max(x1, 0), x2 = std::min(x2, Graphic_Max_X);
  y1 = std::max(y1, 0), y2 = std::min(y2, Graphic_Max_Y);
  // Corners 10 and 19 give a width of 10. With Graphic_Max_X at 639, a left edge of 700 lies
  // beyond the cut right edge, so the width is 0.
  const i32 width = unset || x2 < x1 ? 0 : x2 - x1 + 1;
  const i32 height = unset || y2 < y1 ? 0 : y2 - y1 + 1;
  set_window(n, color, std::min(x1, Graphic_Max_X), std::min(y1, Graphic_Max_Y), width, height, border);
}

i32 load_map_layout_file(const char *name) {
  Nof_Map_Layout = 0;
  FILE *file = open_data_file(name, "rb");
  if (!file) {
    report_load_error(name);
    return 0;
  }
  open_definition_file(file);
  rewind_definition_file();
  next_value_token();
  if (Token_Type != TOKEN_INTEGER || Token_Integer != MAP_LAYOUT_VERSION) {
    status_error_message("Wrong version for map '%s'...", name);
    fclose(file);
    return 0;
  }
  next_value_token();
  // A token that is not a number becomes 0 and is refused by the range test below.
  const i32 count = Token_Type == TOKEN_INTEGER ? Token_Integer : 0;
  if (count < 1 || count > MAX_MAP_LAYOUT_BLOCKS) {
    status_error_message("Invalid resolution definition %ld ", (long)count);
    fclose(file);
    return 0;
  }
  Nof_Map_Layout = count;
  for (i32 block = 0; block < count; block++) {
    for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) {
      // The name is checked only for being an identifier. Its place k decides which entry the
      // numbers go to, so the file must keep the order of map_layout_entry.
      next_token();
      if (Token_Type != TOKEN_IDENTIFIER) {
        status_error_message("Map field name not found at line %ld of '%s'", (long)Token_Line, name);
        fclose(file);
        return 0;
      }
      const Map_Layout_Entry entry = map_layout_entry(k);
      for (i32 v = 0; v < MAP_LAYOUT_NUMBERS; v++) {
        next_value_token();
        // A token that is not a number takes its place and stores nothing.
        if (block == STORED_MAP_LAYOUT_BLOCK && v < entry.Stored && Token_Type == TOKEN_INTEGER)
          entry.Values[v] = Token_Integer;
      }
    }
  }
  fclose(file);
  return 1;
}

void load_map_layout() { load_map_layout_file(Map_Layout_File_Name); }

void init_map_layout() { init_map_layout_from(Map_Layout_File_Name); }

void init_map_layout_from(const char *name) {
  std::memset(&Map_Layout, 0, sizeof Map_Layout);
  Drag_Threshold = Video_Mode_No == 1 || Video_Mode_No == 2 ? 4 : 2;
  load_map_layout_file(name);
  // The windows are the screen's.
  set_graphic_output_to_screen();
  const i32 *r = Map_Layout.Radar_Area, *v = Map_Layout.View_Area;
  define_layout_window(9, Palette_Pixel[14], r[0], r[1], r[2], r[3], 0);
  const u16 fleet_color = Player_Fleet < static_cast<u32>(NOF_FLEETS) ? Fleet[Player_Fleet].Color : 0;
  define_layout_window(10, fleet_color, v[0], v[1], v[2], v[3], 0);
  select_window(10);
  View_Window = 10;
  select_window(9);
}
