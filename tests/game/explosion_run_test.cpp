// DUEL started as the sim starts it; every object of the mission and a
// hundred weapons and pieces of the system pools burst at once, then 300
// steps through the game frame: the sprites play their frames once and go
// back to their pool, and the sprite pool is whole again for the next blast.
#include <vector>

#include "game/explosions.h"
#include "mission_run.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

constexpr i32 EXPLOSION = 1, DOT_DEBRIS = 2, POLY_DEBRIS = 3, MULTI_DEBRIS = 4;
constexpr i32 FIRST_SPRITE = 4, WEAPON_CLASS = 9;

std::vector<i32> sprites() {
  std::vector<i32> s;
  const Type_Object_Row &list = Type_Object_List[EXPLOSION];
  for (u32 e = FIRST_SPRITE; e < list.Count && e < (u32)TYPE_LIST_ENTRIES; e++) s.push_back((i32)list.Object[e]);
  return s;
}
i32 count_on(const std::vector<i32> &objects) {
  i32 n = 0;
  for (i32 o : objects) n += Object_Active[o] == 1;
  return n;
}

class ExplosionRun : public Mission_Run {};

TEST_F(ExplosionRun, EverySpriteGoesBackToItsPool) {
  ASSERT_NO_FATAL_FAILURE(start("DUEL", 5));
  const std::vector<i32> pool = sprites();
  ASSERT_GE(pool.size(), 60u);
  EXPECT_EQ(count_on(pool), 0) << "the mission starts with its sprites free";

  // A hundred weapons and pieces of the system part, switched on where
  // they stand (the pools lie at the origin, the fleets around it).
  std::vector<i32> extra;
  for (u32 o = 2; o < First_System_Object && extra.size() < 100; o++) {
    const i32 t = Object_Type_No[o];
    const bool piece = t == DOT_DEBRIS || t == POLY_DEBRIS || t == MULTI_DEBRIS;
    if ((Object_Class[o] == WEAPON_CLASS || piece) && Object_Active[o] == 0) extra.push_back((i32)o);
  }
  ASSERT_EQ(extra.size(), 100u);
  std::vector<i32> mission;
  for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
    if (Object_Active[o] == 1) mission.push_back((i32)o);
  ASSERT_GE(mission.size(), 8u) << "six ships, the station and its module, the mine, the asteroid";

  for (i32 o : extra) {
    activate_object_tree(o);
    explode_object(o);
  }
  for (i32 o : mission) explode_object(o);
  for (i32 o : mission) EXPECT_EQ(Object_Active[o], 0) << "object " << o << " burst";
  const i32 burning = count_on(pool);
  EXPECT_GT(burning, 20) << "the blasts took sprites";

  i32 most = burning;
  for (i32 s = 0; s < 300; s++) {
    ASSERT_TRUE(step()) << "step " << s;
    const i32 on = count_on(pool);
    if (on > most) most = on;
  }
  EXPECT_LE(most, (i32)pool.size());
  for (i32 o : pool) EXPECT_EQ(Object_Active[o], 0) << "sprite " << o << " still burning";
  // The next blast finds its sprites again.
  activate_object_tree(mission.front());
  explode_object(mission.front());
  EXPECT_GT(count_on(pool), 0);
}

}  // namespace
