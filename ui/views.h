// View settings of the user interface.
#pragma once
#include "core/types.h"

// 2 binocular, 3 cockpit, 4..9 flight views, 10 map, 11 briefing map, 12 a menu.
extern i32 Current_View;
