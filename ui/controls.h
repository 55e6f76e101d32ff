// The player's ship under keyboard, mouse and joystick: the key steering
// positions and the turbo key last pressed.
#pragma once
#include "core/types.h"

extern i32 Key_Steer_X, Key_Steer_Y;
extern i32 Key_Steer_Boost_X, Key_Steer_Boost_Y;
extern i32 Turbo_Select;
