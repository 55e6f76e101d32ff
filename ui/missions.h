// The table of missions found in the mission folder, and the mission map
// module's start and end hooks.
#pragma once
#include "core/types.h"

constexpr i32 NOF_MISSIONS = 30;
constexpr i32 NOF_MISSION_LINES = 16;

struct Mission_Record {
  u32 Defined;
  u32 Race[4];
  u32 Type;
  char Title[4][31];
  char Text[4][NOF_MISSION_LINES][13];
  i32 Image_No;
};

extern Mission_Record Mission[NOF_MISSIONS];

void init_mission_map();
void end_mission_map();
void get_list_of_mission();
