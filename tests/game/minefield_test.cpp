// A fighter flies straight through a field of mines: the mines near its
// path take it as their target, rationed to 15 new searches in each 18-tick
// window, the far ones never do, and a seed replays the same run.
#include <sstream>
#include <string>

#include "ai_fixture.h"
#include "core/fixed.h"
#include "game/frame.h"
#include "game/orders.h"
#include "world/strategies.h"

namespace {

constexpr i32 FIGHTER = 151, MINE = 93, STEPS = 1500, TICKS_PER_STEP = 6;

class Minefield : public AiWorld {
 protected:
  i32 fighter = 0;
  std::vector<i32> near_mines, far_mines;

  void build() {
    fighter = add(FIGHTER, 1);
    Object_Max_Speed[fighter] = 400;
    Object_Speed[fighter] = Object_Desired_Speed[fighter] = 400;
    Object_Max_Turn_Angle[fighter] = 100;
    Object_Max_Energy[fighter] = Object_Energy[fighter] = 1000000;
    Object_Strategy[fighter] = STRATEGY_EXPLOSION;   // flies on, thinks nothing
    for (int k = 0; k < 9; ++k) Object_Matrix[fighter][k] = (k % 4 == 0) ? FIXED_ONE_2_30 : 0;
    near_mines.clear();
    far_mines.clear();
    for (int k = 0; k < 40; ++k) {
      bool near = k % 2 == 0;
      i32 m = add(MINE, 0, near ? 2000 + 400 * k : 300000 + 1000 * k, 0, 15000 * (k + 1));
      Object_Strategy[m] = STRATEGY_MINE;
      Object_Range[m] = 20000;
      Object_Max_Speed[m] = 300;
      Object_Max_Turn_Angle[m] = 100;
      Object_Strategy_Time[m] = 0;
      for (int j = 0; j < 9; ++j) Object_Matrix[m][j] = (j % 4 == 0) ? FIXED_ONE_2_30 : 0;
      (near ? near_mines : far_mines).push_back(m);
    }
    Ai_Step = 0;
    Target_Search_Time = NOW;
  }

  // One line per step where any mine's target changed.
  std::string run(u32 seed) {
    SetUp();
    random_seed(seed);
    build();
    std::ostringstream trace;
    std::vector<i32> last(Nof_Universe_Object, 0);
    i32 window_start = NOW, taken_in_window = 0;
    for (i32 step = 1; step <= STEPS; ++step) {
      set_time(NOW + step * TICKS_PER_STEP);
      game_step(1);
      if ((i64)NOW + step * TICKS_PER_STEP - window_start > 18) window_start = NOW + step * TICKS_PER_STEP, taken_in_window = 0;
      for (i32 m : near_mines)
        if (Object_Target[m] != last[m]) {
          if (Object_Target[m] != 0) ++taken_in_window;
          trace << step << " " << m << " " << Object_Target[m] << "\n";
          last[m] = Object_Target[m];
        }
      for (i32 m : far_mines) {
        EXPECT_EQ(Object_Target[m], 0) << "mine " << m << " step " << step;
        if (Object_Target[m] != 0) return trace.str();
      }
      EXPECT_LE(taken_in_window, 15);
    }
    return trace.str();
  }
};

TEST_F(Minefield, MinesNearThePathTakeTheFighter) {
  std::string first = run(1234);
  i32 took = 0;
  for (i32 m : near_mines) took += first.find(" " + std::to_string(m) + " " + std::to_string(fighter) + "\n") != std::string::npos;
  EXPECT_EQ(took, (i32)near_mines.size()) << first;
  EXPECT_GT(Object_Position[fighter][2], 400 * 1000) << "it flew on";
  EXPECT_EQ(run(1234), first) << "the same seed replays the same run";
}

TEST_F(Minefield, ACrowdOfMinesSearchesFifteenAWindow) {
  random_seed(99);
  build();
  // Every near mine right beside the fighter's start, the far ones off.
  for (i32 m : near_mines) Write_Position[m][2] = 1000;
  for (i32 m : far_mines) Object_Active[m] = 0;
  set_time(NOW + TICKS_PER_STEP);
  game_step(1);   // the AI step: searches rationed to 15
  i32 taken = 0;
  for (i32 m : near_mines) taken += Object_Target[m] == fighter;
  EXPECT_EQ(taken, 15);
  // The brain runs on every second step; the window opens again after more
  // than 18 ticks, so the third AI step (step 5) finds the other five.
  for (i32 step = 2; step <= 3; ++step) {
    set_time(NOW + step * TICKS_PER_STEP);
    game_step(1);
  }
  taken = 0;
  for (i32 m : near_mines) taken += Object_Target[m] == fighter;
  EXPECT_EQ(taken, 15) << "the window of the first search is still open";
  for (i32 step = 4; step <= 5; ++step) {
    set_time(NOW + step * TICKS_PER_STEP);
    game_step(1);
  }
  taken = 0;
  for (i32 m : near_mines) taken += Object_Target[m] == fighter;
  EXPECT_EQ(taken, 20);
}

}  // namespace
