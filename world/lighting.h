// Static and dynamic lighting and the colour tables shared by the software
// and 3D-device renderers.
#pragma once
#include "core/types.h"

void build_color_tables();
