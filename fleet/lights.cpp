#include "fleet/lights.h"

#include "graphics/messages.h"

// The pools are not handed out yet: units get no lights or thrusters, and
// none is attached that would need taking back.
void add_unit_lights(i32) { log_placeholder_once("add_unit_lights"); }
void add_unit_thrusters(i32) { log_placeholder_once("add_unit_thrusters"); }
void remove_all_unit_lights() { log_placeholder_once("remove_all_unit_lights"); }
void remove_all_unit_thrusters() { log_placeholder_once("remove_all_unit_thrusters"); }
