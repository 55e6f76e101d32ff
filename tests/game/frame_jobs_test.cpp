// The per-frame fleet jobs, the object scale animation, the object
// generators and the target brackets.
#include "game/frame_jobs.h"

#include <utility>
#include <vector>

#include "core/fixed.h"
#include "game/effects.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/palette.h"
#include "platform/video.h"
#include "support/recorder.h"
#include "unit_world.h"
#include "world/frame.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {

// Drives the per-frame jobs on a small hand-built world and reads the results back from the global
// arrays. Each test writes the fleet, object and effect tables directly, moves Game_Time forward
// by hand, calls one job and compares the tables with worked values. FrameJobs clears the job
// timers, and the Scales, Generators and Brackets fixtures build on it with their own objects.
// Because the jobs measure time since their last pass through shared globals, a test has to set
// the clock and the stamps before the call.
class FrameJobs : public Unit_World {
 protected:
  void SetUp() override {
    Unit_World::SetUp();
    Fleet_Job_Check_Time = 0;
    Upgrade_Pending = 0;
    // The scale job measures elapsed time from this stamp, so starting it at Game_Time makes the
    // first pass(50) count as exactly 50 ticks.
    Last_Scale_Time = static_cast<u32>(Game_Time);
  }
};

// A fleet's production step runs when its job comes round: the job's tick
// is stamped then.
TEST_F(FrameJobs, ProductionIsPacedPerFleetAndPerPass) {
  Fleet[1].Active = Fleet[3].Active = 1;
  Fleet[3].Last_Job_Time = 9800;
  Game_Time = 10000;
  run_fleet_production_jobs();
  EXPECT_EQ(Fleet[1].Last_Job_Time, 10000u);
  EXPECT_EQ(Fleet[3].Last_Job_Time, 9800u) << "fleet 3 delivered 200 ticks ago";
  Game_Time = 10256;   // fleet 3 is 456 ticks on, but the last pass was just now
  // Fleet 3 is due by its own clock, but only 6 ticks have gone by since this pass stamp, so the
  // whole job is held back.
  Fleet_Job_Check_Time = 10250;
  run_fleet_production_jobs();
  EXPECT_EQ(Fleet[3].Last_Job_Time, 9800u);
  Game_Time = 10269;   // 19 ticks after the pass
  run_fleet_production_jobs();
  EXPECT_EQ(Fleet[3].Last_Job_Time, 10269u);
  Game_Time = 10455;   // fleet 1: 455 ticks only
  // Clearing the pass stamp leaves the fleet's own interval as the only limit: 10455 - 10000 = 455
  // is too early, 456 is due.
  Fleet_Job_Check_Time = 0;
  run_fleet_production_jobs();
  EXPECT_EQ(Fleet[1].Last_Job_Time, 10000u);
  Game_Time = 10456;
  Fleet_Job_Check_Time = 0;
  run_fleet_production_jobs();
  EXPECT_EQ(Fleet[1].Last_Job_Time, 10456u);
  // Fleet 3 last ran at 10269, only 187 ticks before, so the pass that serves fleet 1 passes it
  // over.
  EXPECT_EQ(Fleet[3].Last_Job_Time, 10269u);
}

TEST_F(FrameJobs, PickupsShimmerAgainOnceTheirFadeEnds) {
  i32 idle = unit(1, 10, 44), fading = unit(1, 10, 44), off = unit(1, 10, 44);
  Object_Active[idle] = Object_Active[fading] = 1;
  // A ready state in slot 9 is what the job turns into a fresh switch-on in slot 8, clearing slot
  // 9 as it does so.
  Effect_State[idle][9] = EFFECT_READY;
  Effect_State[fading][8] = EFFECT_SWITCHING_OFF;
  repeat_pickup_materialise();
  EXPECT_EQ(Effect_State[idle][8], EFFECT_SWITCHING_ON_OWN) << "switching on again";
  EXPECT_EQ(Effect_Charge[idle][8], 100);
  EXPECT_EQ(Effect_State[idle][9], EFFECT_NONE);
  EXPECT_EQ(Effect_State[fading][8], EFFECT_SWITCHING_OFF);
  EXPECT_EQ(Effect_State[off][8], EFFECT_NONE);
}

