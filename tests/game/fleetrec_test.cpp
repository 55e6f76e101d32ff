// The players' start values and the score reset.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/fleetrec.h"

namespace {

TEST(PlayerRecords, ScoreResetKeepsTheRatioAndTheUnusedValues) {
  Player_Record &p = Player[3];
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) p.Score_Block[k] = 1000 + k;
  p.Score_Block[40] = 12;   // shots fired
  reset_player_score(3);
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) {
    u32 want = 1000 + k;                        // kept: 0, 5..20, 37..39
    if ((k >= 1 && k <= 4) || (k >= 21 && k <= 36) || k == 40 || k == 41 || k == 44) want = 0;
    if (k == 42) want = 99;                     // no best lap yet: 99:59
    if (k == 43) want = 59;
    EXPECT_EQ(p.Score_Block[k], want) << k;
  }
  reset_player_score(16);   // no such player: nothing happens
}

TEST(PlayerRecords, StartValuesNameNoMaster) {
  Player_Record &p = Player[0];
  p.Valid = p.Present = 1;
  p.Current = 3;
  p.Place = 2;
  p.Ship = 44;
  snprintf(p.Name, sizeof p.Name, "ACE");
  init_player_record(0);
  EXPECT_EQ(p.Valid, 0);
  EXPECT_EQ(p.Present, 0);
  EXPECT_EQ(p.Current, 16);
  EXPECT_EQ(p.Place, 0);
  EXPECT_EQ(p.Ship, 0u);
  EXPECT_STREQ(p.Name, "");
  EXPECT_EQ(p.Score_Block[42], 99u);
}

}  // namespace
