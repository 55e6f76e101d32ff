// Object geometry set-up after loading. For now only the colour-average
// face that every set-up or duplicated object carries behind its run.
#pragma once
#include "core/types.h"

// Appends the object's colour-average face and its coordinate at the pool
// counters (each counter + 1).
void add_color_average_face(i32 object);
// The average colour of the object's faces, or the palette's default
// foreground when it has none.
u16 average_face_color(i32 object);
