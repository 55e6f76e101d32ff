#include "ui/pilot.h"

#include <cstring>

#include "game/neighbours.h"
#include "graphics/messages.h"
#include "world/neighbours.h"

Pilot_Record Pilot;
char Saved_Pilot_Name[PILOT_NAME_SIZE];

const char *pilot_name() { return Pilot.Name; }

i32 pilot_level() { return Pilot.Level > 10 ? 10 : (i32)Pilot.Level; }

// The option, control and campaign defaults come with the pilot screens:
// only the random seed and the game level get their start values.
void reset_pilot() {
  log_placeholder_once("reset_pilot");
  memset(&Pilot, 0, sizeof Pilot);
  Pilot.Random_Seed = 0x5A5A5A5Au;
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
