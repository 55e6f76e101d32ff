// A small universe for the AI tests: object types known, two hostile
// fleets (0 and 1) that count themselves as allies, a wide playground,
// this machine the master, the clock at a fixed tick, no scripted draws.
#pragma once
#include <gtest/gtest.h>

#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/collisions.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/orders.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"

class AiWorld : public testing::Test {
 protected:
  static constexpr i32 NOW = 100000;

  void SetUp() override {
    init_object_types();
    init_default_no_target_strategy();
    wb_reset_world();
    First_System_Object = 2;
    for (i32 f = 0; f < NOF_FLEETS; ++f) {
      Fleet[f] = Fleet_Record{};
      Fleet[f].Ally[f] = 1;
    }
    Playground_Size = Playground_Height = 1000000;
    Nof_Target_Search = 0;
    Ai_Shot_Budget = 5;
    GamLogic = 0;
    Player_Object = 0;
    Player_Fleet = 0;
    Local_Player = Master_Player = 0;
    set_time(NOW);
    clear_random_script();
    // Unscripted draws come from the generator: the same ones whatever ran before.
    random_seed(RANDOM_START_SEED);
  }
  void TearDown() override { clear_random_script(); }

  static void set_time(i32 t) { Game_Time.store((u32)t); }

  // An active, targetable object of its type's class at (x, y, z).
  static i32 add(i32 type, u8 fleet, i32 x = 0, i32 y = 0, i32 z = 0) {
    i32 o = wb_add_object(8, 8, type);
    Object_Class[o] = (u8)object_type_class(type);
    Object_Fleet_No[o] = fleet;
    Object_Active[o] = 1;
    Object_Targetable[o] = 1;
    Object_Takes_Damage[o] = 1;
    Object_Hittable[o] = 1;
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
    Write_Rayon[o] = 0;
    Object_Strategy_Time[o] = 0;
    Object_Scan_Time[o] = 0;
    return o;
  }
};

// For the unit steps: a fighter of fleet 1 at the origin (ship) with a
// fighter of fleet 0 ahead on +z as its target, both with the given range,
// a top speed of 800 and a turbo step far above it; the look-ahead off, no
// shot budget, no collision candidates.
class UnitStepWorld : public AiWorld {
 protected:
  static constexpr i32 FIGHTER = 151, M = 800;
  const i32 R;
  i32 ship = 0, enemy = 0;
  UnitStepWorld(i32 range, i32 enemy_z) : R(range), enemy_z_(enemy_z) {}
  void SetUp() override {
    AiWorld::SetUp();
    ::Setup[SETUP_SMALL_OBSTACLE_PASS] = ::Setup[SETUP_LARGE_OBSTACLE_PASS] = 0;
    Ai_Shot_Budget = 0;
    Nof_Collision_Candidate = 0;
    ++Collision_Candidate_Stamp;
    ship = unit(FIGHTER, 1, 0);
    enemy = unit(FIGHTER, 0, enemy_z_);
    set_target(ship, enemy, 1);
    Object_Combat_Mode[ship] = 2;
  }
  i32 unit(i32 type, u8 fleet, i32 z) {
    i32 o = add(type, fleet, 0, 0, z);
    Nof_Universe_Object = (u32)o + 1;
    Object_Range[o] = R;
    Object_Max_Speed[o] = M;
    Object_Acceleration[o] = 40;
    Object_Acceleration_Limit[o] = 60;
    Object_Speed_Step[o][0] = 5000;   // firing needs a speed below the first turbo step
    for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = Identity_Matrix[k];
    return o;
  }

 private:
  i32 enemy_z_;
};

