// One AI step of the game frame (the step on which computer-run objects
// think) over 2,000 switched-on ships of two fleets, against the memset of
// a frame. The stages not built yet count at their stand-ins' cost; each
// stage's own benchmark runs this again as it lands.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "memset_frame.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {

constexpr u32 SHIPS = 2000;

void prepare_ships() {
  build_identity_matrix();
  Nof_Universe_Object = 2 + SHIPS;
  First_System_Object = 2;
  for (u32 n = 0; n < SHIPS; n++) {
    u32 o = 2 + n;
    Object_Active[o] = 1;
    Object_Parent[o] = ROOT_PARENT;
    Object_Class[o] = 6;
    Object_Type_No[o] = 151;
    Object_Fleet_No[o] = static_cast<u8>(n % 2);
    Object_Max_Turn_Angle[o] = 120;
    Object_Max_Speed[o] = 300;
    Object_Desired_Speed[o] = 200;
    Object_Energy[o] = Object_Max_Energy[o] = 1000;
    Object_Rayon[o] = 300;
    // Two fleets facing each other over a 20 km square.
    Object_Position[o][0] = static_cast<i32>((n / 2) % 40) * 500 - 10000;
    Object_Position[o][1] = static_cast<i32>(n % 7) * 200;
    Object_Position[o][2] = (n % 2 ? 10000 : -10000) + static_cast<i32>(n / 80) * 400;
    memcpy(Object_Matrix[o], Identity_Matrix, sizeof Object_Matrix[o]);
    memcpy(Object_Steer_Matrix[o], Identity_Matrix, sizeof Object_Steer_Matrix[o]);
  }
  Player_Object = 0;
  GamLogic = 8;
  Net_Game_State = 0;
  Paused = 0;
  Current_View = 10;
  Pilot_Level = 10;
}

void BM_AiStep(benchmark::State &state) {
  prepare_ships();
  std::vector<u16> frame(640 * 480);
  Frame_Times times;
  for (auto _ : state) {
    Game_Time.fetch_add(6);
    Ai_Step = 0;   // the step to come is the thinking one
    auto t0 = std::chrono::steady_clock::now();
    game_step(1);
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), frame);
  }
  times.report(state, frame);
  state.counters["objects"] = SHIPS;
}

}  // namespace

BENCHMARK(BM_AiStep);
