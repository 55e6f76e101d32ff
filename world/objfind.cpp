#include "world/objfind.h"

#include "graphics/messages.h"

// The scene reader's working values and the waypoint count come with their
// modules.
void init_object_file_module() { log_placeholder_once("init_object_file_module"); }

void end_object_file_module() {}
