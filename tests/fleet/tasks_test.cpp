// The standing tasks of the computer fleets and the unit assignment.
#include "fleet/tasks.h"

#include "fleet/areas.h"
#include "fleet/fleetdef.h"
#include "fleet_ai_fixture.h"
#include "world/strategies.h"

namespace {

// The tests place their objects first, then call areas(), then ready(): areas are built from what
// stands in the world, and the executors read both the area counts and the collected candidates.
class StandingTasks : public FleetAiWorld {
 protected:
  // An allied resource area of fleet 0 around one of its gates.
  static i32 allied_area_at(i32 x, i32 z = 0) { return add(AMMO_GATE, 0, x, 0, z); }
  static void areas() {
    // The areas must exist before teleporters can be marked in them.
    build_all_fleet_areas();
    mark_area_teleporters();
  }
  // A task of the type at place 0 with its candidates collected.
  static i32 ready(u32 type) {
    const i32 place = add_task(0, type);
    collect_task_candidates(0, place);
    return place;
  }
  // Units do not travel during a test, so where one was sent is judged by the gap between its
  // destination and a point.
  static i32 gap(const i32 *a, const i32 *b) { return point_gap(a, b); }
};

// Each source can give one unit: at_point stands in the point's own area, open is in no area,
// quiet is in an area without enemies, and area 2 can spare one of its four.
TEST_F(StandingTasks, AssignmentTakesFromTheFourSourcesInOrder) {
  allied_area_at(0);                      // area 0: the point is here
  allied_area_at(200000);                 // area 1: quiet
  allied_area_at(400000);                 // area 2: holds more than it needs
  fighter(1, 400000, 0, 20000);           // one enemy there
  const i32 strong[4] = {fighter(0, 410000), fighter(0, 410000), fighter(0, 410000), fighter(0, 410000)};
  const i32 quiet = fighter(0, 210000);
  const i32 open = fighter(0, 0, 0, 600000);
  const i32 busy = fighter(0, 1000);
  Object_Target[busy] = fighter(1, 0, 0, -600000);   // a unit with a target is never sent
  const i32 at_point = fighter(0, 5000);
  areas();
  ASSERT_EQ(Fleet[0].Nof_Area, 3u);
  ASSERT_EQ(Fleet[0].Area_Own_Units[2], 4u);
  const i32 place = ready(4);
  const i32 point[3] = {10000, 0, 0};
  // The order of the result is the order of the sources, so a changed priority shows up in the
  // list even when the same units are chosen.
  EXPECT_EQ(add_units_to_task(point, 0, place, 4), 4);
  EXPECT_EQ(task_units(0, place), (std::vector<u32>{(u32)at_point, (u32)open, (u32)quiet, (u32)strong[0]}));
  for (u32 u : task_units(0, place)) {
    EXPECT_EQ(Object_Strategy[u], STRATEGY_GO_TO_POINT);
    EXPECT_EQ(Object_Acceptable_Damage[u], 100);
    EXPECT_LT(gap(Object_Destination[u], point), 20000) << u;
  }
  EXPECT_EQ(Object_Task[busy], NO_FLEET_TASK);
  // The areas were recounted: the sent units count at the point.
  EXPECT_EQ(Fleet[0].Area_Own_Units[0], 5u);
  EXPECT_EQ(Fleet[0].Area_Own_Units[2], 3u);
  // Area 2 now holds 3, not above the 3 its enemy asks for: nothing more.
  EXPECT_EQ(add_units_to_task(point, 0, place, 3), 0);
}

// The unit already at the area joins although it has a target, while the three in open space are
// sent and given targets.
TEST_F(StandingTasks, DefendTakesUnitsAtTheAreaFirstAndSendsTheRest) {
  allied_area_at(0);
  const i32 victim = add(CANNON, 0, -5000);
  // The low energy makes the cannon the weakest fixed unit, so its attacker is one of the two
  // targets a draw can choose.
  Object_Energy[victim] = 300;
  const i32 attacker = fighter(1, 20000);
  Object_Target[attacker] = victim;
  const i32 nearest = fighter(1, 5000);
  const i32 busy = fighter(0, 1000);
  Object_Target[busy] = nearest;
  // A strategy that is not otherwise used in this test shows whether the busy unit's orders were
  // overwritten.
  Object_Strategy[busy] = STRATEGY_UNUSED_7;
  const i32 sent[3] = {fighter(0, 0, 0, 600000), fighter(0, 0, 0, 610000), fighter(0, 0, 0, 620000)};
  areas();
  ASSERT_EQ(Fleet[0].Area_Enemy_Units[0], 2u);
  const i32 place = ready(4);
  Fleet[0].Task[place].Wanted = 3;
  // The walk's choices for the three idle units: the weakest unit's
  // attacker, the enemy nearest the centre, the attacker.
  script_random_values({0, 1, 0});
  run_task_defend(0, place);
  EXPECT_EQ(Fleet[0].Task[place].Wanted, 0);
  EXPECT_EQ(task_units(0, place), (std::vector<u32>{(u32)busy, (u32)sent[0], (u32)sent[1], (u32)sent[2]}));
  EXPECT_EQ(Object_Target[busy], nearest);   // its orders are kept
  EXPECT_EQ(Object_Strategy[busy], STRATEGY_UNUSED_7);
  EXPECT_EQ(Object_Target[sent[0]], attacker);
  EXPECT_EQ(Object_Target[sent[1]], nearest);
  EXPECT_EQ(Object_Target[sent[2]], attacker);
  // Three draws for three sent units: the unit that was already there uses none.
  EXPECT_EQ(random_script_left(), 0);
}

// 16 units give 16 * 5 / 16 = 5. With 3 or 1 the fraction is below one, yet one unit still goes.
// An enemy counts as a threat below a gap of 150,000, not at it.
TEST_F(StandingTasks, GuardSendsFiveSixteenthsToThreatenedAreas) {
  struct Case {
    i32 units;
    i32 enemy_gap;
    i32 taken;
  } cases[] = {{3, 100000, 1}, {16, 100000, 5}, {16, 149999, 5}, {16, 150000, 0}, {1, 100000, 1}};
  for (const Case &c : cases) {
    // Units and tasks of the previous case would otherwise enter the share and the area counts.
    wb_reset_world();
    Fleet[0].Nof_Task = 0;
    allied_area_at(0);
    fighter(1, c.enemy_gap);
    for (i32 k = 0; k < c.units; ++k) fighter(0, 0, 0, 600000 + 1000 * k);
    areas();
    const i32 place = ready(5);
    run_task_guard(0, place);
    EXPECT_EQ(Fleet[0].Task[place].Nof_Unit, c.taken) << c.units << " " << c.enemy_gap;
  }
}

TEST_F(StandingTasks, GuardSharesOutAmongThreatenedAreas) {
  allied_area_at(0);
  allied_area_at(300000);
  allied_area_at(600000);   // not threatened
  fighter(1, 0, 0, 100000);
  fighter(1, 300000, 0, 100000);
  // Sixteen units in open space make the share 5, and they stand far enough off to belong to none
  // of the areas.
  for (i32 k = 0; k < 16; ++k) fighter(0, 0, 0, -600000 - 1000 * k);
  areas();
  const i32 place = ready(5);
  run_task_guard(0, place);
  // share 5 over two areas: 5 / 2 + 1 = 3 to the first, the 2 left to the second.
  i32 at[3] = {};
  // Each unit is credited to the area its destination lies near, as the units themselves have not
  // moved.
  for (u32 u : task_units(0, place))
    for (i32 a = 0; a < 3; ++a)
      if (gap(Object_Destination[u], Fleet[0].Area_Centre[a]) < 20000) ++at[a];
  EXPECT_EQ(at[0], 3);
  EXPECT_EQ(at[1], 2);
  EXPECT_EQ(at[2], 0);
}

TEST_F(StandingTasks, SpreadFillsEmptyAreasFirst) {
  allied_area_at(0);
  allied_area_at(300000);
  add(CANNON, 0, 300000, 0, 1000);   // two own units that are no candidates
  add(CANNON, 0, 300000, 0, 2000);
  for (i32 k = 0; k < 5; ++k) fighter(0, 0, 0, 600000 + 1000 * k);
  areas();
  ASSERT_EQ(Fleet[0].Area_Own_Units[0], 0u);
  ASSERT_EQ(Fleet[0].Area_Own_Units[1], 2u);
  const i32 place = ready(10);
  // The cannons count as own units of area 1 but not as candidates, so only the five fighters can
  // be shared out.
  ASSERT_EQ(Nof_Task_Candidate, 5);
  run_task_spread(0, place);
  // One to the empty area (4 left), then 4 / 2 + 1 = 3 more there and the
  // last one to the other.
  i32 at[2] = {};
  for (u32 u : task_units(0, place))
    for (i32 a = 0; a < 2; ++a)
      if (gap(Object_Destination[u], Fleet[0].Area_Centre[a]) < 20000) ++at[a];
  EXPECT_EQ(at[0], 4);
  EXPECT_EQ(at[1], 1);
}

// The executors keep the area counts up to date from the units they send:
// what they leave is what a recount of the world gives, also when the
// counts were stale before they ran (a unit moved since the last count).
TEST_F(StandingTasks, CountsAfterAnExecutorAreThoseOfARecount) {
  struct Case {
    const char *what;
    u32 type;
  };
  const Case cases[] = {{"defend", 4}, {"guard", 5}, {"spread", 10}};
  for (const Case &c : cases) {
    // Each executor gets its own set-up, so the units and the task of the one before do not affect
    // its counts.
    SetUp();
    allied_area_at(0);
    allied_area_at(300000);
    allied_area_at(600000, 40000);
    fighter(1, 20000, 0, 20000);             // an enemy in area 0 and near the others
    fighter(1, 300000, 0, 90000);
    for (i32 k = 0; k < 6; ++k) fighter(0, 600000 + 1000 * k, 0, 40000);   // area 2 holds more than it needs
    for (i32 k = 0; k < 4; ++k) fighter(0, 0, 0, 900000 + 1000 * k);      // open space
    const i32 wanderer = fighter(0, 300000, 0, 1000);
    areas();
    // The stored counts still have this unit in area 1. An executor that only adjusted those
    // counts, without counting afresh, would leave both areas wrong by one.
    Write_Position[wanderer][0] = 5000;   // moved into area 0 since the count
    const i32 place = ready(c.type);
    if (c.type == 4) run_task_defend(0, place);
    if (c.type == 5) run_task_guard(0, place);
    if (c.type == 10) run_task_spread(0, place);
    // The comparison means something only if the executor really sent units.
    ASSERT_GT(Fleet[0].Task[place].Nof_Unit, 1) << c.what;
    u32 own[3], enemies[3];
    // The counts are copied first because count_area_units writes its result into the same fields.
    for (i32 a = 0; a < 3; ++a) own[a] = Fleet[0].Area_Own_Units[a], enemies[a] = Fleet[0].Area_Enemy_Units[a];
    count_area_units(0);
    for (i32 a = 0; a < 3; ++a) {
      EXPECT_EQ(own[a], Fleet[0].Area_Own_Units[a]) << c.what << " area " << a;
      EXPECT_EQ(enemies[a], Fleet[0].Area_Enemy_Units[a]) << c.what << " area " << a;
    }
  }
}

// A unit with a target, which add_units_to_task passes over, is taken here as well and keeps that
// target. Three are asked for but only two stand at the area, so the result is 2.
TEST_F(StandingTasks, TakeUnitsAtAreaTakesTheNearestWhateverTheirOrders) {
  allied_area_at(0);
  const i32 far_in = fighter(0, 30000);
  const i32 near_busy = fighter(0, 2000);
  Object_Target[near_busy] = far_in;
  fighter(0, 0, 0, 600000);   // not at the area
  areas();
  const i32 place = ready(4);
  EXPECT_EQ(take_units_at_area(0, 0, place, 3), 2);
  EXPECT_EQ(task_units(0, place), (std::vector<u32>{(u32)near_busy, (u32)far_in}));
  EXPECT_EQ(Object_Target[near_busy], far_in);
  EXPECT_EQ(Object_Strategy[near_busy], STRATEGY_STAY);
  EXPECT_EQ(take_units_at_area(5, 0, place, 3), 0);   // no such area
}

TEST_F(StandingTasks, SearchesAndCounters) {
  const i32 own_ship = fighter(0, 0);
  const i32 own_part = fighter(0, 0);
  Object_Parent[own_part] = static_cast<i16>(own_ship);
  const i32 fixed = add(CANNON, 0, 10000);
  const i32 weaker = add(CANNON, 0, 20000);
  Object_Energy[weaker] = 400;
  add(CANNON, 0, 900000);   // outside
  const i32 e_far = fighter(1, 0, 0, 90000);
  const i32 e_near = fighter(1, 0, 0, 30000);
  Object_Target[own_ship] = e_near;
  Object_Target[e_far] = own_ship;
  Fleet[0].Cdt_Left = 300;
  Fleet[1].Cdt_Left = 5000;
  Fleet[2].Active = 1;
  Fleet[2].Cdt_Left = 700;
  Fleet[0].Ally[2] = 1;
  // This object gives fleet 0 an area at the origin, which the search for the weakest fixed unit
  // needs; the cannon at 900,000 lies outside it.
  add(ENERGY_SOURCE, 15, 0);
  build_fleet_areas(0);
  const i32 origin[3] = {0, 0, 0};
  EXPECT_EQ(nearest_enemy_to_point(origin, 0), e_near);
  // e_near is closer, but only e_far has own_ship as its target. Without an attacker the result is
  // -1, as for the cannon below.
  EXPECT_EQ(nearest_attacker_of(own_ship), e_far);
  EXPECT_EQ(nearest_attacker_of(fixed), -1);
  EXPECT_EQ(weakest_fixed_unit_in_area(0, 0), weaker);
  // Fleet 0 owns five objects here, two fighters and three cannons, one of the fighters being a
  // part of the other; both counters arrive at 4.
  EXPECT_EQ(count_combat_units(0), 4);
  EXPECT_EQ(count_root_combat_units(0), 4);
  EXPECT_EQ(count_engaged_units(0), 1);
  EXPECT_EQ(count_hostile_units(0), 2);
  // Own 300 plus the ally's 700; the enemy's 5000 stays out.
  EXPECT_EQ(allied_credits(0), 1000);
  EXPECT_EQ(first_fleet_object_of_type(0, CANNON), fixed);
  // The walk remembers its place between calls, so first_fleet_object_of_type has to start it.
  // Past the third cannon it returns the object count, not -1.
  EXPECT_EQ(next_fleet_object_of_type(0, CANNON), weaker);
  next_fleet_object_of_type(0, CANNON);
  EXPECT_EQ(next_fleet_object_of_type(0, CANNON), static_cast<i32>(Nof_Universe_Object));
}

}  // namespace

