// Where the camera stands and how it is turned for the current view, and
// the matrices and listener ears built from it when a frame is drawn.
#pragma once
#include "core/types.h"

// Left ear, right ear and facing direction in world space (2.30), as the
// last drawn frame left them; the object sound channels read them.
extern i32 Ear_Vector[3][3];
