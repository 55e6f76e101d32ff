// Finding and instancing loaded objects.
#include <gtest/gtest.h>

#include <cstring>

#include "objload_fixture.h"
#include "world/objects.h"
#include "world/objfind.h"
#include "world/pools.h"

namespace {

using objload_test::ObjectFileTest;
using objload_test::write_text;

const char *kModel =
    "9805 3 1\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0 0 0\n100 0 0\n0 100 0\n"
    "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 STANDARD 31 2\n";

class FindObjects : public ObjectFileTest {
 protected:
  // Counts the load messages in the log, which tells a read from disk apart from a copy of a known
  // object.
  static int loads() {
    std::string all = log();
    int n = 0;
    for (size_t at = all.find("loading object"); at != std::string::npos; at = all.find("loading object", at + 1)) n++;
    return n;
  }
};

TEST_F(FindObjects, KnownModelIsCopiedWhateverItsCaseOrExtension) {
  write_text("SHIP1.3do", kModel);
  ASSERT_EQ(find_or_load_object("SHIP1"), 1);
  EXPECT_STREQ(Object_Name[2], "SHIP1");
  // A load fills slot 2 but leaves the counter at 2, so the object can be found by name only after
  // this line. The two copies below raise the counter themselves, from 3 to 5.
  Nof_Universe_Object = 3;   // the caller keeps the new object
  ASSERT_EQ(find_or_load_object("SHIP1.3do"), 1);
  ASSERT_EQ(find_or_load_object("ship1"), 1);
  EXPECT_EQ(Nof_Universe_Object, 5u);
  EXPECT_EQ(loads(), 1);
  EXPECT_EQ(Object_Nof_Face[4], 1);
  // The copy gets its own run of faces instead of sharing the source's.
  EXPECT_NE(Object_First_Face[4], Object_First_Face[2]);
}

TEST_F(FindObjects, UnknownModelLoadsIntoTheFirstFreeSlotEachTime) {
  write_text("rock.3do", kModel);
  u32 c0 = Nof_Universe_Coordinate, f0 = Nof_Universe_Face;
  ASSERT_EQ(find_or_load_object("rock"), 1);
  i32 first = Object_First_Coord[2];
  // Nothing is named like it in the universe yet: read again, fresh runs.
  ASSERT_EQ(find_or_load_object("rock"), 1);
  EXPECT_EQ(Nof_Universe_Object, 2u);
  // A load commits one entry more than the model has, 3 + 1 coordinates and 1 + 1 faces, so the
  // second run starts four coordinates later.
  EXPECT_EQ(Object_First_Coord[2], first + 3 + 1);
  EXPECT_EQ(Nof_Universe_Coordinate, c0 + 2 * (3 + 1));
  EXPECT_EQ(Nof_Universe_Face, f0 + 2 * (1 + 1));
  EXPECT_EQ(loads(), 2);
}

TEST_F(FindObjects, LongNamesAreReadEveryTimeAndFailuresGiveZero) {
  write_text("asteroids.3do", kModel);
  ASSERT_EQ(find_or_load_object("asteroids"), 1);
  // Slot 2 now counts as known, yet its nine-character name was too long to be stored, so the next
  // search cannot match it and reads the file again.
  Nof_Universe_Object = 3;
  ASSERT_EQ(find_or_load_object("asteroids"), 1);
  EXPECT_EQ(loads(), 2);
  u32 c0 = Nof_Universe_Coordinate;
  EXPECT_EQ(find_or_load_object("missing"), 0);
  EXPECT_EQ(Nof_Universe_Coordinate, c0);
  EXPECT_EQ(Nof_Universe_Object, 3u);
}

TEST_F(FindObjects, ModuleStartEmptiesTheWaypoints) {
  Nof_Waypoint = 9;
  init_object_file_module();
  EXPECT_EQ(Nof_Waypoint, 0u);
  end_object_file_module();
}

}  // namespace
