// One simulation step's effect slots (an engaged look on every unit), scale
// animation and object generators over a large fleet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/scratch.h"
#include "bench/memset_frame.h"
#include "core/angles.h"
#include "game/effects.h"
#include "game/frame_jobs.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

constexpr i32 UNITS = 2000, GENERATORS = 20, PARTICLES = 50;
std::vector<u16> Frame(640 * 480);

i32 add_object(i32 nof_coords, i32 nof_faces, i32 type) {
  const i32 o = static_cast<i32>(Nof_Universe_Object++);
  init_object_defaults(o);
  Object_Type_No[o] = type;
  Object_First_Coord[o] = static_cast<i32>(Nof_Universe_Coordinate);
  Object_Nof_Coord[o] = nof_coords;
  Object_First_Face[o] = static_cast<i32>(Nof_Universe_Face);
  Object_Nof_Face[o] = nof_faces;
  for (i32 k = 0; k <= nof_coords; ++k) {
    const i32 c = Object_First_Coord[o] + k;
    reset_coordinate(c);
    Local_Coordinate[c][0] = Universe_Coordinate[c][0] = 10 * k;
  }
  for (i32 k = 0; k <= nof_faces; ++k) {
    Face &f = Universe_Face[Object_First_Face[o] + k];
    f = Face{};
    f.Owner = static_cast<i16>(o);
    f.Nof_Sides = k < nof_faces ? 3 : 1;
    for (i32 s = 0; s < f.Nof_Sides; ++s) f.Coord[s] = static_cast<u32>(Object_First_Coord[o] + (k + s) % nof_coords);
  }
  Nof_Universe_Coordinate += static_cast<u32>(nof_coords) + 1;
  Nof_Universe_Face += static_cast<u32>(nof_faces) + 1;
  for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = Object_Steer_Matrix[o][k] = Identity_Matrix[k];
  return o;
}

void build_world() {
  reset_object_world();
  for (i32 k = 0; k < 9; ++k) Identity_Matrix[k] = k % 4 == 0 ? 1 << 30 : 0;
  Nof_Universe_Object = 2;
  First_System_Object = 2;
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  Min_Object_Screen_Size = 3;
  Game_Time = 100000;
  for (i32 u = 0; u < UNITS; ++u) {
    const i32 o = add_object(8, 12, 16);
    Object_Class[o] = 6;
    Object_Active[o] = 1;
    Object_Unit_No[o] = 0;
    Object_Fleet_No[o] = static_cast<u8>(u % 4);
    Object_Screen_Size[o] = 40;
    for (i32 s = 0; s < NOF_EFFECT_SLOTS; ++s) Effect_State[o][s] = EFFECT_READY;
    const i32 slot = u % 8;
    Effect_State[o][slot] = EFFECT_ENGAGED_OWN;
    Effect_Charge[o][slot] = UNLIMITED_CHARGE;
    Effect_Value[o][slot] = slot == 0 ? 15 : slot == 3 ? 31 : slot == 7 ? 0 : 100;
    Object_Scale_Vary[o] = 1;
    Object_Scale_Stage[o] = 1;
    for (i32 k = 0; k < 5; ++k) {
      Object_Scale_Adsr_Time[o][k] = 91 * k;
      for (i32 a = 0; a < 3; ++a) Object_Scale_Adsr_Value[o][k][a] = static_cast<i16>(k % 2 ? 150 : 100);
    }
    Object_Original_Rayon[o] = Write_Rayon[o] = 500;
  }
  for (i32 g = 0; g < GENERATORS; ++g) {
    const i32 templ = add_object(4, 2, 119);
    const i32 gen = add_object(1, 1, 10);
    Object_Active[gen] = 1;
    Object_Generate[gen] = 2;
    Generated_Object_List[gen][0] = static_cast<i16>(templ);
    Object_Nof_Generated_Object[gen] = 1;
    Generated_At_Once[gen] = PARTICLES;
    Generated_Qty_Min[gen] = 5;
    Generated_Qty_Max[gen] = 10;
    Generated_Delay_Min[gen] = 0;
    Generated_Delay_Max[gen] = 12;
    Generated_Life_Time_Min[gen] = 200;
    Generated_Life_Time_Max[gen] = 400;
    Generated_Speed_Min[gen] = 10;
    Generated_Speed_Max[gen] = 40;
    for (i32 a = 0; a < 3; ++a) {
      Generated_Coord_Min[gen][a] = -500;
      Generated_Coord_Max[gen][a] = 500;
      Generated_Scale_Min[gen][a] = Generated_Scale_Max[gen][a] = 100;
      Generated_Thrust_Angle_Max[gen][a] = 30;
    }
    Generated_Coord_Scale_X_Min[gen] = Generated_Coord_Scale_Y_Min[gen] = 50;
    Generated_Coord_Scale_X_Max[gen] = Generated_Coord_Scale_Y_Max[gen] = 150;
    Object_Screen_Size[gen] = 50;
    i32 first = -1;
    for (i32 k = 0; k < PARTICLES; ++k) {
      const i32 s = add_object(4, 2, 119);
      if (first < 0) first = s;
    }
    Object_First_Generated[gen] = first;
    Object_Last_Generated[gen] = first + PARTICLES - 1;
  }
  Last_Scale_Time = Game_Time;
}

void list_active() {
  Nof_Active_Object = 0;
  for (u32 o = 2; o < Nof_Universe_Object; ++o)
    if (Object_Active[o]) Active_Object_List[Nof_Active_Object++] = o;
}

// Arg 1: with the spark trace written to the log, as the game starts;
// arg 0: with logging off.
void BM_EffectsScalesGenerators(benchmark::State &state) {
  build_world();
  const i32 saved_log = Debug_Log_On;
  Debug_Log_On = static_cast<i32>(state.range(0));
  // The spark trace goes to a log of its own, never the data folder's.
  static const std::string log_folder = bench_scratch::make_folder("kveffects-");
  char start[4096];
  const bool moved = Debug_Log_On == 1 && !log_folder.empty() && getcwd(start, sizeof start) &&
                     change_working_folder(log_folder.c_str()) == 0;
  // Fill the generators first, so each step retires and spawns.
  for (i32 k = 0; k < 100; ++k) {
    Game_Time += 6;
    update_generators();
  }
  Frame_Times times;
  for (auto _ : state) {
    Game_Time += 6;
    list_active();
    auto t0 = std::chrono::steady_clock::now();
    update_effects(1);
    animate_object_scales();
    update_generators();
    benchmark::ClobberMemory();
    auto t1 = std::chrono::steady_clock::now();
    times.add(std::chrono::duration<double, std::nano>(t1 - t0).count(), Frame);
  }
  times.report(state, Frame);
  Debug_Log_On = saved_log;
  if (moved) change_working_folder(start);
}

}  // namespace

BENCHMARK(BM_EffectsScalesGenerators)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
