// One simulation step's collision stages over 2,000 moving ships, 200 shots,
// 10 large stations with faces and 4 fields in a cube of 200,000; and the
// look-ahead of each of the 2,000 ships with both passes on. Given as a
// ratio to a memset of one 640 x 480 16-bit frame measured in the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/memset_frame.h"
#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/avoid.h"
#include "game/collisions.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/zones.h"
#include "platform/startup.h"
#include "tests/support/trig_tables.h"
#include "tests/support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

// Objects are numbered in the order build_world adds them, from 2: stations 2 to 11, fields 12 to
// 15, ships 16 to 2015, shots 2016 to 2215. The shooters and the look-ahead loop compute their
// numbers from these counts, so a change of order there must be followed in both.
constexpr i32 SHIPS = 2000, SHOTS = 200, STATIONS = 10, FIELDS = 4;
constexpr i32 SPAN = 200000;
std::vector<u16> Screen(640 * 480);

i32 add(i32 type, u8 klass, i32 r) {
  i32 o = (i32)Nof_Universe_Object++;
  init_object_defaults(o);
  Object_Type_No[o] = type;
  Object_Class[o] = klass;
  Object_Active[o] = 1;
  Write_Rayon[o] = r;
  Object_Takes_Damage[o] = (u8)object_takes_damage(o);
  for (i32 k = 0; k < 3; ++k) {
    // Each axis lies within -100,000 to 100,000. The previous position starts equal to the current
    // one, so an object stands still unless its caller sets another.
    Write_Position[o][k] = random_between_generator(-SPAN / 2, SPAN / 2);
    Object_Previous_Position[o][k] = Object_Position[o][k];
  }
  // The object's geometry begins at the current ends of the pools but is empty; a caller that
  // wants some must append it before the next add.
  Object_First_Coord[o] = (i32)Nof_Universe_Coordinate;
  Object_First_Face[o] = (i32)Nof_Universe_Face;
  Active_Object_List[Nof_Active_Object++] = (u32)o;
  return o;
}

// A station: a cube of six square faces of half-side r / 2, fixed.
void add_station() {
  i32 r = 20000;
  i32 o = add(32, 2, r);
  Object_Nof_Coord[o] = 8;
  // add has already recorded the old pool end as the first corner, so the eight are claimed only
  // afterwards.
  Nof_Universe_Coordinate += 8;
  for (i32 q = 0; q < 6; ++q) {
    Face &f = Universe_Face[Nof_Universe_Face++];
    init_polygon(&f);
    f.Owner = (i16)o;
  }
  Object_Nof_Face[o] = 6;
  // With r at 20,000 the half-side is 10,000 and a corner is about 17,321 from the centre, so the
  // cube stays inside the object's radius.
  wb_make_cube(o, r / 2);
}

void build_world() {
  init_object_types();
  // Real angles: the ships' matrices and the look-ahead's angles need them.
  build_real_trig_tables();
  // A fixed seed, set before the first add, so that the runs with argument 0 and 1 are timed over
  // the same world.
  random_seed(12345);
  for (i32 k = 0; k < 9; ++k) Identity_Matrix[k] = Camera_Matrix[k] = (k % 4 == 0) ? FIXED_ONE_2_30 : 0;
  reset_object_world();
  for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);
  Nof_Universe_Object = 2;
  First_System_Object = 2;
  Nof_Active_Object = 0;
  Local_Player = 0;
  // The added objects start at 2, so none of them is the player.
  Player_Object = 0;
  Setup[8] = Setup[9] = 1;
  for (i32 s = 0; s < STATIONS; ++s) add_station();
  for (i32 f = 0; f < FIELDS; ++f) {
    i32 o = add(161, 10, 30000);
    Object_Fleet_No[o] = (u8)(f % 2);
  }
  for (i32 s = 0; s < SHIPS; ++s) {
    i32 o = add(16, 6, random_between_generator(200, 2000));
    Object_Fleet_No[o] = (u8)(s % 2);
    Object_Unit_Type[o] = 4;
    Object_Max_Speed[o] = 1500;
    Object_Speed[o] = random_between_generator(100, 1500);
    Object_Max_Energy[o] = Object_Energy[o] = 1000000;
    Object_Max_Turn_Angle[o] = 100;
    Object_Yaw[o] = random_between_generator(0, 16383);
    Object_Pitch[o] = random_between_generator(0, 16383);
    build_rotation_matrix(Object_Matrix[o], Object_Pitch[o], Object_Yaw[o], 0);
    // Elements 2, 5 and 8 of the matrix are its forward axis; the ship is taken to have flown one
    // step of its speed along it. Speed and matrix must therefore be set first.
    for (i32 k = 0; k < 3; ++k)
      Object_Previous_Position[o][k] = Object_Position[o][k] - mul_2_30(Object_Matrix[o][3 * k + 2], Object_Speed[o]);
  }
  for (i32 s = 0; s < SHOTS; ++s) {
    i32 o = add(55, 9, 20);
    // Shot s belongs to ship s, so the shooters are objects 16 to 215.
    Object_Shooter[o] = (i16)(2 + STATIONS + FIELDS + s);
    for (i32 k = 0; k < 3; ++k)
      Object_Previous_Position[o][k] = Object_Position[o][k] - random_between_generator(-6000, 6000);
  }
}

