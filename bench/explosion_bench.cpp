// Explosions among a crowd: 50 weapon blasts among 2,000 active objects and
// 10 unit explosions with full debris, given as a ratio to a memset of one
// 640 x 480 16-bit frame measured in the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/memset_frame.h"
#include "core/angles.h"
#include "core/objtypes.h"
#include "game/explosions.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "game/update.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

constexpr i32 CROWD = 2000, BLASTS = 50, UNITS = 10;
std::vector<u16> Frame(640 * 480);

// An object of the type with a square run of coordinates and faces.
i32 add(i32 type, i32 coords, i32 faces, i32 x, i32 y, i32 z, i32 radius) {
  i32 o = (i32)Nof_Universe_Object++;
  init_object_defaults(o);
  Object_Type_No[o] = type;
  Object_Class[o] = (u8)Object_Type.Class[type];
  Object_First_Coord[o] = (i32)Nof_Universe_Coordinate;
  Object_Nof_Coord[o] = coords;
  Object_First_Face[o] = (i32)Nof_Universe_Face;
  Object_Nof_Face[o] = faces;
  for (i32 k = 0; k <= coords; k++) {
    i32 c = Object_First_Coord[o] + k;
    reset_coordinate(c);
    Local_Coordinate[c][0] = Universe_Coordinate[c][0] = (k & 1) ? radius : -radius;
    Local_Coordinate[c][1] = Universe_Coordinate[c][1] = (k & 2) ? radius : -radius;
    Local_Coordinate[c][2] = Universe_Coordinate[c][2] = (k & 4) ? radius : -radius;
  }
  for (i32 k = 0; k <= faces; k++) {
    Face &f = Universe_Face[Object_First_Face[o] + k];
    f = Face{};
    f.Owner = (i16)o;
    f.Nof_Sides = k < faces ? 4 : 1;
    for (i32 s = 0; s < 4; s++) f.Coord[s] = (u32)(Object_First_Coord[o] + (k + s) % (coords > 0 ? coords : 1));
  }
  Nof_Universe_Coordinate += coords + 1;
  Nof_Universe_Face += faces + 1;
  Write_Position[o][0] = x;
  Write_Position[o][1] = y;
  Write_Position[o][2] = z;
  Write_Rayon[o] = radius;
  Object_Energy[o] = Object_Max_Energy[o] = 1000000;
  Object_Takes_Damage[o] = 1;
  for (i32 k = 0; k < 9; k++) Object_Matrix[o][k] = (k % 4 == 0) ? 0x40000000 : 0;
  return o;
}

struct Scene {
  std::vector<i32> bombs, wrecks, pieces;
};

Scene build_scene() {
  init_object_types();
  reset_object_world();
  Nof_Universe_Object = 2;
  for (i32 k = SETUP_EXPLOSION_SPRITES; k <= SETUP_MULTI_POLYGON_DEBRIS; k++) Setup[k] = 1;
  Local_Player = 0;
  Weapon_Blast_Radius[2] = 2000;
  Scene s;
  auto pool = [&](i32 type, i32 n, i32 coords, i32 faces, i32 radius) {
    for (i32 k = 0; k < n; k++) s.pieces.push_back(add(type, coords, faces, 0, 0, 0, radius));
  };
  pool(1, 4 + 200, 4, 1, 1);
  pool(2, 60, 3, 1, 10);
  pool(3, 61, 4, 1, 30);
  pool(4, 62, 8, 6, 150);
  pool(156, 24, 16, 8, 100);
  // The crowd on a grid 400 apart, so that a blast of 2,000 reaches dozens.
  for (i32 k = 0; k < CROWD; k++) {
    i32 o = add(16, 8, 6, (k % 20) * 400, ((k / 20) % 10) * 400, (k / 200) * 400, 100);
    Object_Active[o] = 1;
  }
  for (i32 k = 0; k < BLASTS; k++) s.bombs.push_back(add(61, 4, 1, (k % 10) * 800, (k / 10) * 800, 2000, 50));
  for (i32 k = 0; k < UNITS; k++) {
    i32 o = add(155, 8, 6, k * 900, 1000, 3000, 4001);
    Object_Screen_Size[o] = 100;
    Object_Transformed[o] = 1;
    s.wrecks.push_back(o);
  }
  for (i32 &p : s.pieces) Object_Active[p] = 0;
  build_type_object_lists();
  return s;
}

void BM_Explosions(benchmark::State &state) {
  Scene s = build_scene();
  Frame_Times times;
  for (auto _ : state) {
    for (i32 b : s.bombs) {
      Object_Active[b] = 1;
      Object_Energy[b] = 800;
    }
    for (i32 w : s.wrecks) Object_Active[w] = 1;
    // The blast shading walks the step's active list, as in the game.
    build_active_object_list();
    auto t0 = std::chrono::steady_clock::now();
    for (i32 b : s.bombs) explode_object(b);
    for (i32 w : s.wrecks) explode_object(w);
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    for (i32 p : s.pieces) Object_Active[p] = 0;
    for (u32 o = 2; o < Nof_Universe_Object; o++) Object_Energy[o] = Object_Max_Energy[o];
    times.add(std::chrono::duration<double, std::nano>(t1 - t0).count(), Frame);
    state.ResumeTiming();
  }
  times.report(state, Frame);
}

}  // namespace

BENCHMARK(BM_Explosions);
