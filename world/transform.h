// Object transform and projection.
#pragma once
#include "core/types.h"

// World coordinates of an object from its object-space coordinates.
void transform_object(i32 object);
