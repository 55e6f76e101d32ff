// Order setters the lower subsystems call.
#include "world/neighbours.h"
#include "world/objects.h"

void clear_task_slot(i32 object) {
  if (object >= 0 && object < MAX_OBJECTS) Object_Task[object] = 16;
}
