// The multiplayer protocol's entries that the rest of the program calls.
#pragma once

#include "core/types.h"

void init_multiplayer();
void multiplayer_frame();
void close_multiplayer();
void draw_network_status();
