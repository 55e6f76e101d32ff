#include "ui/pilot.h"

#include <cstring>

#include "game/neighbours.h"
#include "fleet/neighbours.h"
#include "graphics/messages.h"
#include "game/neighbours.h"
#include "world/neighbours.h"

Pilot_Record Pilot;
char Saved_Pilot_Name[PILOT_NAME_SIZE];

i32 pilot_level() { return Pilot.Level > 10 ? 10 : (i32)Pilot.Level; }

// The control and campaign defaults come with the pilot screens: only the
// random seed, the sound options and the game level get their start values.
void reset_pilot() {
  log_placeholder_once("reset_pilot");
  memset(&Pilot, 0, sizeof Pilot);
  Pilot.Random_Seed = 0x5A5A5A5Au;
  Pilot.Sound_Mode = 1;
  Pilot.Sound_Volume = 100;
  Pilot.Music_Mode = 3;
  Pilot.Music_Volume = 70;
  static const u32 Default_Volumes[7] = {60, 100, 40, 60, 30, 70, 60};
  memcpy(Pilot.Volumes, Default_Volumes, sizeof Pilot.Volumes);
  reset_pilot_progress();
}

void reset_pilot_progress() {
  log_placeholder_once("reset_pilot_progress");
  Pilot.Level = 3;
}

// No pilot file is read yet: the defaults stay.
i32 load_last_pilot() {
  log_placeholder_once("load_last_pilot");
  return 0;
}

char (&Pilot_Name)[11] = Pilot.Name;
u32 (&Pilot_Rank)[2] = Pilot.Rank;
u32 &Pilot_Level = Pilot.Level;
u32 &Pilot_Device = Pilot.Control_Device;
u32 (&Pilot_View_Logic)[2] = Pilot.View_Logic;
u32 &Pilot_Invulnerable = Pilot.Invulnerable;
u32 &Pilot_Sound_Volume = Pilot.Sound_Volume;
u32 (&Pilot_Volumes)[7] = Pilot.Volumes;
u32 &Pilot_Mission_No = Pilot.Mission_No;
u32 &Pilot_Game_Style = Pilot.Game_Style;
u32 &Pilot_Unlim = Pilot.Unlim;
u32 &Pilot_Turn_Response = Pilot.Steer_Limit;
u32 &Pilot_Hit_Shake = Pilot.Camera_Shake;
u32 &Pilot_Exact_Hits = Pilot.Game_Option_3;
u32 &Pilot_Nof_Laps = Pilot.Nof_Laps;
u32 &Pilot_Nof_Fleets = Pilot.Nof_Fleets;
u32 &Pilot_Campaign_Race = Pilot.Campaign_Race;
u32 &Pilot_Fleet_Setting_1 = Pilot.Fleet_Setting_1;
u32 &Pilot_Fleet_Setting_2 = Pilot.Fleet_Setting_2;
