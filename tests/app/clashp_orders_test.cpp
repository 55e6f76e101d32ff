// The team orders end to end, in this process: mission "CLASHP" (the CLASH
// world with fleet 0 the player's against one computer fleet) started as
// "kvtool sim" starts it, then the player's units are selected and ordered
// in turn with simulation steps between, and the voices they answer with
// are recorded.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "fleet/alerts.h"
#include "fleet/groups.h"
#include "fleet/team_orders.h"
#include "fleet/units.h"
#include "fleet/voices.h"
#include "game/bounds.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/hits.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "sound/dsound.h"
#include "game/mission_run.h"
#include "support/recorder.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "ui/startmission.h"
#include "world/effect_slots.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

namespace fs = std::filesystem;

namespace {

constexpr i32 GO_TO = 29, PATROL = 6, STAY = 28, HOLD_AND_FIRE = 18;

class ClashpOrders : public Mission_Run {
 protected:
  void TearDown() override {
    remove_background_task(2);
    Net_Game_State = 0;
    Mission_Run::TearDown();
  }

  // The mission started as the simulation tool starts it, with the voices
  // playing from background task 2 as the game's main loop installs it.
  void start_mission() {
    ASSERT_NO_FATAL_FAILURE(start("CLASHP", 1));
    add_background_task(2, update_voice_slots);
    ASSERT_EQ(GamLogic, 0);
    ASSERT_EQ(Net_Game_State, 3);
  }

  // Simulation steps, the headless sound device playing what they mixed,
  // and the background tasks as the message pump runs them.
  void step(i32 n = 1) {
    for (i32 k = 0; k < n && Quit_Flag != 1; k++) {
      Mission_Run::step();
      host_headless_consume_sound(6 * (Sound_Rate / 91) * Sound_Channels * Sound_Bytes_Per_Sample);
      process_windows();
    }
  }
  static i32 now() { return (i32)Game_Time.load(); }

