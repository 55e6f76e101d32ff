// What a physical collision does to the two objects: they are pushed
// apart, stopped and shaken. The damage is the collision pass's.
#pragma once
#include "core/types.h"

// a ran into b; the contact is the one the collision tests recorded last.
void collision_response(i32 a, i32 b);
// The 2.30 factor of every shake and push: 0 for a type that never moves,
// 1.0 up to radius 500, 500 / radius above.
i32 shake_scale(i32 object);
