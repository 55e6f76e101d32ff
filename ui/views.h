// View settings of the user interface.
#pragma once
#include "core/types.h"
#include "game/gameloop.h"  // Current_View
