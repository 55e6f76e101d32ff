// Object geometry set-up after loading: placement, box, commitment of the
// runs to the pools, the colour-average face, radius and level of detail.
#pragma once
#include "core/types.h"

// Completes an object whose runs start at its first coordinate and face,
// with the file coordinates in Universe_Coordinate. The name is only used
// in messages.
void setup_object_geometry(i32 object, const char *name);
// Appends the object's colour-average face and its coordinate at the pool
// counters (each counter + 1).
void add_color_average_face(i32 object);
// The average colour of the object's faces, or the palette's default
// foreground when it has none.
u16 average_face_color(i32 object);
// Object-space coordinates of the object's run.
void set_local_coordinates(i32 object);
