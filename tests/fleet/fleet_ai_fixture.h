// A small universe for the fleet AI tests: object types known, two active
// fleets (0 and 1, hostile to each other, each its own ally), the clock at
// a fixed tick, no scripted draws, and helpers that add units and places.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/objtypes.h"
#include "fleet/areas.h"
#include "fleet/fleet_ai.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/shipmodule.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/strategies.h"

class FleetAiWorld : public testing::Test {
 protected:
  static constexpr u32 NOW = 200000;
  static constexpr i32 FIGHTER = 151, CANNON = 21, RACE_SHIP = 27, ENERGY_SOURCE = 39, AMMO_GATE = 136,
                       ENERGY_GATE = 137, TELEPORTER = 138, STATION = 32;

  void SetUp() override {
    init_object_types();
    init_default_no_target_strategy();
    wb_reset_world();
    First_System_Object = 2;
    for (i32 f = 0; f < NOF_FLEETS; ++f) {
      Fleet[f] = Fleet_Record{};
      Fleet[f].Ally[f] = 1;
    }
    Fleet[0].Active = Fleet[1].Active = 1;
    Fleet[0].Contr = Fleet[1].Contr = 1;
    Playground_Size = Playground_Height = 10000000;
    for (i32 k = 0; k < 3; ++k) Playground_Min[k] = -10000000, Playground_Max[k] = 10000000;
    GamLogic = 0;
    Player_Object = 0;
    Player_Fleet = 15;
    Local_Player = Master_Player = 0;
    Quit_Flag = 0;
    Pilot_Unlim = 0;
    Fleet_Ai_Time = Area_Rebuild_Time = 0;
    Nof_Task_Candidate = Nof_Idle_Candidate = 0;
    saved_upgrades = Upgrade_Definition;
    saved_level = Pilot_Level;
    set_time(NOW);
    clear_random_script();
  }
  void TearDown() override {
    Upgrade_Definition = saved_upgrades;
    Pilot_Level = saved_level;
    clear_random_script();
    Quit_Flag = 0;
  }

  static void set_time(u32 t) { Game_Time.store(t); }

  // An active root object of its type's class at (x, y, z), full energy,
  // in no task.
  static i32 add(i32 type, u8 fleet, i32 x = 0, i32 y = 0, i32 z = 0) {
    i32 o = wb_add_object(8, 8, type);
    Object_Class[o] = static_cast<u8>(object_type_class(type) < 0 ? 0 : object_type_class(type));
    Object_Type_No[o] = type;
    Object_Fleet_No[o] = fleet;
    Object_Active[o] = 1;
    Object_Parent[o] = ROOT_PARENT;
    Object_Targetable[o] = 1;
    Object_Takes_Damage[o] = 1;
    Object_Hittable[o] = 1;
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
    Object_Max_Energy[o] = Object_Energy[o] = 1000;
    Object_Max_Speed[o] = object_type_class(type) == 6 ? 200 : 0;
    Object_Task[o] = NO_FLEET_TASK;
    Object_Target[o] = 0;
    Object_Strategy[o] = STRATEGY_STAY;
    Object_Acceptable_Damage[o] = 50;
    Object_Combat_Mode[o] = 3;
    return o;
  }
  static i32 fighter(u8 fleet, i32 x = 0, i32 y = 0, i32 z = 0) { return add(FIGHTER, fleet, x, y, z); }

  // The fleet's task list as its types, in list order.
  static std::vector<u32> task_types(i32 fleet) {
    std::vector<u32> types;
    for (u32 p = 0; p < Fleet[fleet].Nof_Task; ++p) types.push_back(Fleet[fleet].Task[p].Type);
    return types;
  }
  static std::vector<u32> task_units(i32 fleet, i32 place) {
    const Fleet_Task &t = Fleet[fleet].Task[place];
    return std::vector<u32>(t.Unit, t.Unit + t.Nof_Unit);
  }
  // A task of the type with its interval, due now, wanting units; the
  // draws asked so far are forgotten.
  static i32 add_task(i32 fleet, u32 type, i32 wanted = 0, i32 interval = 1000) {
    Fleet_Task *t = add_fleet_task(fleet, type, interval, interval);
    clear_random_script();
    if (!t) return -1;
    t->Wanted = wanted;
    return static_cast<i32>(t - Fleet[fleet].Task);
  }

  Upgrade_Definition_Table saved_upgrades;
  u32 saved_level = 0;
};
