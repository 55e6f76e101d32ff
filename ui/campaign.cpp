#include "ui/campaign.h"

#include "core/angles.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"

void new_campaign(i32 race) {
  if (race < 0 || race > 3) return;
  get_list_of_mission();
  for (i32 m = 0; m < NOF_MISSIONS; m++) Pilot.Mission_Done[race][m] = 0;
  Pilot.Campaign_Mission[race] = -1;
  place_campaign_missions(race);
}
