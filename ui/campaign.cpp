#include "ui/campaign.h"

#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"
#include "ui/startmission.h"

u32 Game_Chosen = 0;
const char Race_Model_Name[4][10] = {"KV", "REVORI", "CW", "DOZID"};

namespace {
constexpr i32 NO_MISSION = 30;

bool race_in_table(i32 r) { return r >= 0 && r <= 3; }

bool open_and_undone(i32 r, i32 m) { return Mission[m].Race[r] == 1 && Pilot.Mission_Done[r][m] != 1; }
}  // namespace

void new_campaign(i32 race) {
  if (!race_in_table(race)) return;
  get_list_of_mission();
  for (i32 m = 0; m < NOF_MISSIONS; m++) Pilot.Mission_Done[race][m] = 0;
  Pilot.Campaign_Mission[race] = -1;
  place_campaign_missions(race);
}

i32 has_campaign_mission(i32 race) { return race_in_table(race) && Pilot.Campaign_Mission[race] != -1 ? 1 : 0; }

i32 find_next_campaign_mission(i32 r) {
  if (!race_in_table(r)) return NO_MISSION;
  const i32 current = Pilot.Campaign_Mission[r];
  if (current >= 0 && current < NOF_MISSIONS && open_and_undone(r, current)) return current;
  i32 highest_done = -1;
  for (i32 m = 0; m < NOF_MISSIONS; m++)
    if (Mission[m].Race[r] == 1 && Pilot.Mission_Done[r][m] == 1) highest_done = m;
  for (i32 m = highest_done + 1; m < NOF_MISSIONS; m++)
    if (open_and_undone(r, m)) return m;
  return NO_MISSION;
}

void set_campain_race(i32 value) { Pilot.Campaign_Race = value >= 1 && value <= 4 ? static_cast<u32>(value - 1) : 0; }

void set_game_style(i32 value) {
  Pilot.Game_Style = value == 2 ? 1 : value == 3 ? 2 : value == 4 ? 3 : 0;
  Game_Chosen = 1;
}

void take_next_campaign_mission() {
  // No mission left keeps the current one: a mission number stays 0..29.
  const i32 next = find_next_campaign_mission(current_campaign_race());
  if (next < NOF_MISSIONS) Pilot.Mission_No = static_cast<u32>(next);
}

void next_campaign_mission() {
  leave_menus_for_game();
  take_next_campaign_mission();
  Game_Chosen = 1;
  choose_and_start_mission();
}
