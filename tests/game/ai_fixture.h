// A small universe for the AI tests: object types known, two hostile
// fleets (0 and 1) that count themselves as allies, a wide playground,
// this machine the master, the clock at a fixed tick, no scripted draws.
#pragma once
#include <gtest/gtest.h>

#include "core/objtypes.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/placeholders.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"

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
    Object_Position[o][0] = x;
    Object_Position[o][1] = y;
    Object_Position[o][2] = z;
    Object_Rayon[o] = 0;
    Object_Strategy_Time[o] = 0;
    Object_Scan_Time[o] = 0;
    return o;
  }
};
