// Finding and instancing loaded objects; the object-file module's hooks.
#pragma once
#include "core/types.h"

// 1 when an object of that model now stands in the slot that was
// Nof_Universe_Object when the call began: a copy of an object already in
// the universe, or the model read from its file and set up.
i32 find_or_load_object(const char *file_name);
void init_object_file_module();
// Empties the object world, then reads the scene into it (images kept).
void load_scene_into_new_world(const char *scene_name);
void end_object_file_module();
