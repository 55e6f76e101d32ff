// The grid of candidate boxes changes nothing: seeded worlds run 200 steps
// through the plain loops and through the grid, and every object record and
// every reported call must come out the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/collisions.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/zones.h"
#include "sound/channels.h"
#include "support/random_script.h"
#include "support/recorder.h"
#include "support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {

i32 place(i32 type, u8 klass, i32 r, const i32 *at, i32 spread) {
  i32 o = wb_add_object(8, 6, type);
  Object_Class[o] = klass;
  Object_Active[o] = 1;
  Write_Rayon[o] = r;
  Object_Takes_Damage[o] = static_cast<u8>(object_takes_damage(o));
  for (i32 k = 0; k < 3; ++k)
    Write_Position[o][k] = Object_Previous_Position[o][k] = at[k] + random_between_generator(-spread, spread);
  Active_Object_List[Nof_Active_Object++] = static_cast<u32>(o);
  return o;
}

// A moving ship of r_lo .. r_hi around at.
i32 place_ship(const i32 *at, i32 r_lo, i32 r_hi, i32 spread, u8 fleet, i32 max_speed) {
  i32 r = random_between_generator(r_lo, r_hi);
  i32 o = place(16, 6, r, at, spread);
  Object_Fleet_No[o] = fleet;
  Object_Unit_Type[o] = 4;
  Object_Max_Speed[o] = max_speed;
  Object_Speed[o] = random_between_generator(0, max_speed);
  Object_Max_Energy[o] = Object_Energy[o] = 50000;
  Object_Max_Turn_Angle[o] = 100;
  return o;
}

// A turning hull: a cube of half-side h, its box its sphere's.
void make_turning(i32 o, i32 h) {
  wb_make_cube(o, h);
  Object_Max_Turn_Angle[o] = 100;
  for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = Object_Steer_Matrix[o][k] = Identity_Matrix[k];
}

std::vector<i32> Velocity;

// A dense battle: hundreds of small moving ships packed around two points
// that straddle a cell border, closing in on each other, with a hull
// whose box is too big for the grid's cells in their midst, so every query gathers
// hundreds of candidates from many cells and from the big list.
void build_dense() {
  const i32 centres[2][3] = {{6000, 0, 0}, {10500, 1000, -500}};
  // Its box is its sphere's, far larger than its faces.
  make_turning(place(20, 2, 40000, centres[0], 0), 2500);
  for (i32 s = 0; s < 700; ++s) {
    i32 o = place_ship(centres[s % 2], 150, 600, 3500, static_cast<u8>(s % 2), 800);
    // Toward the other centre, with some scatter.
    const i32 *to = centres[(s + 1) % 2];
    for (i32 k = 0; k < 3; ++k)
      Velocity[3 * o + k] = (to[k] - Object_Position[o][k]) / 40 + random_between_generator(-150, 150);
  }
  for (i32 s = 0; s < 40; ++s) {
    i32 o = place(55, 9, 20, centres[s % 2], 3000);
    Object_Shooter[o] = static_cast<i16>(20 + s);
    for (i32 k = 0; k < 3; ++k) Velocity[3 * o + k] = random_between_generator(-900, 900);
  }
  Universe_Face[0].Nof_Sides = 0;
}

