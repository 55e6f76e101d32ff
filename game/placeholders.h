// Placeholders for game functions whose own issue has not landed: each does
// the least its caller needs and logs its name once.
#pragma once
#include "core/types.h"

// ---- effects and unit life
// A request to switch effect slot on (1) or off (0); source 0 the unit's
// own device, 1 an outside field.
void request_effect(i32 object, i32 slot, i32 source, i32 on);

// ---- AI
// In an intro scene, a new subject for the camera.
void pick_intro_target();
