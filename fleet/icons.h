// The order pointers and the icons of races, units, weapons and extras.
#pragma once
#include "core/types.h"

void load_pointer_and_icon_images();
