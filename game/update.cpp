/*
 * Moves the world's active objects forward by one step. The list of active objects must be built
 * first, because the update walks that list and not the whole table. Objects that can turn, and
 * debris, are moved, while timed objects only wait for their end.
 */
#include "game/update.h"
#include "game/camera.h"

#include "game/ai.h"
#include "game/motion.h"
#include "game/gameloop.h"
#include "game/hits.h"
#include "game/fleetrec.h"
#include "game/flight.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {
constexpr i32 LOCAL_TELEPORTER = 138;
constexpr i32 FIRE = 129;

void regenerate(u32 o) {
  if (o < First_System_Object || Object_Player_No[o] != Local_Player || Simulation_Started != 1) return;
  if (Object_Type_No[o] != LOCAL_TELEPORTER || Object_Strategy[o] == STRATEGY_DEBRIS) return;
  if (Object_Energy[o] <= 0 || Object_Max_Turn_Angle[o] <= 0 || Object_Regeneration[o] >= 5) return;
  // The sum is kept in hundredths of a unit of energy: at 250 the object gains 2 and 50 is carried
  // over.
  Object_Regeneration_Sum[o] += Regeneration_Rate[Object_Regeneration[o]] * 100 / 900;
  if (Object_Regeneration_Sum[o] > 100) {
    change_energy(static_cast<i32>(o), Object_Regeneration_Sum[o] / 100);
    Object_Regeneration_Sum[o] %= 100;
  }
}
}  // namespace

void build_active_object_list() {
  Nof_Active_Object = 0;
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = 2; o < last; o++)
    if (Object_Active[o] == 1) Active_Object_List[Nof_Active_Object++] = o;
}

void update_all_objects() {
  for (u32 n = 0; n < Nof_Active_Object; n++) {
    u32 o = Active_Object_List[n];
    if (Object_Max_Turn_Angle[o] > 0 || Object_Strategy[o] == STRATEGY_DEBRIS) {
      // The player flies the ship by hand, except under team orders or when GamLogic is 8; then it
      // is updated like any other object.
      if (o == Player_Object && Object_Team_Ordered[o] == 0 && GamLogic != 8) {
        fly_player_ship();
        Object_Transformed[o] = 0;
        if (Object_Parent[o] != ROOT_PARENT) Object_Child_Transformed[o] = 0;
      } else {
        update_object(static_cast<i32>(o));
      }
      update_engine_frequency(static_cast<i32>(o));
      regenerate(o);
    } else if (Object_Strategy[o] == STRATEGY_TIMED &&
               static_cast<i32>(Game_Time.load(std::memory_order_relaxed) - static_cast<u32>(Object_Strategy_Time[o])) >= 0) {
      // The time test subtracts unsigned and reads the result as signed, so it still works when
      // the clock wraps.
      deactivate_object_tree(static_cast<i32>(o));
      if (Object_Type_No[o] == FIRE) detach_child_object(static_cast<i32>(o));
    }
  }
  update_special_objects();
  // Recorded after the movement, so the camera uses this step's positions.
  if (Current_View == 7 || Current_View == 8)
    record_own_camera_matrix();
  else if (Current_View == 9)
    record_target_camera_matrix();
}
