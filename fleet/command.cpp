#include "fleet/command.h"

#include "graphics/messages.h"

// There is no command screen yet, so there are no panels to redraw.
void refresh_command_panels() { log_placeholder_once("refresh_command_panels"); }
