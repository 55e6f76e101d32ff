// The display globals every headless display test starts and ends from.
#pragma once

// No screen, no devices listed or chosen, no video mode, a 5-5-5 pixel
// layout: the state the display set-up expects before its first run.
void forget_display_state();
