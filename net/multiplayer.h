// The multiplayer protocol's entries that the rest of the program calls.
#pragma once

void init_multiplayer();
void multiplayer_frame();
void close_multiplayer();
void draw_network_status();
