// The pilot's map scroll speeds, which the command screens read.
#include "fleet/neighbours.h"
#include "ui/pilot.h"

u32 &Pilot_Map_Scroll_Speed_X = Pilot.Map_Scroll_Speed_X;
u32 &Pilot_Map_Scroll_Speed_Y = Pilot.Map_Scroll_Speed_Y;
