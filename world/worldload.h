// Putting a world into the object database and preparing it for play: the
// system world at start-up, a mission world at each mission start, and the
// fix-ups they apply.
#pragma once
#include "core/types.h"

extern u32 World_Loaded;   // 0 while a mission world loads, 1 once complete

void load_system_world();
// name: world and archive name without extension.
void load_mission_world(const char *name);
void prepare_system_objects();
void set_object_defaults();
void setup_lens_flares();
void tint_image(i32 n);
