// Waypoint navigation and speed control: when a waypoint of an object's run
// is reached, the laps and gates of a race, and the desired speed that
// brakes in time near a waypoint or a target.
#pragma once
#include "core/types.h"

// The object's run first..last lies in the waypoint table; its current
// waypoint is put back to the first when it has left the run. 0 when the
// object has no run to fly.
i32 object_route_ok(i32 obj);
void navigate_to_waypoint(i32 obj);
void follow_waypoint_route(i32 obj);
void brake_by_aim_offset(i32 obj, i32 distance);
void close_on_target(i32 obj);
void keep_distance_to_target(i32 obj, i32 leader_speed, i32 keep);
