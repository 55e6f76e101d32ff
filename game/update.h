// The objects of a simulation step: the list of those switched on, and
// one turn of thinking and moving for each.
#pragma once
#include "core/types.h"

void build_active_object_list();
// After build_active_object_list and prepare_collisions of the same step.
void update_all_objects();
