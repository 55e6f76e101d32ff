/*
 * Fills the next object slot by duplicating a loaded object of the same name, or by reading and
 * setting up its file, and starts scenes from an emptied world.
 */
#include "world/objfind.h"
#include "world/scene.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/strings.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/slots.h"

i32 find_or_load_object(const char *file_name) {
  if (!file_name) return 0;
  char key[256];
  snprintf(key, sizeof key, "%s", file_name);
  cut_extension(key);
  // The search starts at slot 2 and ignores case, comparing names without their extension.
  for (u32 o = 2; o < Nof_Universe_Object && o < (u32)MAX_OBJECTS; ++o) {
    if (strcasecmp(Object_Name[o], key) == 0) return duplicate_object((i32)o) == -1 ? 0 : 1;
  }
  i32 slot = (i32)Nof_Universe_Object;
  i32 result = read_object_file(slot, file_name);
  // Set-up runs only after a successful read, because it advances the pool counters.
  if (result == 1) setup_object_geometry(slot, file_name);
  return result;
}

// The scene reader keeps no working values between scenes yet.
void init_object_file_module() { Nof_Waypoint = 0; }

void end_object_file_module() {}

void load_scene_into_new_world(const char *scene_name) {
  new_object_world();
  load_scene(scene_name, 1);
}
