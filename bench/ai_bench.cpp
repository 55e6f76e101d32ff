// One AI step of 1,000 armed fighters of two fleets, spread so that most
// are out of each other's range: the target upkeep, the aim and the
// dispatch; and a retarget storm, where every target has just been
// switched off and each fighter's follow-up searches the universe. Then a
// battle's AI step: 1,000 fighters in pairs within range, in the
// strategies a fight leaves them in, with the look-ahead off and on.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/ai_world.h"
#include "bench/memset_frame.h"
#include "core/objtypes.h"
#include "game/ai.h"
#include "game/collisions.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/orders.h"
#include "game/shipmodule.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "platform/startup.h"
#include "world/strategies.h"

namespace {

constexpr i32 FIGHTERS = 1000, SIDE = 32, SPACING = 30000, FIGHTER = 151;
std::vector<u16> Screen(640 * 480);

i32 first_fighter() { return 2; }
i32 decoy_of(i32 fighter) { return fighter + FIGHTERS; }

void add_fighter(i32 o, u8 fleet, i32 x, i32 z) {
  init_object_defaults(o);
  Object_Type_No[o] = FIGHTER;
  Object_Class[o] = 6;
  Object_Fleet_No[o] = fleet;
  Object_Active[o] = 1;
  Object_Targetable[o] = 1;
  Object_Takes_Damage[o] = 1;
  Object_Hittable[o] = 1;
  Object_Range[o] = 10000;
  Object_Max_Speed[o] = 800;
  Write_Rayon[o] = 300;
  Write_Position[o][0] = x;
  Write_Position[o][1] = 0;
  Write_Position[o][2] = z;
  for (i32 k = 0; k < 3; ++k) Object_Previous_Position[o][k] = Object_Position[o][k];
  Object_Player_No[o] = 0;
}

// Fighters 2 .. 1001 on a grid, fleets alternating; in the storm each also
// has a decoy of the other fleet beside it as its target.
void build(bool decoys) {
  reset_ai_world();
  First_System_Object = 2;
  for (i32 k = 0; k < FIGHTERS; ++k) {
    i32 o = first_fighter() + k;
    add_fighter(o, (u8)(k & 1), (k % SIDE) * SPACING, (k / SIDE) * SPACING);
    if (decoys) add_fighter(decoy_of(o), (u8)((k & 1) ^ 1), (k % SIDE) * SPACING + 500, (k / SIDE) * SPACING);
  }
  Nof_Universe_Object = (u32)(first_fighter() + FIGHTERS * (decoys ? 2 : 1));
}

// A live enemy target for each: its grid neighbour of the other fleet.
void aim_everyone() {
  for (i32 k = 0; k < FIGHTERS; ++k) {
    i32 o = first_fighter() + k;
    i32 t = first_fighter() + (k ^ 1);
    set_target(o, t < first_fighter() + FIGHTERS ? t : first_fighter() + k - 1, 1);
    Object_Strategy[o] = STRATEGY_CHASE;
  }
}

void switch_off_targets() {
  for (i32 k = 0; k < FIGHTERS; ++k) {
    i32 o = first_fighter() + k;
    Object_Active[decoy_of(o)] = 0;
    set_target(o, decoy_of(o), 1);
    Object_Strategy[o] = STRATEGY_CHASE;
  }
}

void one_ai_step() {
  for (i32 k = 0; k < FIGHTERS; ++k) execute_strategy(first_fighter() + k);
}

void BM_BrainStep(benchmark::State &state) {
  build(false);
  Frame_Times times;
  for (auto _ : state) {
    aim_everyone();
    auto t0 = std::chrono::steady_clock::now();
    one_ai_step();
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
}

void BM_BrainRetargetStorm(benchmark::State &state) {
  build(true);
  Frame_Times times;
  i32 retargeted = 0;
  for (auto _ : state) {
    switch_off_targets();
    auto t0 = std::chrono::steady_clock::now();
    one_ai_step();
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
    retargeted = 0;
    for (i32 k = 0; k < FIGHTERS; ++k) retargeted += Object_Target[first_fighter() + k] != 0;
  }
  times.report(state, Screen);
  state.counters["retargeted"] = retargeted;
}

// A battle: fighter k and k ^ 1 (of the other fleet) 3,000 apart, each the
// other's target, the pairs 30,000 apart; each pair's strategy the next of
// those a fight goes through.
constexpr i32 BATTLE_STRATEGIES[] = {STRATEGY_DOGFIGHT, STRATEGY_KEEP_STATION, STRATEGY_EVADE,
                                     STRATEGY_FLY_PAST, STRATEGY_APPROACH_TAIL, STRATEGY_CHASE,
                                     STRATEGY_STAND_AND_FIGHT, STRATEGY_HOLD_AND_FIRE};

void build_battle() {
  build(false);
  for (i32 k = 0; k < FIGHTERS; ++k) {
    i32 o = first_fighter() + k;
    i32 pair = k >> 1;
    Write_Position[o][0] = (pair % SIDE) * SPACING + (k & 1) * 3000;
    Write_Position[o][2] = (pair / SIDE) * SPACING;
    Object_Max_Turn_Angle[o] = 100;
    Object_Acceleration[o] = 40;
    Object_Acceleration_Limit[o] = 80;
    Object_Max_Energy[o] = Object_Energy[o] = 1200;
    Object_Firing_Cone[o] = 400;
    for (i32 s = 0; s < 4; ++s) Object_Speed_Step[o][s] = 900 + 100 * s;
    for (i32 m = 0; m < 9; ++m) Object_Matrix[o][m] = Identity_Matrix[m];
  }
}

// Every fighter back at the start of the step: its target, its strategy
// and when it began, its speeds, what it heads for.
void restart_battle() {
  for (i32 k = 0; k < FIGHTERS; ++k) {
    i32 o = first_fighter() + k;
    set_target(o, first_fighter() + (k ^ 1), 1);
    Object_Strategy[o] = (u8)BATTLE_STRATEGIES[(k >> 1) % 8];
    Object_Strategy_Time[o] = 100000 - 100;
    Object_Speed[o] = 400;
    Object_Desired_Speed[o] = 400;
    Object_Desired_Yaw[o] = Object_Desired_Pitch[o] = 0;
    Object_Combat_Mode[o] = 2;
  }
  Ai_Shot_Budget = 15;
  Nof_Target_Search = 0;
}

void BM_UnitSteps(benchmark::State &state) {
  build_battle();
  const i32 look_ahead = (i32)state.range(0);
  Setup[8] = Setup[9] = look_ahead;
  prepare_collisions();
  Frame_Times times;
  for (auto _ : state) {
    state.PauseTiming();
    restart_battle();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    one_ai_step();
    benchmark::ClobberMemory();
    times.add(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count(), Screen);
  }
  times.report(state, Screen);
  // How many took another strategy in the last step: the steps ran.
  i32 changed = 0;
  for (i32 k = 0; k < FIGHTERS; ++k)
    changed += Object_Strategy[first_fighter() + k] != BATTLE_STRATEGIES[(k >> 1) % 8];
  state.counters["changed"] = changed;
  Setup[8] = Setup[9] = 0;
}

}  // namespace

BENCHMARK(BM_BrainStep);
BENCHMARK(BM_BrainRetargetStorm);
// 0: the look-ahead off, the unit steps alone; 1: both look-ahead passes.
BENCHMARK(BM_UnitSteps)->Arg(0)->Arg(1);
