// The results of an ended mission: the players' places, the level
// credited, the pilot's statistics, records, done flags and ranks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display.h"
#include "results_fixture.h"
#include "support/recorder.h"
#include "ui/dialog.h"

namespace {

using Results = EndedMission;

// The order goes by the value destroyed as a percentage of the value lost, then by the value
// destroyed, then by the player number. Places count from 0, so the best player has place 0.
TEST_F(Results, PlayersRankByWhatTheyDestroyedAgainstWhatTheyLost) {
  struct Player_Case {
    i32 player;
    u32 destroyed, lost;
    bool valid;
    // A place of -1 belongs to a player whose record is not valid. He is left out of
    // Nof_Ranked_Players as well, even when his values would tie with a ranked player's, as player
    // 4's 50 does.
    i32 place;
  };
  struct Case {
    const char *what;
    std::vector<Player_Case> players;
  } cases[] = {
      // 400 %, 300 %, 100 %.
      {"by percentage", {{0, 300, 300, true, 2}, {2, 400, 100, true, 0}, {5, 900, 300, true, 1}}},
      // 200 % each: the larger value destroyed first.
      {"equal percentages", {{0, 200, 100, true, 1}, {3, 400, 200, true, 0}}},
      // The same value too: the lower player number first.
      {"equal values", {{0, 50, 0, true, 1}, {1, 50, 0, true, 2}, {4, 50, 0, false, -1}, {6, 90, 0, true, 0}}},
      // Nothing lost counts 0 %: ahead only of an equal one that destroyed less.
      {"nothing lost", {{0, 0, 10, true, 1}, {7, 500, 0, true, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    i32 valid = 0;
    for (i32 p = 0; p < NOF_PLAYERS; p++) {
      init_player_record(p);
      // This clears the local player's flag too, and the loop below does not raise it again for
      // player 0. The expected places still include him, so the results have to count the local
      // player without it.
      Player[p].Score_Valid = 0;
    }
    for (const Player_Case &p : c.players) {
      score(p.player)[1] = p.destroyed;
      // Word 1 of the score block is the value destroyed and word 3 the value lost. For player 2
      // in the first case that is 400 against 100, so 400 %.
      score(p.player)[3] = p.lost;
      if (p.player != 0 && p.valid) peer(p.player);
      valid += p.valid;
    }
    compute_mission_results();
    EXPECT_EQ(Nof_Ranked_Players, valid);
    for (const Player_Case &p : c.players) {
      EXPECT_EQ(Player[p.player].Place, p.place) << "player " << p.player;
      EXPECT_EQ(Player[p.player].Scored, p.valid ? 1u : 0u) << "player " << p.player;
    }
  }
}

// In a race the places come from the ships' times, not from the values destroyed. The rank runs
// over all racers, and a player takes the rank of his ship as his place.
TEST_F(Results, RacersRankByTheirTimesAndTheLocalPlaceDecides) {
  set_kind(1);
  peer(2);
  // Object order: a finisher at 95 s, the local player's ship at 80, a
  // computer racer that never finished (0), another player's at 80 (after
  // the local ship on an equal time), a computer racer at 70.
  const i32 a = racer(3, 95), own = racer(5, 80, 0), never = racer(3, 0), other = racer(4, 80, 2), fast = racer(3, 70);
  // The time needs a lap beside it: with the lap still at 99:59 the results would turn these 80
  // seconds into 5999, the mark of an unfinished race.
  score(0)[SCORE_RACE_TIME] = 80;
  score(0)[SCORE_BEST_LAP_MINUTES] = 0;
  score(0)[SCORE_BEST_LAP_SECONDS] = 25;
  score(2)[SCORE_RACE_TIME] = 80;
  score(2)[SCORE_BEST_LAP_MINUTES] = 0;
  score(2)[SCORE_BEST_LAP_SECONDS] = 26;
  // A clock that fits no racer, so that 1:20 further down can only come from the local player's 80
  // seconds.
  ended_after(9, 9);
  compute_mission_results();
  EXPECT_EQ(Object_Race_Rank[fast], 0);
  EXPECT_EQ(Object_Race_Rank[own], 1);
  EXPECT_EQ(Object_Race_Rank[other], 2);
  EXPECT_EQ(Object_Race_Rank[a], 3);
  EXPECT_EQ(Object_Race_Rank[never], 4);
  // 5999 seconds is 99:59. Giving an unfinished racer the largest time lets the same ascending
  // order put it last.
  EXPECT_EQ(Object_Race_Time[never], 5999) << "a time of 0 is no finish";
  // Only the players' ships give places.
  EXPECT_EQ(Player[0].Place, 1);
  EXPECT_EQ(Player[2].Place, 2);
  EXPECT_EQ(Mission_Result, 0) << "second is no win";
  // The race's own time replaces the mission clock.
  EXPECT_EQ(Race_Time_Minutes, 1);
  EXPECT_EQ(Race_Time_Seconds, 20);

  // With the fastest racer moved from 70 to 90 seconds the local ship's 80 leads. The results are
  // computed again on the same world, and the lost result of the first pass has to become a win.
  Object_Race_Time[fast] = 90;
  compute_mission_results();
  EXPECT_EQ(Player[0].Place, 0);
  EXPECT_EQ(Mission_Result, 1);
}

// The mission keeps kind 0 from the fixture, so the time is put right whatever the kind of
// mission. A time counts as a finish only if it lies above 0 and below 5999 and a lap was made;
// anything else becomes exactly 5999.
TEST_F(Results, AnUnfinishedRaceTimeBecomesTheMark) {
  struct Case {
    u32 time, lap_minutes, lap_seconds, want;
  } cases[] = {
      {125, 0, 40, 125},   // a finish with a lap
      {125, 99, 59, 5999}, // no lap made: no finish
      {0, 0, 40, 5999},
      {5999, 1, 0, 5999},
      {70000, 1, 0, 5999},
  };
  for (const Case &c : cases) {
    score(0)[SCORE_RACE_TIME] = c.time;
    score(0)[SCORE_BEST_LAP_MINUTES] = c.lap_minutes;
    score(0)[SCORE_BEST_LAP_SECONDS] = c.lap_seconds;
    compute_mission_results();
    EXPECT_EQ(score(0)[SCORE_RACE_TIME], c.want) << c.time << " " << c.lap_minutes << ":" << c.lap_seconds;
  }
}

// In kind 2 the level is credited in full only at level 10 with at least 4 kills; otherwise the
// credit is one less, since the level under way is not yet completed. Level 5 gives 4 even with 9
// kills, and level 0 gives -1, so the result must be signed. The other kinds credit the level as
// it stands.
TEST_F(Results, TheLevelCreditedForABattleWithLevels) {
  struct Case {
    u32 kind, level;
    i32 kills, want;
  } cases[] = {
      {2, 10, 4, 10}, {2, 10, 3, 9}, {2, 5, 9, 4}, {2, 0, 0, -1}, {0, 10, 0, 10}, {4, 7, 9, 7}, {1, 10, 0, 10},
  };
  for (const Case &c : cases) {
    set_kind(c.kind);
    Pilot.Level = c.level;
    Battle_Kill_Count = c.kills;
    compute_mission_results();
    EXPECT_EQ(Result_Level, c.want) << "kind " << c.kind << " level " << c.level << " kills " << c.kills;
  }
}

TEST_F(Results, AWonBattleAddsToTheStatisticsAndKeepsTheBestRecord) {
  u32 *s = score(0);
  // Words 1 to 4 are added to the same words of the campaign statistics, while the shots fired and
  // hit go to words 5 and 6.
  s[1] = 6600, s[2] = 2, s[3] = 100, s[4] = 1, s[SCORE_SHOTS_FIRED] = 40, s[SCORE_SHOTS_HIT] = 9;
  Pilot.Campaign_Statistics[0] = 1000;
  Pilot.Campaign_Statistics[1] = 5;
  Pilot.Level = 6;
  ended_after(2, 30);
  compute_mission_results();
  const u32 *st = Pilot.Campaign_Statistics;
  // 2:30 is 150 seconds, added to the 1000 already there.
  EXPECT_EQ(st[0], 1150u);
  EXPECT_EQ(st[1], 6605u);
  EXPECT_EQ(st[2], 2u);
  EXPECT_EQ(st[3], 100u);
  EXPECT_EQ(st[4], 1u);
  EXPECT_EQ(st[5], 40u);
  EXPECT_EQ(st[6], 9u);
  // Word 7 counts races, so a battle leaves it alone.
  EXPECT_EQ(st[7], 0u);
  // Word 0 holds the result, word 1 the level, words 4 and 5 the minutes and seconds. The pointer
  // looks into Pilot itself, so the checks in the loop below see each later change.
  const u32 *r = Pilot.Mission_Record[MISSION];
  EXPECT_EQ(r[0], 1u);
  EXPECT_EQ(r[1], 6u);
  EXPECT_EQ(r[4], 2u);
  EXPECT_EQ(r[5], 30u);
  EXPECT_EQ(Pilot.Mission_Done[1][MISSION], 1u);
  EXPECT_EQ(Pilot.Mission_Done[0][MISSION], 0u);

  struct Case {
    const char *what;
    u32 level;
    i32 minutes, seconds;
    u32 want_level, want_minutes, want_seconds;
  } cases[] = {
      {"the same level, longer", 6, 3, 0, 6, 2, 30},
      {"the same level, shorter", 6, 2, 0, 6, 2, 0},
      {"a lower level, shorter", 5, 1, 0, 6, 2, 0},
      {"a higher level, longer", 8, 9, 0, 8, 9, 0},
  };
  // The cases build on one another, so their order matters. The level is compared first and the
  // time only on equal levels: 2:00 replaces 2:30 at level 6, 1:00 at level 5 changes nothing, and
  // level 8 wins although it took 9:00.
  for (const Case &c : cases) {
    Pilot.Level = c.level;
    ended_after(c.minutes, c.seconds);
    compute_mission_results();
    EXPECT_EQ(r[1], c.want_level) << c.what;
    EXPECT_EQ(r[4], c.want_minutes) << c.what;
    EXPECT_EQ(r[5], c.want_seconds) << c.what;
  }
}

// 120 points would lift rank 4 after a win, so an unchanged rank shows that with style 0 a loss
// blocks the promotion.
TEST_F(Results, ALostMissionKeepsTheRecordTheDoneFlagAndTheStyle0Rank) {
  Mission_Result = 0;
  Pilot.Game_Style = 0;
  Pilot.Rank[0] = 4;
  Pilot.Rank_Points[0] = 120;
  ended_after(1, 0);
  compute_mission_results();
  EXPECT_EQ(Pilot.Mission_Record[MISSION][0], 0u);
  EXPECT_EQ(Pilot.Mission_Done[1][MISSION], 0u);
  EXPECT_EQ(Pilot.Rank[0], 4u);
  EXPECT_EQ(Pilot.Rank_Points[0], 120);
  // Rank_Before keeps the rank as it was when the results began, for comparison with the new one.
  EXPECT_EQ(Rank_Before[0], 4);
  EXPECT_EQ(Pilot.Campaign_Statistics[0], 60u) << "the time still counts";
}

// The promotions of both ranks, then the points as the pilot file keeps them.
TEST_F(Results, RanksRiseAndFallByTheirPointsWithinTheFilesRange) {
  // Ranks run from 0 to 13 and the points are held within -999 to 999. Two steps up from rank 3
  // cost 100 points together, so 120 leaves 20. A step down sets the points to 0 instead of
  // carrying the debt on, except at rank 0, where the negative points stay.
  struct Case {
    const char *what;
    u32 kind, style;
    i32 result;
    u32 rank;
    i32 points;
    u32 want_rank;
    i32 want_points;
  } cases[] = {
      {"race: two steps up", 1, 0, 1, 3, 120, 5, 20},
      {"race: no rank below 0", 1, 0, 0, 0, -5, 0, -5},
      {"race: one step down", 1, 0, 0, 2, -5, 1, 0},
      {"race: the top rank keeps at most 999", 1, 0, 1, 13, 2000, 13, 999},
      {"race: the lowest at least -999", 1, 0, 0, 0, -2000, 0, -999},
      {"race: up to the top, the rest held", 1, 0, 1, 3, 1600, 13, 999},
      {"battle style 2: down after a loss", 0, 2, 0, 5, -1, 4, 0},
      {"battle style 2: at the top", 0, 2, 0, 13, 5000, 13, 999},
      {"battle style 0: a win only raises", 0, 0, 1, 5, -300, 5, -300},
      {"battle style 0: a win at 2000", 0, 0, 1, 13, 2000, 13, 999},
      {"battle style 0: a loss holds it too", 0, 0, 0, 0, -2000, 0, -999},
      {"battle style 0: two steps after a win", 0, 0, 1, 3, 120, 5, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_kind(c.kind);
    Pilot.Game_Style = c.style;
    // Index 1 is the race rank and index 0 the battle rank; each has its own points.
    const i32 r = c.kind == 1 ? 1 : 0;
    Pilot.Rank[r] = c.rank;
    Pilot.Rank_Points[r] = c.points;
    if (c.kind == 1) {
      // No other racer, so no race points: the player's ship alone wins,
      // without one the race is lost.
      score(0)[SCORE_RACE_TIME] = 100;
      score(0)[SCORE_BEST_LAP_MINUTES] = 0;
      score(0)[SCORE_BEST_LAP_SECONDS] = 30;
      if (c.result == 1) Player_Object = static_cast<u32>(racer(5, 100, 0));
    }
    Mission_Result = c.result;
    compute_mission_results();
    // The racer must go before the next case, and Nof_Racers with it, because racer() only ever
    // adds. A ship left over would win a race that is meant to be lost.
    wb_reset_world();
    Player_Object = 0;
    Nof_Racers = 0;
    EXPECT_EQ(Mission_Result, c.result);
    EXPECT_EQ(Pilot.Rank[r], c.want_rank);
    EXPECT_EQ(Pilot.Rank_Points[r], c.want_points);
    EXPECT_EQ(Rank_Before[r], static_cast<i32>(c.rank));

    // Saved and read again the pilot keeps them: the file takes them.
    Pilot_Files_On = 1;
    // Copied first, because reset_pilot overwrites the values that the loaded file is compared
    // with.
    const u32 rank = Pilot.Rank[r];
    const i32 points = Pilot.Rank_Points[r];
    save_pilot("RANKED");
    reset_pilot();
    ASSERT_EQ(load_pilot("RANKED"), 1);
    Pilot_Files_On = 0;
    EXPECT_EQ(Pilot.Rank[r], rank);
    EXPECT_EQ(Pilot.Rank_Points[r], points);
    // The pilot was reset and loaded, so the mission and race are set again and the next case does
    // not depend on what the file held.
    Pilot.Mission_No = MISSION;
    Pilot.Campaign_Race = 1;
  }
}

// A slower rival gives points for his level above one's own, a faster one takes points for one's
// own level above his. The quotient is a whole number of at least 1, and at most 14 for a gain. A
// loss then costs only seven tenths of it, cut towards zero, so a quotient of 1 costs nothing.
TEST_F(Results, RacePointsByLevelsAndTimes) {
  struct Case {
    i32 own_level, own_time, level, time, want;
  } cases[] = {
      {5, 80, 10, 90, 2},     // (10 - 5 + 1) / 3
      {5, 80, 1, 90, 1},      // at least 1
      {0, 80, 50, 90, 14},    // at most 14
      {5, 90, 1, 80, 0},      // (5 - 1 + 1) / 3 = 1, 7 / 10 = 0
      {10, 90, 1, 80, -2},    // 3, 21 / 10
      {10, 5999, 0, 80, -2},  // 3 (at most), an unfinished player
      {5, 80, 5, 80, 0},      // equal times
  };
  for (const Case &c : cases)
    EXPECT_EQ(race_points(c.own_level, c.own_time, c.level, c.time), c.want)
        << c.own_level << "@" << c.own_time << " against " << c.level << "@" << c.time;
}

TEST_F(Results, RacePointsCountOnlyTheOtherRacers) {
  set_kind(1);
  Pilot.Rank[1] = 0;
  Pilot.Rank_Points[1] = 20;
  Player_Object = static_cast<u32>(racer(1, 60, 0));
  score(0)[SCORE_RACE_TIME] = 60;
  score(0)[SCORE_BEST_LAP_SECONDS] = 20;
  score(0)[SCORE_BEST_LAP_MINUTES] = 0;
  racer(10, 90);   // slower, 9 levels above: (10 - 1 + 1) / 3 = 3
  racer(7, 0);     // never finished: slower, (7 - 1 + 1) / 3 = 2
  // Things without a race time are no racers, wherever they are.
  const i32 station = wb_add_object(3, 1, 60);
  // Counted as an unfinished racer of level 10 the station would add 3 and make the sum 28. It is
  // not made by racer(), so Nof_Racers does not include it either.
  Object_Race_Time[station] = 0;
  Object_Level[station] = 10;
  Object_Team_Ordered[station] = 0;
  compute_mission_results();
  // 20 + 3 + 2; the player's own ship adds nothing.
  EXPECT_EQ(Pilot.Rank_Points[1], 25);
  // The computer's racers count while option 2 is on; another player's
  // ship always.
  Pilot.Game_Option_2 = 0;
  // Back to 20, so that the second sum stands alone: the two computer racers drop out, the faster
  // player costs 0 and the slower one gives 1. The ships of players 3 and 4 count although peer()
  // was not called for them.
  Pilot.Rank_Points[1] = 20;
  racer(4, 40, 3);   // faster: (1 - 4 + 1) / 3 -> 1, 7 / 10 = 0
  racer(1, 70, 4);   // slower: (1 - 1 + 1) / 3 -> 1
  compute_mission_results();
  EXPECT_EQ(Pilot.Rank_Points[1], 21);
}

// Word 7 of the statistics counts the races run and word 8 those won. In the mission's record
// words 2 and 3 are the best lap, which is kept even from a lost race.
TEST_F(Results, ARaceKeepsItsRecordsAndPlaceOnlyWhenWon) {
  set_kind(1);
  Pilot.Level = 4;
  u32 *r = Pilot.Mission_Record[MISSION];
  Player_Object = static_cast<u32>(racer(5, 150, 0));
  const i32 rival = racer(5, 100);
  score(0)[SCORE_RACE_TIME] = 150;
  score(0)[SCORE_BEST_LAP_MINUTES] = 0;
  score(0)[SCORE_BEST_LAP_SECONDS] = 45;
  compute_mission_results();
  EXPECT_EQ(Mission_Result, 0);
  EXPECT_EQ(Pilot.Campaign_Statistics[7], 1u);
  EXPECT_EQ(Pilot.Campaign_Statistics[8], 0u);
  EXPECT_EQ(r[0], 0u) << "no result from a lost race";
  EXPECT_EQ(r[2], 0u) << "but its best lap";
  EXPECT_EQ(r[3], 45u);
  EXPECT_EQ(Pilot.Mission_Done[1][MISSION], 0u);

  // The rival falls behind the player's 150 seconds and the race is won. The new lap of 50 is
  // worse than the 45 on record and must not replace it.
  Object_Race_Time[rival] = 200;
  score(0)[SCORE_BEST_LAP_SECONDS] = 50;
  compute_mission_results();
  EXPECT_EQ(Mission_Result, 1);
  EXPECT_EQ(Pilot.Campaign_Statistics[8], 1u);
  EXPECT_EQ(r[0], 1u);
  EXPECT_EQ(r[1], 4u);
  EXPECT_EQ(r[4], 2u);
  // 150 seconds are 2:30, the race's own time and not the mission clock.
  EXPECT_EQ(r[5], 30u);
  EXPECT_EQ(r[3], 45u) << "the better lap stays";
  EXPECT_EQ(Pilot.Mission_Done[1][MISSION], 1u);
}

TEST_F(Results, MissionAndRaceOutsideTheirTablesTouchNoRecord) {
  const Pilot_Record before = Pilot;
  // The largest u32 turns into -1 if it is made signed, and would then pass a check of the upper
  // limit alone. Race 4 is one beyond the four rows of Mission_Done.
  struct Case {
    u32 mission, race;
  } cases[] = {{30, 1}, {250, 1}, {0xFFFFFFFFu, 0}, {MISSION, 4}, {static_cast<u32>(SHORTCUT_MISSION), 1}};
  for (const Case &c : cases) {
    // Each case starts from the same pilot, so a stray write is blamed on the case that made it.
    Pilot = before;
    Pilot.Mission_No = c.mission;
    Pilot.Campaign_Race = c.race;
    Mission_Result = 1;
    compute_mission_results();
    for (i32 m = 0; m < NOF_CAMPAIGN_MISSIONS; m++) {
      // Mission 3's own record takes the result whatever the race, and so
      // does the shortcut's, which is never done.
      if (c.mission != MISSION && c.mission != static_cast<u32>(SHORTCUT_MISSION)) {
        for (i32 k = 0; k < 6; k++) ASSERT_EQ(Pilot.Mission_Record[m][k], before.Mission_Record[m][k]) << c.mission;
      }
      // An index beyond the end of one race's row can land in the next, so the rows of all four
      // races are compared, not just the one of the case.
      for (i32 race = 0; race < 4; race++)
        ASSERT_EQ(Pilot.Mission_Done[race][m], before.Mission_Done[race][m]) << c.mission << " race " << c.race;
    }
  }
  Pilot.Mission_No = MISSION;
  Pilot.Campaign_Race = 1;
}

TEST_F(Results, TheTenthKillOfABattleWithLevels) {
  const u32 saved_fleet = Player_Fleet;
  init_game_fleets();
  const i32 ship = wb_add_object(3, 1, 151), enemy = wb_add_object(3, 1, 151);
  Object_Fleet_No[ship] = 0;
  Object_Fleet_No[enemy] = 1;
  Player_Object = static_cast<u32>(ship);
  Player_Fleet = 0;
  GamLogic = 2;
  Mission_Result = 0;
  // The kills are those before the call, and record_kill adds one. At level 10 the tenth kill wins
  // and the count runs on. At level 9 it also wins, but raises the level to 10 and starts the
  // count again at 0.
  struct Case {
    u32 level;
    i32 kills;
    u32 want_level;
    i32 want_kills, won;
    std::vector<std::string> messages;
  } cases[] = {
      {10, 9, 10, 10, 1, {"Level 10 reached."}},
      {10, 11, 10, 12, 1, {"Level 10 reached."}},
      {9, 9, 10, 0, 1, {"Level 9 reached.", "Highest level reached."}},
      {4, 8, 4, 9, 0, {}},
  };
  for (const Case &c : cases) {
    Pilot.Level = c.level;
    Battle_Kill_Count = c.kills;
    // Cleared each time, or the win of an earlier case would hide a missing one and spoil the last
    // case, which expects none.
    Mission_Result = 0;
    // Made anew for each case, so that the messages of one case are not counted in the next.
    Service_Recorder rec;
    record_kill(ship, enemy);
    EXPECT_EQ(Pilot.Level, c.want_level) << c.level << " " << c.kills;
    EXPECT_EQ(Battle_Kill_Count, c.want_kills) << c.level << " " << c.kills;
    EXPECT_EQ(Mission_Result, c.won) << c.level << " " << c.kills;
    std::vector<std::string> shown;
    for (const Recorded_Call &call : rec.calls_of("screen_message")) shown.push_back(call.text);
    EXPECT_EQ(shown, c.messages) << c.level << " " << c.kills;
  }
  init_game_fleets();
  Player_Fleet = saved_fleet;
}

// Each colour part is a 5-bit value raised by 5 and held at 31: red 4 becomes 9, green 20 becomes
// 25, blue 30 becomes 31. In 5-6-5 green is taken from bit 6 up, and its lowest bit, bit 5, passes
// through unchanged.
TEST_F(Results, AFleetsRowIsItsColourLightened) {
  const i32 saved[3] = {Red_Shift, Green_Shift, Blue_Shift};
  struct Case {
    i32 red, green, blue;
    u16 colour, want;
  } cases[] = {
      {10, 5, 0, (4 << 10) | (20 << 5) | 30, (9 << 10) | (25 << 5) | 31},   // 5-5-5
      {10, 5, 0, 0x7FFF, 0x7FFF},
      {11, 6, 0, (27 << 11) | (0 << 6) | (1 << 5) | 2, (31 << 11) | (5 << 6) | (1 << 5) | 7},   // 5-6-5
  };
  for (const Case &c : cases) {
    Red_Shift = c.red, Green_Shift = c.green, Blue_Shift = c.blue;
    Fleet[6].Color = c.colour;
    EXPECT_EQ(fleet_row_colour(6), c.want) << std::hex << c.colour;
  }
  // A number on either side of the fleet table gives 0 instead of a read beyond it.
  EXPECT_EQ(fleet_row_colour(16), 0);
  EXPECT_EQ(fleet_row_colour(-1), 0);
  // The shifts describe the pixel format for all drawing, so a changed set would give later tests
  // wrong colours.
  Red_Shift = saved[0], Green_Shift = saved[1], Blue_Shift = saved[2];
  Fleet[6].Color = 0;
}

// A divisor of 0 gives 0, which is why a player who lost nothing ranks at 0 %. The fleet row
// differs: there destruction_ratio gives the top ratio when something was destroyed and nothing
// lost.
TEST_F(Results, RatioAndPercentOfNothing) {
  EXPECT_EQ(ratio(5, 0), 0);
  EXPECT_DOUBLE_EQ(ratio(1, 4), 0.25);
  EXPECT_EQ(percent(5, 0), 0);
  EXPECT_FLOAT_EQ(percent(1, 4), 25);
}

TEST_F(Results, TheResultsSaveThePilotWhenItHasAFile) {
  Pilot_Files_On = 1;
  score(0)[2] = 3;
  compute_mission_results();
  Pilot_Files_On = 0;
  // Opened only to show that the results wrote the file, before load_pilot reads it.
  FILE *f = fopen("_LAST_.PIL", "rb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // Cleared in memory, so that the 3 checked at the end can only come from the file.
  Pilot.Campaign_Statistics[2] = 0;
  Pilot_Files_On = 1;
  ASSERT_EQ(load_pilot("_LAST_"), 1);
  Pilot_Files_On = 0;
  EXPECT_EQ(Pilot.Campaign_Statistics[2], 3u);
}

// The fleet page's row: word 0 computed as the page does it, then the
// columns of units and credits lost and destroyed and the ratio.
TEST_F(Results, AFleetRowShowsItsLossesKillsAndRatio) {
  // The row shows the words in the order 4, 3, 2, 1 and then the ratio of word 1 to word 3:
  // Delta's 150 to 200 is 75 %. Alpha's 6600 to 100 would be 6600 %, so it is held at 999.99.
  struct Case {
    const char *name;
    u32 w1, w2, w3, w4;
    const char *want;
  } cases[] = {
      {"Alpha", 6600, 2, 100, 1, "Alpha                 1        100            2       6600    999.99 %"},
      // Nothing lost, something destroyed: the top ratio.
      {"Beta", 500, 5, 0, 0, "Beta                  0          0            5        500    999.99 %"},
      {"Gamma", 0, 0, 0, 0, "Gamma                 0          0            0          0      0.00 %"},
      {"Delta", 150, 1, 200, 3, "Delta                 3        200            1        150     75.00 %"},
      // A long name keeps its 15 columns.
      {"The northern reach", 0, 0, 0, 0, "The northern re       0          0            0          0      0.00 %"},
  };
  const Fleet_Record saved = Fleet[4];
  for (const Case &c : cases) {
    u32 *w = Fleet[4].Statistics;
    w[1] = c.w1, w[2] = c.w2, w[3] = c.w3, w[4] = c.w4;
    // Computed after words 1 to 4 are set, since it is derived from them and the row takes its
    // ratio from here.
    w[0] = destruction_ratio(w);
    snprintf(Fleet[4].Name, sizeof Fleet[4].Name, "%s", c.name);
    EXPECT_EQ(fleet_result_row(4), c.want);
  }
  Fleet[4] = saved;
  EXPECT_EQ(fleet_result_row(16), "");
}

// The percentage is cut, not rounded: 9 of 40 is 22.5 and shows as 22. With no shots fired it is
// 0, without a division by zero.
TEST_F(Results, APlayersHitsOfShots) {
  EXPECT_EQ(hits_of_shots(0, 0), "   0/   0   0%");
  EXPECT_EQ(hits_of_shots(9, 40), "   9/  40  22%");
  EXPECT_EQ(hits_of_shots(3, 3), "   3/   3 100%");
}

}  // namespace