  static std::vector<i32> own_units() {
    std::vector<i32> units;
    for (i32 o = 2; o < (i32)Nof_Universe_Object; o++)
      if (is_own_selectable_unit(o) && Object_Max_Speed[o] > 0 && (u32)o != Player_Object) units.push_back(o);
    return units;
  }
  static i32 enemy_unit() {
    i32 best = -1;
    for (i32 o = 2; o < (i32)Nof_Universe_Object; o++)
      if (Object_Active[o] == 1 && Object_Parent[o] == ROOT_PARENT && Object_Fleet_No[o] != Player_Fleet &&
          Object_Fleet_No[o] < NOF_FLEETS && (Object_Class[o] == 6) && (best < 0 || Object_Max_Energy[o] < Object_Max_Energy[best]))
        best = o;
    return best;
  }
  static i64 distance(const i32 *a, const i32 *b) {
    return approx_length3(saturate_i32((i64)a[0] - b[0]), saturate_i32((i64)a[1] - b[1]), saturate_i32((i64)a[2] - b[2]));
  }

};

TEST_F(ClashpOrders, ThePlayersUnitsFollowEachOrder) {
  ASSERT_NO_FATAL_FAILURE(start_mission());
  ASSERT_LT(Player_Fleet, 16u);
  EXPECT_EQ(Fleet[Player_Fleet].Contr, 0u) << "the player commands fleet 0";
  Service_Recorder rec;
  auto voices_played = [&rec] {
    std::vector<std::string> v;
    for (const Recorded_Call &c : rec.calls_of("play_named_sound"))
      if (c.text.rfind("languag", 0) == 0) v.push_back(c.text);
    return v;
  };
  auto acks = [&rec](i32 type) {
    i32 n = 0;
    for (const Recorded_Call &c : rec.calls_of("play_race_voice")) n += c.args[2] == type;
    return n;
  };

  // Selection and a stored, recalled group.
  std::vector<i32> units = own_units();
  ASSERT_GE(units.size(), 3u);
  for (i32 u : units) select_unit(u);
  ASSERT_EQ(Nof_Selected_Unit, (i32)units.size());
  store_group(1);
  clear_selection();
  recall_group(1);
  ASSERT_EQ(Nof_Selected_Unit, (i32)units.size());
  for (i32 u : units) EXPECT_EQ(Object_Group[u], 1);

  // An order in the first ten seconds is carried out but not spoken.
  ASSERT_LE(Seconds_Since_Start, 10u);
  compute_team_box();
  i32 centre[3] = {Team_Centre[0], Team_Centre[1], Team_Centre[2]};
  i32 target_point[3] = {centre[0] + 40000, centre[1], centre[2] + 20000};
  std::map<i32, std::array<i64, 3>> offset;
  for (i32 u : units)
    if (distance(Object_Position[u], centre) < 10000)
      offset[u] = {(i64)Object_Position[u][0] - centre[0], (i64)Object_Position[u][1] - centre[1],
                   (i64)Object_Position[u][2] - centre[2]};
  order_team_go_to(target_point);
  for (i32 u : units) EXPECT_EQ(Object_Strategy[u], GO_TO);
  // Close units keep their offsets (the free spot lies on the same grid of
  // at least 2,000 around the goal).
  ASSERT_FALSE(offset.empty());
  for (const auto &[u, off] : offset) {
    i32 goal[3] = {saturate_i32(target_point[0] + off[0]), saturate_i32(target_point[1] + off[1]),
                   saturate_i32(target_point[2] + off[2])};
    EXPECT_LE(distance(Object_Destination[u], goal), 12000) << u;
  }
  play_voice_message(9, 127);
  while (Seconds_Since_Start <= 10) step();
  EXPECT_TRUE(voices_played().empty()) << "nothing in the first ten seconds";

  // Go-to a point farther off: they arrive near it.
  i32 far_point[3] = {target_point[0] - 30000, target_point[1], target_point[2] - 50000};
  order_team_go_to(far_point);
  step(2);
  ASSERT_EQ(voices_played().size(), 1u);
  EXPECT_EQ(voices_played()[0].substr(0, 14), "languag0\\race1") << "a race voice of race 0";
  i32 second_ack = now();
  EXPECT_EQ(acks(2), 1);
  order_team_go_to(far_point);   // within 364 ticks: not acknowledged again
  EXPECT_EQ(acks(2), 1);
  for (i32 u : units) EXPECT_GT(distance(Object_Position[u], Object_Destination[u]), 30000) << u;
  bool arrived = false;
  for (i32 s = 0; s < 1000 && !arrived; s++) {
    step();
    arrived = true;
    for (i32 u : units)
      if (Object_Active[u] == 1 && distance(Object_Position[u], far_point) > 15000) arrived = false;
  }
  EXPECT_TRUE(arrived) << "the units reach the point";
  EXPECT_GT(now() - second_ack, 364);

  // A patrol of three points: they go round.
  Waypoint_Chain_Count = 0;
  i32 p1[3] = {target_point[0], target_point[1], target_point[2] + 30000};
  i32 p2[3] = {target_point[0] + 30000, target_point[1], target_point[2]};
  i32 p3[3] = {target_point[0], target_point[1], target_point[2] - 30000};
  order_team_patrol(p1);
  order_team_patrol(p2);
  order_team_patrol(p3);
  i32 patroller = -1;
  for (i32 u : units)
    if (Object_Nof_Waypoint[u] >= 3) patroller = u;
  ASSERT_GE(patroller, 0) << "a unit with a run of three waypoints";
  EXPECT_EQ(Object_Strategy[patroller], PATROL);
  const i32 first = Object_First_Waypoint[patroller];
  EXPECT_EQ(Object_Last_Waypoint[patroller], first + 2);
  std::vector<i32> visited;
  for (i32 s = 0; s < 1500 && visited.size() < 5; s++) {
    step();
    i32 w = Object_Current_Waypoint[patroller];
    if (visited.empty() || visited.back() != w) visited.push_back(w);
  }
  ASSERT_GE(visited.size(), 4u) << "the patrol went round";
  for (i32 w : visited) {
    EXPECT_GE(w, first);
    EXPECT_LE(w, first + 2);
  }

  // Stay: they hold where they are (the ship AI takes its hold-and-fire
  // strategy for it); a unit that is attacked meanwhile may fight back.
  order_team_stay();
  std::map<i32, std::array<i32, 3>> held;
  for (i32 u : units) {
    held[u] = {Object_Position[u][0], Object_Position[u][1], Object_Position[u][2]};
    EXPECT_EQ(Object_Strategy[u], STAY) << u;
  }
  step(60);
  for (i32 u : units) {
    if (Object_Active[u] != 1 || Object_Target[u] != 0) continue;
    EXPECT_TRUE(Object_Strategy[u] == STAY || Object_Strategy[u] == HOLD_AND_FIRE) << u;
    EXPECT_LT(distance(Object_Position[u], held[u].data()), 8000) << u;
  }

  // Combat mode and acceptable damage.
  order_team_combat_mode(3);
  order_team_acceptable_damage(60);
  for (i32 u : units) {
    EXPECT_EQ(Object_Combat_Mode[u], 3);
    EXPECT_EQ(Object_Acceptable_Damage[u], 60);
  }

  // An effect: a slot the first unit has ready switches on.
  i32 lead = (i32)Selected_Unit[0], slot = -1;
  for (i32 k = 0; k < 10 && slot < 0; k++)
    if (Effect_State[lead][k] == EFFECT_READY && Effect_Charge[lead][k] > 25) slot = k;
  ASSERT_GE(slot, 0) << "the lead unit has a field effect ready";
  order_team_effect(slot);
  EXPECT_NE(Effect_State[lead][slot], EFFECT_READY) << "slot " << slot;

  // Resupply: at most 120, the reserve drops by it.
  Object_Energy[lead] = Object_Max_Energy[lead] / 2;
  Fleet[Player_Fleet].Storage[1] = 1000;
  clear_selection();
  select_unit(lead);
  i32 before = Object_Energy[lead];
  order_team_resupply();
  i32 given = Object_Energy[lead] - before;
  EXPECT_GT(given, 0);
  EXPECT_LE(given, 120);
  EXPECT_EQ(Fleet[Player_Fleet].Storage[1], 1000u - (u32)given);

  // An enemy's shot strikes one of the player's units where no fight was:
  // a new zone, and the fleet hears that it is under attack; a second hit
  // there raises nothing more.
  auto alerts = [&rec](i32 message) {
    i32 n = 0;
    for (const Recorded_Call &c : rec.calls_of("play_voice_message")) n += c.args[0] == message;
    return n;
  };
  recall_group(1);
  i32 raider = enemy_unit();
  ASSERT_GT(raider, 0);
  i32 victim = units.back();
  ASSERT_GT(Type_Object_List[55].Count, 0u) << "the particle shots of the system world";
  i32 shot = (i32)Type_Object_List[55].Object[0];
  EXPECT_EQ(Nof_Attack_Zone, 0u);
  weapon_hit(raider, victim, shot);
  EXPECT_EQ(alerts(1), 1) << "under attack";
  EXPECT_EQ(Nof_Attack_Zone, 1u);
  Game_Time += 10;
  weapon_hit(raider, victim, shot);
  EXPECT_EQ(alerts(1), 1);
  // It is heard once the voice before it has finished.
  auto heard_alert = [&voices_played] {
    std::vector<std::string> heard = voices_played();
    return std::find(heard.begin(), heard.end(), "languag0\\V1ATTACK") != heard.end();
  };
  for (i32 s = 0; s < 100 && !heard_alert(); s++) step();
  EXPECT_TRUE(heard_alert());

  // The team's attack on that enemy: it is engaged, and it or an attacker
  // is destroyed.
  recall_group(1);
  order_team_attack(raider);
  EXPECT_EQ(acks(3), 1);
  for (i32 u : units)
    if (Object_Active[u] == 1) {
      EXPECT_EQ(Object_Target[u], raider);
    }
  bool decided = false;
  for (i32 s = 0; s < 3000 && !decided; s++) {
    step();
    if (Object_Active[raider] != 1) decided = true;
    for (i32 u : units)
      if (Object_Active[u] != 1) decided = true;
  }
  EXPECT_TRUE(decided) << "the fight ended with a loss";
  bool lost_one = false;
  for (i32 u : units) lost_one |= Object_Active[u] != 1;
  if (lost_one) {
    EXPECT_GE(alerts(3), 1) << "an unseen loss";
  }
  EXPECT_EQ(alerts(1), 1) << "the same fight raises no second alert";

  // Recycling: the credits rise by the refund.
  i32 unit = -1;
  for (i32 u : units)
    if (Object_Active[u] == 1) unit = u;
  ASSERT_GT(unit, 0);
  i64 cost = Unit_Definition.Cost[Object_Unit_Type[unit]];
  i64 refund = cost * 75 / 100;
  if (Object_Max_Energy[unit] > 0) refund = refund * Object_Energy[unit] / Object_Max_Energy[unit];
  if (refund < cost / 4) refund = cost / 4;
  i32 credits = Fleet[Player_Fleet].Cdt_Left;
  recycle_unit(unit);
  EXPECT_EQ(Fleet[Player_Fleet].Cdt_Left, credits + refund);
  EXPECT_EQ(Object_Active[unit], 0);

  // While paused nothing is spoken.
  size_t heard_before = voices_played().size();
  Paused = 1;
  Game_Time += 5000;
  alert_under_attack();
  step(5);
  Paused = 0;
  step(5);
  EXPECT_EQ(voices_played().size(), heard_before);
}

}  // namespace
