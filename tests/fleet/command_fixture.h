// The player's fleet and an enemy fleet on a small battlefield, for the
// selection, order, voice and alert tests: an empty selection and groups,
// a wide playground, the map view of a running mission.
#pragma once
#include <gtest/gtest.h>

#include "fleet/alerts.h"
#include "fleet/groups.h"
#include "fleet/team_orders.h"
#include "fleet/voices.h"
#include "game/combat_fixture.h"
#include "world/pools.h"

class CommandTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    Current_View = 10;   // the map: the player's ship may be ordered
    Player_Race = 0;
    Seconds_Since_Start = 100;
    clear_selection();
    clear_all_unit_groups();
    clear_voice_slots();
    Command_Style_Active = 0;
    Waypoint_Chain_Count = 0;
    Attack_Ack_Time = Unit_Go_Ack_Time = Team_Go_Ack_Time = Protect_Ack_Time = Follow_Ack_Time =
        Patrol_Ack_Time = Waypoint_Ack_Time = 0;
    for (i32 a = 0; a < 3; a++) {
      Playground_Min[a] = -1000000;
      Playground_Max[a] = 1000000;
    }
    Playground_Height = 1000000;
    Nof_Waypoint = 0;
  }
  void TearDown() override {
    clear_selection();
    clear_all_unit_groups();
    Command_Style_Active = 0;
    CombatTest::TearDown();
  }
  static constexpr i32 FIGHTER_TYPE = 151;
  // A FIGHTER of the fleet at (x, y, z) with a run of waypoints of its own.
  static i32 fighter(u8 fleet = 0, i32 x = 0, i32 z = 0, i32 y = 20000, i32 waypoints = 8) {
    i32 o = add(FIGHTER_TYPE, fleet, x, z);
    Write_Position[o][1] = y;
    Object_Unit_Type[o] = 1;
    Object_Unit_No[o] = 1;
    Object_Group[o] = NO_GROUP;
    Object_Max_Speed[o] = 800;
    Object_Combat_Mode[o] = 2;
    Object_Voice_Volume[o] = 128;
    Object_Voice_Frequency[o] = 22050;
    if ((i64)Nof_Waypoint + waypoints > MAX_WAYPOINTS) waypoints = 0;   // the table is full
    Object_Nof_Waypoint[o] = (u8)waypoints;
    Object_First_Waypoint[o] = (i32)Nof_Waypoint;
    Object_Last_Waypoint[o] = Object_Current_Waypoint[o] = (i32)Nof_Waypoint;
    Nof_Waypoint += (u32)waypoints;
    return o;
  }
  static void select(std::initializer_list<i32> units) {
    for (i32 u : units) select_unit(u);
  }
};
