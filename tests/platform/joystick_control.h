// Chooses the pilot's control device for the fire-button tests.
#pragma once
#include "core/types.h"

void set_test_control_device(i32 device);
