// Target and strategy setters: the forced-target rule and the strategy time.
#include <gtest/gtest.h>

#include "game/gameloop.h"
#include "game/orders.h"
#include "platform/startup.h"
#include "support/recorder.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/strategies.h"

namespace {

TEST(Orders, ForcedTargetsStayUntilReplacedByForceOrCleared) {
  struct {
    i32 target, forced;              // before
    i32 new_target, force;
    i32 want_result, want_target, want_forced;
  } cases[] = {
      // An ordinary change meets a forced target: refused.
      {7, 7, 9, 0, 0, 7, 7},
      // A forced one replaces it.
      {7, 7, 9, 1, 1, 9, 9},
      // Clearing without force is refused too; with force both go.
      {7, 7, 0, 0, 0, 7, 7},
      {7, 7, 0, 1, 1, 0, 0},
      // No target: an ordinary target is taken, the old forced copy stays.
      {0, 5, 9, 0, 1, 9, 5},
      // No forced target: ordinary changes pass and store no forced copy.
      {7, 0, 9, 0, 1, 9, 0},
      // Clearing always clears the forced copy.
      {7, 0, 0, 0, 1, 0, 0},
      // A force other than 1 counts as ordinary.
      {7, 7, 9, 2, 0, 7, 7},
  };
  const i32 o = 3;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << " forced " << c.forced << " new " << c.new_target
                                    << " force " << c.force);
    Object_Target[o] = c.target;
    Object_Forced_Target[o] = (i16)c.forced;
    EXPECT_EQ(set_target(o, c.new_target, c.force), c.want_result);
    EXPECT_EQ(Object_Target[o], c.want_target);
    EXPECT_EQ(Object_Forced_Target[o], c.want_forced);
  }
}

TEST(Orders, StrategyStampsItsTimeEveryTime) {
  const i32 o = 4;
  Game_Time = 100;
  EXPECT_EQ(set_strategy(o, STRATEGY_HOLD_AND_FIRE), 1);
  EXPECT_EQ(Object_Strategy[o], STRATEGY_HOLD_AND_FIRE);
  EXPECT_EQ(Object_Strategy_Time[o], 100);
  // The same strategy again renews the time.
  Game_Time = 250;
  EXPECT_EQ(set_strategy(o, STRATEGY_HOLD_AND_FIRE), 1);
  EXPECT_EQ(Object_Strategy_Time[o], 250);
  // Only the low 8 bits are kept.
  set_strategy(o, 256 + 42);
  EXPECT_EQ(Object_Strategy[o], STRATEGY_MINE);
  clear_task_slot(o);
  EXPECT_EQ(Object_Task[o], 16);
  Game_Time = 0;
}

}  // namespace

TEST(RestoreMapZoom, OnlyAMapViewOnTheGameScreenIsZoomedBack) {
  Service_Recorder recorder;
  ::Setup[SETUP_MAP_DISTANCE] = 4321;
  GamLogic = 8;   // the game screen is active
  struct {
    i32 view;
    bool zoomed;
  } cases[] = {{3, false}, {7, false}, {10, true}, {11, true}};
  for (auto c : cases) {
    recorder.clear();
    Current_View = c.view;
    restore_map_zoom();
    if (!c.zoomed) {
      EXPECT_TRUE(recorder.calls().empty()) << c.view;
      continue;
    }
    ASSERT_EQ(recorder.calls().size(), 2u) << c.view;
    EXPECT_EQ(recorder.calls()[0].service, "set_map_zoom_for_distance");
    EXPECT_EQ(recorder.calls()[0].args, std::vector<i32>{4321});
    EXPECT_EQ(recorder.calls()[1].service, "change_view_coord");
    EXPECT_EQ(recorder.calls()[1].args, (std::vector<i32>{0, 0, 0}));
  }
  Current_View = 0;
  GamLogic = 0;
}
