// World files: the layout read back field by field, the header check, the
// header-only mode, and the limits of every count. Files are built byte by
// byte here from the documented layout, not by the game's writer, except
// for the round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objload_fixture.h"
#include "core/lefile.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "world/scene.h"
#include "world/slots.h"
#include "world/worldfile.h"

namespace {

using objload_test::ObjectFileTest;

// Builds world files in memory, saves them and checks what load_world puts into the global tables.
// make_world writes the blocks in file order: header, type lists, coordinates with their light,
// waypoints, faces and object records. Most tests then change a count, a length or a single field
// and expect either a full load or tables left as they were. The last two write a world with
// write_world, reset the tables and load it back.
constexpr size_t TYPE_LISTS_AT = 234;
// The header takes 4 + 4 + 214 + 3 * 4 = 234 bytes. The 179 type lists take 904 bytes each, a
// count and 225 entries, and 234 + 179 * 904 = 162050.
constexpr size_t COORDS_AT = 162050;

// Collects the bytes of a file, low byte first. Each call appends at the end, so the order of the
// calls is the file layout.
struct World_Bytes {
  std::vector<u8> b;
  void u32v(u32 v) {
    u8 p[4];
    put_le_u32(p, v);
    b.insert(b.end(), p, p + 4);
  }
  void u16v(u16 v) {
    b.push_back((u8)v);
    b.push_back((u8)(v >> 8));
  }
  void zeros(size_t n) { b.resize(b.size() + n, 0); }
};

// A default object as a record.
std::vector<u8> default_record() {
  // Object slot 4000 serves as scratch space and is overwritten. It keeps the defaults afterwards,
  // and a later check compares a loaded object with it.
  init_object_defaults(4000);
  std::vector<u8> r(OBJECT_RECORD_SIZE, 0);
  pack_object_record(4000, r.data());
  return r;
}

// A world of n coordinates (coordinate i at (i, 2 i, 3 i), local (-i, ..),
// light (i, i + 1, i + 2)), w waypoints (waypoint i has X = 100 + i), f empty
// faces and objects 2..N-1 as default records.
std::vector<u8> make_world(i32 n, i32 w, i32 f, i32 N, u32 record_size = 1197, i32 first_system = 2) {
  // Counts are written as given, even negative or too large ones, so that the limit checks get
  // real files. A negative count writes no entries, because its loop does not run.
  World_Bytes out;
  out.u32v(0x3F8E147B);
  out.u32v(record_size);
  out.zeros(214);
  out.u32v(1234);   // time limit
  out.u32v((u32)w);
  out.u32v((u32)n);
  // Guards the offset constants: if the blocks written here change, the tests that patch bytes
  // would hit the wrong fields.
  EXPECT_EQ(out.b.size(), TYPE_LISTS_AT);
  for (i32 t = 0; t < 179; t++) {
    out.u32v(t == 7 ? 1 : 0);
    for (i32 k = 0; k < 225; k++) out.u32v(t == 7 && k == 0 ? 2 : 2);
  }
  EXPECT_EQ(out.b.size(), COORDS_AT);
  for (i32 i = 0; i < n; i++)
    for (i32 a = 1; a <= 3; a++) out.u32v((u32)(i * a));
  for (i32 i = 0; i < n; i++)
    for (i32 a = 1; a <= 3; a++) out.u32v((u32)(-i * a));
  for (i32 i = 0; i < n; i++)
    for (i32 a = 0; a < 3; a++) out.u16v((u16)(i + a));
  for (i32 i = 0; i < n; i++) out.u16v(0xBEEF);   // unused tail of the light block
  for (i32 i = 0; i < w; i++) {
    out.u32v((u32)(100 + i));
    // A waypoint record is 32 bytes: X and 28 bytes of zeros.
    out.zeros(28);
  }
  out.u32v((u32)f);
  out.u32v((u32)N);
  // A negative face count must not reach the multiplication, where the unsigned conversion would
  // turn it into a huge size.
  out.zeros((size_t)(f > 0 ? f : 0) * 159);
  out.u32v((u32)first_system);
  std::vector<u8> r = default_record();
  // Objects start at number 2, so the file holds N - 2 records and N = 2 means none.
  for (i32 o = 2; o < N; o++) out.b.insert(out.b.end(), r.begin(), r.end());
  return out.b;
}

void save(const std::string &name, const std::vector<u8> &bytes) {
  // Binary mode keeps bytes that look like line ends unchanged, so the offsets used in the tests
  // stay right.
  FILE *f = fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Lays known values in the counts and in the first coordinate before a load. Tests that run
// several cases call SetUp again for each, because a successful load replaces the marks.
class WorldFileTest : public ObjectFileTest {
 protected:
  void SetUp() override {
    ObjectFileTest::SetUp();
    // Marks that show whether a refused load touched the universe.
    Time_Limit = -7;
    Nof_Waypoint = 3;
    Nof_Universe_Coordinate = 77;
    Nof_Universe_Face = 55;
    Nof_Universe_Object = 9;
    First_System_Object = 5;
    Universe_Coordinate[0][0] = 4242;
  }
  // The values here must match those in SetUp. One changed value means that a load wrote to the
  // tables before it had checked the whole file.
  void expect_untouched() {
    EXPECT_EQ(Time_Limit, -7);
    EXPECT_EQ(Nof_Waypoint, 3u);
    EXPECT_EQ(Nof_Universe_Coordinate, 77u);
    EXPECT_EQ(Nof_Universe_Face, 55u);
    EXPECT_EQ(Nof_Universe_Object, 9u);
    EXPECT_EQ(First_System_Object, 5u);
    EXPECT_EQ(Universe_Coordinate[0][0], 4242);
  }
};

TEST_F(WorldFileTest, FieldsLandInTheirTables) {
  // The first system object equals the object count here, which the loader accepts.
  save("w.WOR", make_world(3, 2, 2, 3, 1197, 3));
  ASSERT_EQ(load_world("w", 1), 1);
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_EQ(Time_Limit, 1234);
  EXPECT_EQ(Nof_Waypoint, 2u);
  EXPECT_EQ(Nof_Universe_Coordinate, 3u);
  EXPECT_EQ(Nof_Universe_Face, 2u);
  EXPECT_EQ(Nof_Universe_Object, 3u);
  EXPECT_EQ(First_System_Object, 3u);
  EXPECT_EQ(Type_Object_List[7].Count, 1u);
  EXPECT_EQ(Universe_Coordinate[2][0], 2);
  EXPECT_EQ(Universe_Coordinate[2][2], 6);
  // Local values are -i * a, so the second one of coordinate 2 is -4.
  EXPECT_EQ(Local_Coordinate[2][1], -4);
  // Light of coordinate i from bytes 6 i .. 6 i + 5 of the block; the unused
  // tail is skipped, so the waypoints after it read right.
  EXPECT_EQ(Coordinate_Light[2][0], 2);
  EXPECT_EQ(Coordinate_Light[2][2], 4);
  EXPECT_EQ(Waypoint[0].X, 100);
  EXPECT_EQ(Waypoint[1].X, 101);
  EXPECT_EQ(Object_Type_No[2], Object_Type_No[4000]);
}

TEST_F(WorldFileTest, NoCoordinatesMeansTheWaypointsFollowTheTypeLists) {
  save("w.WOR", make_world(0, 1, 0, 2));
  // The name is given with its extension here and without it elsewhere. Both must lead to the same
  // file.
  ASSERT_EQ(load_world("w.wor", 1), 1);
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_EQ(Nof_Universe_Coordinate, 0u);
  EXPECT_EQ(Waypoint[0].X, 100);
  EXPECT_EQ(Nof_Universe_Object, 2u);
  // With no coordinates to store, entry 0 still holds its mark.
  EXPECT_EQ(Universe_Coordinate[0][0], 4242);
}

TEST_F(WorldFileTest, WrongHeaderIsRefusedWithTheWorldMessage) {
  // The record size in the header is 1196 where the loader expects 1197.
  save("bad.WOR", make_world(1, 0, 0, 2, 1196));
  EXPECT_EQ(load_world("bad", 1), 0);
  EXPECT_TRUE(logged("The world file 'bad.WOR' is damaged or of an unknown kind."));
  // A wrong header gives the result 0 and leaves Quit_Flag alone, unlike damage found further on
  // in the file.
  EXPECT_EQ(Quit_Flag, 0);
  expect_untouched();
  std::vector<u8> bytes = make_world(1, 0, 0, 2);
  // Flipping one bit of the first header word is enough for a refusal.
  bytes[0] ^= 1;
  save("bad.WOR", bytes);
  EXPECT_EQ(load_world("bad", 1), 0);
  expect_untouched();
  EXPECT_EQ(load_world("missing", 1), 0);
}

TEST_F(WorldFileTest, HeaderOnlyModeChangesNothing) {
  // 5000 objects are over the limit and would fail a full load. With modes 0 and 2 the file
  // passes, so the counts are not judged there.
  save("w.WOR", make_world(2, 0, 0, 5000));
  EXPECT_EQ(load_world("w", 0), 1);
  EXPECT_EQ(load_world("w", 2), 1);
  EXPECT_EQ(Quit_Flag, 0);
  expect_untouched();
}

struct Limit_Case {
  i32 n, w, f, N;
  const char *message;   // null: loads
};

TEST_F(WorldFileTest, CountsAtAndPastTheirLimits) {
  // Each count is tried at its largest accepted value, one above it and below zero, with the other
  // counts kept small so that only one rule can fail.
  const Limit_Case cases[] = {
      {48999, 0, 0, 2, nullptr},
      {49000, 0, 0, 2, "Too many coordinates in wor..."},
      {-1, 0, 0, 2, "Bad coordinate count in wor..."},
      {0, 672, 0, 2, nullptr},
      {0, 673, 0, 2, "Too many waypoints in wor..."},
      {0, -5, 0, 2, "Bad waypoint count in wor..."},
      {0, 0, 40999, 2, nullptr},
      {0, 0, 41000, 2, "Too many faces in wor..."},
      {0, 0, -1, 2, "Bad face count in wor..."},
      {0, 0, 0, 4999, nullptr},
      {0, 0, 0, 5000, "Too many objects in wor..."},
      {0, 0, 0, -3, "Bad object count in wor..."},
  };
  for (const Limit_Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.w << " " << c.f << " " << c.N);
    SetUp();
    save("w.WOR", make_world(c.n, c.w, c.f, c.N));
    // The result is 1 even for a refused world, because the header was good. Callers have to look
    // at Quit_Flag to learn that the contents failed.
    EXPECT_EQ(load_world("w", 1), 1);
    if (c.message) {
      EXPECT_EQ(Quit_Flag, 1);
      EXPECT_TRUE(logged(c.message));
      expect_untouched();
    } else {
      EXPECT_EQ(Quit_Flag, 0);
      EXPECT_EQ(Nof_Universe_Coordinate, (u32)c.n);
      EXPECT_EQ(Nof_Waypoint, (u32)c.w);
      EXPECT_EQ(Nof_Universe_Face, (u32)c.f);
      EXPECT_EQ(Nof_Universe_Object, (u32)c.N);
    }
    // Cleared so that a failure in this case is not taken for one in the next.
    Quit_Flag = 0;
  }
}

TEST_F(WorldFileTest, ShortFilesAndBadContentsAreRefusedWhole) {
  // Three coordinates, one waypoint, two faces and two object records, so each block has something
  // to cut or damage.
  std::vector<u8> good = make_world(3, 1, 2, 4);
  // Cut inside each block: type lists, coordinates, faces, the last record.
  for (size_t cut : {size_t(140), size_t(300), COORDS_AT + 20, good.size() - 1197 - 4 - 10, good.size() - 1}) {
    SCOPED_TRACE(cut);
    SetUp();
    save("w.WOR", std::vector<u8>(good.begin(), good.begin() + (long)cut));
    // Even one missing byte at the very end refuses the whole file, and nothing read before it may
    // stay in the tables.
    EXPECT_EQ(load_world("w", 1), 1);
    EXPECT_EQ(Quit_Flag, 1);
    EXPECT_TRUE(logged("World file too short..."));
    expect_untouched();
  }
  // Each entry spoils one field of a good file. In list 3 the count is set to 226, past its 225
  // entries, and then the second entry to 5000; that list is empty, so unused entries are checked
  // too. Corner 49000 is the first past the pool, first object 9 lies beyond the count of 4, and
  // type 179 follows the last type, 178.
  struct Damage {
    size_t at;
    u32 value;
    const char *message;
  } damages[] = {
      {TYPE_LISTS_AT + 904 * 3, 226, "Bad type list in wor..."},
      {TYPE_LISTS_AT + 904 * 3 + 8, 5000, "Bad type list in wor..."},
      {good.size() - 2 * 1197 - 4 - 2 * 159, 49000, "Bad face in wor..."},   // first corner of face 0
      {good.size() - 2 * 1197 - 4, 9, "Bad first object in wor..."},
      {good.size() - 1197 + (size_t)object_field_offset("Object_Type_No"), 179, "Bad object in wor..."},
  };
  for (const Damage &d : damages) {
    SCOPED_TRACE(d.message);
    SetUp();
    std::vector<u8> bytes = good;
    put_le_u32(bytes.data() + d.at, d.value);
    save("w.WOR", bytes);
    EXPECT_EQ(load_world("w", 1), 1);
    EXPECT_EQ(Quit_Flag, 1);
    EXPECT_TRUE(logged(d.message));
    expect_untouched();
  }
}

TEST_F(WorldFileTest, FaceColoursGoToTheScreenLayout) {
  std::vector<u8> bytes = make_world(0, 0, 2, 2);
  // Color and Base_Color of face 1 = 0x7FFF in the file layout.
  const size_t face1 = bytes.size() - 4 - 159;
  // Only the two colours are set. 0x7FFF is 31 in each of three 5-bit fields at bits 10, 5 and 0.
  Face probe{};
  probe.Color = 0x7FFF;
  probe.Base_Color = 0x7FFF;
  u8 rec[159];
  pack_face_record(&probe, rec);
  memcpy(bytes.data() + face1, rec, 159);
  save("w.WOR", bytes);
  // The layout has to be set before the load, which converts the colours as it stores them. With
  // shifts 11, 6 and 0 the result is 0xFFDF.
  set_layout(11, 6, 0);
  ASSERT_EQ(load_world("w", 1), 1);
  EXPECT_EQ(Universe_Face[1].Color, (u16)(31 << 11 | 31 << 6 | 31));
  EXPECT_EQ(Universe_Face[1].Base_Color, (u16)(31 << 11 | 31 << 6 | 31));
  // This is the layout of the file itself, so the same file now loads with its colours unchanged.
  set_layout(10, 5, 0);
  ASSERT_EQ(load_world("w", 1), 1);
  EXPECT_EQ(Universe_Face[1].Color, 0x7FFF);
}

TEST_F(WorldFileTest, WrittenWorldReadsBackTheSame) {
  wb_reset_world();
  // The screen layout differs from the file's, so the colours have to survive a conversion on
  // writing and another on reading.
  set_layout(11, 6, 0);
  i32 a = wb_add_object(4, 2, 10);
  i32 b = wb_add_object(3, 1, 5);
  wb_set_coord(b, 1, 7, -8, 9);
  wb_link(a, b);
  snprintf(Object_Name[a], 9, "SHIPA");
  Universe_Face[Object_First_Face[a]].Color = (u16)(3 << 11 | 4 << 6 | 5);
  Coordinate_Light[Object_First_Coord[b] + 1][2] = 300;
  Nof_Waypoint = 2;
  Waypoint[1] = Waypoint_Record{1, 2, 3, 4, 5, 6, 7, 8};
  First_System_Object = (u32)b;
  Time_Limit = 99;
  // The lists are built from the finished objects before writing, so that the file carries them as
  // they are now.
  build_type_object_lists();
  ASSERT_EQ(write_world("out.WOR"), 1);
  const u32 n = Nof_Universe_Coordinate, f = Nof_Universe_Face;
  std::string bytes = objload_test::read_text("out.WOR");
  // Each coordinate takes 12 + 12 + 8 = 32 bytes and each waypoint 32. The 8 holds the face and
  // object counts, the 4 the first system object, and two records of 1197 follow.
  EXPECT_EQ(bytes.size(), COORDS_AT + 32 * n + 32 * 2 + 8 + 159 * f + 4 + 1197 * 2);

  // Copied before the reset, which empties the tables the loaded values are compared with.
  std::vector<i32> coords(&Universe_Coordinate[0][0], &Universe_Coordinate[0][0] + 3 * n);
  const u32 type5 = Type_Object_List[5].Count;
  wb_reset_world();
  // The waypoints are cleared by hand as well, so that a match afterwards has to come from the
  // file.
  Nof_Waypoint = 0;
  Waypoint[1] = Waypoint_Record{};
  ASSERT_EQ(load_world("out", 1), 1);
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_EQ(Nof_Universe_Object, 4u);
  EXPECT_EQ(Nof_Universe_Coordinate, n);
  EXPECT_EQ(Nof_Universe_Face, f);
  EXPECT_EQ(First_System_Object, (u32)b);
  EXPECT_EQ(Time_Limit, 99);
  EXPECT_STREQ(Object_Name[a], "SHIPA");
  EXPECT_EQ(Object_Type_No[b], 5);
  EXPECT_EQ(Object_Parent[b], a);
  EXPECT_EQ(Type_Object_List[5].Count, type5);
  EXPECT_EQ(std::vector<i32>(&Universe_Coordinate[0][0], &Universe_Coordinate[0][0] + 3 * n), coords);
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[b] + 1][2], 300);
  EXPECT_EQ(Universe_Face[Object_First_Face[a]].Color, (u16)(3 << 11 | 4 << 6 | 5));
  EXPECT_EQ(Universe_Face[Object_First_Face[a]].Coord[1], (u32)Object_First_Coord[a] + 1);
  EXPECT_EQ(Waypoint[1].Yaw, 7);
  EXPECT_EQ(Waypoint[1].Speed_Cap, 8);
}

}  // namespace

