// What the start menu needs of the campaign screens, until those are built:
// the campaign button plays the chosen world at once; the extras menu.
#pragma once
#include "core/types.h"

// The campaign button: the chosen world played at once, as the test
// shortcut plays it.
i32 campaign_menu();
// The shortcut's and the campaign button's choices: the world of
// KORVANE_WORLD (else RING), the keyboard unless a joystick is there, view
// logic 5 5; then state 25.
void choose_world_start();
// The way to the options; its other buttons do nothing.
void extras_menu();
