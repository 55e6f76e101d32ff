#include "fleet/icons.h"

#include "graphics/messages.h"

void load_pointer_and_icon_images() { log_placeholder_once("load_pointer_and_icon_images"); }