namespace {

// A scene compiled to a world and loaded back: the same objects,
// coordinates, faces and waypoints.
TEST_F(WorldFileTest, SceneCompiledToAWorldLoadsBackTheSame) {
  // The keyword reader has to be ready before load_scene can read a definition.
  init_definition_reader();
  register_definition_keywords();
  // The model is copied next to the scene file, where the scene refers to it by its bare name.
  objload_test::write_text("cube.3do", objload_test::read_text(KV_TEST_DATA_DIR "/../../data/game/cube.3do"));
  objload_test::write_text("s.3d",
                           "9610\nTIME_LIMIT=4000\n"
                           "OBJECT=cube TYPE=SUN TRANSLATE=10 20 30\n"
                           "OBJECT=cube PARENT=-1 TRANSLATE=15 20 30\n"
                           "OBJECT=cube WAYPOINTS=AROUND_OBJECT=1 USE=3 ROTATE=0 0 SPEED=9\n");
  wb_reset_world();
  load_scene("s", 1);
  // Three OBJECT lines and the numbers 0 and 1 before them make 5.
  ASSERT_EQ(Nof_Universe_Object, 5u);
  const u32 n = Nof_Universe_Coordinate, f = Nof_Universe_Face, w = Nof_Waypoint;
  std::vector<i32> world(&Universe_Coordinate[0][0], &Universe_Coordinate[0][0] + 3 * n);
  std::vector<i32> local(&Local_Coordinate[0][0], &Local_Coordinate[0][0] + 3 * n);
  std::vector<u8> faces((size_t)f * 159), waypoints((size_t)w * 32), records((size_t)3 * 1197);
  // Comparing packed records as bytes covers every field a record stores, without naming the
  // fields one by one.
  for (u32 i = 0; i < f; i++) pack_face_record(&Universe_Face[i], faces.data() + 159 * i);
  for (u32 i = 0; i < w; i++) pack_waypoint_record(&Waypoint[i], waypoints.data() + 32 * i);
  for (i32 o = 2; o < 5; o++) pack_object_record(o, records.data() + 1197 * (o - 2));
  ASSERT_EQ(write_world("s.WOR"), 1);

  wb_reset_world();
  ASSERT_EQ(load_world("s", 1), 1);
  EXPECT_EQ(Quit_Flag, 0);
  ASSERT_EQ(Nof_Universe_Object, 5u);
  ASSERT_EQ(Nof_Universe_Coordinate, n);
  ASSERT_EQ(Nof_Universe_Face, f);
  ASSERT_EQ(Nof_Waypoint, w);
  EXPECT_EQ(Time_Limit, 4000);
  EXPECT_EQ(std::vector<i32>(&Universe_Coordinate[0][0], &Universe_Coordinate[0][0] + 3 * n), world);
  EXPECT_EQ(std::vector<i32>(&Local_Coordinate[0][0], &Local_Coordinate[0][0] + 3 * n), local);
  std::vector<u8> again(faces.size());
  for (u32 i = 0; i < f; i++) pack_face_record(&Universe_Face[i], again.data() + 159 * i);
  EXPECT_EQ(again, faces);
  // The buffer is used again at a new size and filled with zeros, so no bytes of the faces are
  // left in it.
  again.assign(waypoints.size(), 0);
  for (u32 i = 0; i < w; i++) pack_waypoint_record(&Waypoint[i], again.data() + 32 * i);
  EXPECT_EQ(again, waypoints);
  again.assign(records.size(), 0);
  for (i32 o = 2; o < 5; o++) pack_object_record(o, again.data() + 1197 * (o - 2));
  EXPECT_EQ(again, records);
  // PARENT=-1 counts back from the object itself, so object 3 hangs under object 2.
  EXPECT_EQ(Object_Parent[3], 2);
  EXPECT_EQ(Object_Type_No[2], 5);
}

}  // namespace
