// Object slots: defaults, type lists, trimming, the four copies and the
// universe reset.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/fixed.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "support/world_builder.h"
#include "world/d3ddraw.h"
#include "world/frame.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/scene.h"
#include "world/sort.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"
#include "world/walks.h"

namespace {

// Exercises the life of object slots: filling with defaults, listing by type, trimming, copying
// into a slot, appending a duplicate, copying a tree and resetting the universe. Objects share
// global pools of coordinates and faces; each owns a run in both, followed by one extra entry for
// its colour average, which explains the "+ 1" in the expected numbers. Objects appended after a
// reset start at number 2. The tests build small worlds, call one operation, and check the copied
// fields, the rebased corner indices and the pool counters. Refused operations must leave their
// target as it was.
class Slots : public ::testing::Test {
 protected:
  void SetUp() override { wb_reset_world(); }
};

// Writes the value low byte first, count times in a row. Shifting a negative value keeps its sign
// bits, so -32768 in two bytes becomes 00 80.
void put(std::vector<u8> &r, i32 offset, i32 width, i64 value, i32 count = 1) {
  for (i32 n = 0; n < count; ++n)
    for (i32 k = 0; k < width; ++k) r[offset + n * width + k] = static_cast<u8>(value >> (8 * k));
}

TEST_F(Slots, FreshSlotHoldsTheDefaultsAndZeroElsewhere) {
  // Every byte of the slot is non-zero before the defaults go in, so a field that
  // init_object_defaults forgets keeps its 0x5A and shows up at its offset.
  std::vector<u8> junk(OBJECT_RECORD_SIZE, 0x5A);
  unpack_object_record(30, junk.data());
  init_object_defaults(30);

  // The defaulted object as a record, built from the default table at the
  // record's offsets; every other byte 0.
  std::vector<u8> e(OBJECT_RECORD_SIZE, 0);
  put(e, 482, 2, -32768);          // parent: root
  put(e, 233, 1, 4);               // shading
  put(e, 235, 1, 3);               // light rendering
  put(e, 221, 2, 256, 3);          // base ambient
  put(e, 227, 2, 256, 3);          // ambient
  put(e, 712, 1, 1, 3);            // radar visible, targetable, hittable
  put(e, 735, 1, 1);               // fleet
  put(e, 744, 1, 2);               // class
  put(e, 740, 4, 10);              // type
  put(e, 737, 1, 255, 2);          // unit no, unit type
  put(e, 878, 1, 2);               // combat mode
  put(e, 879, 1, 50);              // acceptable damage
  put(e, 882, 1, 3, 2);            // avoid a, b
  put(e, 884, 4, 1000, 2);         // max energy, energy
  put(e, 908, 1, 5);               // regeneration
  put(e, 621, 2, 36, 4);           // weapon delays
  put(e, 605, 4, 100000, 4);       // weapon ranges
  // A matrix is nine 4-byte entries, so a step of 16 bytes goes from one diagonal entry to the
  // next: 1030, 1046, 1062. The second matrix starts 36 bytes after the first.
  for (i32 k = 0; k < 3; ++k) {
    put(e, 1030 + 16 * k, 4, 0x40000000);   // matrix diagonal
    put(e, 1066 + 16 * k, 4, 0x40000000);   // steer matrix diagonal
  }
  put(e, 1130, 4, 12288);
  put(e, 1134, 4, 4096);
  put(e, 1142, 4, 16383);
  put(e, 1150, 4, 0x80000001);     // no lowest y
  put(e, 1157, 1, 99);             // no engine sound
  put(e, 1158, 2, 2000);
  put(e, 1160, 4, 2000);
  put(e, 1164, 2, 1000);
  put(e, 1166, 1, 2);              // to ignore
  put(e, 285, 4, 1000, 2);         // generated delays
  put(e, 293, 4, 1, 2);            // generated quantities
  put(e, 257, 4, 1);               // at once
  put(e, 321, 4, 0x3fffffff, 2);   // life times
  put(e, 345, 4, 100, 4);          // coordinate scales
  put(e, 581, 4, 100, 3);          // scale
  put(e, 433, 4, 100, 3);
  put(e, 445, 4, 100, 3);
  // Gives 0, 91, 182, 273 and 364 in five consecutive 4-byte fields.
  for (i32 k = 0; k < 5; ++k) put(e, 531 + 4 * k, 4, 91 * k);
  put(e, 551, 2, 100, 15);
  put(e, 667, 4, 100);             // upgrade value
  put(e, 671, 4, 100);             // reserved, also 100
  put(e, 880, 1, 16);              // no fleet task

  std::vector<u8> packed(OBJECT_RECORD_SIZE, 0);
  pack_object_record(30, packed.data());
  // EXPECT lets the loop run on, so one failure lists all the bytes that differ rather than just
  // the first.
  for (i32 k = 0; k < OBJECT_RECORD_SIZE; ++k) EXPECT_EQ(packed[k], e[k]) << "byte " << k;
  EXPECT_STREQ(Object_Name[30], "");
  EXPECT_EQ(Object_Active[30], 0);
  EXPECT_EQ(Object_Task[30], 16);
}

TEST_F(Slots, TypeListsFollowObjectOrderWithTheirSpecialRows) {
  i32 a = wb_add_object(1, 1, 38);    // hologram race pole goes with the race poles
  i32 b = wb_add_object(1, 1, 37);
  i32 c = wb_add_object(1, 1, 0);
  i32 d = wb_add_object(1, 1, 126);
  wb_add_object(1, 1, 130);
  wb_add_object(1, 1, 134);
  i32 g = wb_add_object(1, 1, 38);
  Type_Object_List[0].Count = 500;    // the star count: the rebuild clears it
  build_type_object_lists();
  // Two objects of type 38 and one of type 37 share row 37 in object order, and row 38 stays
  // empty.
  EXPECT_EQ(Type_Object_List[37].Count, 3u);
  EXPECT_EQ(Type_Object_List[37].Object[0], (u32)a);
  EXPECT_EQ(Type_Object_List[37].Object[1], (u32)b);
  EXPECT_EQ(Type_Object_List[37].Object[2], (u32)g);
  // The first entry past the count holds the filler 2, so an entry of 2 does not by itself mean
  // that object 2 is listed; only the count tells.
  EXPECT_EQ(Type_Object_List[37].Object[3], 2u);
  EXPECT_EQ(Type_Object_List[38].Count, 0u);
  // Objects of these four types exist in this world, yet their rows stay at zero.
  for (i32 t : {0, 126, 130, 134}) EXPECT_EQ(Type_Object_List[t].Count, 0u) << t;
  (void)c;
  (void)d;
  // No object has type 5, so the whole row must be filler.
  for (u32 e : Type_Object_List[5].Object) ASSERT_EQ(e, 2u);
}

TEST_F(Slots, TypeListRowKeepsItsFirst225) {
  for (i32 k = 0; k < 230; ++k) wb_add_object(0, 0, 20);
  build_type_object_lists();
  // A row has room for 225 entries. The last five of the 230 objects are left out without
  // disturbing the earlier ones, so the row ends with object 226.
  EXPECT_EQ(Type_Object_List[20].Count, 225u);
  EXPECT_EQ(Type_Object_List[20].Object[0], 2u);
  EXPECT_EQ(Type_Object_List[20].Object[224], 2u + 224);
}

TEST_F(Slots, TrimCutsBackToTheLastDebrisObject) {
  build_type_object_lists();
  // No object is listed under type 2, so the trim has nothing to keep and falls back to the empty
  // world, whatever the count says.
  Nof_Universe_Object = 40;
  trim_object_world();
  EXPECT_EQ(Nof_Universe_Object, 0u);
  EXPECT_EQ(First_System_Object, 0u);
  EXPECT_EQ(Nof_Universe_Coordinate, 12u);
  EXPECT_EQ(Nof_Universe_Face, 1u);

  wb_reset_world();
  wb_add_object(3, 2, 2);
  i32 last_base = wb_add_object(5, 4, 2);
  wb_add_object(7, 6, 20);
  // The lists must be rebuilt before trimming, since the trim finds the last object to keep
  // through them.
  build_type_object_lists();
  trim_object_world();
  EXPECT_EQ(Nof_Universe_Object, (u32)last_base + 1);
  EXPECT_EQ(First_System_Object, (u32)last_base + 1);
  // The two kept objects take 3 + 1 and 5 + 1 coordinates, which makes 22. The third object, of
  // type 20, comes after them and its runs are given back.
  EXPECT_EQ(Nof_Universe_Coordinate, 12u + 4 + 6);
  EXPECT_EQ(Nof_Universe_Face, 1u + 3 + 5);
}

// Three objects in a row: the middle one's room is the distance to the
// next object's runs minus the colour-average entry.
struct Room_Case {
  // Size of the source object; expected is 1 when the copy must fit and 0 when it must be refused.
  i32 coords, faces;
  i32 expected;
};

TEST_F(Slots, CopyToChecksTheDestinationsRoom) {
  const Room_Case cases[] = {
      {6, 4, 1},   // exactly the slot's own size: fits
      {7, 4, 0},   // one coordinate more than the room
      {6, 5, 0},   // one face more than the room
      {2, 1, 1},
  };
  for (const Room_Case &rc : cases) {
    wb_reset_world();
    i32 source = wb_add_object(rc.coords, rc.faces);
    i32 slot = wb_add_object(6, 4);
    // Bounds the slot's room: its coordinates start 7 after the slot's own, and less the
    // colour-average entry that leaves 6.
    wb_add_object(1, 1);
    // A marker that survives only when the copy is refused; a successful copy brings the source's
    // 1000.
    Object_Energy[slot] = 77;
    i32 result = copy_object_to(slot, source);
    // The call returns the slot number on success and 0 on refusal.
    EXPECT_EQ(result, rc.expected ? slot : 0) << rc.coords << "," << rc.faces;
    EXPECT_EQ(Object_Energy[slot], rc.expected ? 1000 : 77);
    EXPECT_EQ(Object_Nof_Coord[slot], rc.expected ? rc.coords : 6);
  }
}

TEST_F(Slots, CopyIntoTheLastObjectStaysInsideThePools) {
  i32 source = wb_add_object(100, 10);
  i32 last = wb_add_object(1, 1);
  // No object follows the last one, so the end of the pool sets the limit instead of a neighbour's
  // run.
  Object_First_Coord[last] = MAX_COORDINATES - 50;   // 100 coordinates cannot follow
  Object_Energy[source] = 5;
  EXPECT_EQ(copy_object_to(last, source), 0);
  // The last object's own energy is still there; the source's 5 did not arrive.
  EXPECT_EQ(Object_Energy[last], 1000);
  Object_First_Coord[last] = MAX_COORDINATES - 101;  // exactly room for 100 and one more
  EXPECT_EQ(copy_object_to(last, source), last);
}

TEST_F(Slots, SlotCopyMovesFaceCornersAndKeepsItsOwnRuns) {
  // Moves the pool's start away from 12 so that source and destination indices are easy to tell
  // apart: the source's run begins at 100 and the destination's at 104.
  Nof_Universe_Coordinate = 100;
  i32 source = wb_add_object(3, 1);
  ASSERT_EQ(Object_First_Coord[source], 100);
  wb_set_coord(source, 1, 5, 6, 7);
  std::strcpy(Object_Name[source], "SHIP.3DO");
  Write_Position[source][0] = 500;
  Object_Yaw[source] = 1000;
  Object_Scale[source][1] = 300;
  Object_Energy[source] = 321;
  i32 dest = wb_add_object(3, 1);
  // A waypoint run of the destination's own, which the copy must not replace with the source's.
  Object_Nof_Waypoint[dest] = 2;
  Object_First_Waypoint[dest] = 10;
  Object_Last_Waypoint[dest] = 11;
  Object_Current_Waypoint[dest] = 10;
  i32 dest_coord = Object_First_Coord[dest], dest_face = Object_First_Face[dest];

  ASSERT_EQ(copy_object_slot(dest, source), dest);
  const Face &f = Universe_Face[dest_face];
  // Corner indices point into the shared pool, so they must be moved by the distance between the
  // runs: 100, 101, 102 become 104, 105, 106. Left unchanged, the copy would be drawn with the
  // source's coordinates.
  EXPECT_EQ(f.Coord[0], (u32)dest_coord);
  EXPECT_EQ(f.Coord[1], (u32)dest_coord + 1);
  EXPECT_EQ(f.Coord[2], (u32)dest_coord + 2);
  EXPECT_EQ(f.Owner, dest);
  EXPECT_EQ(Universe_Face[dest_face + 1].Owner, dest);   // the colour-average face came too
  EXPECT_EQ(Universe_Coordinate[dest_coord + 1][2], 7);
  EXPECT_EQ(Object_First_Coord[dest], dest_coord);
  EXPECT_EQ(Object_First_Waypoint[dest], 10);
  EXPECT_EQ(Object_Nof_Waypoint[dest], 2);
  EXPECT_EQ(Object_Energy[dest], 321);
  // The copy's name loses its extension while the source keeps its own.
  EXPECT_STREQ(Object_Name[dest], "SHIP");
  EXPECT_STREQ(Object_Name[source], "SHIP.3DO");
  // Position, angles and scale go back to their defaults, while properties such as energy come
  // from the source.
  EXPECT_EQ(Object_Position[dest][0], 0);
  EXPECT_EQ(Object_Yaw[dest], 0);
  EXPECT_EQ(Object_Scale[dest][1], 100);
  EXPECT_EQ(Object_Copies[dest], 1);
}

TEST_F(Slots, DuplicateAppendsANewInstance) {
  i32 source = wb_add_object(4, 2);
  wb_set_coord(source, 3, 9, 8, 7);
  std::strcpy(Object_Name[source], "ROCK.3DO");
  Write_Position[source][2] = 1234;
  // Taken before the call because the new runs must begin exactly where the pools ended.
  u32 coords = Nof_Universe_Coordinate, faces = Nof_Universe_Face;
  i32 o = duplicate_object(source);
  ASSERT_EQ(o, source + 1);
  EXPECT_EQ(Nof_Universe_Object, (u32)o + 1);
  EXPECT_EQ(Object_First_Coord[o], (i32)coords);
  EXPECT_EQ(Object_First_Face[o], (i32)faces);
  EXPECT_EQ(Nof_Universe_Coordinate, coords + 4 + 1);
  EXPECT_EQ(Nof_Universe_Face, faces + 2 + 1);
  EXPECT_EQ(Universe_Coordinate[coords + 3][0], 9);
  EXPECT_EQ(Universe_Face[faces].Owner, o);
  EXPECT_EQ(Universe_Face[faces].Coord[0], coords);
  // The colour-average face comes right after the copied faces. It has one side, and its only
  // corner is the extra coordinate after the object's four.
  const Face &average = Universe_Face[faces + 2];
  EXPECT_EQ(average.Nof_Sides, 1);
  EXPECT_EQ(average.Visible_Sides, 1);
  EXPECT_EQ(average.Coord[0], coords + 4);
  EXPECT_EQ(average.Owner, o);
  EXPECT_STREQ(Object_Name[o], "ROCK");
  EXPECT_EQ(Object_Position[o][2], 1234);   // keeps its place, unlike a slot copy
  EXPECT_EQ(Object_Active[o], 1);
}

TEST_F(Slots, DuplicateIntoAnEmptiedWorldStartsAtObjectTwo) {
  wb_add_object(1, 1);
  wb_add_object(1, 1);
  i32 source = wb_add_object(2, 1);
  Object_Energy[source] = 9;
  // Only the object count is cleared; the source's slot and runs keep their data and can still be
  // copied.
  Nof_Universe_Object = 0;
  u32 coords = Nof_Universe_Coordinate;
  // Numbers 0 and 1 are never handed out here, so the count jumps from 0 to 3.
  EXPECT_EQ(duplicate_object(source), 2);
  EXPECT_EQ(Nof_Universe_Object, 3u);
  EXPECT_EQ(Object_Energy[2], 9);
  // The coordinate counter was not cleared, so the new run still goes after the old ones.
  EXPECT_EQ(Object_First_Coord[2], (i32)coords);
}

TEST_F(Slots, DuplicateIsRefusedWhenThePoolsAreFull) {
  i32 source = wb_add_object(4, 2);
  // The first count that is refused; with 4997 the duplicate still goes in and takes that number.
  Nof_Universe_Object = 4998;
  u32 coords = Nof_Universe_Coordinate, faces = Nof_Universe_Face;
  EXPECT_EQ(duplicate_object(source), -1);
  EXPECT_EQ(Nof_Universe_Object, 4998u);
  EXPECT_EQ(Nof_Universe_Coordinate, coords);
  EXPECT_EQ(Nof_Universe_Face, faces);
  Nof_Universe_Object = 4997;
  EXPECT_EQ(duplicate_object(source), 4997);

  Nof_Universe_Object = 100;
  // 48994 + 4 + 1 = 48999, and reaching the limit is already refused. Object and face counts are
  // low here, so this pool alone decides.
  Nof_Universe_Coordinate = 48999 - 5;   // + 4 + 1 reaches the limit
  EXPECT_EQ(duplicate_object(source), -1);
  Nof_Universe_Coordinate = 1000;
  // The same edge for faces: 40996 + 2 + 1 = 40999.
  Nof_Universe_Face = 40999 - 3;
  EXPECT_EQ(duplicate_object(source), -1);
  EXPECT_EQ(Nof_Universe_Object, 100u);
}

// root -> (c1 -> c1a), c2, each with its own geometry.
struct Tree : Slots {
  i32 root, c1, c1a, c2;
  void SetUp() override {
    Slots::SetUp();
    root = wb_add_object(4, 2);
    c1 = wb_add_object(3, 1);
    c1a = wb_add_object(5, 3);
    c2 = wb_add_object(2, 2);
    wb_link(root, c1);
    wb_link(c1, c1a);
    wb_link(root, c2);
    // Marks the grandchild so that its copy can be recognised at its new number.
    Object_Energy[c1a] = 42;
  }
};

TEST_F(Tree, CopyLaysTheTreeOutDepthFirst) {
  i32 dest = 100;
  // The copy begins its runs where the destination slot already points, so these must be set
  // before the call.
  Object_First_Coord[dest] = 20000;
  Object_First_Face[dest] = 10000;
  ASSERT_EQ(copy_object_tree(dest, root), 1);
  EXPECT_EQ(Object_Parent[dest], -32768);
  ASSERT_EQ(Object_Nof_Child[dest], 2);
  // Depth first means that c1 is followed by its own child, so the root's second child lands at
  // dest + 3 and not at dest + 2.
  EXPECT_EQ(Object_Child[dest][0], dest + 1);
  EXPECT_EQ(Object_Child[dest][1], dest + 3);
  EXPECT_EQ(Object_Parent[dest + 1], dest);
  ASSERT_EQ(Object_Nof_Child[dest + 1], 1);
  EXPECT_EQ(Object_Child[dest + 1][0], dest + 2);
  EXPECT_EQ(Object_Parent[dest + 2], dest + 1);
  EXPECT_EQ(Object_Energy[dest + 2], 42);
  EXPECT_EQ(Object_Parent[dest + 3], dest);
  // Runs follow each other, each with its colour-average entry.
  EXPECT_EQ(Object_First_Coord[dest + 1], 20000 + 5);
  EXPECT_EQ(Object_First_Coord[dest + 2], 20000 + 5 + 4);
  // Each step adds an object's coordinates and one more: 4 + 1 for the root, 3 + 1 for c1 and 5 +
  // 1 for c1a.
  EXPECT_EQ(Object_First_Coord[dest + 3], 20000 + 5 + 4 + 6);
  EXPECT_EQ(Object_First_Face[dest + 3], 10000 + 3 + 2 + 4);
  // After the copy the cursors stand just past the last object and its runs.
  EXPECT_EQ(Copy_Next_Object, dest + 4);
  EXPECT_EQ(Copy_Next_Coord, 20000 + count_subtree_coords(root));
  EXPECT_EQ(Copy_Next_Face, 10000 + count_subtree_faces(root));
  EXPECT_EQ(Universe_Face[10000 + 3].Owner, dest + 1);
  EXPECT_EQ(Universe_Face[10000 + 3].Coord[0], 20000u + 5);
}

TEST_F(Tree, CopyThatWouldPassTheTablesChangesNothing) {
  struct Case {
    i32 dest, first_coord, first_face;
  } cases[] = {
      {4996, 20000, 10000},                 // four slots from 4996 reach 4999
      {100, MAX_COORDINATES - 17, 10000},   // the tree needs 18 coordinates
      {100, 20000, MAX_FACES - 11},         // and 12 faces
  };
  for (const Case &c : cases) {
    Object_First_Coord[c.dest] = c.first_coord;
    Object_First_Face[c.dest] = c.first_face;
    Object_Energy[c.dest] = 7;
    EXPECT_EQ(copy_object_tree(c.dest, root), 0) << c.dest;
    // Room is checked for the whole tree before anything is written, so a refusal cannot leave
    // half a tree behind.
    EXPECT_EQ(Object_Energy[c.dest], 7);
    EXPECT_EQ(Object_Nof_Child[c.dest], 0);
  }
  // Four slots from 4995 end at 4998, the highest number a tree copy may use.
  Object_First_Coord[4995] = 20000;
  Object_First_Face[4995] = 10000;
  EXPECT_EQ(copy_object_tree(4995, root), 1);   // up to 4998
}

TEST_F(Tree, CopyOfACycleIsRefused) {
  // Makes the root a child of its own grandchild, so a walk down the children would never come to
  // an end.
  wb_link(c1a, root);
  Object_First_Coord[100] = 20000;
  Object_First_Face[100] = 10000;
  EXPECT_EQ(copy_object_tree(100, root), 0);
  EXPECT_EQ(Object_Nof_Child[100], 0);
}

TEST_F(Slots, RadiusIsTheFarthestCoordinateAndAtLeastOne) {
  i32 empty = wb_add_object(0, 0);
  compute_object_radius(empty);
  // An object without coordinates still gets a radius of 1, never 0.
  EXPECT_EQ(Object_Rayon[empty], 1);
  i32 o = wb_add_object(3, 1);
  wb_set_coord(o, 0, 0, 0, 0);
  wb_set_coord(o, 1, 3, 4, 0);
  wb_set_coord(o, 2, 0, -30, 40);
  compute_object_radius(o);
  // The point (0, -30, 40) lies at the square root of 900 + 1600, which is 50; the point (3, 4, 0)
  // is only 5 away.
  EXPECT_EQ(Object_Rayon[o], 50);
  EXPECT_EQ(Object_Original_Rayon[o], 50);
}

TEST_F(Slots, GeometryClearAndOwners) {
  i32 o = wb_add_object(3, 2);
  i32 c = Object_First_Coord[o], f = Object_First_Face[o];
  Coordinate_Light[c][1] = 9;
  Universe_Face[f].Color = 5;
  clear_object_geometry(o, 1, 2);
  EXPECT_EQ(Coordinate_Light[c][1], 256);
  // A count of 1 clears two coordinates, the object's own and the extra one after it; the third
  // keeps its x of 2.
  EXPECT_EQ(Universe_Coordinate[c + 1][0], 0);
  EXPECT_EQ(Universe_Coordinate[c + 2][0], 2);   // beyond the count asked
  EXPECT_EQ(Universe_Face[f].Color, 0);
  EXPECT_EQ(Universe_Face[f].Brightness, 256);
  EXPECT_EQ(Universe_Face[f].Owner, o);
  Universe_Face[f + 1].Owner = 0;
  Universe_Face[f + 2].Owner = 0;
  set_face_owners(o);
  EXPECT_EQ(Universe_Face[f + 1].Owner, o);
  EXPECT_EQ(Universe_Face[f + 2].Owner, 0);   // the colour-average face is not its run
}

TEST(UniverseReset, EmptiesTheUniverse) {
  // The trigonometric tables, in a folder of this test's own.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/kv_world_reset_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const char *name : {"cos6.bin", "atan6.bin"}) {
    std::ifstream in(std::string(KV_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in && out) << name;
    out << in.rdbuf();
  }
  // The tables are looked up in the working folder, so the process must be inside it when the
  // universe is reset.
  ASSERT_EQ(change_working_folder(dir), 0);
  wb_reset_world();
  wb_add_object(5, 5);
  ::Setup[3] = 9;
  Universe_Face[7].Color = 1234;
  Object_Energy[4999] = 1;
  Camera_Matrix[1] = 5;
  View_Offset_Matrix[2] = 5;
  strcpy(Scene_Mission_Title, "Old mission");
  strcpy(Scene_Fleet_Title[15], "Old fleet");
  // Many of the dirtied entries are the last of their arrays, so a reset that stops one short is
  // noticed.
  Face_Draw_List[40999] = &Universe_Face[3];
  Face_Draw_Depth[0] = 77;
  Nof_Face_Draw = 9;
  Visible_Object_List[4999] = 12;
  Nof_Visible_Object = 3;
  Vertex_Rhw[48999] = 0.5f;
  View_Distance = 70;
  Yaw_Offset = Pitch_Offset = 100;
  reset_universe();
  // Goes back before the folder is deleted and before the checks, so a failing check cannot leave
  // later tests in a folder that is gone.
  EXPECT_EQ(change_working_folder(cwd), 0);
  std::filesystem::remove_all(dir);

  // The leading colons are needed: inside a test body the plain name would find a member of the
  // gtest base class instead of the global array.
  for (i32 v : ::Setup) EXPECT_EQ(v, 0);
  EXPECT_EQ(Nof_Universe_Object, 0u);
  EXPECT_EQ(Nof_Universe_Face, 1u);
  EXPECT_EQ(Nof_Universe_Coordinate, 12u);
  EXPECT_EQ(Universe_Face[7].Color, 0);
  // An emptied face is not all zero: its reduced size starts at 32.
  EXPECT_EQ(Universe_Face[7].Reduced_Size, 32);
  EXPECT_EQ(Object_Energy[4999], 1000);
  EXPECT_EQ(Object_Parent[0], -32768);
  for (i32 k = 0; k < 9; ++k) {
    // Indices 0, 4 and 8 are the diagonal, where 0x40000000 stands for one.
    EXPECT_EQ(Identity_Matrix[k], k % 4 == 0 ? 0x40000000 : 0);
    EXPECT_EQ(Camera_Matrix[k], Identity_Matrix[k]);
    EXPECT_EQ(View_Matrix[k], Identity_Matrix[k]);
    EXPECT_EQ(View_Offset_Matrix[k], Identity_Matrix[k]);
  }
  // The frame's draw lists and the scene's titles start empty.
  EXPECT_STREQ(Scene_Mission_Title, "");
  EXPECT_STREQ(Scene_Fleet_Title[15], "");
  EXPECT_EQ(Face_Draw_List[40999], nullptr);
  EXPECT_EQ(Face_Draw_Depth[0], 0);
  EXPECT_EQ(Nof_Face_Draw, 0);
  EXPECT_EQ(Visible_Object_List[4999], 0);
  EXPECT_EQ(Nof_Visible_Object, 0);
  EXPECT_EQ(Vertex_Rhw[48999], 0.0f);
  EXPECT_EQ(View_Distance, 4);
  EXPECT_EQ(Yaw_Offset, 0);
  EXPECT_EQ(Pitch_Offset, 0);
  // 1500 growing by 0.65 % a step in single precision, then 1,500,000.
  EXPECT_EQ(Distance_Table[0], 1500);
  // 1500 x 1.0065 = 1509.75, and the fraction is cut off, not rounded. Growth continues from the
  // uncut value, which gives 1519.56 next.
  EXPECT_EQ(Distance_Table[1], 1509);
  EXPECT_EQ(Distance_Table[2], 1519);
  EXPECT_EQ(Distance_Table[3], 1529);
  EXPECT_EQ(Distance_Table[4], 1539);
  // Volatile forces each product to be stored as a 32-bit float. Extra precision kept in a
  // register could otherwise drift from the table over 999 entries.
  volatile f32 d = 1500.0f;
  for (i32 k = 0; k < 999; ++k) {
    ASSERT_EQ(Distance_Table[k], (i32)d) << k;
    d = d * 1.0065f;
  }
  // The last entry is set apart from the growth, which is why the loop stops at index 998.
  EXPECT_EQ(Distance_Table[999], 1500000);
}

}  // namespace
