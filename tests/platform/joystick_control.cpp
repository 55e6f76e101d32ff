/*
 * Stores the given device number straight into Pilot_Control_Device, without checking its range.
 */
#include "joystick_control.h"

#include "ui/services.h"

void set_test_control_device(i32 device) { Pilot_Control_Device = device; }
