// Which views show the player's own ship.
#include <gtest/gtest.h>

#include "game/gameloop.h"
#include "game/neighbours.h"
#include "support/world_builder.h"
#include "ui/views.h"
#include "world/frame.h"
#include "world/objects.h"

namespace {

TEST(Views, TheOwnShipIsHiddenInTheViewsFromInsideIt) {
  wb_reset_world();
  i32 ship = wb_add_object(3, 1, 6);
  Object_Active[ship] = 1;
  Player_Object = static_cast<u32>(ship);
  struct {
    i32 view;
    u32 shown;
  } cases[] = {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {13, 1}};
  for (const auto &c : cases) {
    Show_Player_Ship = 1 - c.shown;
    Current_View = c.view;
    draw_views(0);
    EXPECT_EQ(Show_Player_Ship, c.shown) << "view " << c.view;
  }
  Player_Object = 0;
  Current_View = 10;
}

}  // namespace
