// One simulation step's motion of 2,000 ships that turn and move: the
// object update and the engine frequency of each, as a ratio to a memset
// of one 640 x 480 16-bit frame measured in the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/memset_frame.h"
#include "core/angles.h"
#include "core/fixed.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/motion.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

constexpr i32 NOF_SHIPS = 2000;
std::vector<u16> Screen(640 * 480);

void build_tables() {
  std::vector<i32> quadrant(4096);
  for (i32 i = 0; i < 4096; ++i) quadrant[i] = (i32)std::lround(std::cos(i * 2 * M_PI / 16384) * 1073741824.0);
  std::vector<i16> atan(2049);
  for (i32 k = 0; k < 2049; ++k) atan[k] = (i16)std::lround(std::atan(k / 2048.0) * 16384 / (2 * M_PI));
  build_trig_tables(quadrant.data(), atan.data());
  build_identity_matrix();
}

// Ships of a fleet, each asked for another heading and another speed, so
// that every one turns, banks and changes speed in every step.
void prepare() {
  build_tables();
  Paused = 0;
  Ai_Step = 0;
  Simulation_Started = 0;
  Local_Player = 0;
  Player_Object = 0;
  for (i32 o = 2; o < 2 + NOF_SHIPS; o++) {
    init_object_defaults(o);
    Object_Active[o] = 1;
    Object_Class[o] = 6;
    Object_Team_Ordered[o] = 1;
    Object_Max_Turn_Angle[o] = 200 + o % 300;
    Object_Max_Bank_Angle[o] = 1000;
    Object_Max_Speed[o] = 1000;
    for (i32 k = 0; k < 4; k++) Object_Speed_Step[o][k] = 2000 + 1000 * k;
    Object_Acceleration[o] = 20;
    Object_Acceleration_Limit[o] = 40;
    Object_Motor_Type[o] = 1;
    Object_Motor_Frequency[o] = 11000;
    Object_Motor_Freq_Range[o] = 4000;
    Write_Position[o][0] = (o % 50) * 3000;
    Write_Position[o][2] = (o / 50) * 3000;
  }
  Nof_Universe_Object = 2 + NOF_SHIPS;
}

// New orders now and then keep the ships turning.
void give_orders(i32 step) {
  for (i32 o = 2; o < 2 + NOF_SHIPS; o++) {
    if ((o + step) % 40 != 0) continue;
    Object_Desired_Yaw[o] = add_angles(Object_Yaw[o], 4000 + o % 4000);
    Object_Desired_Pitch[o] = (o * 37) % 3000;
    Object_Desired_Speed[o] = Object_Desired_Speed[o] == 1000 ? 300 : 1000;
  }
}

void BM_MotionStep(benchmark::State &state) {
  prepare();
  for (i32 step = 0; step < 40; step++) give_orders(step);
  Frame_Times times;
  i32 step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    give_orders(step++);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (i32 o = 2; o < 2 + NOF_SHIPS; o++) {
      update_object(o);
      update_engine_frequency(o);
    }
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
  state.counters["ships"] = NOF_SHIPS;
}

}  // namespace

BENCHMARK(BM_MotionStep);
