// Unit lights and thrusters taken from the world's LIGHT and THRUSTER
// pools and handed back.
#pragma once
#include "core/types.h"

constexpr i32 LIGHT_OBJECT_TYPE = 171;
constexpr i32 THRUSTER_OBJECT_TYPE = 172;
constexpr i32 FIRST_UNIT_LIGHT_ENTRY = 6;      // entries before are templates
constexpr i32 FIRST_UNIT_THRUSTER_ENTRY = 4;   // one template per race
constexpr i32 FIRE_OBJECT_TYPE = 129;
constexpr i32 MAX_FIRES_PER_OBJECT = 6;

void add_unit_lights(i32 unit);
void add_unit_thrusters(i32 unit);
void remove_unit_lights_of(i32 object);
void remove_unit_thrusters_of(i32 object);
void remove_all_unit_lights();
void remove_all_unit_thrusters();
// Per frame: attached thrusters big enough on screen take their unit's
// orientation.
void orient_attached_thrusters();
void reset_fire_pool();
// A free FIRE object of the pool burns on the object at the world point.
void attach_fire_to_object(i32 object, const i32 *point);
