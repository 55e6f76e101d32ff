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

void empty_mission_records() {
  for (Mission_Record &m : Mission) {
    m.Defined = 0;
    m.Type = 0;
    for (i32 l = 0; l < 4; l++) {
      m.Title[l][0] = 0;
      for (i32 k = 0; k < NOF_MISSION_LINES; k++) m.Text[l][k][0] = 0;
    }
  }
}

// Nothing listens at the story's waypoints.
void signal_story_waypoint() {}
