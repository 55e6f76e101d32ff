// Scene files: the titles a scene gives its mission and fleets.
#pragma once
#include "core/types.h"

extern char Scene_Mission_Title[32];        // at most 30 characters
extern char Scene_Fleet_Title[16][13];      // per fleet, at most 12 characters
