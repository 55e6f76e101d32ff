// Tree walks: sizes of a tree and the invalidation of its descendants.
#include <gtest/gtest.h>

#include "support/world_builder.h"
#include "world/objects.h"
#include "world/walks.h"

namespace {

// Measures object trees and clears the transform flags below a root, on trees linked by hand.
// Every object made by wb_add_object carries one extra face and one extra coordinate for its
// averages, and the expected sums include them. The last test damages the links on purpose to see
// that the walks end.
class Walks : public ::testing::Test {
 protected:
  void SetUp() override { wb_reset_world(); }
};

TEST_F(Walks, LoneRootCountsItselfAndItsAverageEntries) {
  i32 o = wb_add_object(7, 3);
  EXPECT_EQ(count_subtree_objects(o), 1);
  EXPECT_EQ(count_subtree_faces(o), 4);
  EXPECT_EQ(count_subtree_coords(o), 8);
}

TEST_F(Walks, TreeOfFourWithTenFacesEach) {
  i32 root = wb_add_object(5, 10), a = wb_add_object(6, 10), a1 = wb_add_object(7, 10),
      b = wb_add_object(8, 10);
  wb_link(root, a);
  wb_link(a, a1);
  wb_link(root, b);
  EXPECT_EQ(count_subtree_objects(root), 4);
  // Four objects of 10 + 1 faces each give 44.
  EXPECT_EQ(count_subtree_faces(root), 44);
  EXPECT_EQ(count_subtree_coords(root), 6 + 7 + 8 + 9);
  EXPECT_EQ(count_subtree_objects(a), 2);
}

TEST_F(Walks, ClearingSkipsTheRootAndEntriesOutsideTheUniverse) {
  i32 root = wb_add_object(1, 1), a = wb_add_object(1, 1), a1 = wb_add_object(1, 1);
  wb_link(root, a);
  wb_link(a, a1);
  // Entries 0, 1 and one past the last object are passed over.
  Object_Child[root][Object_Nof_Child[root]++] = 0;
  Object_Child[root][Object_Nof_Child[root]++] = 1;
  Object_Child[root][Object_Nof_Child[root]++] = static_cast<i16>(Nof_Universe_Object);
  // Every flag is set beforehand, so a 0 afterwards marks exactly the entries the walk reached.
  for (i32 o : {0, 1, root, a, a1, (i32)Nof_Universe_Object}) Object_Transformed[o] = 1;
  clear_descendant_transforms(root);
  EXPECT_EQ(Object_Transformed[root], 1);
  EXPECT_EQ(Object_Transformed[a], 0);
  EXPECT_EQ(Object_Transformed[a1], 0);
  EXPECT_EQ(Object_Transformed[0], 1);
  EXPECT_EQ(Object_Transformed[1], 1);
  EXPECT_EQ(Object_Transformed[Nof_Universe_Object], 1);
}

TEST_F(Walks, DamagedTreesEnd) {
  i32 root = wb_add_object(1, 1), a = wb_add_object(1, 1);
  wb_link(root, a);
  wb_link(a, root);   // a cycle
  // The loop is left only when the visit limit is reached, so the count is at least that limit and
  // no longer a true size.
  EXPECT_GE(count_subtree_objects(root), MAX_TREE_VISITS);
  clear_descendant_transforms(root);   // returns
  // A child count beyond 12 is held to 12.
  i32 wide = wb_add_object(0, 0);
  for (i32 k = 0; k < MAX_CHILDREN; ++k) Object_Child[wide][k] = static_cast<i16>(a);
  // Cutting the link back to root makes a a leaf again, so each visit to it counts one.
  Object_Nof_Child[a] = 0;
  Object_Nof_Child[wide] = 200;
  // The same child fills all twelve entries and is counted each time: 1 + 12 = 13.
  EXPECT_EQ(count_subtree_objects(wide), 13);
}

}  // namespace
