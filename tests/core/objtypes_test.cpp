/*
 * These tests pin down the object type tables that init_definition_reader builds: each type's
 * class, its eight attributes, and the mapping between keyword rows and types. The fixture builds
 * the tables again before each test, inside a private directory, so a report made on the way lands
 * in that test's own log. The expected values are written as compact number lists, which expand
 * turns into single numbers. Classes and Attributes collect these in a set to prove that the lists
 * cover 179 different types. The last test goes one step further, from an object's number through
 * Object_Type_No to the attributes of its type.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/objtypes.h"
#include "iolib_fixture.h"
#include "platform/neighbours.h"
#include "support/log_file.h"

namespace {

// "0-15, 20, 22-23" -> the listed numbers.
std::vector<int> expand(const std::string &list) {
  // Items are split at commas, and std::stoi skips the blank that follows one. A dash makes a
  // range with both ends included: "22-23" gives 22 and 23, while "20" has no dash, so b equals a
  // and one number comes out. A negative number cannot be written here, as its sign would be taken
  // for the dash.
  std::vector<int> out;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    size_t dash = item.find('-');
    int a = std::stoi(item.substr(0, dash));
    int b = dash == std::string::npos ? a : std::stoi(item.substr(dash + 1));
    for (int k = a; k <= b; k++) out.push_back(k);
    // Steps over the comma. After the last item this is one past the length, which ends the loop.
    at = end + 1;
  }
  return out;
}

class ObjectTypesTest : public corea_test::TempDirTest {
 protected:
  // The directory has to be entered before the tables are built; otherwise the log of the build
  // would not be the one the tests read.
  void SetUp() override {
    TempDirTest::SetUp();
    init_definition_reader();
  }
};

TEST_F(ObjectTypesTest, StartUpBuildsBothTablesWithoutAReport) {
  // SetUp has already built the tables, so an empty log means that no definition was refused on
  // the way.
  EXPECT_EQ(read_log_file(), "");
  for (int t = 0; t < NOF_OBJECT_TYPE; t++) EXPECT_GE(Object_Type.Class[t], 0) << t;
  for (int r = 0; r < NOF_KEYWORD; r++) EXPECT_GE(Analyze_To_Object_Type[r], -1) << r;
}

TEST_F(ObjectTypesTest, Classes) {
  const struct { int class_no; const char *types; } classes[] = {
    {0, "167"},
    {1, "119"},
    {2, "0-15, 20, 22-23, 28-39, 49, 52, 118, 120-134, 156-158, 166, 168-178"},
    {3, "135-137"},
    {4, "40-48, 50-51, 54, 56-57, 59-60, 62-63, 65-66, 68-69, 71-72, 74-75, 77-78, 80-81, 83-84, 86-87, "
        "89-92, 94, 96-97, 99-100, 102, 104-105, 107-108, 110-111, 113, 115, 117"},
    {5, "138"},
    {6, "16-18, 25, 140-152, 155"},
    {7, "19, 24, 26-27, 53"},
    {8, "21, 139, 153-154"},
    {9, "55, 58, 61, 64, 67, 70, 73, 76, 79, 82, 85, 88, 93, 95, 98, 101, 103, 106, 109, 112, 114, 116"},
    {10, "159-165"},
  };
  // A type listed twice fails at the insert, and a forgotten one leaves the set below 179.
  // Together the two checks show that the class lists split the types without overlap or gap.
  std::set<int> seen;
  for (const auto &c : classes)
    for (int t : expand(c.types)) {
      EXPECT_TRUE(seen.insert(t).second) << t;
      EXPECT_EQ(Object_Type.Class[t], c.class_no) << "type " << t;
      // The table and the function that reads it must agree for types in range; out of range only
      // the function has an answer.
      EXPECT_EQ(object_type_class(t), c.class_no) << "type " << t;
    }
  EXPECT_EQ(seen.size(), 179u);
}

TEST_F(ObjectTypesTest, Attributes) {
  // Collides, Occupies_Space, On_Radar, Attackable, Selectable, Attr9,
  // Takes_Damage, Movable, by the groups of types that share them.
  const struct { int a[8]; const char *types; } groups[] = {
    {{0, 0, 0, 0, 0, 2, 0, 0}, "0, 12, 118-122, 124-130, 132-133, 167-170, 172, 178"},
    {{1, 0, 0, 0, 0, 2, 0, 0}, "1, 58, 61, 64, 67, 70, 73, 76, 79, 88, 95, 98, 101, 103, 106, 112, 114, 116, 157, 159-166"},
    {{1, 0, 0, 0, 0, 2, 1, 1}, "2-4"},
    {{1, 1, 0, 0, 0, 2, 0, 0}, "5, 13-14, 55, 82, 85, 109, 123, 156, 158"},
    {{1, 1, 1, 0, 0, 2, 0, 0}, "6-10, 29"},
    {{0, 0, 1, 0, 0, 2, 0, 0}, "11, 38"},
    {{1, 1, 1, 1, 1, 1, 1, 0}, "15, 20, 22-23, 28, 30-33, 36, 173, 175-176"},
    {{1, 1, 1, 1, 1, 2, 1, 1}, "16-19, 25, 27, 138-155"},
    {{1, 1, 1, 1, 1, 1, 1, 1}, "21, 24, 26, 174, 177"},
    {{1, 1, 1, 1, 1, 2, 1, 0}, "34-35, 134-137"},
    {{1, 0, 1, 0, 0, 2, 0, 0}, "37, 131"},
    {{1, 1, 1, 0, 1, 2, 0, 0}, "39"},
    {{1, 0, 0, 0, 1, 2, 1, 1}, "40-48, 50-52, 54, 56-57, 59-60, 62-63, 65-66, 68-69, 71-72, 74-75, 77-78, 80-81, "
                               "83-84, 86-87, 89-91, 94, 96-97, 99-100, 102, 104-105, 107-108, 110-111, 113, 115, 117"},
    {{1, 0, 0, 0, 1, 2, 1, 0}, "49"},
    {{1, 0, 0, 0, 1, 2, 0, 0}, "53"},
    {{1, 0, 0, 1, 1, 2, 1, 1}, "92"},
    {{1, 1, 0, 1, 1, 2, 1, 1}, "93"},
    {{0, 0, 0, 0, 0, 2, 1, 0}, "171"},
  };
  std::set<int> seen;
  for (const auto &g : groups)
    for (int t : expand(g.types)) {
      EXPECT_TRUE(seen.insert(t).second) << t;
      // The order must follow the columns of the expected rows, since k pairs the two arrays and
      // is the only hint to the attribute in a failure message.
      const i32 got[8] = {Object_Type.Collides[t], Object_Type.Occupies_Space[t], Object_Type.On_Radar[t],
                          Object_Type.Attackable[t], Object_Type.Selectable[t], Object_Type.Attr9[t],
                          Object_Type.Takes_Damage[t], Object_Type.Movable[t]};
      for (int k = 0; k < 8; k++) EXPECT_EQ(got[k], g.a[k]) << "type " << t << " attribute " << k;
    }
  EXPECT_EQ(seen.size(), 179u);
}

TEST_F(ObjectTypesTest, KeywordRowsAndTypes) {
  // LIGHT stands here twice, as row 364 with type 171 and row 305 with type 134, so a name alone
  // does not identify a type. That is why the pairs go by number and the name is checked last.
  const struct { int row, type; const char *name; } pairs[] = {
    {286, 151, "FIGHTER"}, {241, 6, "PLANET 1"}, {364, 171, "LIGHT"}, {305, 134, "LIGHT"},
    {168, 17, "PATROL SHIP"}, {74, 58, "DOOR KEY"}, {77, 48, "DAMAGE MULTIPLIER"}, {238, 0, "STAR"},
    {14, 119, "DIRT IN SPACE"}, {302, 167, "MENU"}, {371, 178, "MAP GRID"}, {81, 34, "COMMUNICATION JAMMER"},
  };
  for (const auto &p : pairs) {
    EXPECT_EQ(keyword_to_object_type(p.row), p.type) << p.row;
    EXPECT_EQ(object_type_to_keyword(p.type), p.row) << p.type;
    EXPECT_STREQ(Object_Type.Name[p.type], p.name) << p.type;
  }
  // Rows that name no type give 245.
  const char *no_type = "0-12, 29, 33-65, 146-166, 170-192, 195-234, 271-272, 303-304, 306-363";
  std::vector<int> rows = expand(no_type);
  for (int r : rows) EXPECT_EQ(keyword_to_object_type(r), NO_OBJECT_TYPE) << r;
  EXPECT_EQ(NO_OBJECT_TYPE, 245);
  // The list holds 193 rows without a type, and 193 + 179 = 372 accounts for every keyword row,
  // provided that no two types share one.
  EXPECT_EQ(rows.size() + 179, 372u);
  // Every type maps to a row and back to itself.
  for (int t = 0; t < NOF_OBJECT_TYPE; t++) EXPECT_EQ(keyword_to_object_type(object_type_to_keyword(t)), t) << t;
}

TEST_F(ObjectTypesTest, ArgumentsOutOfRangeAreAnsweredSafely) {
  // The arguments sit just outside the ranges: rows run from 0 to 371 and types from 0 to 178.
  // Each function has its own answer for a miss: 245 for a type, -1 for a row, -2 for a class and
  // an empty string for a name. Callers cannot test for one common value.
  EXPECT_EQ(keyword_to_object_type(-1), NO_OBJECT_TYPE);
  EXPECT_EQ(keyword_to_object_type(372), NO_OBJECT_TYPE);
  EXPECT_EQ(object_type_to_keyword(179), -1);
  EXPECT_EQ(object_type_to_keyword(NO_OBJECT_TYPE), -1);
  EXPECT_EQ(object_type_class(-1), -2);
  EXPECT_STREQ(object_type_name(500), "");
}

TEST_F(ObjectTypesTest, UndefinedTypesAreReported) {
  // 179 is the first number past the end of the tables, so the definition has to be reported.
  define_object_type(179, "BAD", 2, 0, 0, 0, 0, 0, 2, 0, 0);
  EXPECT_NE(read_log_file().find("Invalid object type 179 "), std::string::npos);
}

TEST_F(ObjectTypesTest, AttributeTestsAnswerForTheObjectsType) {
  Object_Type_No[7] = 151;    // FIGHTER: every attribute, Attr9 2
  Object_Type_No[8] = 92;     // PORTABLE CANNON: attackable, not on radar
  Object_Type_No[9] = 171;    // UNIT_LIGHT: takes damage only
  Object_Type_No[10] = NO_OBJECT_TYPE;
  // An attr9 of 0 appears only where there is no type, because the attribute groups above give
  // every real type 1 or 2. Object 10 exists but holds 245, which lies beyond the type tables,
  // while -1 and 5000 are already out of range as object numbers.
  const struct { int object, space, radar, attackable, selectable, attr9, damage, movable; } cases[] = {
    {7, 1, 1, 1, 1, 2, 1, 1},
    {8, 0, 0, 1, 1, 2, 1, 1},
    {9, 0, 0, 0, 0, 2, 1, 0},
    {10, 0, 0, 0, 0, 0, 0, 0},   // no type: nothing
    {-1, 0, 0, 0, 0, 0, 0, 0},
    {5000, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(object_occupies_space(c.object), c.space) << c.object;
    EXPECT_EQ(object_on_radar(c.object), c.radar) << c.object;
    EXPECT_EQ(object_is_attackable(c.object), c.attackable) << c.object;
    EXPECT_EQ(object_is_selectable(c.object), c.selectable) << c.object;
    EXPECT_EQ(object_attr9(c.object), c.attr9) << c.object;
    EXPECT_EQ(object_takes_damage(c.object), c.damage) << c.object;
    EXPECT_EQ(object_is_movable(c.object), c.movable) << c.object;
  }
}

}  // namespace
