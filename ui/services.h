// The user interface's entries that start-up, the pump and the devices call.
#pragma once
#include "core/types.h"

extern i32 Joystick_Range;

void Init_language();
void set_normal_text_colors();
void init_dialog_system();
void end_dialog_system();
void restore_map_zoom();
i32 pilot_control_device();
