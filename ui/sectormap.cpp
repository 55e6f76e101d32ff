/*
 * Scatters the missions open to a campaign race over the sectors of its map, then rates, draws and
 * offers them for choice from what was stored. place_campaign_missions must have filled a race's
 * map, with mission numbers (-1 for a free sector) and pixel centres, before the rest reads it.
 * The readers work on the map of the current campaign race and skip sectors whose number is not in
 * the mission table. The sectors around a mission decide both its difficulty and the links drawn
 * from it. Each sector's button carries its mission number to select_sector_mission, which stores
 * it in the pilot record and sets up the fleets.
 */
#include "ui/sectormap.h"

#include <cstring>

#include "core/angles.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/dialog.h"
#include "ui/fleetchoice.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "world/neighbours.h"
#include "world/trees.h"

i32 Sector_Blink_Phase = 0;
u32 Sector_Blink_Time = 0;

namespace {
// Each flag is set when its message is shown and stays set until begin_sector_map_screen, so that
// repeated calls do not stop at the same message again.
bool Sector_Not_Found_Shown = false;
bool Enemy_Not_Found_Shown = false;

// Components are 0..31 and are not masked: a larger one could spill into the neighbouring colour's
// bits.
u16 pixel_of(u32 r, u32 g, u32 b) { return static_cast<u16>(r << Red_Shift | g << Green_Shift | b << Blue_Shift); }

i32 race() { return current_campaign_race(); }

bool mission_in_table(i32 m) { return m >= 0 && m < NOF_MISSIONS; }

// The range test comes first, as it protects the index into Mission_Done.
bool done_by_race(i32 m) { return mission_in_table(m) && Pilot.Mission_Done[race()][m] == 1; }

// Unchecked: callers keep column and row inside the map, which is why the neighbour loops test the
// edges before they ask.
i32 sector_mission(i32 column, i32 row) { return Pilot.Sector_Mission[race()][column][row]; }

// The main and second colours of a placed mission.
void mission_colours(i32 m, u16 *main, u16 *second) {
  // Green for a mission done, red for one still open. Only the current mission takes the bright
  // pair, and only in phase 1; the second colour is the darker of each pair.
  const bool done = done_by_race(m);
  if (m == current_mission_no() && Sector_Blink_Phase == 1) {
    *main = done ? pixel_of(0, 31, 0) : pixel_of(31, 0, 0);
    *second = done ? pixel_of(0, 27, 0) : pixel_of(27, 0, 0);
  } else {
    *main = done ? pixel_of(0, 23, 0) : pixel_of(18, 0, 0);
    *second = done ? pixel_of(0, 18, 0) : pixel_of(15, 0, 0);
  }
}

// The sector centre, as the placement stored it.
void sector_centre(i32 column, i32 row, i32 *point) {
  point[0] = Pilot.Sector_X[race()][column][row];
  point[1] = Pilot.Sector_Y[race()][column][row];
  point[2] = 0;
}
}  // namespace

void reset_sector_map_state() {
  Sector_Blink_Phase = 0;
  Sector_Blink_Time = 0;
  begin_sector_map_screen();
}

void begin_sector_map_screen() {
  Sector_Not_Found_Shown = false;
  Enemy_Not_Found_Shown = false;
}

