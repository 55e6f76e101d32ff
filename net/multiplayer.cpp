#include "net/multiplayer.h"

#include "game/neighbours.h"
#include "graphics/messages.h"

// No network layer yet: nothing to open.
void init_multiplayer() { log_placeholder_once("init_multiplayer"); }

// No transport is attached yet: the frame determines no master and sends
// nothing.
void multiplayer_frame() { log_placeholder_once("multiplayer_frame"); }

void close_multiplayer() { log_placeholder_once("close_multiplayer"); }

void draw_network_status() { log_placeholder_once("draw_network_status"); }
