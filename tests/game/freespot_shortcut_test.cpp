// The lattice search of find_free_spot skips the obstacles that cannot reach
// its rings and stops a ring once every point is taken: over seeded worlds,
// crowded and sparse, it gives what the plain search over every obstacle and
// every point gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/collisions.h"
#include "game/freespot.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/strategies.h"

namespace {

constexpr i32 SHIP = 16, STATION = 32;

i64 gap(const i32 *p, const i32 *q) {
  return approx_length3(clamp_to_i32((i64)p[0] - q[0]), clamp_to_i32((i64)p[1] - q[1]), clamp_to_i32((i64)p[2] - q[2]));
}

// Every obstacle against every point of every ring.
i32 plain_free_spot(const i32 *centre, i32 *out, i32 object, i32 *grid) {
  const i64 r = Object_Rayon[object];
  const i64 s = 3 * r < 2000 ? 2000 : 3 * r;
  for (i64 ring = 1; ring <= 3; ++ring) {
    const i64 d = ring * s;
    i64 origin[3] = {centre[0] - d, centre[1] - d, centre[2] - d};
    if (origin[1] < r / 2) origin[1] = r / 2;
    auto point = [&](i32 index, i32 *p) {
      p[0] = clamp_to_i32(origin[0] + (index / 9) * d);
      p[1] = clamp_to_i32(origin[1] + (index / 3 % 3) * d);
      p[2] = clamp_to_i32(origin[2] + (index % 3) * d);
    };
    for (i32 index = 0; index < 27; ++index) grid[index] = 0;
    for (u32 o = First_System_Object; o < Nof_Universe_Object; ++o) {
      if ((i32)o == object || !is_spot_obstacle((i32)o)) continue;
      for (i32 index = 0; index < 27; ++index) {
        i32 p[3];
        point(index, p);
        bool taken;
        if (Object_Max_Turn_Angle[o] <= 0) {
          taken = p[0] - s < Object_Box_Max_X[o] && p[0] + s > Object_Box_Min_X[o] && p[1] - s < Object_Box_Max_Y[o] &&
                  p[1] + s > Object_Box_Min_Y[o] && p[2] - s < Object_Box_Max_Z[o] && p[2] + s > Object_Box_Min_Z[o];
        } else {
          const i64 reach = s + 2 * (i64)Object_Rayon[o];
          taken = gap(p, Object_Position[o]) < reach ||
                  (Object_Strategy[o] == STRATEGY_GO_TO_POINT && gap(p, Object_Destination[o]) < reach);
        }
        if (taken) grid[index] = 1;
      }
    }
    i32 chosen = grid[13] == 0 ? 13 : -1;
    for (i32 index = 0; index < 27 && chosen < 0; ++index)
      if (grid[index] == 0) chosen = index;
    if (chosen >= 0) {
      point(chosen, out);
      return 1;
    }
  }
  for (i32 k = 0; k < 3; ++k) out[k] = Object_Position[object][k];
  return 0;
}

// The search against the plain one over the live arrays; the found spot
// becomes the searcher's destination, so the points around it fill up the
// way a crowd sent to one place does.
void search_and_send(const i32 centre[3], i32 searcher, i32 world, i32 call) {
  i32 want[3], got[3], grid[27];
  const i32 expected = plain_free_spot(centre, want, searcher, grid);
  ASSERT_EQ(find_free_spot(centre, got, searcher), expected) << world << " " << call;
  EXPECT_EQ(std::memcmp(want, got, sizeof want), 0) << world << " " << call;
  EXPECT_EQ(std::memcmp(grid, Free_Spot_Grid, sizeof grid), 0) << world << " " << call;
  Object_Strategy[searcher] = STRATEGY_GO_TO_POINT;
  for (i32 k = 0; k < 3; ++k) Object_Destination[searcher][k] = got[k];
}

// One obstacle of a seeded world: a tenth are stations boxed around their
// place, the rest ships; a tenth switched off; going_in_ten in ten on their
// way to a point.
i32 seeded_obstacle(std::mt19937 &rng, std::uniform_int_distribution<i32> &pos, std::uniform_int_distribution<i32> &rad,
                    i32 going_in_ten) {
  std::uniform_int_distribution<i32> pick(0, 9);
  const bool fixed = pick(rng) == 0;
  const i32 o = wb_add_object(1, 0, fixed ? STATION : SHIP);
  Object_Active[o] = pick(rng) != 0;
  const i32 x = pos(rng), y = pos(rng), z = pos(rng), r = rad(rng);
  Write_Position[o][0] = x, Write_Position[o][1] = y, Write_Position[o][2] = z;
  Write_Rayon[o] = r;
  Object_Max_Turn_Angle[o] = fixed ? 0 : 1;
  Object_Box_Min_X[o] = x - r, Object_Box_Max_X[o] = x + r;
  Object_Box_Min_Y[o] = y - r, Object_Box_Max_Y[o] = y + r;
  Object_Box_Min_Z[o] = z - r, Object_Box_Max_Z[o] = z + r;
  Object_Strategy[o] = pick(rng) < going_in_ten ? 29 : 0;
  for (i32 k = 0; k < 3; ++k) Object_Destination[o][k] = pos(rng) / 4;
  return o;
}

TEST(FreeSpotShortcut, SameSpotsAsThePlainSearch) {
  init_object_types();
  std::mt19937 rng(12345);
  for (i32 world = 0; world < 12; ++world) {
    wb_reset_world();
    First_System_Object = 2;
    const i32 spread = world % 3 == 0 ? 8000 : world % 3 == 1 ? 40000 : 2000000000;
    std::uniform_int_distribution<i32> pos(-spread, spread), rad(0, world == 5 ? 60000 : 3000), pick(0, 9);
    for (i32 n = 0; n < 150; ++n) seeded_obstacle(rng, pos, rad, 4);
    for (i32 call = 0; call < 60; ++call) {
      const i32 searcher = 2 + call % 150;
      const i32 centre[3] = {pos(rng) / 8, pos(rng) / 8, pos(rng) / 8};
      ASSERT_NO_FATAL_FAILURE(search_and_send(centre, searcher, world, call));
    }
  }
}

// Between searches the fields that place an obstacle change the way a game
// changes them (moves, orders, units switched on and off, boxes, radii,
// types, the universe's end): each search still sees what the plain search
// over the live arrays sees.
TEST(FreeSpotShortcut, FollowsEveryChangeBetweenSearches) {
  init_object_types();
  std::mt19937 rng(777);
  for (i32 world = 0; world < 6; ++world) {
    wb_reset_world();
    First_System_Object = 2;
    const i32 spread = world % 2 == 0 ? 100000 : 400000;
    std::uniform_int_distribution<i32> pos(-spread, spread), rad(0, 2500), pick(0, 9), change(0, 10);
    std::vector<i32> objects;
    for (i32 n = 0; n < 200; ++n) {
      const bool fixed = pick(rng) == 0;
      i32 o = wb_add_object(1, 0, fixed ? STATION : SHIP);
      objects.push_back(o);
      Object_Active[o] = pick(rng) != 0;
      const i32 x = pos(rng), y = pos(rng), z = pos(rng), r = rad(rng);
      Write_Position[o][0] = x, Write_Position[o][1] = y, Write_Position[o][2] = z;
      Write_Rayon[o] = r;
      Object_Max_Turn_Angle[o] = fixed ? 0 : 1;
      // The box away from the position, so that a change between the two
      // tests moves what blocks.
      const i32 bx = x + pos(rng) / 2;
      Object_Box_Min_X[o] = bx - r, Object_Box_Max_X[o] = bx + r;
      Object_Box_Min_Y[o] = y - r, Object_Box_Max_Y[o] = y + r;
      Object_Box_Min_Z[o] = z - r, Object_Box_Max_Z[o] = z + r;
      Object_Strategy[o] = pick(rng) < 3 ? 29 : 0;
      for (i32 k = 0; k < 3; ++k) Object_Destination[o][k] = pos(rng) / 4;
    }
    const u32 full_end = Nof_Universe_Object;
    i32 last_centre[3] = {0, 0, 0};
    for (i32 call = 0; call < 400; ++call) {
      const i32 o = objects[(size_t)(pick(rng) * 20 + call) % objects.size()];
      const i32 before[3] = {Object_Position[o][0], Object_Position[o][1], Object_Position[o][2]};
      switch (change(rng)) {
        case 0: Object_Active[o] = !Object_Active[o]; break;
        case 1: Write_Position[o][call % 3] += pos(rng); break;
        case 2: Object_Strategy[o] = Object_Strategy[o] == STRATEGY_GO_TO_POINT ? 0 : 29; break;
        case 3: Object_Destination[o][call % 3] = Object_Position[o][call % 3] + pos(rng); break;
        case 4: Write_Rayon[o] = rad(rng) * (pick(rng) == 0 ? 8 : 1); break;
        case 5: Object_Max_Turn_Angle[o] = Object_Max_Turn_Angle[o] > 0 ? 0 : 1; break;
        case 6: {
          const i32 dy = pos(rng);
          Object_Box_Min_Y[o] += dy, Object_Box_Max_Y[o] += dy;
          break;
        }
        case 7: Object_Type_No[o] = Object_Type_No[o] == SHIP ? 7 : SHIP; break;  // a planet never blocks
        case 8: Nof_Universe_Object = Nof_Universe_Object == full_end ? full_end - 50 : full_end; break;
        case 9:  // a whole crowd moved at once, as a step of play moves it
          for (i32 m : objects) Write_Position[m][0] += 500;
          break;
        default: break;
      }
      // Searched where the change was: at the object's position, its box,
      // its destination, or where it stood before a move.
      const i32 searcher = objects[(size_t)(call * 7 + 3) % objects.size()];
      const i32 box[3] = {Object_Box_Min_X[o], Object_Box_Min_Y[o], Object_Box_Min_Z[o]};
      const i32 *near = call % 4 == 0 ? Object_Position[o] : call % 4 == 1 ? Object_Destination[o] : call % 4 == 2 ? box : before;
      i32 centre[3] = {near[0] + pos(rng) / 100, near[1] + pos(rng) / 100, near[2] + pos(rng) / 100};
      // Often a crowd sent to one place: the last point again.
      if (call % 3 != 0)
        for (i32 k = 0; k < 3; ++k) centre[k] = last_centre[k];
      for (i32 k = 0; k < 3; ++k) last_centre[k] = centre[k];
      ASSERT_NO_FATAL_FAILURE(search_and_send(centre, searcher, world, call));
    }
  }
}

// Searches of one lattice one after another: the obstacle that took a point
// last time does not take it when it is the searcher now, or is switched
// off, turned into a planet or gone past the universe's end.
TEST(FreeSpotShortcut, APointTakenLastTimeIsTestedAgain) {
  init_object_types();
  struct Case {
    const char *what;
    i32 change;  // 0 the blocker searches, 1 switched off, 2 a planet, 3 beyond the end, 4 it went away
  };
  const Case cases[] = {{"the blocker searches", 0}, {"switched off", 1}, {"a planet", 2}, {"beyond the end", 3},
                        {"went away", 4}};
  for (const Case &c : cases) {
    wb_reset_world();
    First_System_Object = 2;
    const i32 centre[3] = {50000, 50000, 50000};
    const i32 other = wb_add_object(1, 0, SHIP), blocker = wb_add_object(1, 0, SHIP);
    for (i32 o : {other, blocker}) {
      Object_Active[o] = 1;
      Write_Rayon[o] = 100;
      Object_Max_Turn_Angle[o] = 1;
      Write_Position[o][0] = -900000;
    }
    Object_Strategy[blocker] = STRATEGY_GO_TO_POINT;
    for (i32 k = 0; k < 3; ++k) Object_Destination[blocker][k] = centre[k];
    i32 got[3];
    ASSERT_EQ(find_free_spot(centre, got, other), 1) << c.what;
    ASSERT_EQ(Free_Spot_Grid[13], 1) << c.what;  // the centre is the blocker's goal
    i32 searcher = other;
    if (c.change == 0) searcher = blocker;
    if (c.change == 1) Object_Active[blocker] = 0;
    if (c.change == 2) Object_Type_No[blocker] = 7;
    if (c.change == 3) Nof_Universe_Object = (u32)blocker;
    if (c.change == 4) Object_Strategy[blocker] = STRATEGY_PENDING_ATTACK;
    i32 want[3], grid[27];
    ASSERT_EQ(plain_free_spot(centre, want, searcher, grid), 1) << c.what;
    EXPECT_EQ(std::memcmp(want, centre, sizeof want), 0) << c.what;
    ASSERT_EQ(find_free_spot(centre, got, searcher), 1) << c.what;
    EXPECT_EQ(std::memcmp(got, centre, sizeof got), 0) << c.what;
    EXPECT_EQ(std::memcmp(grid, Free_Spot_Grid, sizeof grid), 0) << c.what;
  }
}

// Runs of sends as the fleets make them: within a run only the searchers
// change (each one's orders, radius or place before its search, its
// destination after), between runs anything does. Every search sees what
// the plain search over the live arrays sees, the first of a run included.
TEST(FreeSpotShortcut, ARunOfSendsSeesWhatThePlainSearchSees) {
  init_object_types();
  std::mt19937 rng(4242);
  for (i32 world = 0; world < 4; ++world) {
    wb_reset_world();
    First_System_Object = 2;
    const i32 spread = world % 2 == 0 ? 30000 : 200000;
    std::uniform_int_distribution<i32> pos(-spread, spread), rad(0, 2500), pick(0, 9);
    std::vector<i32> objects;
    for (i32 n = 0; n < 180; ++n) objects.push_back(seeded_obstacle(rng, pos, rad, 3));
    for (i32 run = 0; run < 12; ++run) {
      // Between runs: moves, orders and switching as play makes them.
      for (i32 n = 0; n < 15; ++n) {
        const i32 o = objects[(size_t)pick(rng) * 17 % objects.size() + (size_t)n % 7];
        Write_Position[o][n % 3] += pos(rng) / 10;
        if (n % 5 == 0) Object_Active[o] = !Object_Active[o];
        if (n % 4 == 0) Object_Strategy[o] = Object_Strategy[o] == STRATEGY_GO_TO_POINT ? 0 : 29;
      }
      const i32 centre[3] = {pos(rng) / 6, pos(rng) / 6, pos(rng) / 6};
      Spot_Search_Run sends;
      for (i32 call = 0; call < 40; ++call) {
        const i32 searcher = objects[(size_t)(run * 31 + call * 7) % objects.size()];
        Object_Strategy[searcher] = STRATEGY_GO_TO_POINT;
        if (call % 5 == 0) Write_Rayon[searcher] = rad(rng);
        if (call % 7 == 0) Write_Position[searcher][0] = centre[0] + pos(rng) / 20;
        if (call % 11 == 0) Object_Active[searcher] = 1;
        ASSERT_NO_FATAL_FAILURE(search_and_send(centre, searcher, world, run * 100 + call));
      }
    }
  }
}

}  // namespace
