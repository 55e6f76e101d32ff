/*
 * Recursive walks over the child lists in Object_Child. One adds up the objects, faces or
 * coordinates of a tree including its root, the other zeroes Object_Transformed below an object.
 * Each passes a single visit counter down by pointer, so MAX_TREE_VISITS limits the whole walk,
 * not each branch.
 */
#include "world/walks.h"
#include "world/objects.h"

namespace {

enum Contribution { COUNT_OBJECTS, COUNT_FACES, COUNT_COORDS };

// Children outside the object table are not followed; the child count is
// held to 12.
i32 nof_children(i32 object) {
  return Object_Nof_Child[object] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[object];
}

void count_walk(i32 object, Contribution what, i64 *total, i32 *visits) {
  if (object < 0 || object >= MAX_OBJECTS || *visits >= MAX_TREE_VISITS) return;
  ++*visits;
  switch (what) {
    case COUNT_OBJECTS: *total += 1; break;
    case COUNT_FACES: *total += (i64)Object_Nof_Face[object] + 1; break;
    case COUNT_COORDS: *total += (i64)Object_Nof_Coord[object] + 1; break;
  }
  i32 n = nof_children(object);
  for (i32 k = 0; k < n; ++k) count_walk(Object_Child[object][k], what, total, visits);
}

// Sums in 64 bits, then clamps: a total of 3000000000 comes back as 0x7fffffff instead of wrapping
// negative.
i32 count(i32 root, Contribution what) {
  i64 total = 0;
  i32 visits = 0;
  count_walk(root, what, &total, &visits);
  if (total > 0x7fffffff) return 0x7fffffff;
  if (total < -0x7fffffffLL) return -0x7fffffff;
  return (i32)total;
}

void clear_walk(i32 object, i32 *visits) {
  i32 n = nof_children(object);
  for (i32 k = 0; k < n; ++k) {
    i32 c = Object_Child[object][k];
    // Indexes 0 and 1 and those past the universe are skipped with their subtrees; the i64 cast
    // keeps the comparison with the count signed.
    if (c < 2 || c >= (i64)Nof_Universe_Object || c >= MAX_OBJECTS) continue;
    if (*visits >= MAX_TREE_VISITS) return;
    ++*visits;
    Object_Transformed[c] = 0;
    if (Object_Nof_Child[c] >= 1) clear_walk(c, visits);
  }
}

}  // namespace

i32 count_subtree_objects(i32 root) { return count(root, COUNT_OBJECTS); }
i32 count_subtree_faces(i32 root) { return count(root, COUNT_FACES); }
i32 count_subtree_coords(i32 root) { return count(root, COUNT_COORDS); }

void clear_descendant_transforms(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  i32 visits = 0;
  clear_walk(object, &visits);
}
