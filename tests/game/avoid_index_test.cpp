// The look-ahead's index of obstacles changes nothing: seeded worlds of
// small ships around large hulls with faces are changed between look-aheads
// as a step changes them (ships moved a little and across cells, radii,
// the list reordered, shortened, given an object twice or a number beyond
// the objects), and every look-ahead is made twice, through the index and
// by the plain loops, with the same random draws: every result and
// everything a look-ahead writes must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/avoid.h"
#include "game/collisions.h"
#include "game/gameloop.h"
#include "game/steering.h"
#include "platform/startup.h"
#include "support/random_script.h"
#include "support/trig_tables.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {

constexpr i32 SPREAD = 60000;
// Where the world is centred on x: at 0, or across 2^29, beyond which the
// index scans its cells in 64 bits, so ships and queries pass between the
// two scans as they move.
i32 Centre_X = 0;

i32 rnd(i32 lo, i32 hi) { return random_between_generator(lo, hi); }

i32 add_ship(i32 r) {
  i32 o = wb_add_object(1, 0, 16);
  Object_Class[o] = 6;
  Object_Active[o] = 1;
  Write_Rayon[o] = r;
  Object_Fleet_No[o] = static_cast<u8>(rnd(0, 2));
  Object_Max_Speed[o] = rnd(0, 4) == 0 ? 0 : 1500;
  Object_Max_Turn_Angle[o] = rnd(0, 4) == 0 ? 0 : 100;
  Object_Speed[o] = rnd(0, 9) == 0 ? rnd(-300, 0) : rnd(50, 2200);
  Object_Type_No[o] = rnd(0, 9) == 0 ? 27 : (rnd(0, 19) == 0 ? 29 : 16);
  for (i32 k = 0; k < 3; ++k) Write_Position[o][k] = Object_Previous_Position[o][k] = rnd(-SPREAD, SPREAD);
  Write_Position[o][0] = Object_Previous_Position[o][0] += Centre_X;
  Object_Yaw[o] = rnd(0, 16383);
  Object_Pitch[o] = rnd(0, 16383);
  Object_Desired_Yaw[o] = add_angles(Object_Yaw[o], rnd(-3000, 3000));
  Object_Desired_Pitch[o] = add_angles(Object_Pitch[o], rnd(-3000, 3000));
  build_rotation_matrix(Object_Matrix[o], Object_Pitch[o], Object_Yaw[o], 0);
  Object_Avoid_A[o] = static_cast<u8>(rnd(0, 7));
  Object_Avoid_B[o] = static_cast<u8>(rnd(0, 7));
  return o;
}

// A hull of radius 12,000: a cube of half-side 8,000 with its six faces,
// fixed or turning.
i32 add_hull(bool turning) {
  i32 o = wb_add_object(8, 6, 32);
  Object_Class[o] = 2;
  Object_Active[o] = 1;
  Write_Rayon[o] = 12000;
  for (i32 k = 0; k < 3; ++k) Write_Position[o][k] = rnd(-SPREAD, SPREAD);
  Write_Position[o][0] += Centre_X;
  wb_make_cube(o, 8000);
  if (turning) {
    Object_Max_Turn_Angle[o] = 100;
    Object_Max_Speed[o] = 200;
    for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = Object_Steer_Matrix[o][k] = Identity_Matrix[k];
  }
  return o;
}

