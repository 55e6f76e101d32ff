// One AI step of the game frame (the step on which computer-run objects
// think) over 2,000 switched-on ships of two fleets, against the memset of
// a frame. The stages not built yet count at their stand-ins' cost; each
// stage's own benchmark runs this again as it lands.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "game/collisions.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "ai_world.h"
#include "memset_frame.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/strategies.h"

namespace {

constexpr u32 SHIPS = 2000;

// Two fleets facing each other 20 km apart. In formation each fleet's rows
// lie behind its front row, its ships 800 apart, clear of each other as a
// fleet flies; the fight starts from crowds whose ships overlap (400 to
// 500 apart, radius 300).
void prepare_ships(bool formation) {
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
    Write_Rayon[o] = 300;
    const i32 column = static_cast<i32>((n / 2) % 40), row = static_cast<i32>(n / 80);
    if (formation) {
      Write_Position[o][0] = column * 800 - 16000;
      Write_Position[o][1] = 0;
      Write_Position[o][2] = n % 2 ? 10000 + row * 800 : -10000 - row * 800;
    } else {
      Write_Position[o][0] = column * 500 - 10000;
      Write_Position[o][1] = static_cast<i32>(n % 7) * 200;
      Write_Position[o][2] = (n % 2 ? 10000 : -10000) + row * 400;
    }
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

// Each case starts from a fresh world, so its figure does not depend on
// what ran before in the process; the look-ahead off, as the AI cases
// leave it (its own figure is BM_LookAhead's).
void prepare_world(bool formation) {
  reset_ai_world();
  Setup[SETUP_SMALL_OBSTACLE_PASS] = Setup[SETUP_LARGE_OBSTACLE_PASS] = 0;
  Collision_Broad_Phase = 1;
  for (u32 n = 0; n < SHIPS; n++) init_object_defaults(static_cast<i32>(2 + n));
  prepare_ships(formation);
}

// The fight: every ship armed against hits and given its neighbour of the
// other fleet as target, then some untimed steps so that the fleets have
// closed in.
constexpr i32 WARM_UP_STEPS = 60;

void prepare_fight() {
  prepare_world(false);
  for (u32 n = 0; n < SHIPS; n++) {
    i32 o = static_cast<i32>(2 + n);
    Object_Targetable[o] = 1;
    Object_Takes_Damage[o] = 1;
    Object_Hittable[o] = 1;
    Object_Range[o] = 10000;
    Object_Player_No[o] = 0;
    for (i32 k = 0; k < 3; ++k) Object_Previous_Position[o][k] = Object_Position[o][k];
  }
  for (u32 n = 0; n < SHIPS; n++) {
    set_target(static_cast<i32>(2 + n), static_cast<i32>(2 + (n ^ 1)), 1);
    Object_Strategy[2 + n] = STRATEGY_CHASE;
  }
  for (i32 s = 0; s < WARM_UP_STEPS; ++s) {
    Game_Time.fetch_add(6);
    Ai_Step = 0;
    game_step(1);
  }
}

// Argument 0: a fresh world of ships in formation without targets (the
// peaceful step, out of weapon range);
// 1: the fight.
void BM_AiStep(benchmark::State &state) {
  if (state.range(0) == 1)
    prepare_fight();
  else
    prepare_world(true);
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
  i32 targets = 0, alive = 0;
  for (u32 n = 0; n < SHIPS; n++) {
    targets += Object_Target[2 + n] != 0;
    alive += Object_Active[2 + n] != 0;
  }
  state.counters["targets"] = targets;
  state.counters["alive"] = alive;
}

}  // namespace

BENCHMARK(BM_AiStep)->Arg(0)->Arg(1);
