// Object viewers: one object by itself, turning before a fixed eye, drawn
// into the current output and window (the cockpit's target window, the
// unit models of the menus).
#pragma once
#include "core/types.h"

constexpr i32 NOF_VIEWERS = 10;
constexpr i32 Viewer_Focal_Length = 500;         // pixels
constexpr i32 Viewer_Focal_Length_9 = 256000;    // the same in 23.9
// Smallest size a viewer takes: the eye distance divides by trunc(0.4 * size).
constexpr i32 MIN_VIEWER_SIZE = 3;

extern i32 Viewer_Object[NOF_VIEWERS];
extern i32 Viewer_Pitch[NOF_VIEWERS];
extern i32 Viewer_Yaw[NOF_VIEWERS];
extern i32 Viewer_Roll[NOF_VIEWERS];
extern i32 Viewer_Pitch_Speed[NOF_VIEWERS];
extern i32 Viewer_Yaw_Speed[NOF_VIEWERS];
extern i32 Viewer_Roll_Speed[NOF_VIEWERS];
extern i32 Viewer_Offset_X[NOF_VIEWERS];
extern i32 Viewer_Offset_Y[NOF_VIEWERS];
extern i32 Viewer_Offset_Z[NOF_VIEWERS];

// The viewer being drawn.
extern i32 Current_Viewer_Object;
extern i32 Current_Viewer_Pitch;
extern i32 Current_Viewer_Yaw;
extern i32 Current_Viewer_Roll;
extern i32 Current_Viewer_Offset[3];
extern i32 Viewer_Matrix[9];   // 2.30

// The object turning about its yaw, 250 units a spin step.
void set_viewer(i32 viewer, i32 object, i32 size);
// The object in its own orientation, not turning.
void set_viewer_on_object(i32 viewer, i32 object, i32 size);
// Makes the viewer current and puts the object 2500 * radius / size in
// front of the eye. A viewer number outside 0..9, a size below 3 or an
// object outside the universe is refused and changes nothing.
void activate_viewer(i32 viewer, i32 size);
void spin_viewer(i32 viewer);
// Draws into the current output; the caller selects the window whose
// centre is the viewer's centre.
void draw_viewer(i32 viewer);
void transform_viewer_object();
void collect_viewer_faces();
void draw_viewer_object();
