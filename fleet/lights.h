// Unit lights and thrusters taken from the world's LIGHT and THRUSTER
// pools and handed back.
#pragma once
#include "core/types.h"

void add_unit_lights(i32 unit);
void add_unit_thrusters(i32 unit);
void remove_all_unit_lights();
void remove_all_unit_thrusters();
