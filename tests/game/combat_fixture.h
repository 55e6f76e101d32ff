// A small battlefield for the weapon, hit and explosion tests: fleets with
// their start records, objects from the world builder, a fixed clock,
// scripted random values and the service recorder.
#pragma once
#include <gtest/gtest.h>

#include "core/objtypes.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "sound/channels.h"
#include "sound/slots.h"
#include "support/random_script.h"
#include "support/recorder.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/trees.h"

class CombatTest : public testing::Test {
 protected:
  void SetUp() override {
    init_object_types();
    wb_reset_world();
    for (i32 f = 0; f < NOF_FLEETS; f++) init_fleet_record(f, 0);
    Local_Player = 0;
    Player_Object = 0;
    Player_Fleet = 0;
    Network_Mode = 0;
    View_Logic = 2;
    Current_View = 1;
    // A mission in flight: its screen shows the space view.
    GamLogic = 0;
    saved_net_state_ = Net_Game_State;
    Net_Game_State = 3;
    Paused = 0;
    Game_Time = 100000;
    Pilot_Unlim = 0;
    Pilot_Invulnerable = 0;
    Pilot_Hit_Shake = 1;
    for (u32 &v : Pilot_Volumes) v = 100;
    for (i32 k = SETUP_EXPLOSION_SPRITES; k <= SETUP_MULTI_POLYGON_DEBRIS; k++) ::Setup[k] = 1;
    Sound_Channels = 1;
    Weapon_Sound_First = 20;
    Hit_Sound_First = 68;
    Explosion_Sound_First = 80;
    Camera_X = Camera_Y = Camera_Z = 0;
    // A mission run before in this process leaves its listener and sounds.
    for (i32 &v : View_Position) v = 0;
    Sound_Hearing_Range = START_HEARING_RANGE;
    stop_all_sounds();
    reset_attack_zones();
    clear_random_script();
  }
  void TearDown() override {
    Net_Game_State = saved_net_state_;
    clear_random_script();
    wb_reset_world();
  }
  // An active object of the type (its class from the type table) in the
  // fleet at (x, 0, z), run here, taking damage, energy 1000 of 2000.
  static i32 add(i32 type, u8 fleet = 0, i32 x = 0, i32 z = 0, i32 radius = 100, i32 coords = 1, i32 faces = 1) {
    i32 o = wb_add_object(coords, faces, type);
    Object_Class[o] = (u8)Object_Type.Class[type];
    Object_Fleet_No[o] = fleet;
    Object_Player_No[o] = 0;
    Object_Active[o] = 1;
    Object_Targetable[o] = 1;
    Object_Takes_Damage[o] = 1;
    Object_Energy[o] = 1000;
    Object_Max_Energy[o] = 2000;
    Object_Max_Turn_Angle[o] = 100;
    Write_Rayon[o] = radius;
    Write_Position[o][0] = x;
    Write_Position[o][2] = z;
    for (i32 k = 0; k < 9; k++) Object_Matrix[o][k] = Object_Steer_Matrix[o][k] = (k % 4 == 0) ? 0x40000000 : 0;
    return o;
  }
  // Objects of the type switched off and listed in its type row, as a
  // loaded world's pools are.
  static void add_pool(i32 type, i32 count, i32 coords = 4, i32 faces = 1) {
    for (i32 k = 0; k < count; k++) {
      i32 o = add(type, 0, 0, 0, 10, coords, faces);
      Object_Active[o] = 0;
    }
    build_type_object_lists();
  }
  static i32 now() { return (i32)Game_Time.load(); }

 private:
  i32 saved_net_state_ = 0;
};
