// Walks over an object tree: the sizes of a tree before it is copied, and
// the invalidation of its descendants' transforms.
#pragma once
#include "core/types.h"

// A walk visits at most this many objects, so a damaged tree (a cycle)
// ends; a tree that reaches it is larger than the universe can hold.
constexpr i32 MAX_TREE_VISITS = 5000;

i32 count_subtree_objects(i32 root);
// Sum of Object_Nof_Face + 1 over the tree (the colour-average faces).
i32 count_subtree_faces(i32 root);
// Sum of Object_Nof_Coord + 1 over the tree.
i32 count_subtree_coords(i32 root);
// Object_Transformed := 0 for every descendant; the object keeps its own.
void clear_descendant_transforms(i32 object);