// What the stages change, kept to be put back between iterations.
struct Saved {
  std::vector<u8> bytes;
};
// One list serves both save and restore, which keeps their order and sizes in step. An entry must
// be a true array or plain variable, since sizeof is taken of it; for a pointer only the address
// would be kept.
#define KV_SAVE_LIST(X) \
  X(Object_Position_Store) X(Object_Previous_Position) X(Object_Energy) X(Object_Speed) X(Effect_State) \
  X(Effect_Charge) X(Effect_Time) X(Effect_Value) X(Object_Shooter) X(Object_Strategy) X(Object_Parent) \
  X(Object_Nof_Child) X(Object_Child) X(Object_Translate) X(Object_Max_Speed) X(Object_Desired_Speed) \
  X(Object_Desired_Yaw) X(Object_Desired_Pitch) X(Object_Avoid_A) X(Object_Avoid_B) X(Object_Transformed) \
  X(Object_Projected) X(Object_Box_Min_X) X(Object_Box_Max_X) X(Object_Box_Min_Y) X(Object_Box_Max_Y) \
  X(Object_Box_Min_Z) X(Object_Box_Max_Z) X(Object_Active)

Saved save() {
  Saved s;
#define KV_PUSH(a) s.bytes.insert(s.bytes.end(), (const u8 *)&a, (const u8 *)&a + sizeof a);
  KV_SAVE_LIST(KV_PUSH)
#undef KV_PUSH
  return s;
}

// The bytes carry no names or sizes, so they are read back strictly in list order. This raw copy
// does not pass through Write_Position, hence the note to Moved_Objects at the end.
void restore(const Saved &s) {
  size_t at = 0;
#define KV_POP(a) std::memcpy(&a, s.bytes.data() + at, sizeof a), at += sizeof a;
  KV_SAVE_LIST(KV_POP)
#undef KV_POP
  Moved_Objects.note_all();
}

void collision_step() {
  // The preparation counts as part of the timed step here, while BM_LookAhead does it once outside
  // its timing.
  prepare_collisions();
  apply_field_zones();
  collide_shots();
  collide_objects();
}

// Argument: 1 through the broad phase, 0 the plain loops.
void BM_CollisionStep(benchmark::State &state) {
  build_world();
  Collision_Broad_Phase = (i32)state.range(0);
  Saved start = save();
  Frame_Times times;
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration starts from the same saved state; otherwise the collisions of one step would
    // alter the work of the next.
    restore(start);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    collision_step();
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
  // The switch is global and outlives this run, so it goes back to 1 for whatever runs next.
  Collision_Broad_Phase = 1;
}

// Argument: 1 through the look-ahead's index of obstacles, 0 the plain
// loops.
void BM_LookAhead(benchmark::State &state) {
  build_world();
  // Once is enough, because each iteration restores the positions this was prepared from.
  prepare_collisions();
  Look_Ahead_Index = (i32)state.range(0);
  Saved start = save();
  Frame_Times times;
  for (auto _ : state) {
    state.PauseTiming();
    restore(start);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (i32 o = 2 + STATIONS + FIELDS; o < 2 + STATIONS + FIELDS + SHIPS; ++o) find_free_direction(o, 1, -1);
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
  Look_Ahead_Index = 1;
}

}  // namespace

BENCHMARK(BM_CollisionStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookAhead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
