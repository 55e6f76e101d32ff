// Face planes: a 2.30 unit normal and a constant stored times 32, in world
// space at set-up and in view space each frame; the face record reset.
#pragma once
#include "core/types.h"

struct Face;
struct Polygon_Frame;

constexpr i32 OBJECT_TYPE_FAKE_FOREGROUND = 133;

// Planes computed from corners or rotated for lighting since the game
// frame last set it back to 0.
extern u32 Nof_Planes_Computed;

void init_polygon(Face *face);
void init_face_plane(Face *face);
void compute_face_plane_in_world(Face *face);
void compute_face_plane(Face *face);
void rotate_face_plane(Face *face);
// The same planes for a frame: its corners are vertex numbers into the view
// arrays and its copy of the kept plane is Plane.
void compute_frame_plane(Polygon_Frame *frame);
void compute_frame_plane_counted(Polygon_Frame *frame);
void rotate_frame_plane(Polygon_Frame *frame);
void rotate_face_normal(Face *face);
i32 face_plane_distance(const Face *face, const i32 *point);
i32 face_object_plane_distance(const Face *face, const i32 *point);
void reverse_face_vertices(i32 face);
