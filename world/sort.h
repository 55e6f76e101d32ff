// Depth sorting: the visible objects farthest first, their faces by level
// of detail into one draw list, the faces of overlapping objects sorted
// together, and the list drawn from the far end.
#pragma once
#include "core/types.h"
#include "world/pools.h"

extern Face *Face_Draw_List[MAX_FACES];
extern i32 Face_Draw_Depth[MAX_FACES];      // sort key per entry: largest view z
extern i32 Nof_Face_Draw;

void sort_visible_objects();
void sort_visible_range(i32 first, i32 last);
void build_face_draw_list();
void add_face_to_draw_list(Face *face);
// The viewers' name for the same per-face pass.
inline void project_face(Face *face) { add_face_to_draw_list(face); }
void add_face_as_point(Face *face);
// 1 when the face's view-space plane shows its front.
i32 face_plane_front_test(Face *face);
void sort_faces(i32 first, i32 last);
void sort_object_faces();
void draw_sorted_faces();
void draw_fake_background_faces();
void draw_scene_faces();
void draw_fake_foreground_faces();
