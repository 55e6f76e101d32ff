// Object transform and projection.
#pragma once
#include "core/types.h"

// World coordinates of an object from its object-space coordinates: scaled
// (by the scale rule), turned by its matrix and moved to its position.
void transform_object(i32 object);
// Object-space coordinates of a child into its parent's space
// (Child_Coordinate), by its own turn, scale and Object_Translate.
void transform_child_object(i32 object);
// One ancestor's turn and translation applied to the object's vertices.
void apply_parent_transform(i32 object, i32 ancestor);
// World position of every active child object from its parent chain.
void place_child_objects();
void transform_visible_children();
void transform_visible_roots();
void transform_children_of_parents();
// The projection variant of every visible object.
void project_visible_objects();
void project_object(i32 object);
void project_fake_background_object(i32 object);   // no camera translation
void project_fake_foreground_object(i32 object);   // taken as view space
void project_billboard_object(i32 object);
void project_object_point(i32 object);             // the colour-average point
// View coordinates only, for the intersection tests.
void transform_object_to_view(i32 object);
// A world point as the renderer sees it: camera-relative, turned by the
// camera, x widened (the path of the contact tests).
void world_point_to_view(const i32 *point, i32 *view);
void remove_visible_object(i32 index);
