#include "world/transform.h"
#include "graphics/messages.h"

void transform_object(i32) { log_placeholder_once("transform_object"); }
