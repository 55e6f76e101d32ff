/*
 * Checks the orders a player gives to the selected ships, and the variants that act on one unit or
 * on a computer fleet's task. A typical test places units with the fixture's fighter(), fills the
 * selection, issues an order and reads the result from global tables indexed by object number. The
 * team orders work on that shared selection and also keep state between calls: the waypoint chain
 * count, the team centre and the times of the last voice replies. Tests that give several orders
 * in a row therefore depend on their sequence, and reset the selection, clock or chain by hand
 * where a fresh start is needed.
 */
#include "fleet/team_orders.h"

#include <cstring>

#include "command_fixture.h"
#include "fleet/units.h"
#include "game/effects.h"
#include "world/strategies.h"

namespace {

class Orders : public CommandTest {
 protected:
  // Counts the recorded voice calls whose third argument equals the given kind: 2 for go-to orders
  // and 3 for attacks.
  static i32 acks(const Service_Recorder &rec, i32 type) {
    i32 n = 0;
    for (const Recorded_Call &c : rec.calls_of("play_race_voice")) n += c.args[2] == type;
    return n;
  }
};

TEST_F(Orders, ThePlayersShipIsSkippedInASpaceViewAndHandedOverOnTheMap) {
  i32 ship = fighter(0, 0, 0), wing = fighter(0, 50000, 0);
  i32 point[3] = {200000, 20000, 0};
  struct {
    const char *what;
    i32 view;
    bool ship_ordered;
  } cases[] = {{"cockpit view", 3, false}, {"map view", 10, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Current_View = c.view;
    // The map row ends with Player_Object at 0, so the ship, flags and strategies are set again
    // for each row and neither row depends on the other.
    Player_Object = (u32)ship;
    Object_Team_Ordered[ship] = Object_Team_Ordered[wing] = 0;
    Object_Strategy[ship] = Object_Strategy[wing] = STRATEGY_GUARD;
    clear_selection();
    select({ship, wing});
    order_team_go_to(point);
    EXPECT_EQ(Object_Strategy[wing], STRATEGY_GO_TO_POINT);
    EXPECT_EQ(Object_Team_Ordered[wing], 1);
    // Comparing two truth values lets one line check both outcomes: the ship must take the order
    // on the map and must not take it in the cockpit.
    EXPECT_EQ(Object_Strategy[ship] == STRATEGY_GO_TO_POINT, c.ship_ordered);
    EXPECT_EQ(Player_Object == 0, c.ship_ordered) << "the AI flies it now";
    EXPECT_EQ(Object_Team_Ordered[ship], c.ship_ordered ? 1 : 0);
  }
}

TEST_F(Orders, AGroupCloseTogetherKeepsItsShape) {
  i32 a = fighter(0, -2000, 0), b = fighter(0, 2000, 0), far = fighter(0, 30000, 30000);
  // a and b lie 2,000 from their centre: each keeps its offset.
  select({a, b});
  i32 point[3] = {100000, 40000, 100000};
  order_team_go_to(point);
  EXPECT_EQ(Team_Centre[0], 0);
  // The offset of a is -2,000 - 0, so it goes to 100,000 - 2,000 = 98,000, while b lands 2,000 on
  // the other side.
  EXPECT_EQ(Object_Destination[a][0], 98000);
  EXPECT_EQ(Object_Destination[b][0], 102000);
  EXPECT_EQ(Object_Destination[a][2], 100000);
  EXPECT_EQ(Object_Destination[a][1], 40000);
  // With the far unit the centre is (14000, 20000, 15000), more than
  // 10,000 from both: each goes to the point itself.
  clear_selection();
  select({a, far});
  point[0] = point[2] = -100000;
  order_team_go_to(point);
  EXPECT_EQ(Team_Centre[0], 14000);
  EXPECT_EQ(Team_Centre[2], 15000);
  EXPECT_EQ(Object_Destination[a][0], -100000);
  EXPECT_EQ(Object_Destination[a][2], -100000);
  // The tolerance is needed because a already takes the exact point, so the second unit is moved
  // aside to a spot that this test doesn't pin down.
  EXPECT_NEAR(Object_Destination[far][0], -100000, 6000) << "a free spot near the point";
  EXPECT_NEAR(Object_Destination[far][2], -100000, 6000);
}

TEST_F(Orders, GoToPointsAreClampedIntoThePlayground) {
  Playground_Min[0] = -50000, Playground_Max[0] = 50000;
  // The height of 30,000 lies below the maximum of 90,000, so a y of 80,000 passes one limit and
  // fails the other. This shows which of the two applies.
  Playground_Min[1] = -1000, Playground_Height = 30000, Playground_Max[1] = 90000;
  Playground_Min[2] = -60000, Playground_Max[2] = 60000;
  i32 u = fighter();
  i32 point[3] = {900000, 80000, -900000};
  order_unit_go_to(u, point);
  // The clamp is written into the caller's array, so a caller that reuses its point afterwards
  // sees the changed coordinates.
  EXPECT_EQ(point[0], 50000);
  EXPECT_EQ(point[1], 30000) << "y is held to the playground's height";
  EXPECT_EQ(point[2], -60000);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_GO_TO_POINT);
  EXPECT_EQ(Object_Target[u], 0);
}

TEST_F(Orders, AcknowledgementsComeOncePerKindWithin364Ticks) {
  i32 u = fighter(), enemy = fighter(1, 5000, 0);
  i32 point[3] = {10000, 20000, 0};
  select({u});
  Service_Recorder rec;
  order_team_go_to(point);
  // Exactly 364 ticks later is still too soon, so the limit itself belongs to the quiet period.
  Game_Time += 364;
  order_team_go_to(point);
  EXPECT_EQ(acks(rec, 2), 1) << "two go-to orders within 364 ticks";
  order_team_attack(enemy);
  EXPECT_EQ(acks(rec, 3), 1) << "the attack has its own time";
  // Now 365 ticks have passed since the reply that was played, but one since the last go-to order.
  // A reply here proves that a silenced order doesn't restart the wait.
  Game_Time += 1;
  order_team_go_to(point);
  EXPECT_EQ(acks(rec, 2), 2);
  // Only units of the player's fleet answer.
  clear_selection();
  select({enemy});
  // The long wait rules out the quiet period as the cause of the silence, which leaves the unit's
  // fleet.
  Game_Time += 1000;
  order_team_go_to(point);
  EXPECT_EQ(acks(rec, 2), 2);
  ASSERT_FALSE(rec.calls_of("play_race_voice").empty());
  const auto ack = rec.calls_of("play_race_voice")[0];
  EXPECT_EQ(ack.args, (std::vector<i32>{0, u, 2, -1, 127}));
}

TEST_F(Orders, AttackOrders) {
  i32 u = fighter(), enemy = fighter(1, 900000, 0);
  select({u});
  Object_Combat_Mode[u] = 1;
  Object_Acceptable_Damage[u] = 10;
  Object_Energy[u] = 500;   // 75 % damaged
  Service_Recorder rec;
  order_team_attack(enemy);
  EXPECT_EQ(Object_Target[u], enemy);
  EXPECT_EQ(Object_Team_Ordered[u], 1);
  // With 75 % damage against a limit of 10 the unit is past its limit when the order arrives, so
  // the order lifts the limit to 100.
  EXPECT_EQ(Object_Acceptable_Damage[u], 100) << "already beyond its acceptable damage";
  EXPECT_EQ(Object_Combat_Mode[u], 2) << "out of range in mode 1";
  EXPECT_EQ(Nof_Attack_Zone, 1u) << "the attack opens a zone at the target";
  // A unit in a dimensional shift refuses with the message; one that is
  // shifting in drops the shift and attacks.
  i32 other = fighter(1, 1000, 0);
  Effect_State[u][3] = EFFECT_ENGAGED_BOTH;
  // The target comes first and the unit second, the reverse of order_unit_go_to. Both are plain
  // integers, so swapped arguments would compile.
  order_unit_attack(other, u);
  EXPECT_EQ(Object_Target[u], enemy);
  EXPECT_EQ(rec.count("screen_message"), 1);
  Effect_State[u][3] = EFFECT_ENGAGED_OWN;
  order_unit_attack(other, u);
  EXPECT_EQ(Object_Target[u], other);
  // No target, no order.
  order_unit_attack(0, u);
  // Zero and a number beyond the object table must both be turned away before they are used as an
  // index, and the previous target stays.
  order_unit_attack(99999, u);
  EXPECT_EQ(Object_Target[u], other);
}

TEST_F(Orders, PatrolChainsStayInsideTheUnitsOwnRun) {
  i32 u = fighter(0, 0, 0, 20000, 8), shorter = fighter(0, 0, 0, 20000, 3), none = fighter(0, 0, 0, 20000, 0);
  Object_Strategy[none] = STRATEGY_GUARD;
  select({u, shorter, none});
  // Waypoints of all units share one table, so each position below is counted from the start of
  // the unit's own run.
  const i32 first = Object_First_Waypoint[u];
  for (i32 k = 0; k < 9; k++) {
    i32 p[3] = {1000 * (k + 1), 0, 0};
    order_team_patrol(p);
  }
  EXPECT_EQ(Object_Strategy[u], STRATEGY_PATROL);
  // The count is the place for the next point and stops at 7, the last of eight. The eighth and
  // ninth orders therefore both write to place 7.
  EXPECT_EQ(Waypoint_Chain_Count, 7);
  EXPECT_EQ(Object_Last_Waypoint[u], first + 7);
  EXPECT_EQ(Waypoint[first + 7].X, 9000) << "the ninth point overwrites the eighth";
  EXPECT_EQ(Waypoint[first + 6].X, 7000);
  EXPECT_EQ(Waypoint[first].X, 1000);
  EXPECT_EQ(Waypoint[first].Speed, 600) << "three quarters of 800";
  // Adding points moves the last waypoint but not the current one, so the patrol still begins at
  // its first point.
  EXPECT_EQ(Object_Current_Waypoint[u], first);
  // The three-point run keeps its last point for the rest of the chain.
  const i32 s = Object_First_Waypoint[shorter];
  EXPECT_EQ(Object_Last_Waypoint[shorter], s + 2);
  EXPECT_EQ(Waypoint[s + 2].X, 9000);
  // The second point keeps its place. Points three to nine all fall on the third entry, which ends
  // up with 9,000.
  EXPECT_EQ(Waypoint[s + 1].X, 2000);
  EXPECT_EQ(Waypoint[s + 3].X, 0) << "nothing is written past the run";
  EXPECT_EQ(Object_Strategy[none], STRATEGY_GUARD) << "no run, no patrol";
  // A new chain starts at the first point; a waypoint flies at full speed.
  Waypoint_Chain_Count = 0;
  i32 p[3] = {-5, 0, 0};
  order_team_waypoint(p);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_WAYPOINTS);
  EXPECT_EQ(Object_Last_Waypoint[u], first);
  EXPECT_EQ(Waypoint[first].Speed, 800);
}