TEST_F(FrameJobs, DelayedUpgradesCompleteOnHandSetOrders) {
  Fleet[1].Active = 1;
  Upgrade_Definition.Upgrade_Prereq[3] = 1;
  Upgrade_Definition.Nof_Upgrade[3] = 4;
  // Upgrade 3 has a prerequisite entry and keeps its ordered level in slot 0, so level 2 takes the
  // delay at index 2. Upgrade 5 has none set here and uses slot 4 for both order and delay.
  Upgrade_Definition.Upgrade_Delay[3][2] = 100;
  Fleet[1].Upgrade_Ordered[3][0] = 2;
  Fleet[1].Upgrade_Time[3][0] = 10000;
  Upgrade_Definition.Upgrade_Delay[5][4] = 50;
  Fleet[1].Upgrade_Ordered[5][4] = 1;
  Fleet[1].Upgrade_Time[5][4] = 10000;
  // Copied after the orders are in place, so that the Active flag is the only difference between
  // the two fleets.
  Fleet[2] = Fleet[1];
  Fleet[2].Active = 0;
  Upgrade_Pending = 1;
  Game_Time = 10050;
  update_upgrades();
  EXPECT_EQ(Fleet[1].Upgrade_Done[5][4], 1u);
  EXPECT_EQ(Fleet[1].Upgrade_Done[3][0], 0u);
  EXPECT_EQ(Upgrade_Pending, 1u);
  Game_Time = 10100;
  update_upgrades();
  EXPECT_EQ(Fleet[1].Upgrade_Done[3][0], 2u);
  EXPECT_EQ(Fleet[2].Upgrade_Done[3][0], 0u) << "an inactive fleet completes nothing";
  // The flag stays up while an active fleet still waits, as at 10050, and drops with the last
  // completion. Fleet 2's unfinished orders do not hold it up.
  EXPECT_EQ(Upgrade_Pending, 0u);
}

// ---------------------------------------------------------------- scales

class Scales : public FrameJobs {
 protected:
  // Makes an active object that starts at the low scale on its way to key 1. Even keys hold low
  // and odd keys high, so 100 and 200 give 100, 200, 100, 200, 100.
  i32 pulsing(std::initializer_list<i32> times, i32 low, i32 high) {
    i32 o = wb_add_object(3, 1);
    Object_Active[o] = 1;
    Object_Scale_Vary[o] = 1;
    Object_Scale_Stage[o] = 1;
    Object_Scale_Time[o] = 0;
    i32 k = 0;
    for (i32 t : times) {
      Object_Scale_Adsr_Time[o][k] = t;
      for (i32 a = 0; a < 3; ++a) Object_Scale_Adsr_Value[o][k][a] = static_cast<i16>(k % 2 ? high : low);
      ++k;
    }
    for (i32 a = 0; a < 3; ++a) Object_Scale[o][a] = low;
    list_active();
    return o;
  }
  void pass(i32 dt) {
    Game_Time += dt;
    animate_object_scales();
  }
};

TEST_F(Scales, KeysInterpolateAndLoopIn401Ticks) {
  i32 o = pulsing({0, 100, 200, 300, 400}, 100, 200);
  pass(50);
  // Halfway between keys 0 and 1 the scale is about 150. The expected value uses the same 2.30
  // fixed-point helpers, so rounding cannot make the two differ.
  EXPECT_EQ(Object_Scale[o][0], 100 + mul_2_30(ratio_2_30(50, 100), 100));
  pass(50);
  EXPECT_EQ(Object_Scale_Stage[o], 1) << "equal time stays on the key";
  EXPECT_EQ(Object_Scale[o][1], 200);
  pass(301);   // 401: past key 4, wraps to 0
  EXPECT_EQ(Object_Scale_Stage[o], 1);
  EXPECT_EQ(Object_Scale_Time[o], 0);
  EXPECT_EQ(Object_Scale[o][2], 100);
  pass(2731);  // a pause: the animation holds
  EXPECT_EQ(Object_Scale_Time[o], 0);
}

TEST_F(Scales, RadiusFollowsOneStepBehind) {
  i32 o = pulsing({0, 100, 200, 300, 400}, 100, 200);
  i32 still = pulsing({0, 100, 200, 300, 400}, 100, 200);
  Object_Original_Rayon[o] = 1000;
  Write_Rayon[o] = 1000;
  // An original radius of 0 leaves the radius alone. Scaling from it would turn the 77 into 0.
  Object_Original_Rayon[still] = 0;
  Write_Rayon[still] = 77;
  pass(50);
  EXPECT_EQ(Object_Rayon[o], 1000) << "the scale before this pass was 100";
  pass(50);
  // The second pass sets the scale to 200 but takes the radius from the 150 left by the first:
  // 1000 * 150 / 100 = 1500.
  EXPECT_EQ(Object_Rayon[o], Object_Original_Rayon[o] * 150 / 100 + 0 * 1);
  EXPECT_EQ(Object_Rayon[still], 77);
}

