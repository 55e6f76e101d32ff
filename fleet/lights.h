// Unit lights and thrusters taken from the world's LIGHT and THRUSTER
// pools and handed back.
#pragma once
#include "core/types.h"

constexpr i32 LIGHT_OBJECT_TYPE = 171;
constexpr i32 THRUSTER_OBJECT_TYPE = 172;
constexpr i32 FIRST_UNIT_LIGHT_ENTRY = 6;      // entries before are templates
constexpr i32 FIRST_UNIT_THRUSTER_ENTRY = 4;   // one template per race

void add_unit_lights(i32 unit);
void add_unit_thrusters(i32 unit);
void remove_unit_lights_of(i32 object);
void remove_unit_thrusters_of(i32 object);
void remove_all_unit_lights();
void remove_all_unit_thrusters();