TEST_F(Orders, ProtectAndFollowNumberTheFormation) {
  i32 leader = fighter(), a = fighter(), b = fighter(), c = fighter();
  Fleet[0].Max_Units = 10;
  select({a, leader, b, c});
  order_team_protect(leader);
  for (i32 u : {a, b, c}) {
    EXPECT_EQ(Object_Strategy[u], STRATEGY_FORMATION);
    EXPECT_EQ(Object_Leader[u], leader);
    // Protecting fills the second leader field as well. Following leaves it at 0, as the end of
    // this test shows, and that tells the two orders apart.
    EXPECT_EQ(Object_Leader_2[u], leader);
  }
  // Places 0, 2, 3 of the selection become slots 0, 1, 2.
  EXPECT_EQ(Object_Team_Slot[a], 0);
  EXPECT_EQ(Object_Team_Slot[b], 1);
  EXPECT_EQ(Object_Team_Slot[c], 2);
  // The leader is part of the selection here and must be passed over, or it would become its own
  // leader.
  EXPECT_NE(Object_Strategy[leader], STRATEGY_FORMATION);
  // Following starts from slot 4, which the renumbering closes up.
  clear_selection();
  i32 other = fighter();
  select({other});
  order_team_follow(a);
  EXPECT_EQ(Object_Leader[other], a);
  // Slots are numbered separately for each leader, so this unit and a can both hold slot 0 under
  // different leaders.
  EXPECT_EQ(Object_Team_Slot[other], 0);
  EXPECT_EQ(Object_Leader_2[other], 0);
}

