// Placeholders for game functions whose own issue has not landed: each does
// the least its caller needs and logs its name once.
#pragma once
#include "core/types.h"

// ---- effects and unit life
// A request to switch effect slot on (1) or off (0); source 0 the unit's
// own device, 1 an outside field.
void request_effect(i32 object, i32 slot, i32 source, i32 on);

// ---- motion and flight
extern i32 Point_Yaw, Point_Pitch;
// The yaw and pitch from object to point into Point_Yaw and Point_Pitch.
void angles_to_point(i32 object, const i32 *point, i32 angles_only);

// ---- AI
// In an intro scene, a new subject for the camera.
void pick_intro_target();
