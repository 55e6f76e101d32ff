// What counts as a unit and as a mobile unit.
#include <gtest/gtest.h>

#include "game/predicates.h"
#include "world/objects.h"

namespace {

TEST(Predicates, UnitsAndMobileUnits) {
  struct {
    u8 klass;
    i32 type, max_speed;
    i16 parent;
    i32 unit, mobile;
  } cases[] = {
      {6, 16, 100, -32768, 1, 1},     // a ship
      {7, 27, 1, -32768, 1, 1},       // a special ship, slowest that moves
      {8, 21, 0, -32768, 1, 0},       // a cannon does not move
      {2, 138, 50, -32768, 1, 1},     // a local teleporter by its type
      {6, 16, 100, 5, 1, 1},          // a part of a unit is a unit
      {2, 31, 100, -32768, 0, 0},     // a building
      {9, 93, 100, -32768, 0, 0},     // a weapon launcher
      {6, 16, -5, -32768, 1, 0},
  };
  const i32 o = 5;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << (int)c.klass << " type " << c.type);
    Object_Class[o] = c.klass;
    Object_Type_No[o] = c.type;
    Object_Max_Speed[o] = c.max_speed;
    Object_Parent[o] = c.parent;
    EXPECT_EQ(is_unit(o), c.unit);
    EXPECT_EQ(is_mobile_unit(o), c.mobile);
  }
  EXPECT_EQ(is_unit(-1), 0);
  EXPECT_EQ(is_unit(MAX_OBJECTS), 0);
}

}  // namespace
