// Where the camera stands and how it is turned for the current view, and
// the matrices and listener ears built from it when a frame is drawn.
#pragma once
#include "core/types.h"

// Left ear, right ear and facing direction in world space (2.30), as the
// last drawn frame left them; the object sound channels read them.
extern i32 Ear_Vector[3][3];
// The identity turned by the heading alone, and its transpose for the
// radar.
extern i32 Heading_Matrix[9];
extern i32 Radar_Matrix[9];
// The binocular view's rotation, turned by its keys and the mouse.
extern i32 Binocular_Matrix[9];

// draw 0 places the camera only; 1 also builds the drawing matrices and
// the ears.
void make_a_copy(i32 draw);
// Work_Vector := vector turned by View_Offset_Matrix.
void rotate_by_camera_view_matrix(const i32 *vector);