TEST_F(Scales, BadKeysBecomeTheDefaults) {
  for (auto times : {std::vector<i32>{0, 100, 200, 300, -1}, std::vector<i32>{0, 100, 200, 300, -50}}) {
    // Each key set needs a new world and matching clocks, since the first round has already moved
    // Game_Time on by 2000.
    SetUp();
    i32 o = pulsing({times[0], times[1], times[2], times[3], times[4]}, 50, 300);
    pass(2000);
    for (i32 k = 0; k < 5; ++k) {
      EXPECT_EQ(Object_Scale_Adsr_Time[o][k], 100 * k);
      EXPECT_EQ(Object_Scale_Adsr_Value[o][k][1], 100);
    }
    // Interpolation runs from key stage - 1 to key stage, so a stage outside 1 to 4 would read
    // beyond the five keys.
    EXPECT_GE(Object_Scale_Stage[o], 1);
    EXPECT_LE(Object_Scale_Stage[o], 4);
  }
}

// ---------------------------------------------------------------- generators

class Generators : public FrameJobs {
 protected:
  // A generator with a run of `slots` object slots and one template.
  void build(i32 slots, i32 at_once, i32 qty, u8 template_class = 0) {
    templ = wb_add_object(3, 1, 119);
    Object_Class[templ] = template_class;
    Object_Max_Energy[templ] = 5;
    gen = wb_add_object(1, 1, 10);
    Object_Active[gen] = 1;
    Object_Generate[gen] = 1;
    Generated_Object_List[gen][0] = static_cast<i16>(templ);
    Object_Nof_Generated_Object[gen] = 1;
    Generated_At_Once[gen] = at_once;
    // Equal minimum and maximum take the chance out of every random draw, so that the tests can
    // expect exact counts and times.
    Generated_Qty_Min[gen] = Generated_Qty_Max[gen] = qty;
    Generated_Life_Time_Min[gen] = Generated_Life_Time_Max[gen] = 100;
    // With no delay, any pass may create a batch, and only the limits under test hold it back.
    Generated_Delay_Min[gen] = Generated_Delay_Max[gen] = 0;
    Object_Last_Generation_Time[gen] = 0;
    Object_Generation_Delay[gen] = 0;
    for (i32 a = 0; a < 3; ++a) Generated_Scale_Min[gen][a] = Generated_Scale_Max[gen][a] = 100;
    Object_Screen_Size[gen] = 50;
    for (i32 k = 0; k < 9; ++k) Object_Steer_Matrix[gen][k] = Identity_Matrix[k];
    first = -1;
    for (i32 k = 0; k < slots; ++k) {
      i32 s = wb_add_object(3, 1, 10);
      if (first < 0) first = s;
    }
    Object_First_Generated[gen] = first;
    // The run is inclusive at both ends and relies on the slots having been added one after
    // another, with no other object between them.
    Object_Last_Generated[gen] = first + slots - 1;
  }
  i32 live() {
    i32 n = 0;
    for (i32 s = Object_First_Generated[gen]; s <= Object_Last_Generated[gen]; ++s) n += Object_Active[s];
    return n;
  }
  i32 templ = 0, gen = 0, first = 0;
};

TEST_F(Generators, BatchesStayWithinTheAtOnceLimitAndDieOnTheirTick) {
  build(5, 3, 4);
  update_generators();
  EXPECT_EQ(live(), 3) << "four asked, three allowed";
  // This counts batches, not objects: three objects came to life and it rose by one.
  EXPECT_EQ(Object_Nof_Generated[gen], 1);
  EXPECT_EQ(Object_Strategy[first], STRATEGY_GENERATED);
  EXPECT_EQ(Object_Death_Time[first], static_cast<i32>(Game_Time) + 100);
  EXPECT_EQ(Generated_Flag[first], 1);
  EXPECT_EQ(Object_Energy[first], 5);
  EXPECT_EQ(Object_Type_No[first], 119) << "a copy of the template";
  Game_Time += 99;
  // One tick before their death the three still fill the at-once limit, so nothing is added
  // although two slots are free.
  update_generators();
  EXPECT_EQ(live(), 3);
  Game_Time += 1;
  update_generators();   // retired on the death tick, a new batch the same pass
  EXPECT_EQ(Object_Nof_Generated[gen], 2);
  EXPECT_EQ(live(), 3);
  EXPECT_EQ(Object_Death_Time[first], static_cast<i32>(Game_Time) + 100);
}

