#include "world/lighting.h"

#include "graphics/messages.h"

void build_color_tables() { log_placeholder_once("build_color_tables"); }