void place_campaign_missions(i32 r) {
  if (r < 0 || r > 3) return;
  for (i32 c = 0; c < NOF_SECTOR_COLUMNS; c++)
    for (i32 w = 0; w < NOF_SECTOR_ROWS; w++) {
      // -1 and not 0 marks a free sector, because 0 is a valid mission number.
      Pilot.Sector_Mission[r][c][w] = -1;
      Pilot.Sector_X[r][c][w] = 0;
      Pilot.Sector_Y[r][c][w] = 0;
    }
  i32 placed = 0;
  // Counting down from the highest number is what gives the first four places to the highest open
  // missions.
  for (i32 m = NOF_MISSIONS - 1; m >= 0; m--) {
    if (Mission[m].Race[r] != 1) continue;
    // The four highest open missions take row 1, columns 1..4; the others
    // are scattered over the free sectors.
    while (Quit_Flag != 1) {
      i32 column, row;
      // Row 1 with columns 1..4 is exactly four sectors, so while fewer than four missions are
      // placed a free one is left for the random draw to find.
      if (placed < 4) {
        column = random_between(1, 4);
        row = 1;
      } else {
        column = random_between(0, NOF_SECTOR_COLUMNS - 1);
        row = random_between(0, NOF_SECTOR_ROWS - 1);
      }
      if (Pilot.Sector_Mission[r][column][row] == -1) {
        Pilot.Sector_Mission[r][column][row] = m;
        // The pixel centre is stored with the mission, for drawing and buttons alike: column 2,
        // row 1 gives x = 2 * 102 + 65 = 269 and y = 66 + 222 = 288.
        Pilot.Sector_X[r][column][row] = column * 102 + 65;
        Pilot.Sector_Y[r][column][row] = row * 66 + 222;
        placed++;
        break;
      }
      // Reached only when the drawn sector was taken. With all 18 filled no draw could succeed, so
      // the search for this mission ends here and it stays off the map.
      if (placed >= NOF_SECTOR_COLUMNS * NOF_SECTOR_ROWS) {
        status_error_message("Too many missions for available sectors...");
        break;
      }
      // Random tries may take many rounds, so the window is served between them. Once Quit_Flag is
      // 1 the search stops and the remaining missions stay unplaced.
      process_windows();
    }
  }
}

bool find_mission_sector(i32 m, i32 *column, i32 *row) {
  for (i32 w = 0; w < NOF_SECTOR_ROWS; w++)
    for (i32 c = 0; c < NOF_SECTOR_COLUMNS; c++)
      if (sector_mission(c, w) == m) {
        *column = c;
        *row = w;
        return true;
      }
  // Asked on every frame of the map: the message waits for a key once.
  if (!Sector_Not_Found_Shown) {
    Sector_Not_Found_Shown = true;
    status_error_message("Mission sector not found...");
  }
  return false;
}

i32 mission_difficulty(i32 m) {
  i32 column = 0, row = 0;
  if (!find_mission_sector(m, &column, &row)) return 2;
  i32 done = 0, undone = 0;
  for (i32 c = column - 1; c <= column + 1; c++)
    for (i32 w = row - 1; w <= row + 1; w++) {
      // Leaves out the mission itself and positions beyond the edge: a corner sector has 3
      // neighbours, an inner one 8.
      if (c < 0 || c >= NOF_SECTOR_COLUMNS || w < 0 || w >= NOF_SECTOR_ROWS || (c == column && w == row)) continue;
      i32 n = sector_mission(c, w);
      // A free neighbour counts neither as done nor as undone.
      if (!mission_in_table(n)) continue;
      if (done_by_race(n)) done++;
      else undone++;
    }
  // With 5 undone and 2 done neighbours the result is 5 + 2 - 2 = 5. Eight done ones would give
  // -6, which is raised to 1; eight undone ones give exactly 10.
  i32 d = undone + 2 - done;
  return d < 1 ? 1 : d > 10 ? 10 : d;
}