TEST_F(Generators, AFullRunCreatesNothing) {
  build(2, 5, 5);
  Object_Active[first] = Object_Active[first + 1] = 1;
  // A marker type: a copy of the template would overwrite it with 119.
  Object_Type_No[first] = 33;
  update_generators();
  EXPECT_EQ(Object_Type_No[first], 33);
  EXPECT_EQ(Object_Strategy[first + 1], STRATEGY_PENDING_ATTACK);
}

TEST_F(Generators, SmallClassNineGeneratorsOnlyAge) {
  build(4, 4, 2);
  update_generators();
  ASSERT_EQ(live(), 2);
  // Set only after the first batch exists. At screen size 6 a class 9 generator makes no new
  // objects but still retires old ones, and at 7 it creates again.
  Object_Class[gen] = 9;
  Object_Screen_Size[gen] = 6;
  Game_Time += 100;
  update_generators();
  EXPECT_EQ(live(), 0);
  Object_Screen_Size[gen] = 7;
  update_generators();
  EXPECT_EQ(live(), 2);
}

TEST_F(Generators, PickupsAreNeitherCountedNorRetired) {
  // Template class 4 leaves Generated_Flag at 0, so its objects escape both the limit of one and
  // the lifetime of 100 ticks.
  build(3, 1, 1, 4);
  update_generators();
  EXPECT_EQ(live(), 1);
  EXPECT_EQ(Generated_Flag[first], 0);
  update_generators();   // not counted: another one
  EXPECT_EQ(live(), 2);
  Game_Time += 1000;
  update_generators();
  EXPECT_EQ(Object_Active[first], 1);
}

TEST_F(Generators, GeneratorTemplatesAndMissingTemplates) {
  build(2, 2, 1);
  Object_Generate[templ] = 1;   // not copied: the slot keeps its contents
  Object_Type_No[first] = 33;
  update_generators();
  EXPECT_EQ(Object_Active[first], 1);
  EXPECT_EQ(Object_Type_No[first], 33);
  // No template, or one outside the universe: nothing.
  for (i16 t : {static_cast<i16>(0), static_cast<i16>(-4), static_cast<i16>(4999)}) {
    SetUp();
    build(2, 2, 1);
    Generated_Object_List[gen][0] = t;
    update_generators();
    EXPECT_EQ(live(), 0) << t;
  }
}

TEST_F(Generators, ChildrenTakeTheirOffsetAsTranslation) {
  build(1, 1, 1);
  Object_Generate_Child[gen] = 1;
  for (i32 a = 0; a < 3; ++a) Generated_Coord_Min[gen][a] = Generated_Coord_Max[gen][a] = 40 * (a + 1);
  // The X offset is 40 * 50 / 100 = 20 and Y stays 80 at 100 percent. Z has no coordinate scale of
  // its own and stays 120.
  Generated_Coord_Scale_X_Min[gen] = Generated_Coord_Scale_X_Max[gen] = 50;
  Generated_Coord_Scale_Y_Min[gen] = Generated_Coord_Scale_Y_Max[gen] = 100;
  update_generators();
  EXPECT_EQ(Object_Parent[first], gen);
  EXPECT_EQ(Object_Translate[first][0], 20);
  EXPECT_EQ(Object_Translate[first][1], 80);
  EXPECT_EQ(Object_Translate[first][2], 120);
  // The object gets its parent index, but the generator's child count is not raised.
  EXPECT_EQ(Object_Nof_Child[gen], 0);
}

// ---------------------------------------------------------------- brackets

std::vector<std::pair<u16, std::vector<i32>>> Lines;
// Stands in for the line entry of the graphics table and keeps the calls in order, so tests can
// check both the drawing sequence and the ends of each line.
void record_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) { Lines.push_back({color, {x1, y1, x2, y2}}); }

