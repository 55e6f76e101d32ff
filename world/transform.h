// Object transform and projection.
#pragma once
#include "core/types.h"

// World coordinates of an object from its object-space coordinates: scaled
// (by the scale rule), turned by its matrix and moved to its position.
void transform_object(i32 object);
