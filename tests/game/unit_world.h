// A small game world for the unit-life, effect and bonus tests: the world
// builder's empty universe, cleared fleets, unit tables and shared game
// state, and helpers that add units, parts and pick-ups.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "core/objtypes.h"
#include "fleet/units.h"
#include "game/bonuses.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "world/objects.h"
#include "world/neighbours.h"
#include "world/pools.h"
#include "world/slots.h"

class Unit_World : public testing::Test {
 protected:
  void SetUp() override {
    init_object_types();
    wb_reset_world();
    First_System_Object = 2;
    std::memset(Fleet, 0, sizeof Fleet);
    for (i32 f = 0; f < NOF_FLEETS; ++f) {
      Fleet[f].Ally[f] = 1;
      for (i32 k = 0; k < 2; ++k) Fleet[f].Storage_Capacity[k] = Fleet[f].Storage[k] = 5000;
    }
    saved_units = Unit_Definition;
    saved_upgrades = Upgrade_Definition;
    std::memset(&Unit_Definition, 0, sizeof Unit_Definition);
    std::memset(&Upgrade_Definition, 0, sizeof Upgrade_Definition);
    for (auto &row : Unit_Definition.Weapon_Slot_Of_Kind)
      for (auto &s : row) s = -1;
    for (auto &row : Unit_Definition.Weapon_List)
      for (auto &k : row) k = -1;
    Player_Object = 0;
    Player_Fleet = 0;
    Local_Player = 0;
    GamLogic = 0;
    Current_View = 10;
    Pilot.Game_Style = 0;
    Pilot.Mission_No = 0;
    Pilot.Unlim = 0;
    Mission[0].Type = 0;
    Last_Unit_Gate = 0;
    Nof_Active_Object = 0;
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    Game_Time = 10000;
    clear_random_script();
  }
  void TearDown() override {
    Unit_Definition = saved_units;
    Upgrade_Definition = saved_upgrades;
    clear_random_script();
  }

  // A whole unit of a fleet slot, switched off, with 1000 energy of 1000.
  i32 unit(i32 fleet, i32 slot = 0, i32 type = 16, i32 nof_faces = 2) {
    i32 o = wb_add_object(4, nof_faces, type);
    Object_Class[o] = static_cast<u8>(object_type_class(type) < 0 ? 0 : object_type_class(type));
    Object_Fleet_No[o] = static_cast<u8>(fleet);
    Object_Unit_No[o] = static_cast<u8>(slot);
    Object_Unit_Type[o] = 0;
    Object_Parent[o] = ROOT_PARENT;
    Object_Max_Energy[o] = Object_Energy[o] = 1000;
    Object_Takes_Damage[o] = 1;
    Object_Player_No[o] = static_cast<u8>(Local_Player);
    Object_Screen_Size[o] = 50;
    if (Fleet[fleet].Last_Object == 0) Fleet[fleet].First_Object = static_cast<u32>(o);
    Fleet[fleet].Last_Object = static_cast<u32>(o);
    return o;
  }
  // A part (or field child) of a unit.
  i32 part(i32 parent, i32 type) {
    i32 c = wb_add_object(4, 2, type);
    Object_Class[c] = static_cast<u8>(object_type_class(type) < 0 ? 0 : object_type_class(type));
    Object_Fleet_No[c] = Object_Fleet_No[parent];
    Object_Unit_No[c] = Object_Unit_No[parent];
    Object_Unit_Type[c] = 0;
    wb_link(parent, c);
    return c;
  }
  // The explosion pool as a loaded world has it, switched off: four looks,
  // then the sprites.
  static std::vector<i32> explosion_pool(i32 count) {
    std::vector<i32> pool;
    for (i32 k = 0; k < count; ++k) pool.push_back(wb_add_object(4, 1, 1));
    build_type_object_lists();
    return pool;
  }
  void list_active() {
    Nof_Active_Object = 0;
    for (u32 o = 2; o < Nof_Universe_Object; ++o)
      if (Object_Active[o]) Active_Object_List[Nof_Active_Object++] = o;
  }

  Unit_Definition_Table saved_units;
  Upgrade_Definition_Table saved_upgrades;
};