void build(u32 seed, bool dense) {
  init_object_types();
  wb_reset_world();
  clear_random_script();
  random_seed(seed);
  Nof_Active_Object = 0;
  Local_Player = 0;
  Player_Object = 0;
  GamLogic = 1;
  // The hit sounds are counted: heard from the origin (the world builder's
  // listener) within the range a view selection may have changed.
  Sound_Hearing_Range = START_HEARING_RANGE;
  reset_attack_zones();   // the alerts' timers must not carry over from the other run
  Velocity.assign(3 * MAX_OBJECTS, 0);
  if (dense) {
    build_dense();
    return;
  }
  const i32 clusters[4][3] = {{0, 0, 0}, {30000, 0, 0}, {0, 20000, 40000}, {-50000, -8000, 10000}};
  // Large fixed stations and one large turning object among the clusters.
  for (i32 s = 0; s < 3; ++s) wb_make_cube(place(32, 2, 14000, clusters[s], 4000), 10000);
  make_turning(place(20, 2, 9000, clusters[3], 0), 6000);
  for (i32 f = 0; f < 2; ++f) Object_Fleet_No[place(161, 10, 9000, clusters[f], 3000)] = static_cast<u8>(f);
  place(157, 2, 3000, clusters[1], 2000);   // a warp field
  for (i32 s = 0; s < 240; ++s) {
    i32 o = place_ship(clusters[s % 4], 200, 2000, 9000, static_cast<u8>(s % 3), 1500);
    if (s % 17 == 0) {
      // A twin: the same place and size, so equal boxes.
      i32 twin = place(16, 6, Object_Rayon[o], Object_Position[o], 0);
      Object_Fleet_No[twin] = static_cast<u8>((s + 1) % 3);
      Object_Max_Speed[twin] = 1500;
      Object_Max_Energy[twin] = Object_Energy[twin] = 50000;
      Object_Max_Turn_Angle[twin] = 100;
    }
  }
  for (i32 s = 0; s < 60; ++s) {
    i32 o = place(55, 9, 20, clusters[s % 4], 12000);
    Object_Shooter[o] = static_cast<i16>(20 + s);
  }
  for (u32 i = 0; i < Nof_Active_Object; ++i) {
    i32 o = static_cast<i32>(Active_Object_List[i]);
    if (Object_Max_Turn_Angle[o] <= 0 && Object_Class[o] != 9 && Object_Class[o] != 6) continue;
    for (i32 k = 0; k < 3; ++k) Velocity[3 * o + k] = random_between_generator(-900, 900);
  }
  Universe_Face[0].Nof_Sides = 0;
}

struct Outcome {
  std::vector<std::vector<u8>> records;
  std::vector<std::string> calls;
};

Outcome run(u32 seed, i32 broad_phase, bool dense = false) {
  build(seed, dense);
  Collision_Broad_Phase = broad_phase;
  Service_Recorder rec;
  Outcome out;
  for (i32 step = 0; step < 200; ++step) {
    ++Frame_No;
    for (u32 i = 0; i < Nof_Active_Object; ++i) {
      i32 o = static_cast<i32>(Active_Object_List[i]);
      for (i32 k = 0; k < 3; ++k) {
        Object_Previous_Position[o][k] = Object_Position[o][k];
        Write_Position[o][k] += Velocity[3 * o + k];
      }
      if (Object_Max_Turn_Angle[o] > 0) Object_Transformed[o] = Object_Projected[o] = 0;
    }
    prepare_collisions();
    apply_field_zones();
    collide_shots();
    collide_objects();
  }
  for (u32 o = 0; o < Nof_Universe_Object; ++o) {
    std::vector<u8> r(OBJECT_RECORD_SIZE);
    pack_object_record(static_cast<i32>(o), r.data());
    out.records.push_back(std::move(r));
  }
  for (const auto &c : rec.calls()) {
    std::string line = c.service;
    for (i32 a : c.args) line += " " + std::to_string(a);
    out.calls.push_back(line);
  }
  Collision_Broad_Phase = 1;
  return out;
}

TEST(CollisionGrid, TheGridVisitsWhatThePlainLoopsVisit) {
  for (u32 seed : {1u, 77u, 4242u}) {
    SCOPED_TRACE(seed);
    Outcome plain = run(seed, 0), grid = run(seed, 1);
    ASSERT_EQ(plain.records.size(), grid.records.size());
    for (size_t o = 0; o < plain.records.size(); ++o) EXPECT_EQ(plain.records[o], grid.records[o]) << "object " << o;
    EXPECT_EQ(plain.calls, grid.calls);
    EXPECT_GT(plain.calls.size(), 100u);   // the worlds do collide
  }
}

TEST(CollisionGrid, DenseClustersOfMovingShipsMeetTheSameContacts) {
  for (u32 seed : {3u, 909u}) {
    SCOPED_TRACE(seed);
    Outcome plain = run(seed, 0, true), grid = run(seed, 1, true);
    ASSERT_EQ(plain.records.size(), grid.records.size());
    for (size_t o = 0; o < plain.records.size(); ++o) EXPECT_EQ(plain.records[o], grid.records[o]) << "object " << o;
    EXPECT_EQ(plain.calls, grid.calls);
    EXPECT_GT(plain.calls.size(), 1000u);   // the ships do crowd and collide
  }
}

}  // namespace
