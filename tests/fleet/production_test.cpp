// The production queue under the manual clock, and units built into the
// runs their fleet reserved: colour, lights, thrusters, the run used again.
#include "fleet_world.h"

#include <algorithm>

#include "game/unit_life.h"
#include "support/recorder.h"
#include "world/effect_slots.h"

using namespace fleet_test;

namespace {

constexpr i32 SLOT = 1, TYPE = 1, BUILD_TICKS = 910;

class Production : public FleetWorld {
 protected:
  void SetUp() override {
    FleetWorld::SetUp();
    template_ = add_template(0, SLOT, 151, 3);
    // One face of another kind keeps its own colour.
    Universe_Face[Object_First_Face[template_] + 2].Type_In_Use = 1;
    Universe_Face[Object_First_Face[template_] + 2].Color = 0x0101;
    Write_Rayon[template_] = 1200;
    add_pool(LIGHT_OBJECT_TYPE, 6, 8);
    add_pool(THRUSTER_OBJECT_TYPE, 4, 4);
    First_System_Object = Nof_Universe_Object;
    Unit_Definition_Table &d = Unit_Definition;
    d.CreateTime[TYPE] = BUILD_TICKS;
    d.Cost[TYPE] = 100;
    d.Nof_Unit_Light[TYPE] = 2;
    d.Unit_Light_Position[TYPE][1][1] = 60;
    d.Nof_Unit_Thruster[TYPE] = 1;
    build_race_unit_tables();
    Fleet_Record &f = Fleet[0];
    f.Active = 1;
    f.Race = 0;
    f.Max_Units = 3;
    f.Build_Limit[SLOT] = 1;
    f.Cdt_Left = 100000;
    f.Color = 0x7C00;
    for (i32 a = 0; a < 3; a++) f.Gate_Position[a] = 5000 * (a + 1);
    Pilot.Nof_Fleets = 1;
    copy_race_tables_to_fleets();
    compute_unit_costs(0);
    reserve_fleet_resources();
  }
  i32 run(i32 k) const { return (i32)(Fleet[0].First_Object + k * Fleet[0].Objects_Per_Unit); }
  // The production call of the fleet's job at the tick.
  static void produce_at(u32 tick) {
    Game_Time = tick;
    produce_next_unit(0);
  }
  static std::vector<i32> live_runs() {
    std::vector<i32> live;
    for (u32 o = Fleet[0].First_Object; o <= Fleet[0].Last_Object; o += Fleet[0].Objects_Per_Unit)
      if (Object_Active[o] == 1) live.push_back((i32)o);
    return live;
  }
  void expect_dressed(i32 o) const {
    EXPECT_EQ(Object_Active[o], 1);
    EXPECT_EQ(Object_Fleet_No[o], 0);
    EXPECT_EQ(Object_Unit_Type[o], TYPE);
    i32 first = Object_First_Face[o];
    EXPECT_EQ(Universe_Face[first].Color, 0x7C00);
    EXPECT_EQ(Universe_Face[first + 1].Base_Color, 0x7C00);
    EXPECT_EQ(Universe_Face[first + 2].Color, 0x0101);
    EXPECT_EQ(children_of_type(o, LIGHT_OBJECT_TYPE), 2);
    EXPECT_EQ(children_of_type(o, THRUSTER_OBJECT_TYPE), 1);
    EXPECT_EQ(Effect_State[o][9], EFFECT_NONE);
  }
  i32 template_ = 0;
};

TEST_F(Production, BoughtUnitsComeOutOfTheReservedRuns) {
  ASSERT_EQ(Fleet[0].Objects_Per_Unit, 1u);
  ASSERT_EQ(Fleet[0].Last_Object, Fleet[0].First_Object + 2);
  EXPECT_STREQ(Object_Name[run(1)], "Flt0 U1");
  for (i32 k = 0; k < 4; k++) buy_unit(0, SLOT);
  EXPECT_EQ(Fleet[0].Production_Count[SLOT], 4u);
  EXPECT_EQ(Fleet[0].Cdt_Left, 100000 - 4 * 100);
  produce_at(10455);
  EXPECT_TRUE(live_runs().empty()) << "not built yet";
  EXPECT_EQ(production_progress(0, SLOT), 0x20000000) << "half way";
  produce_at(10910);
  EXPECT_EQ(live_runs(), std::vector<i32>{run(0)});
  expect_dressed(run(0));
  // The queue's clock is not renewed: the next two come one call apart.
  produce_at(11365);
  produce_at(11820);
  EXPECT_EQ(live_runs(), (std::vector<i32>{run(0), run(1), run(2)}));
  expect_dressed(run(2));
  EXPECT_EQ(Object_Fleet_No[Object_Child[run(2)][0]], 0);
  // No free run: the fourth waits in the queue.
  produce_at(12275);
  EXPECT_EQ(Fleet[0].Production_Count[SLOT], 1u);
  remove_unit(run(1));
  ASSERT_EQ(Object_Active[run(1)], 0);
  produce_at(12730);
  EXPECT_EQ(Fleet[0].Production_Count[SLOT], 0u);
  EXPECT_EQ(live_runs(), (std::vector<i32>{run(0), run(1), run(2)}));
  expect_dressed(run(1));
  // The template itself is never used.
  EXPECT_EQ(Object_Active[template_], 0);
}

TEST_F(Production, ReadySlotsAndTheirOrder) {
  i32 other = add_template(0, 6, 153);
  Fleet[0].Unit_Object_No[6] = (u32)other;
  Object_Unit_Type[other] = 6;
  Unit_Definition.CreateTime[6] = 100;
  Game_Time = 5000;
  queue_unit(0, 6);
  queue_unit(0, SLOT);
  Unit_Definition.CreateTime[TYPE] = 100;
  EXPECT_EQ(any_unit_ready(0), 0);
  Game_Time = 5100;
  // Both waited as long: the later slot comes first.
  EXPECT_EQ(take_ready_unit(0), 6);
  EXPECT_EQ(take_ready_unit(0), SLOT);
  EXPECT_EQ(take_ready_unit(0), -1);
  queue_unit(0, 6);
  cancel_queued_unit(0, 6);
  cancel_queued_unit(0, 6);
  EXPECT_EQ(Fleet[0].Production_Count[6], 0u);
  EXPECT_EQ(production_progress(0, 6), 0);
  // A slot without a template is never ready, so nothing is taken off it.
  Fleet[0].Unit_Object_No[4] = 0;
  queue_unit(0, 4);
  Game_Time = 90000;
  EXPECT_EQ(any_unit_ready(0), 0);
  EXPECT_EQ(production_progress(0, 4), 0);
}

TEST_F(Production, UnitsBuiltAtOnce) {
  empty_log_file();
  EXPECT_EQ(create_unit_now(0, 10), -1);
  EXPECT_TRUE(logged("ERR: create_unit_now(0, 10)"));
  i32 o = create_unit_now(0, SLOT);
  EXPECT_EQ(o, run(0));
  expect_dressed(o);
  // The unit enters at its fleet's gate, and a computer fleet's unit says
  // nothing.
  EXPECT_NE(Object_Destination[o][0], 0);
  // A race without the slot's template builds nothing and says so; the
  // run stays free.
  empty_log_file();
  EXPECT_EQ(create_unit_now(0, 7), run(1));
  EXPECT_EQ(Object_Active[run(1)], 0);
  EXPECT_TRUE(logged("has no template"));
  EXPECT_EQ(create_unit_now(0, SLOT), run(1));
  EXPECT_EQ(create_unit_now(0, SLOT), run(2));
  EXPECT_EQ(create_unit_now(0, SLOT), -1);
}

TEST_F(Production, ThePlayersUnitAnnouncesItselfOnTheGameScreen) {
  Service_Recorder rec;
  Net_Game_State = 3;
  Paused = 0;
  GamLogic = 0;
  Player_Fleet = 1;
  create_unit_now(0, SLOT);
  EXPECT_EQ(rec.count("play_race_voice"), 0);
  Player_Fleet = 0;
  Net_Game_State = 1;   // a menu holds the screen
  create_unit_now(0, SLOT);
  EXPECT_EQ(rec.count("play_race_voice"), 0);
  Net_Game_State = 3;
  i32 o = create_unit_now(0, SLOT);
  ASSERT_EQ(rec.count("play_race_voice"), 1);
  const std::vector<i32> expected{0, o, 0, -1, 127};
  EXPECT_EQ(rec.calls_of("play_race_voice")[0].args, expected);
  Net_Game_State = 0;
}

// A template tree: its copy takes the fleet throughout, its part comes into
// play, its field stays off until its effect switches it on.
TEST_F(Production, TreesTakeTheFleetAndKeepTheirFieldsOff) {
  i32 root = add_unit(151, TYPE, 2);
  i32 part = wb_add_object(4, 2, 153);
  Object_Class[part] = 8;
  i32 field = wb_add_object(4, 1, 161);
  Object_Class[field] = 10;
  wb_link(root, part);
  wb_link(part, field);
  i32 u = (i32)Nof_Universe_Object;
  ASSERT_EQ(reserve_object_resources(0, u, 3, 5 + 5 + 5, 3 + 3 + 2, 0), 1);
  ASSERT_EQ(init_new_unit(0, u, root), 1);
  EXPECT_EQ(Object_Nof_Child[u], 1 + 2 + 1) << "the part, two lights, a flame";
  i32 part_copy = Object_Child[u][0], field_copy = Object_Child[part_copy][0];
  EXPECT_EQ(part_copy, u + 1);
  EXPECT_EQ(field_copy, u + 2);
  for (i32 o : {u, part_copy, field_copy}) EXPECT_EQ(Object_Fleet_No[o], 0) << o;
  EXPECT_EQ(Object_Active[part_copy], 1);
  EXPECT_EQ(Object_Active[field_copy], 0);
  // A run one object too small refuses the tree and leaves it off.
  i32 v = (i32)Nof_Universe_Object;
  ASSERT_EQ(reserve_object_resources(0, v, 2, 15, 8, 0), 1);
  empty_log_file();
  EXPECT_EQ(init_new_unit(0, v, root), 0);
  EXPECT_EQ(Object_Active[v], 0);
  EXPECT_TRUE(logged("does not fit"));
}

// The voice range follows the race of the unit's fleet; a race outside the
// table takes race 0's.
TEST_F(Production, VoiceAndMotorVariation) {
  struct Case {
    u32 race;
    std::pair<i32, i32> range;
  } cases[] = {{0, {1900, 2400}}, {1, {1800, 2100}}, {2, {1900, 2400}}, {3, {1800, 2300}}, {9, {1900, 2400}}};
  i32 o = run(0);
  for (const Case &c : cases) {
    Fleet[0].Race = c.race;
    clear_random_script();
    script_random_values({110, 2000});
    set_unit_voice(o);
    EXPECT_EQ(Object_Voice_Volume[o], 110);
    EXPECT_EQ(Object_Voice_Frequency[o], 2000);
    const auto &asked = random_ranges_asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(101, 127));
    EXPECT_EQ(asked[1], c.range) << c.race;
  }
  Object_Motor_Frequency[o] = 1600;
  Object_Motor_Freq_Range[o] = 800;
  clear_random_script();
  script_random_values({150, 1, 40, 0});   // +150 or -150, then 40 with the other sign
  vary_motor_sound(o);
  const auto &asked = random_ranges_asked();
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(asked[0], std::make_pair(0, 200));
  EXPECT_EQ(asked[2], std::make_pair(0, 100));
  EXPECT_EQ(Object_Motor_Frequency[o], 1450);
  EXPECT_EQ(Object_Motor_Freq_Range[o], 840);
}

}  // namespace
