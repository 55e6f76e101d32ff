// Face images and image sequences: bitmaps from the image table attached to
// faces, with a reduced 32 x 32 copy for large square bitmaps.
#pragma once
#include "core/types.h"

// Attaches one bitmap to face (a number in Universe_Face) as frame k.
void add_face_image(i32 face, i32 k, const char *file_name);
void load_face_image(i32 face, const char *file_name);
// Attaches the frames NAME01.BMP .. NAME29.BMP (or NAME.BMP for a name of
// more than six characters).
void load_face_sequence(i32 face, const char *sequence_name);

// Moves the image sequences of the active objects' sequence faces n frames:
// a looping face wraps to frame 0, a one-shot face stops and switches its
// object off.
void step_face_sequences(i32 n);
