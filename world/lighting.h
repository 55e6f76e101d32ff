// Static and dynamic lighting and the colour tables shared by the software
// and 3D-device renderers.
#pragma once
#include "core/types.h"

void build_color_tables();
// Everything of the object to neutral light (256): ambient, its vertex
// lights and shades, and the brightness of its faces.
void reset_object_lighting(i32 object);
