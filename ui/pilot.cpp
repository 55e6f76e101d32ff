#include "ui/pilot.h"

#include <cstring>

#include "graphics/messages.h"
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