TEST_F(Orders, RenumberingClosesGapsAndDoubles) {
  i32 leader = fighter();
  Fleet[0].Max_Units = 10;
  std::vector<i32> units;
  // The list holds a double and two gaps: the second 0 becomes 1, then 3 becomes 2 and 7 becomes
  // 3, with the order of the units kept.
  for (u8 slot : {0, 0, 3, 7}) {
    i32 u = fighter();
    Object_Strategy[u] = STRATEGY_FORMATION;
    Object_Leader[u] = (i16)leader;
    Object_Team_Slot[u] = slot;
    units.push_back(u);
  }
  renumber_team_slots(leader);
  std::vector<i32> slots;
  for (i32 u : units) slots.push_back(Object_Team_Slot[u]);
  EXPECT_EQ(slots, (std::vector<i32>{0, 1, 2, 3}));
}

TEST_F(Orders, StayEffectCombatModeAndDamage) {
  i32 a = fighter(), b = fighter(), c = fighter();
  Object_Combat_Mode[a] = 3;
  select({a, b, c});
  order_team_stay();
  EXPECT_EQ(Object_Strategy[a], STRATEGY_STAY);
  EXPECT_EQ(Object_Combat_Mode[a], 2);
  // The first unit decides: its slot is ready, so every ready unit switches
  // on and the others are left alone.
  Effect_State[a][0] = EFFECT_READY;
  Effect_State[b][0] = EFFECT_SWITCHING_OFF;
  Effect_State[c][0] = EFFECT_ENGAGED_OWN;
  // All three get the same charge, so the differences below come from their states. A unit that is
  // switching off is turned back on along with the ready ones.
  for (i32 u : {a, b, c}) Effect_Charge[u][0] = 100;
  order_team_effect(0);
  EXPECT_NE(Effect_State[a][0], EFFECT_READY);
  EXPECT_NE(Effect_State[b][0], EFFECT_SWITCHING_OFF);
  EXPECT_EQ(Effect_State[c][0], EFFECT_ENGAGED_OWN);
  order_team_effect(10);   // no such slot
  order_team_combat_mode(3);
  for (i32 u : {a, b, c}) EXPECT_EQ(Object_Combat_Mode[u], 3);
  // Modes run from 1 to 3; a value on either side is ignored and the earlier mode stays.
  order_team_combat_mode(4);
  order_team_combat_mode(0);
  EXPECT_EQ(Object_Combat_Mode[a], 3);
  order_team_acceptable_damage(40);
  // The limit is a percentage from 0 to 100, so 101 and -1 leave the 40 in place.
  order_team_acceptable_damage(101);
  order_team_acceptable_damage(-1);
  EXPECT_EQ(Object_Acceptable_Damage[b], 40);
}

