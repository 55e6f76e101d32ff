// Fleet tests: the units fixture's private folder, log and empty universe,
// plus fresh game fleets, the pilot values the fleets read, and helpers
// that add unit templates, pools and reserved runs.
#pragma once
#include "units_fixture.h"

#include <cmath>
#include <vector>

#include "core/angles.h"
#include "fleet/fleetdef.h"
#include "fleet/lights.h"
#include "fleet/production.h"
#include "fleet/universe.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "platform/display.h"
#include "support/random_script.h"
#include "support/trig_tables.h"
#include "ui/pilot.h"
#include "world/trees.h"

namespace fleet_test {

using namespace units_test;

class FleetWorld : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    init_object_types();
    build_real_trig_tables();
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    First_System_Object = 2;
    init_game_fleets();
    init_fleet_templates();
    for (auto &row : Unit_Definition.Weapon_Slot_Of_Kind)
      for (auto &s : row) s = -1;
    for (auto &row : Unit_Definition.Weapon_List)
      for (auto &k : row) k = -1;
    for (i32 p = 0; p < NOF_PLAYERS; p++) init_player_record(p);
    saved_pilot_ = Pilot;
    Pilot.Campaign_Race = 0;
    Pilot.Level = 5;
    Pilot.Unlim = 0;
    Pilot.Game_Style = 0;
    Pilot.Nof_Fleets = 0;
    Pilot.Mission_No = 0;
    Local_Player = 0;
    Player_Fleet = 0;
    Player_Race = 0;
    Player_Object = 0;
    Playground_Radius = 1500000;
    Game_Time = 10000;
    Type_Object_List[FIRE_OBJECT_TYPE].Count = 0;
    clear_random_script();
  }
  void TearDown() override {
    Pilot = saved_pilot_;
    Type_Object_List[FIRE_OBJECT_TYPE].Count = 0;
    clear_random_script();
    UnitsTest::TearDown();
  }
  // A root unit object of the type and unit type, faces STANDARD.
  static i32 add_unit(i32 type, i32 unit_type, i32 faces = 2, i32 coords = 4) {
    i32 o = wb_add_object(coords, faces, type);
    Object_Class[o] = (u8)object_type_class(type);
    Object_Unit_Type[o] = (u8)unit_type;
    Object_Unit_No[o] = (u8)(unit_type % 10);
    Object_Parent[o] = ROOT_PARENT;
    Object_Max_Energy[o] = Object_Energy[o] = 1000;
    Object_Active[o] = 0;
    return o;
  }
  // A unit template of the system world: race r, slot s.
  static i32 add_template(i32 race, i32 slot, i32 type = 151, i32 faces = 2) {
    i32 o = add_unit(type, race * 10 + slot, faces);
    Object_Fleet_No[o] = (u8)(race + 1);
    Object_Fleet_Post_No[o] = (u8)slot;
    return o;
  }
  // A pool row of the type: `templates` active entries, then free ones.
  static void add_pool(i32 type, i32 templates, i32 free_entries) {
    Type_Object_List[type].Count = (u32)(templates + free_entries);
    for (i32 e = 0; e < templates + free_entries; e++) {
      i32 o = wb_add_object(1, 1, type);
      Object_Class[o] = 2;
      Type_Object_List[type].Object[e] = (u32)o;
      Object_Active[o] = e < templates ? 1 : 0;
    }
  }
  static i32 pool_entry(i32 type, i32 e) { return (i32)Type_Object_List[type].Object[e]; }
  static i32 children_of_type(i32 o, i32 type) {
    i32 n = 0;
    for (i32 k = 0; k < Object_Nof_Child[o]; k++)
      if (Object_Type_No[Object_Child[o][k]] == type) n++;
    return n;
  }

 private:
  Pilot_Record saved_pilot_{};
};

}  // namespace fleet_test
