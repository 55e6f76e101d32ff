// Per-frame object collection: the objects seen this frame.
#pragma once
#include "core/types.h"
#include "world/objects.h"

extern i32 Visible_Object_List[MAX_OBJECTS];
extern i32 Nof_Visible_Object;

// Objects first..last of a menu scene or a single object: listed when in
// front of the camera, transformed and projected.
void collect_scene_objects(i32 first, i32 last);