TEST_F(Orders, ResupplyGivesAtMost120FromTheReserve) {
  i32 low = fighter(), nearly_full = fighter(), spinning = fighter();
  Object_Energy[low] = 100;
  Object_Energy[nearly_full] = 1950;
  Object_Energy[spinning] = 100;
  Object_Strategy[spinning] = STRATEGY_DEBRIS;
  Fleet[0].Storage[1] = 1000;
  select({low, nearly_full, spinning});
  order_team_resupply();
  EXPECT_EQ(Object_Energy[low], 220);
  EXPECT_EQ(Object_Energy[nearly_full], 2000);
  EXPECT_EQ(Object_Energy[spinning], 100);
  // The reserve pays for what was received: 120 for the first unit and 50 for the one that was 50
  // short of full. Debris costs nothing.
  EXPECT_EQ(Fleet[0].Storage[1], 1000u - 120 - 50);
  Fleet[0].Storage[1] = 30;
  resupply_unit(low);
  EXPECT_EQ(Object_Energy[low], 250) << "no more than the reserve";
  EXPECT_EQ(Fleet[0].Storage[1], 0u);
  resupply_unit(low);
  EXPECT_EQ(Object_Energy[low], 250);
}

TEST_F(Orders, RecyclingRefundsByHealth) {
  // The refund is three quarters of the cost scaled by health, but at least a quarter. For 10 of
  // 2,000 the scaled share is below 4, so 250 is paid. A maximum of 0 counts as full health, which
  // avoids a division by zero.
  struct {
    const char *what;
    i32 energy, max;
    i32 refund;
  } cases[] = {
      {"full health: three quarters", 2000, 2000, 750},
      {"half: three eighths", 1000, 2000, 375},
      {"nearly destroyed: a quarter", 10, 2000, 250},
      {"no maximum: three quarters", 0, 0, 750},
  };
  Unit_Definition.Cost[1] = 1000;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Recycling takes the unit out of play, so each row needs a new one.
    i32 u = fighter();
    Object_Energy[u] = c.energy;
    Object_Max_Energy[u] = c.max;
    Fleet[0].Cdt_Left = 100;
    Service_Recorder rec;
    recycle_unit(u);
    EXPECT_EQ(Fleet[0].Cdt_Left, 100 + c.refund);
    EXPECT_EQ(Object_Active[u], 0);
    EXPECT_EQ(rec.count("queue_unit_removed_event"), 1);
  }
  // A unit type outside the table, or a unit no longer in play: nothing.
  i32 odd = fighter();
  Object_Unit_Type[odd] = 47;
  Fleet[0].Cdt_Left = 100;
  recycle_unit(odd);
  EXPECT_EQ(Object_Active[odd], 1);
  // The valid type is put back so that the inactive flag alone is the reason for the next refusal.
  Object_Unit_Type[odd] = 1;
  Object_Active[odd] = 0;
  recycle_unit(odd);
  recycle_unit(0);
  recycle_unit(99999);
  EXPECT_EQ(Fleet[0].Cdt_Left, 100);
}