// What one look-ahead leaves.
struct Outcome {
  i32 result, moving, point_yaw, point_pitch, nearest, avoid_a, avoid_b, yaw, pitch;
  u8 grid[7][7];
  i32 probe[6], view[12], hit[3];
  bool operator==(const Outcome &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

constexpr i32 UNSET = 0x5a5a5a5;

Outcome look(i32 o, i32 all, i32 ignore, i32 index, u32 seed) {
  const u8 a = Object_Avoid_A[o], b = Object_Avoid_B[o];
  const i32 yaw = Object_Desired_Yaw[o], pitch = Object_Desired_Pitch[o];
  Point_Yaw = Point_Pitch = Nearest_Hit_Distance = UNSET;
  for (i32 k = 0; k < 3; ++k) {
    Write_Position[0][k] = Object_Previous_Position[0][k] = Hit_Point[k] = UNSET;
    Shot_View_Start[k] = Shot_View_End[k] = Shot_View_Delta[k] = Shot_Delta[k] = UNSET;
  }
  Look_Ahead_Index = index;
  random_seed(seed);
  Outcome out{};
  out.result = find_free_direction(o, all, ignore);
  Look_Ahead_Index = 1;
  out.moving = Avoid_Moving_Count;
  out.point_yaw = Point_Yaw;
  out.point_pitch = Point_Pitch;
  out.nearest = Nearest_Hit_Distance;
  out.avoid_a = Object_Avoid_A[o];
  out.avoid_b = Object_Avoid_B[o];
  out.yaw = Object_Desired_Yaw[o];
  out.pitch = Object_Desired_Pitch[o];
  std::memcpy(out.grid, Avoid_Grid, sizeof out.grid);
  for (i32 k = 0; k < 3; ++k) {
    out.probe[k] = Object_Position[0][k];
    out.probe[3 + k] = Object_Previous_Position[0][k];
    out.view[k] = Shot_View_Start[k];
    out.view[3 + k] = Shot_View_End[k];
    out.view[6 + k] = Shot_View_Delta[k];
    out.view[9 + k] = Shot_Delta[k];
    out.hit[k] = Hit_Point[k];
  }
  if (index == 0) {   // the second run starts where the first did
    Object_Avoid_A[o] = a;
    Object_Avoid_B[o] = b;
    Object_Desired_Yaw[o] = yaw;
    Object_Desired_Pitch[o] = pitch;
  }
  return out;
}

// Changes the world between rounds as a step would.
void change(std::vector<i32> &ships, u32 round) {
  const i32 n = static_cast<i32>(ships.size());
  const i32 moves = round % 5 == 0 ? 120 : rnd(0, 30);   // sometimes beyond what is followed
  for (i32 m = 0; m < moves; ++m) {
    i32 s = ships[rnd(0, n - 1)];
    const i32 step = rnd(0, 3) == 0 ? 20000 : 1500;   // across cells or within one
    for (i32 k = 0; k < 3; ++k) Write_Position[s][k] += rnd(-step, step);
  }
  if (round % 7 == 3) Write_Rayon[ships[rnd(0, n - 1)]] = rnd(100, 6000);   // may become large
  if (round % 9 == 4) {
    // Whole tables put back as a saved state is: ships swap places (the x
    // order changes) and radii, the writes noted only as a whole.
    for (i32 m = 0; m < 20; ++m) {
      const i32 a = ships[rnd(0, n - 1)], b = ships[rnd(0, n - 1)];
      for (i32 k = 0; k < 3; ++k) std::swap(Object_Position_Store[a][k], Object_Position_Store[b][k]);
      std::swap(Object_Rayon_Store[a], Object_Rayon_Store[b]);
    }
    Moved_Objects.note_all();
    Resized_Objects.note_all();
  }
  if (round % 11 == 5) std::swap(Collision_Candidate[rnd(0, 9)], Collision_Candidate[rnd(10, 19)]);
  if (round % 13 == 6 && Nof_Collision_Candidate > 40) --Nof_Collision_Candidate;
  if (round % 17 == 8) Collision_Candidate[rnd(0, 5)] = static_cast<u32>(MAX_OBJECTS + rnd(0, 100));
  if (round % 19 == 9) Collision_Candidate[Nof_Collision_Candidate++] = Collision_Candidate[rnd(0, 30)];
  if (round % 23 == 10) Collision_Candidate[rnd(0, 30)] = static_cast<u32>(ships[rnd(0, n - 1)]);
  ++Collision_Candidate_Stamp;   // as a builder of the list would
  ::Setup[SETUP_SMALL_OBSTACLE_PASS] = round % 29 == 14 ? 0 : 1;
  ::Setup[SETUP_LARGE_OBSTACLE_PASS] = round % 31 == 15 ? 0 : 1;
}

// An empty world with the real turn tables, the generator seeded, no
// player's ship and no candidate; set-up entry 9 (the look-ahead's probes)
// as given.
void start_look_world(u32 seed, i32 probes) {
  init_object_types();
  build_real_trig_tables();
  wb_reset_world();
  random_seed(seed);
  Player_Object = 0;
  Nof_Collision_Candidate = 0;
  ++Collision_Candidate_Stamp;
  ::Setup[SETUP_SMALL_OBSTACLE_PASS] = 1;
  ::Setup[SETUP_LARGE_OBSTACLE_PASS] = probes;
}

TEST(AvoidIndex, SeededWorldsLookAheadAsThePlainLoops) {
  init_object_types();
  build_real_trig_tables();
  // every: every ship is listed, so the list is one run of consecutive
  // objects, which the index compares without a copy.
  const struct {
    u32 seed;
    i32 centre_x;
    bool every;
  } runs[] = {{1, 0, false}, {7, 0, false}, {42, 0, false}, {5, 1 << 29, false}, {11, -(1 << 29), false}, {9, 0, true}};
  for (auto [seed, centre_x, every] : runs) {
    Centre_X = centre_x;
    wb_reset_world();
    clear_random_script();
    random_seed(seed);
    Player_Object = 0;
    GamLogic = 1;
    Nof_Collision_Candidate = 0;
    std::vector<i32> ships;
    for (i32 h = 0; h < 6; ++h) Collision_Candidate[Nof_Collision_Candidate++] = static_cast<u32>(add_hull(h % 2 == 1));
    for (i32 s = 0; s < 300; ++s) {
      i32 o = add_ship(rnd(0, 9) == 0 ? 4900 : rnd(150, 1800));
      ships.push_back(o);
      if (s % 40 == 7) wb_link(ships[s - 1], o);   // a child of the ship before
      if (every || rnd(0, 9) != 0) Collision_Candidate[Nof_Collision_Candidate++] = static_cast<u32>(o);
    }
    ++Collision_Candidate_Stamp;
    // Clusters straddling cell borders: most look-aheads find obstacles.
    for (i32 s = 0; s < 100; ++s)
      for (i32 k = 0; k < 3; ++k) Write_Position[ships[s]][k] = (k == 0 && Centre_X ? Centre_X : 16384) + rnd(-4000, 4000);
    // Ships heading for a hull from beyond its radius: the probes find it
    // far ahead.
    for (i32 s = 100; s < 160; ++s) {
      const i32 o = ships[s], hull = static_cast<i32>(Collision_Candidate[s % 6]), d = rnd(13000, 30000);
      for (i32 k = 0; k < 3; ++k)
        Write_Position[o][k] = Object_Position[hull][k] - static_cast<i32>((i64)Object_Matrix[o][3 * k + 2] * d >> 30);
    }
    i32 compared = 0, found = 0, probed = 0;
    for (u32 round = 0; round < 60; ++round) {
      change(ships, round);
      for (i32 i = 0; i < 60; ++i) {
        const i32 o = ships[rnd(0, static_cast<i32>(ships.size()) - 1)];
        const i32 all = rnd(0, 3) == 0 ? 0 : 1, ignore = rnd(0, 2) == 0 ? ships[rnd(0, 299)] : -1;
        const u32 draws = seed * 100000 + round * 100 + static_cast<u32>(i);
        const Outcome plain = look(o, all, ignore, 0, draws);
        const Outcome fast = look(o, all, ignore, 1, draws);
        ASSERT_TRUE(plain == fast) << "seed " << seed << " round " << round << " ship " << o << ": result "
                                   << plain.result << " / " << fast.result << ", moving " << plain.moving << " / "
                                   << fast.moving;
        ++compared;
        found += plain.result > 0;
        probed += plain.hit[0] != UNSET;   // a probe met a hull's face
        // A ship moved between two look-aheads of one step.
        if (i % 3 == 0) Write_Position[o][2] += rnd(-3000, 3000);
      }
    }
    EXPECT_EQ(compared, 3600);
    EXPECT_GT(probed, 100) << "seed " << seed << ": too few probes met a hull";
    EXPECT_GT(found, 300) << "seed " << seed << ": too few look-aheads found obstacles to show anything";
  }
}

// The list edited in place, its length kept: a ship's only obstacle, ahead
// of it in a list of consecutive objects, replaced by a far ship, by a
// number beyond the objects or by a copy of another entry; and a far ship
// listed again in its place. Each look-ahead is made through the index
// right after the edit and must find what the plain loops find.
TEST(AvoidIndex, ListEditedInPlaceIsFollowed) {
  start_look_world(4, 1);
  GamLogic = 1;
  Centre_X = 0;
  std::vector<i32> ships;
  for (i32 s = 0; s < 64; ++s) ships.push_back(add_ship(500));
  for (i32 s : ships) {
    Object_Type_No[s] = 16;
    Object_Max_Speed[s] = 1500;
    Object_Max_Turn_Angle[s] = 100;
    Object_Speed[s] = 500;
    Object_Parent[s] = -1;
    for (i32 k = 0; k < 3; ++k) Write_Position[s][k] = 100000 + 40000 * s * (k + 1);   // far apart
  }
  const i32 o = ships[10], near = ships[20], far = ships[40];
  Object_Speed[o] = 1000;
  Object_Yaw[o] = Object_Pitch[o] = 0;
  build_rotation_matrix(Object_Matrix[o], 0, 0, 0);
  for (i32 k = 0; k < 3; ++k) Write_Position[near][k] = Object_Position[o][k];
  Write_Position[near][2] += 4000;   // straight ahead
  const struct {
    const char *edit;
    u32 put;
  } edits[] = {{"a far ship", static_cast<u32>(far)},
               {"a number beyond the objects", static_cast<u32>(MAX_OBJECTS + 7)},
               {"another entry again", static_cast<u32>(ships[3])},
               {"the obstacle back", static_cast<u32>(near)}};
  Nof_Collision_Candidate = 0;
  for (i32 s : ships) Collision_Candidate[Nof_Collision_Candidate++] = static_cast<u32>(s);
  ++Collision_Candidate_Stamp;
  const u32 slot = 20;
  ASSERT_EQ(Collision_Candidate[slot], static_cast<u32>(near));
  EXPECT_EQ(look(o, 1, -1, 1, 1).moving, 1);   // the index sees the obstacle
  for (auto [edit, put] : edits) {
    Collision_Candidate[slot] = put;
    ++Collision_Candidate_Stamp;
    const Outcome fast = look(o, 1, -1, 1, 2), plain = look(o, 1, -1, 0, 2);
    EXPECT_TRUE(plain == fast) << edit << ": moving " << plain.moving << " / " << fast.moving;
    EXPECT_EQ(plain.moving, put == static_cast<u32>(near) ? 1 : 0) << edit;
  }
}

// Positions at the two ends of the i32 range are 2^32 apart less a little,
// which 32-bit arithmetic would wrap to a little: a ship there with an
// ordinary look-ahead finds nothing on the far side, through the index as
// without it, and still finds the obstacle on its own side.
TEST(AvoidIndex, OppositeEndsOfTheRangeAreFarApart) {
  start_look_world(6, 1);
  Centre_X = 0;
  const i32 o = add_ship(500), wrapped = add_ship(500), beside = add_ship(500);
  for (i32 s : {o, wrapped, beside}) {
    Object_Type_No[s] = 16;
    Object_Max_Speed[s] = 1500;
    Object_Max_Turn_Angle[s] = 100;
    Object_Speed[s] = 1000;
    Object_Parent[s] = -1;
    Object_Fleet_No[s] = static_cast<u8>(s == o ? 0 : 1);
    Collision_Candidate[Nof_Collision_Candidate++] = static_cast<u32>(s);
  }
  const i32 place[3][3] = {{INT32_MIN + 1000, INT32_MIN + 1000, INT32_MIN + 1000},
                           {INT32_MAX - 1000, INT32_MAX - 1000, INT32_MAX - 1000},
                           {INT32_MIN + 1000, INT32_MIN + 1000, INT32_MIN + 5000}};
  const i32 ships[3] = {o, wrapped, beside};
  for (i32 s = 0; s < 3; ++s)
    for (i32 k = 0; k < 3; ++k) Write_Position[ships[s]][k] = place[s][k];
  for (bool with_beside : {false, true}) {
    Nof_Collision_Candidate = with_beside ? 3 : 2;
    ++Collision_Candidate_Stamp;
    const Outcome plain = look(o, 1, -1, 0, 3), fast = look(o, 1, -1, 1, 3);
    EXPECT_TRUE(plain == fast) << "beside " << with_beside;
    EXPECT_EQ(plain.moving, with_beside ? 1 : 0);
  }
}

// Offsets beyond the i32 range: the distance is approx_length3's of the
// clamped components, which saturates, so a ship whose look-ahead reaches
// that far finds the obstacle, through the index and without it.
TEST(AvoidIndex, OffsetsBeyondTheI32RangeMeasuredAsClamped) {
  start_look_world(3, 0);
  const i32 o = add_ship(500), c = add_ship(500);
  Object_Type_No[o] = Object_Type_No[c] = 16;
  Object_Fleet_No[o] = 0;
  Object_Fleet_No[c] = 1;
  Object_Max_Speed[c] = 1500;
  Object_Max_Turn_Angle[c] = 100;
  Object_Speed[c] = 1;
  Object_Speed[o] = 145000000;   // looks 4.35e9 ahead
  const i32 from[3] = {INT32_MIN + 100, -1000000000, 0}, to[3] = {INT32_MAX - 100, 1000000000, 0};
  for (i32 k = 0; k < 3; ++k) {
    Write_Position[o][k] = from[k];
    Write_Position[c][k] = to[k];
  }
  Collision_Candidate[Nof_Collision_Candidate++] = static_cast<u32>(o);
  Collision_Candidate[Nof_Collision_Candidate++] = static_cast<u32>(c);
  const i64 look = 30 * (i64)Object_Speed[o] + 2 * 500;
  const i64 dx = (i64)to[0] - from[0], dy = (i64)to[1] - from[1];
  ASSERT_LE(dx, look);   // within reach on every axis
  const i64 measured = approx_length3(clamp_to_i32(dx), clamp_to_i32(dy), 0);
  ASSERT_LE(measured - 1000, look);   // found as measured ...
  ASSERT_GT(dx + dy / 2 - 1000, look);   // ... not as the unclamped offset would be
  for (i32 index : {0, 1}) {
    Look_Ahead_Index = index;
    find_free_direction(o, 1, -1);
    EXPECT_EQ(Avoid_Moving_Count, 1) << "index " << index;
  }
  Look_Ahead_Index = 1;
}

}  // namespace
