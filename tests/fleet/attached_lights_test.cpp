// Thrusters attached to a ship take the ship's orientation each frame, once
// both are seen large enough.
#include <gtest/gtest.h>

#include "fleet/lights.h"
#include "support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

// Each case after the first breaks just one of the conditions for following: place in the type
// row, on-screen size of the thruster, size of the ship, the link, or presence. A wrong result
// therefore points at one condition. The pair 4 and 3 in ship_size puts the limit between them,
// and 4 is enough.
struct Case {
  const char *what;
  i32 row_entry;       // position of the thruster in its type row
  i32 thruster_size, ship_size;
  bool attached, active, follows;
};

TEST(AttachedLights, ThrustersFromTheFifthOnFollowASeenParent) {
  const Case cases[] = {
      {"attached, both seen", 4, 1, 4, true, true, true},
      {"one of the first four", 3, 1, 4, true, true, false},
      {"thruster not on screen", 4, 0, 4, true, true, false},
      {"ship below four pixels", 4, 1, 3, true, true, false},
      {"no parent", 4, 1, 4, false, true, false},
      {"not present", 4, 1, 4, true, false, false},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    i32 ship = wb_add_object(3, 1);
    i32 thrusters[5];
    // Five thrusters are added so that the row has an entry 4, the first that may follow, as well
    // as an entry 3, which may not.
    for (i32 &t : thrusters) t = wb_add_object(3, 1, 172);
    i32 t = thrusters[c.row_entry];
    build_type_object_lists();
    ASSERT_EQ(Type_Object_List[172].Object[c.row_entry], (u32)t) << c.what;
    if (c.attached) wb_link(ship, t);
    Object_Active[t] = c.active ? 1 : 0;
    Object_Screen_Size[t] = c.thruster_size;
    Object_Screen_Size[ship] = c.ship_size;
    // The two matrices get different numbers, so a copy from the wrong one would show, and the
    // thruster's zeros reveal whether anything was written.
    for (i32 k = 0; k < 9; ++k) {
      Object_Matrix[ship][k] = 100 + k;
      Object_Steer_Matrix[ship][k] = 200 + k;
      Object_Matrix[t][k] = Object_Steer_Matrix[t][k] = 0;
    }
    orient_attached_thrusters();
    for (i32 k = 0; k < 9; ++k) {
      EXPECT_EQ(Object_Matrix[t][k], c.follows ? 100 + k : 0) << c.what;
      EXPECT_EQ(Object_Steer_Matrix[t][k], c.follows ? 200 + k : 0) << c.what;
    }
  }
}

}  // namespace
