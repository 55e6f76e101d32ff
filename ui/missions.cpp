#include "ui/missions.h"

#include "graphics/messages.h"

Mission_Record Mission[NOF_MISSIONS];

void init_mission_map() { log_placeholder_once("init_mission_map"); }

void end_mission_map() {}

// No mission folder is read yet: every mission stays undefined.
void get_list_of_mission() { log_placeholder_once("get_list_of_mission"); }
