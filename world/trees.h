// Object trees (parent and child links, whole trees on and off), object
// and camera placement, single coordinates, boxes and gaps, point
// projection, the square grid, vector helpers and random vertex light.
#pragma once
#include "core/types.h"

constexpr i32 MAX_GRID_CELLS = 50;   // the grid of texture coordinates is 51 x 51 points

// Camera in world units, with its two copies of the same point.
extern i32 Camera_X, Camera_Y, Camera_Z;
extern i32 Eye_Position[3];
extern i32 View_Position[3];
extern i32 Camera_Matrix[9];           // world to view, 2.30
extern i32 Camera_Inverse_Matrix[9];   // view to world: the transpose

i32 attach_child_object(i32 parent, i32 child);
i32 detach_child_object(i32 child);
void remove_child_at(i32 parent, i32 index);
void clear_child_list(i32 object);
void activate_object_tree(i32 object);
void deactivate_object_tree(i32 object);

void set_object_position(i32 object, const i32 *point);
void set_camera_position(const i32 *point);

void reset_coordinate(i32 coordinate);
void copy_coordinate(i32 destination, i32 source);

void get_object_bounding_box(i32 object, i32 *min, i32 *max);
void compute_face_boxes(i32 object);
void get_face_bounds(const struct Face *face, i32 *min, i32 *centre, i32 *max);

i32 object_gap(i32 a, i32 b);
i32 nearest_object_gap(const i32 *point);
i32 find_any_object_by_name(const char *name, i32 n);

i32 project_point(const i32 *point, i32 *screen_x, i32 *screen_y);
void collect_scene_objects(i32 first, i32 last);

void get_vector_angles(const i32 *from, const i32 *to, i32 *pitch, i32 *heading);
i32 in_same_octant(const i32 *a, const i32 *b, const i32 *centre);
void point_towards(i32 *result, i32 distance, const i32 *from, const i32 *to);
void line_point_at_coordinate(i32 *point, i32 axis, const i32 *p0, const i32 *p1);
void interpolate_point3(i32 *result, const i32 *a, f64 t, const i32 *b);
void interpolate_point2(i32 *result, const i32 *a, f64 t, const i32 *b);
void interpolate_value(i32 *result, i32 a, f64 t, i32 b);
i32 nearly_equal(f64 a, f64 b, f64 tolerance);

void create_square_grid(i32 object, i32 face, i32 n);
void randomize_object_light(i32 object, i32 amount);

i32 clip_line_to_window(u32 color, i32 *x1, i32 *y1, i32 *x2, i32 *y2);
