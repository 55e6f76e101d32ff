#include "ui/missions.h"

#include "game/neighbours.h"
#include "graphics/messages.h"
#include "ui/pilot.h"

Mission_Record Mission[NOF_MISSIONS];

void init_mission_map() { log_placeholder_once("init_mission_map"); }

void end_mission_map() {}

// No mission folder is read yet: every mission stays undefined.
void get_list_of_mission() { log_placeholder_once("get_list_of_mission"); }

u32 &current_mission_type() {
  u32 no = Pilot.Mission_No < static_cast<u32>(NOF_MISSIONS) ? Pilot.Mission_No : 0;
  return Mission[no].Type;
}