void draw_sector_map() {
  const u32 now = Game_Time.load();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF8 to 12 it is
  // 20, and the phase changes.
  if (static_cast<u32>(now - Sector_Blink_Time) > 18) {
    Sector_Blink_Phase = Sector_Blink_Phase ? 0 : 1;
    Sector_Blink_Time = now;
  }
  const i32 current = current_mission_no();
  u16 current_main, current_second;
  mission_colours(current, &current_main, &current_second);
  const u16 grid = pixel_of(3, 3, 12);
  // Ten lines from y 193 to 391 and nineteen from x 14 to 626. The sector spacing of 102 by 66
  // pixels equals three grid cells of 34 by 22 each way.
  for (i32 i = 0; i < 10; i++) draw_line(grid, 14, 193 + 22 * i, 626, 193 + 22 * i);
  for (i32 j = 0; j < 19; j++) draw_line(grid, 14 + 34 * j, 193, 14 + 34 * j, 391);
  i32 column = 0, row = 0;
  if (find_mission_sector(current, &column, &row)) {
    i32 from[3];
    sector_centre(column, row, from);
    for (i32 c = column - 1; c <= column + 1; c++)
      for (i32 w = row - 1; w <= row + 1; w++) {
        if (c < 0 || c >= NOF_SECTOR_COLUMNS || w < 0 || w >= NOF_SECTOR_ROWS || (c == column && w == row)) continue;
        if (!mission_in_table(sector_mission(c, w))) continue;
        i32 to[3], a[3], b[3];
        sector_centre(c, w, to);
        // The link leaves out a fifth at both ends. Between horizontal neighbours that is about 20
        // pixels, still inside the frame's half width of 28, so the links are drawn first and the
        // sector pictures after them.
        interpolate_point3(a, from, 0.2, to);
        interpolate_point3(b, from, 0.8, to);
        draw_line(current_second, a[0], a[1], b[0], b[1]);
      }
  }
  // Transparency and text colour change below; the matching pop gives the caller's text settings
  // back.
  push_text_state();
  set_font_transparent(1);
  for (i32 w = 0; w < NOF_SECTOR_ROWS; w++)
    for (i32 c = 0; c < NOF_SECTOR_COLUMNS; c++) {
      const i32 m = sector_mission(c, w);
      if (!mission_in_table(m)) continue;
      u16 main, second;
      mission_colours(m, &main, &second);
      const i32 x = Pilot.Sector_X[race()][c][w], y = Pilot.Sector_Y[race()][c][w];
      // A negative image number means no picture, and the sector then shows only its frame and
      // title.
      if (Mission[m].Image_No >= 0) draw_area_with_image(Mission[m].Image_No, x - 27, y - 15, x + 27, y + 15);
      if (m == current) draw_rectangle(main, x - 28, y - 16, x + 28, y + 16);
      draw_octagon_frame(main, x - 28, y - 16, x + 28, y + 16);
      // The current mission gets another frame one pixel further out, so it stands out even in the
      // normal blink phase.
      if (m == current) draw_octagon_frame(second, x - 29, y - 17, x + 29, y + 17);
      const char *title = Mission[m].Title[race()];
      set_foreground_color(main);
      // Half the title's width is taken off to centre it: 10 characters of 8 pixels start 40
      // pixels left of the centre. y + 20 puts it below the frame, which ends at y + 16.
      print_text_at_pixel(x - static_cast<i32>(strlen(title)) * Char_Width / 2, y + 20, title);
    }
  pop_text_state();
}

void create_sector_buttons() {
  const i32 own_side = get_side_of_race(race());
  for (i32 w = 0; w < NOF_SECTOR_ROWS; w++)
    for (i32 c = 0; c < NOF_SECTOR_COLUMNS; c++) {
      const i32 m = sector_mission(c, w);
      if (!mission_in_table(m)) continue;
      // An undone mission should have at least one race of another side taking part. When none is
      // found a message is shown, but the button is created all the same.
      if (!done_by_race(m)) {
        bool enemy = false;
        for (i32 q = 0; q < 4 && !enemy; q++) enemy = get_side_of_race(q) != own_side && Mission[m].Race[q] == 1;
        if (!enemy && !Enemy_Not_Found_Shown) {
          Enemy_Not_Found_Shown = true;
          status_error_message("enemy race not found...");
        }
      }
      const i32 x = Pilot.Sector_X[race()][c][w], y = Pilot.Sector_Y[race()][c][w];
      // The same rectangle as the frame in draw_sector_map, so the two have to be changed
      // together.
      create_area_field(x - 28, y - 16, x + 28, y + 16, m, "", select_sector_mission, nullptr, 0, 0, 1);
    }
}

void select_sector_mission(i32 m) {
  // A number outside the table leaves the pilot's chosen mission and the fleets as they were.
  if (!mission_in_table(m)) return;
  Pilot.Mission_No = static_cast<u32>(m);
  setup_mission_fleets(0);
}
