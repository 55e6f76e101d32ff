// What the start-up screens need of the campaign screens, until those are
// built: the timed key wait, the game intro and the races' menu models.
#pragma once
#include "core/types.h"

// Waits ms for Escape, Space or Enter (that key), calling idle each turn;
// when the time runs out or on a quit, 13 if the left button was seen
// down, else 0.
i32 wait_key_timeout(i32 ms, void (*idle)());
void play_game_intro();
extern char Race_Model_Name[4][10];