TEST_F(Orders, FindObjectByName) {
  i32 a = fighter(), dead = fighter(), b = fighter(), c = fighter();
  strcpy(Object_Name[a], "Scout");
  strcpy(Object_Name[dead], "SCOUT");
  strcpy(Object_Name[b], "sCoUt");
  strcpy(Object_Name[c], "scout2");
  Object_Active[dead] = 0;
  First_System_Object = 2;
  EXPECT_EQ(find_object_by_name("scout", 1, 0), a);
  EXPECT_EQ(find_object_by_name("scout", 2, 0), b) << "the inactive namesake is not counted";
  // The second argument counts matches from 1 and the third admits inactive objects. With those
  // admitted, the dead unit comes second and pushes b to third.
  EXPECT_EQ(find_object_by_name("scout", 2, 1), dead);
  EXPECT_EQ(find_object_by_name("scout", 3, 0), -1);
  EXPECT_EQ(find_object_by_name("scout", 0, 0), -1);
  EXPECT_EQ(find_object_by_name("scout", (i32)Nof_Universe_Object, 1), -1);
  EXPECT_EQ(find_object_by_name("scout2toolong", 1, 1), -1);
}

TEST_F(Orders, TaskOrdersLeaveThePlayersSelectionAlone) {
  i32 mine = fighter(), e1 = fighter(1, 0, 0), e2 = fighter(1, 3000, 0), target = fighter(0, 50000, 0);
  select({mine});
  Fleet_Task task{};
  task.Unit[0] = (u32)e1;
  task.Unit[1] = (u32)e2;
  task.Nof_Unit = 2;
  i32 rally[3] = {80000, 20000, 0};
  order_task_go_to(task, rally);
  EXPECT_EQ(Object_Strategy[e1], STRATEGY_GO_TO_POINT);
  EXPECT_EQ(Object_Strategy[e2], STRATEGY_GO_TO_POINT);
  // The two units centre on x = 1,500, so the first keeps an offset of -1,500 and goes to 78,500.
  EXPECT_EQ(Object_Destination[e1][0], 80000 - 1500) << "the task's units keep their shape";
  EXPECT_NE(Object_Strategy[mine], STRATEGY_GO_TO_POINT);
  order_task_attack(task, target);
  EXPECT_EQ(Object_Target[e1], target);
  EXPECT_EQ(Object_Target[e2], target);
  EXPECT_EQ(Nof_Attack_Zone, 0u) << "a computer fleet's attack opens no zone of the player's";
  ASSERT_EQ(Nof_Selected_Unit, 1);
  EXPECT_EQ(Selected_Unit[0], (u32)mine);
  // A task holding bad numbers orders only its valid units.
  task.Unit[0] = 0;
  task.Unit[1] = 77777;
  // The count claims far more units than were filled in. Even when no entry is valid, the player's
  // selection must come back.
  task.Nof_Unit = 30;
  order_task_go_to(task, rally);
  EXPECT_EQ(Nof_Selected_Unit, 1);
}

TEST_F(Orders, AnEmptySelectionOrdersNothing) {
  i32 u = fighter();
  Object_Strategy[u] = STRATEGY_GUARD;
  i32 p[3] = {1, 2, 3};
  order_team_attack(u);
  order_team_go_to(p);
  order_team_protect(u);
  order_team_follow(u);
  order_team_patrol(p);
  order_team_waypoint(p);
  order_team_stay();
  // The first selected unit decides whether effects go on or off, so an empty selection has to be
  // caught before that unit is read.
  order_team_effect(0);
  order_team_combat_mode(1);
  order_team_resupply();
  EXPECT_EQ(Object_Strategy[u], STRATEGY_GUARD);
  EXPECT_EQ(Waypoint_Chain_Count, 0);
  EXPECT_EQ(p[0], 1) << "not even clamped";
  compute_team_box();
  EXPECT_EQ(Team_Centre[0], 0);
}

}  // namespace