class Brackets : public FrameJobs {
 protected:
  void SetUp() override {
    FrameJobs::SetUp();
    // The graphics table and the current window are shared globals, so both are kept here and put
    // back in TearDown for the tests that follow.
    saved_line = Graphic_Function.Line;
    Graphic_Function.Line = record_line;
    Lines.clear();
    window = *Current_Window;
    Current_Window->Left = Current_Window->Top = 0;
    Current_Window->Right = 639;
    Current_Window->Bottom = 479;
    Video_Mode_No = 2;
    Horizontal_Stretch_Shift = 31;   // no widening
    // Distinct pixel values let count() tell the parts apart: this one for the inner brackets, the
    // next for the energy bar, 0x1234 for the outer brackets.
    Palette_Pixel[50] = 0x07E0;
    Palette_Pixel[162] = 0x001F;
    ship = unit(0);
    target = unit(3);
    Fleet[3].Color = 0x1234;
    Player_Object = static_cast<u32>(ship);
    Object_Target[ship] = target;
    Object_Radar_Visible[target] = 1;
    Write_Position[target][2] = 5000;
    Write_Rayon[target] = 400;
    // Short of the target's depth of 5000, so by default no inner brackets are drawn.
    Object_Range[ship] = 4000;
    Target_Screen_X = 320;
    Target_Screen_Y = 240;
    Target_Half_Width = Target_Half_Height = 3;
  }
  void TearDown() override {
    Graphic_Function.Line = saved_line;
    *Current_Window = window;
    FrameJobs::TearDown();
  }
  i32 count(u16 color) const {
    i32 n = 0;
    for (const auto &l : Lines) n += l.first == color;
    return n;
  }
  decltype(Graphic_Function.Line) saved_line;
  Window window;
  i32 ship = 0, target = 0;
};

TEST_F(Brackets, OuterBracketsAtLeastTwentyPixelsOut) {
  draw_target_brackets();
  // Four corners of two lines each, the horizontals first. The half size of 3 is raised to 20,
  // which puts the top left corner at 320 - 20, 240 - 20.
  ASSERT_EQ(count(0x1234), 8);
  EXPECT_EQ(Lines[0].second, (std::vector<i32>{300, 220, 305, 220}));   // top left, horizontal
  EXPECT_EQ(Lines[4].second, (std::vector<i32>{300, 220, 300, 225}));   // top left, vertical
  EXPECT_EQ(count(0x07E0) + count(static_cast<u16>(5 << Red_Shift)), 0) << "out of range: no inner ones";
  // The bar: two rows above, full at full energy.
  std::vector<i32> bar_rows;
  for (const auto &l : Lines)
    if (l.first == 0x001F) bar_rows.push_back(l.second[1]);
  EXPECT_EQ(bar_rows, (std::vector<i32>{216, 217}));
  EXPECT_EQ(Lines.back().second, (std::vector<i32>{300, 217, 340, 217}));
}

TEST_F(Brackets, InnerBracketsBlinkAtExactRange) {
  // Range equal to the distance counts as within range.
  Object_Range[ship] = 5000;
  Bracket_Blink_Color = 0;
  Bracket_Blink_Time = 0;
  draw_target_brackets();
  EXPECT_EQ(count(0x07E0), 8) << "the first frame turns to entry 50";
  Lines.clear();
  Game_Time += 36;
  draw_target_brackets();
  EXPECT_EQ(count(0x07E0), 8);
  Lines.clear();
  // The colour holds through 36 ticks and changes on the 37th.
  Game_Time += 1;
  draw_target_brackets();
  EXPECT_EQ(count(static_cast<u16>(5 << Red_Shift)), 8);
}

TEST_F(Brackets, NoneBehindCloakedOrInside) {
  // Every row sets all three values, so just one condition stops the drawing each time. In the
  // last, depth 200 lies within the target's radius of 400.
  struct Case {
    const char *what;
    i32 screen_x, radar, z;
  } cases[] = {
      {"behind the camera", -1000, 1, 5000},
      {"hidden from radar", 320, 0, 5000},
      {"inside the target", 320, 1, 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Lines.clear();
    Target_Screen_X = c.screen_x;
    Object_Radar_Visible[target] = static_cast<u8>(c.radar);
    Write_Position[target][2] = c.z;
    draw_target_brackets();
    EXPECT_TRUE(Lines.empty());
  }
}

TEST_F(Brackets, TheBarIsCutToTheWindow) {
  Target_Screen_Y = 22;   // the bar would be drawn at rows -2 and -1
  Target_Screen_X = 630;
  draw_target_brackets();
  // All recorded lines are checked, brackets included: the right-hand side would reach 630 + 20 =
  // 650, past the window's last column 639.
  for (const auto &l : Lines) {
    EXPECT_GE(l.second[1], 0);
    EXPECT_LE(l.second[2], 639);
  }
}

}  // namespace
