#include "world/renderstate.h"

#include "graphics/messages.h"

void init_render_state_tables() { log_placeholder_once("init_render_state_tables"); }