// ---------------------------------------------------------------- buying

namespace {

// Fleet 0 gets ample credits, room for 50 units and every slot open, so each test closes only the
// limit it is about.
class BuyingTasks : public StandingTasks {
 protected:
  static constexpr i32 SLOT = 5, UNIT_TYPE = 7, PRICE = 100;
  void SetUp() override {
    StandingTasks::SetUp();
    Pilot_Level = 1;
    for (i32 s = 0; s < NOF_FLEET_SLOTS; ++s) Fleet[0].Build_Limit[s] = 1;
    Fleet[0].Max_Units = 50;
    Fleet[0].Cdt_Left = 100000;
    // Race 0 builds its teleporters in slot 5, from a template outside play.
    std::memset(Race_Unit_Slot_By_Object_Type, 0, sizeof Race_Unit_Slot_By_Object_Type);
    // Zero is also a valid slot number, so an object type without an entry looks as if it were
    // built in slot 0.
    std::memset(Race_Unit_Type_By_Object_Type, 0, sizeof Race_Unit_Type_By_Object_Type);
    // A purchase goes from the object type to the slot, whose template is in Unit_Object_No, and
    // to the unit type, whose price is in Unit_Cost. All of these entries have to agree.
    Race_Unit_Slot_By_Object_Type[0][TELEPORTER] = SLOT;
    Race_Unit_Type_By_Object_Type[0][TELEPORTER] = UNIT_TYPE;
    const i32 templ = add(TELEPORTER, 15);
    // Left active, the template would stand in the world as a teleporter of its own.
    Object_Active[templ] = 0;
    Object_Unit_Type[templ] = UNIT_TYPE;
    Fleet[0].Unit_Object_No[SLOT] = static_cast<u32>(templ);
    Fleet[0].Unit_Cost[UNIT_TYPE] = PRICE;
  }
  static i32 teleporter(i32 x, i32 z = 0) {
    const i32 t = add(TELEPORTER, 0, x, 0, z);
    Object_Max_Speed[t] = 100;
    // The slot count is raised by hand to keep it in step with the teleporters placed.
    ++Fleet[0].Units_By_Slot[SLOT];
    return t;
  }
  static u32 queued(i32 slot) { return Fleet[0].Production_Count[slot]; }
};

// The credits must exceed ten times the price: 1001 buys one and leaves 901, while 1000 buys none.
TEST_F(BuyingTasks, FirstTeleporterBoughtOnceWhileNoneIsQueued) {
  struct Case {
    i32 credits;
    u32 bought;
  } cases[] = {{10 * PRICE + 1, 1}, {10 * PRICE, 0}};
  for (const Case &c : cases) {
    // A unit still queued from the case before would block the purchase.
    Fleet[0].Production_Count[SLOT] = 0;
    Fleet[0].Cdt_Left = c.credits;
    run_task_place_units(0);
    EXPECT_EQ(queued(SLOT), c.bought) << c.credits;
    if (c.bought) {
      EXPECT_EQ(Fleet[0].Cdt_Left, c.credits - PRICE);
      run_task_place_units(0);
      EXPECT_EQ(queued(SLOT), 1u) << "none more while one is queued";
    }
  }
}

TEST_F(BuyingTasks, RaceWithoutTeleporterBuysNone) {
  // The slot table's 0 names a slot whose template is no teleporter.
  Race_Unit_Slot_By_Object_Type[0][TELEPORTER] = 0;
  // Slot 0 is given a real template of another type, so the purchase can be refused only by
  // looking at what the template is.
  const i32 ship_template = add(FIGHTER, 15);
  Object_Active[ship_template] = 0;
  Fleet[0].Unit_Object_No[0] = static_cast<u32>(ship_template);
  run_task_place_units(0);
  for (i32 s = 0; s < NOF_FLEET_SLOTS; ++s) EXPECT_EQ(queued(s), 0u) << s;
}

TEST_F(BuyingTasks, SecondTeleporterAtOneAreaIsSentOn) {
  add(AMMO_GATE, 0, 0);                       // covered by both teleporters
  add(AMMO_GATE, 0, 300000);                  // nearer, but an enemy teleporter stands there
  add(AMMO_GATE, 0, 600000);                  // free
  add(TELEPORTER, 1, 300000, 0, 1000);
  const i32 first = teleporter(1000);
  const i32 second = teleporter(2000);
  areas();
  // The enemy teleporter has to be marked before the task runs, since it is what rules out the
  // nearer area 1.
  ASSERT_EQ(Fleet[0].Area_Enemy_Teleporter[1], 1u);
  run_task_place_units(0);
  EXPECT_NE(Object_Strategy[first], STRATEGY_GO_TO_POINT);
  EXPECT_EQ(Object_Strategy[second], STRATEGY_GO_TO_POINT);
  // 25,000 before the free area's centre, on the side it comes from.
  const i32 stand[3] = {575000, 0, 0};
  // The approach comes from x = 2000, so the stand lies at 600,000 - 25,000 = 575,000; the
  // destination need only be within 10,000 of it.
  EXPECT_LT(point_gap(Object_Destination[second], stand), 10000);
  EXPECT_EQ(queued(SLOT), 0u);   // one is still on its way: nothing bought
}

// A free area is reason enough to buy. Contested areas count only from two upwards, and then the
// draw decides; a single one gives nothing even with draw 0.
TEST_F(BuyingTasks, MoreTeleportersOnlyForUncoveredAreas) {
  struct Case {
    const char *what;
    bool free_area;
    i32 contested;
    i32 draw;
    u32 bought;
  } cases[] = {
      {"a free area left", true, 0, 5, 1},
      {"two contested, draw 0", false, 2, 0, 1},
      {"two contested, draw 3", false, 2, 3, 0},
      {"one contested", false, 1, 0, 0},
      {"all covered", false, 0, 0, 0},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    // The set-up has to follow the reset, because it places the teleporter template and stores its
    // object number.
    SetUp();
    add(AMMO_GATE, 0, 0);
    // With one teleporter present, the rule for buying the first one does not apply.
    teleporter(500);
    if (c.free_area) add(AMMO_GATE, 0, 300000);
    for (i32 k = 0; k < c.contested; ++k) {
      add(AMMO_GATE, 0, 600000 + 300000 * k);
      // The enemy teleporter beside the gate makes the area contested instead of free.
      add(TELEPORTER, 1, 600000 + 300000 * k, 0, 1000);
    }
    areas();
    clear_random_script();
    script_random_values({c.draw});
    run_task_place_units(0);
    EXPECT_EQ(queued(SLOT), c.bought) << c.what;
  }
}

TEST_F(BuyingTasks, ProductionChoosesASlotWithinItsShare) {
  struct Case {
    const char *what;
    u32 max_units;
    i32 start;
    u32 live_slot, live;   // live units of one slot
    u32 queued_slot, queue;
    i32 bought;            // slot, -1 none
  } cases[] = {
      // 4.0 of 10 for slots 1..3, 0 of 10 and 1 of 20 for slots 4..9.
      {"light slot at its share", 10, 2, 2, 4, 0, 0, 2},
      {"light slot above it", 10, 2, 2, 5, 0, 0, 3},
      {"heavy slot with one of 10", 10, 4, 4, 1, 0, 0, 5},
      {"heavy slot with one of 20", 20, 4, 4, 1, 0, 0, 4},
      {"two queued", 10, 7, 0, 0, 7, 2, 8},
      {"one queued", 10, 7, 0, 0, 7, 1, 7},
      {"9 is followed by 1", 10, 9, 9, 1, 0, 0, 1},
  };
  // The search begins at the drawn slot and moves on while a slot is above its share or has two
  // queued. With 5 live units in slot 2 and a share of 4, slot 2 is passed over and slot 3 is
  // bought.
  for (const Case &c : cases) {
    // The purchase of the previous case would otherwise count towards this one's shares.
    for (i32 s = 0; s < NOF_FLEET_SLOTS; ++s) Fleet[0].Units_By_Slot[s] = Fleet[0].Production_Count[s] = 0;
    Fleet[0].Max_Units = c.max_units;
    Fleet[0].Units_By_Slot[c.live_slot] = c.live;
    Fleet[0].Production_Count[c.queued_slot] = c.queue;
    // The bought slot may already hold a queued unit: with one in slot 7, the expected count is 1
    // + 1 = 2.
    const u32 before = c.bought >= 0 ? queued(c.bought) : 0;
    clear_random_script();
    script_random_values({c.start});
    run_task_production(0);
    // The start is drawn from 1 to 9, so slot 0 cannot be the starting slot.
    EXPECT_EQ(random_ranges_asked()[0], std::make_pair(1, 9));
    for (i32 s = 0; s < NOF_FLEET_SLOTS; ++s) {
      const u32 expected = s == c.bought ? before + 1 : s == static_cast<i32>(c.queued_slot) ? c.queue : 0;
      EXPECT_EQ(queued(s), expected) << c.what << " slot " << s;
    }
  }
}

TEST_F(BuyingTasks, ProductionNeverBuysSlotZeroNorAboveMaxUnits) {
  // Slot 0 stays open while the others are closed, so a search that wrapped round to 0 would buy
  // there and be noticed.
  for (i32 s = 1; s < NOF_FLEET_SLOTS; ++s) Fleet[0].Build_Limit[s] = 0;
  for (i32 start = 1; start <= 9; ++start) {
    script_random_values({start});
    run_task_production(0);
  }
  EXPECT_EQ(queued(0), 0u);
  Fleet[0].Build_Limit[3] = 1;
  // Slot 3 is open again, which leaves the full fleet, 50 of 50, as the reason nothing is bought.
  Fleet[0].Nof_Units = Fleet[0].Max_Units;
  script_random_values({3});
  run_task_production(0);
  EXPECT_EQ(queued(3), 0u);
}

// The first draw selects a level (1) or a step (2), the second the upgrade, and the third the
// level or step itself. With two steps the level is 1 without a third draw; with five it is drawn
// from 1 to 4.
TEST_F(BuyingTasks, UpgradeRaisesOneLevelOrStep) {
  struct Case {
    const char *what;
    std::vector<i32> draws;
    i32 upgrade;
    u32 prereq, steps;
    u32 done_step;   // a step already done, 9 none
    u32 level;       // the first entry afterwards
  } cases[] = {
      {"levels below 3 give level 1", {1, 5}, 5, 1, 2, 9, 1},
      {"a level drawn from 1..4", {1, 5, 3}, 5, 1, 5, 9, 3},
      {"a step not yet taken", {2, 12, 2}, 12, 0, 4, 9, 2},
      {"a step already done", {2, 12, 2}, 12, 0, 4, 2, 0},
      {"no steps: nothing", {1, 6}, 6, 0, 0, 9, 0},
  };
  for (const Case &c : cases) {
    // Upgrades 5 and 12 both appear in more than one case, so what an earlier case reached has to
    // be cleared.
    std::memset(Fleet[0].Upgrade_Done, 0, sizeof Fleet[0].Upgrade_Done);
    Upgrade_Definition.Upgrade_Prereq[c.upgrade] = c.prereq;
    Upgrade_Definition.Nof_Upgrade[c.upgrade] = c.steps;
    if (c.done_step != 9) Fleet[0].Upgrade_Done[c.upgrade][c.done_step] = 1;
    clear_random_script();
    for (i32 v : c.draws) script_random_values({v});
    run_task_upgrade(0);
    const u32 first = c.done_step == 0 ? 1 : 0;
    EXPECT_EQ(Fleet[0].Upgrade_Done[c.upgrade][0], c.level == 0 ? first : c.level) << c.what;
    // An empty script shows that exactly the listed draws were made, so the cases with two values
    // also prove that no third was asked for.
    EXPECT_EQ(random_script_left(), 0) << c.what;
    // A range with its ends reversed would mean a draw from nothing, for instance when an upgrade
    // has no steps.
    for (auto [lo, hi] : random_ranges_asked()) EXPECT_LE(lo, hi) << c.what;
  }
}

TEST_F(BuyingTasks, StandingProductionOrderBuysWhileNothingIsQueued) {
  Fleet[0].Production_Max[3] = 2;
  Fleet[0].Units_By_Slot[3] = 1;
  check_fleet_production(0);
  EXPECT_EQ(queued(3), 1u);
  check_fleet_production(0);
  EXPECT_EQ(queued(3), 1u);
  // With the queue empty and one of the two wanted units present, only the full fleet can stop the
  // order.
  Fleet[0].Production_Count[3] = 0;
  Fleet[0].Nof_Units = Fleet[0].Max_Units;
  check_fleet_production(0);
  EXPECT_EQ(queued(3), 0u);
  Fleet[0].Nof_Units = 0;
  // Now the fleet has room, but the two live units already meet the standing order of 2.
  Fleet[0].Units_By_Slot[3] = 2;
  check_fleet_production(0);
  EXPECT_EQ(queued(3), 0u);
}

}  // namespace
