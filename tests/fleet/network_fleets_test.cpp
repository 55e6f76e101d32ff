// In a network game the computer's fleets are the master's: its machine
// alone produces their units; a fleet is in while it has units anywhere to
// be seen, whatever its credits, and a fleet that is out stays out.
#include "fleet_world.h"

#include "game/frame_jobs.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "game/unit_life.h"
#include "ui/missions.h"

using namespace fleet_test;

namespace {

constexpr i32 SLOT = 1, TYPE = 1, BUILD_TICKS = 910;

class NetworkFleets : public FleetWorld {
 protected:
  void SetUp() override {
    FleetWorld::SetUp();
    template_ = add_template(0, SLOT, 151, 3);
    First_System_Object = Nof_Universe_Object;
    Unit_Definition.CreateTime[TYPE] = BUILD_TICKS;
    Unit_Definition.Cost[TYPE] = 100;
    build_race_unit_tables();
    for (i32 n = 0; n < 2; n++) {
      Fleet_Record &f = Fleet[n];
      f.Active = 1;
      f.Contr = 1;
      f.Race = 0;
      f.Max_Units = 3;
      f.Build_Limit[SLOT] = 1;
      f.Cdt_Left = 100000;
      for (i32 a = 0; a < 3; a++) f.Gate_Position[a] = 5000 * (a + 1) + 40000 * n;
    }
    Fleet[0].Ally[1] = Fleet[1].Ally[0] = 0;
    Pilot.Nof_Fleets = 2;
    copy_race_tables_to_fleets();
    compute_unit_costs(0);
    compute_unit_costs(1);
    reserve_fleet_resources();
    // Each fleet has one unit in play; this machine is player 1, the master 0.
    for (i32 n = 0; n < 2; n++) Object_Active[run(n, 0)] = 1;
    Network_Mode = 1;
    Local_Player = 1;
    Master_Player = 0;
    saved_mission_ = Mission[0];
    Mission[0].Type = 0;
    Mission_Over = 0;
  }
  void TearDown() override {
    Network_Mode = 0;
    Local_Player = 0;
    Master_Player = 16;
    Mission[0] = saved_mission_;
    Mission_Over = 0;
    Mission_Result = 0;
    MisLogicStg = 0;
    FleetWorld::TearDown();
  }
  static i32 run(i32 fleet, i32 k) { return (i32)(Fleet[fleet].First_Object + k * Fleet[fleet].Objects_Per_Unit); }
  static i32 live(i32 fleet) {
    i32 n = 0;
    for (u32 o = Fleet[fleet].First_Object; o <= Fleet[fleet].Last_Object; o += Fleet[fleet].Objects_Per_Unit)
      n += Object_Active[o] == 1;
    return n;
  }
  // One pass of the production jobs at the tick.
  static void jobs_at(u32 tick) {
    Game_Time = tick;
    Fleet_Job_Check_Time = 0;
    for (Fleet_Record &f : Fleet) f.Last_Job_Time = 0;
    run_fleet_production_jobs();
  }
  i32 template_ = 0;
  Mission_Record saved_mission_{};
};

TEST_F(NetworkFleets, OnlyTheMasterBuildsTheComputersUnits) {
  queue_unit(0, SLOT);
  jobs_at(10000 + BUILD_TICKS + 1);
  EXPECT_EQ(live(0), 1) << "not the master: nothing made";
  EXPECT_EQ(Fleet[0].Production_Count[SLOT], 1u);
  // The master is gone and this machine took over: its next pass builds.
  Master_Player = 1;
  jobs_at(10000 + BUILD_TICKS + 2);
  EXPECT_EQ(live(0), 2);
  // The unit's run stays with the machine it was given to.
  EXPECT_EQ(Object_Player_No[run(0, 1)], Object_Player_No[run(0, 2)]);
}

TEST_F(NetworkFleets, AFleetThatIsOutGetsNoQueuedUnit) {
  Master_Player = 1;
  queue_unit(0, SLOT);
  remove_unit(run(0, 0));
  jobs_at(10000 + BUILD_TICKS + 1);
  EXPECT_EQ(live(0), 0);
  // Alone, a purchase still comes.
  Network_Mode = 0;
  jobs_at(10000 + BUILD_TICKS + 2);
  EXPECT_EQ(live(0), 1);
}

TEST_F(NetworkFleets, CreditsKeepNoFleetInANetworkGame) {
  Player_Fleet = 0;
  Pilot.Game_Style = 0;
  // Fleet 1 has credits but no unit left; one is queued, so alone its
  // credits can still become a unit.
  remove_unit(run(1, 0));
  Fleet[1].Production_Count[SLOT] = 1;
  for (u32 mode : {0u, 1u}) {
    Network_Mode = mode;
    Mission_Over = 0;
    check_fleet_victory();
    EXPECT_EQ(Mission_Over, mode == 1 ? 1 : 0) << mode;
  }
  EXPECT_EQ(Mission_Result, 1);
}

}  // namespace
