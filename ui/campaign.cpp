#include "ui/campaign.h"

#include "core/angles.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "ui/missions.h"
#include "ui/pilot.h"

void place_campaign_missions(i32 race) {
  if (race < 0 || race > 3) return;
  for (i32 c = 0; c < NOF_SECTOR_COLUMNS; c++)
    for (i32 r = 0; r < NOF_SECTOR_ROWS; r++) {
      Pilot.Sector_Mission[race][c][r] = -1;
      Pilot.Sector_X[race][c][r] = 0;
      Pilot.Sector_Y[race][c][r] = 0;
    }
  i32 placed = 0;
  for (i32 m = NOF_MISSIONS - 1; m >= 0; m--) {
    if (Mission[m].Race[race] != 1) continue;
    // The four highest open missions take row 1, columns 1..4; the others
    // are scattered over the free sectors.
    while (Quit_Flag != 1) {
      i32 column, row;
      if (placed < 4) {
        column = random_between(1, 4);
        row = 1;
      } else {
        column = random_between(0, NOF_SECTOR_COLUMNS - 1);
        row = random_between(0, NOF_SECTOR_ROWS - 1);
      }
      if (Pilot.Sector_Mission[race][column][row] == -1) {
        Pilot.Sector_Mission[race][column][row] = m;
        Pilot.Sector_X[race][column][row] = column * 102 + 65;
        Pilot.Sector_Y[race][column][row] = row * 66 + 222;
        placed++;
        break;
      }
      if (placed >= NOF_SECTOR_COLUMNS * NOF_SECTOR_ROWS) {
        status_error_message("Too many missions for available sectors...");
        break;
      }
      process_windows();
    }
  }
}

void new_campaign(i32 race) {
  if (race < 0 || race > 3) return;
  get_list_of_mission();
  for (i32 m = 0; m < NOF_MISSIONS; m++) Pilot.Mission_Done[race][m] = 0;
  Pilot.Campaign_Mission[race] = -1;
  place_campaign_missions(race);
}
