// The multiplayer protocol's entries that the rest of the program calls.
#pragma once

#include "core/types.h"

// 3 while a game runs (after the game-start handshake).
extern u32 Net_Game_State;

void init_multiplayer();
void multiplayer_frame();
void close_multiplayer();
void draw_network_status();
