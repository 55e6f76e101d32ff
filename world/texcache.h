// The texture cache of the 3D device.
#pragma once
#include "core/types.h"

// The alpha format of the device's texture surfaces (1 4-4-4-4, 2 1-5-5-5).
i32 texture_alpha_format();
void release_texture_range(i32 first, i32 last);
