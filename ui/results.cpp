// The results of an ended mission: the ranking of the players, the pilot's
// statistics, records, campaign progress and ranks, then the score file and
// the pilot saved.
#include "ui/results.h"

#include <algorithm>

#include "core/angles.h"
#include "game/bounds.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "platform/display.h"
#include "ui/missions.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "ui/scores.h"
#include "world/objects.h"

// Turns the score blocks of an ended mission into places, and those into the pilot's lasting
// record. compute_mission_results runs the whole chain: it settles who is scored, ranks them by
// race time or by destruction, keeps the old ranks, adds to the pilot's statistics, then records
// the score and saves. Later steps read what earlier ones left in Player, Pilot and
// Mission_Result, so their order matters. The statistics are added up, so a second run for the
// same mission would count it twice.
void prepare_player_high_scores();

i32 Result_Level = 0;
i32 Rank_Before[2] = {0, 0};
i32 Nof_Ranked_Players = 0;
i32 Result_Message = 0;

namespace {
constexpr i32 RACE_SHIP = 27;

bool is_racer(i32 o) { return Object_Type_No[o] == RACE_SHIP; }

// The mission's record and done flag, for a mission of the table only.
u32 *mission_record() {
  // Callers must test for null, which stands for a mission number outside the table.
  return Pilot.Mission_No < static_cast<u32>(NOF_MISSIONS) ? Pilot.Mission_Record[Pilot.Mission_No] : nullptr;
}

// The test shortcut's mission belongs to no campaign: it is never done.
void mark_mission_done() {
  if (Pilot.Mission_No < static_cast<u32>(NOF_MISSIONS) && Pilot.Mission_No != static_cast<u32>(SHORTCUT_MISSION) &&
      Pilot.Campaign_Race <= 3)
    Pilot.Mission_Done[Pilot.Campaign_Race][Pilot.Mission_No] = 1;
}

u64 minutes_and_seconds(u32 minutes, u32 seconds) { return u64{minutes} * 60 + seconds; }

// The local player's ship: the one in play, else the one the mission gave.
i32 local_ship() {
  // A return of 0 means that no ship was found; real ships have numbers from 2 on.
  const i32 end = universe_end();
  i32 ship = static_cast<i32>(Player_Object);
  if (ship >= 2 && ship < end) return ship;
  if (Local_Player < static_cast<u32>(NOF_PLAYERS)) {
    ship = static_cast<i32>(Player[Local_Player].Ship);
    if (ship >= 2 && ship < end) return ship;
  }
  return 0;
}

// Every other racer run by the computer or by another player: one that is
// faster than the player costs points, one that is slower gives them, then
// rank 2 is settled. Any other object has no race time and is left out.
void count_race_points(const u32 *score) {
  const i32 ship = local_ship();
  const i32 own_level = ship ? Object_Level[ship] : 0;
  const i32 own_time = static_cast<i32>(std::min<u32>(score[SCORE_RACE_TIME], RACE_NOT_FINISHED));
  i64 points = Pilot.Rank_Points[1];
  for (i32 o = static_cast<i32>(First_System_Object); o < universe_end(); o++) {
    if (o == ship || !is_racer(o)) continue;
    // Ships with Object_Team_Ordered set count only when Game_Option_2 is 1.
    if (Object_Team_Ordered[o] != 0 && Pilot.Game_Option_2 != 1) continue;
    points += race_points(own_level, own_time, Object_Level[o], Object_Race_Time[o]);
  }
  // Demotion is allowed here, so points below 0 can cost a rank. What settle_rank returns is the
  // remainder to keep.
  Pilot.Rank_Points[1] = settle_rank(&Pilot.Rank[1], points, false);
}

void rank_racers() {
  const i32 end = universe_end();
  for (i32 o = static_cast<i32>(First_System_Object); o < end; o++) {
    if (!is_racer(o)) continue;
    // -1 marks a racer not yet placed; the search below looks for it.
    Object_Race_Rank[o] = -1;
    // A time of 0 or less would sort first, so it is turned into an unfinished one and sorts last.
    if (Object_Race_Time[o] <= 0 || Object_Race_Time[o] >= RACE_NOT_FINISHED) Object_Race_Time[o] = RACE_NOT_FINISHED;
  }
  // Each round gives the next place to the fastest racer still without one. Equal times go to the
  // lower object number, as only a strictly smaller time replaces the best.
  for (u32 place = 0; place < Nof_Racers; place++) {
    i32 best = -1;
    for (i32 o = static_cast<i32>(First_System_Object); o < end; o++)
      if (is_racer(o) && Object_Race_Rank[o] == -1 && (best < 0 || Object_Race_Time[o] < Object_Race_Time[best]))
        best = o;
    if (best < 0) break;
    Object_Race_Rank[best] = static_cast<i32>(place);
    // Computer racers take places too but have no player record to fill, so the players' places
    // can have gaps.
    const u32 p = Object_Player_No[best];
    if (Object_Team_Ordered[best] == 0 && p < static_cast<u32>(NOF_PLAYERS) && Player[p].Scored == 1)
      Player[p].Place = static_cast<i32>(place);
  }
}

// By the value destroyed against the value lost; on an equal percentage the
// larger value destroyed, then the lower player number.
void rank_by_destruction() {
  for (i32 place = 0; place < Nof_Ranked_Players; place++) {
    i32 best = -1;
    float best_percent = 0;
    for (i32 p = 0; p < NOF_PLAYERS; p++) {
      const Player_Record &r = Player[p];
      // Relies on Place having been reset to -1 before the ranking; a player already placed is
      // passed over.
      if (r.Scored != 1 || r.Place != -1) continue;
      const float pc = percent(static_cast<float>(r.Score_Block[1]), static_cast<float>(r.Score_Block[3]));
      if (best < 0 || pc > best_percent || (pc == best_percent && r.Score_Block[1] > Player[best].Score_Block[1])) {
        best = p;
        best_percent = pc;
      }
    }
    if (best < 0) break;
    Player[best].Place = place;
  }
}
}  // namespace

double ratio(double a, double b) { return b != 0 ? a / b : 0; }

void init_results() {
  Result_Level = 0;
  Rank_Before[0] = Rank_Before[1] = 0;
  Nof_Ranked_Players = 0;
  Result_Message = 0;
}

i32 race_points(i32 player_level, i32 player_time, i32 other_level, i32 other_time) {
  // Beating a stronger racer pays more: level 10 ahead of level 15 gives (15 - 10 + 1) / 3 = 2
  // points. The range is 1 to 14.
  if (player_time < other_time) return std::clamp((other_level - player_level + 1) / 3, 1, 14);
  // A defeat costs seven tenths, cut towards zero: level 10 behind level 4 gives 2, then -14 / 10
  // = -1. The smallest step, -7 / 10, comes out as 0, so losing to an equal or stronger racer
  // costs nothing.
  if (other_time < player_time) return -(std::clamp((player_level - other_level + 1) / 3, 1, 14) * 7) / 10;
  return 0;
}

i32 settle_rank(u32 *rank, i64 p, bool only_up) {
  // Every 50 points buy a rank: 120 points raise it by two and leave 20. At the highest rank the
  // points stay, up to the limit.
  while (p >= 50 && *rank <= static_cast<u32>(HIGHEST_RANK - 1)) {
    p -= 50;
    ++*rank;
  }
  // One call takes away at most one rank, however far below 0 the points are, and the new rank
  // starts at 0 points. At rank 0 the negative points remain.
  if (!only_up && p < 0 && *rank >= 1) {
    p = 0;
    --*rank;
  }
  return static_cast<i32>(std::clamp<i64>(p, -RANK_POINTS_LIMIT, RANK_POINTS_LIMIT));
}

u16 fleet_row_colour(i32 fleet) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return 0;
  const u16 c = Fleet[fleet].Color;
  u16 out = c;
  for (i32 shift : {Red_Shift, Green_Shift, Blue_Shift}) {
    // A channel of 5 bits shifted by more than 11 would not fit into 16 bits.
    if (shift < 0 || shift > 11) continue;
    // Brightens the channel by 5 of 31 steps: 20 becomes 25, while 28 stops at 31 and does not run
    // into the next channel.
    const u32 v = std::min<u32>(((c >> shift) & 31u) + 5, 31);
    out = static_cast<u16>((out & ~(31u << shift)) | (v << shift));
  }
  return out;
}

i32 player_at_place(i32 place) {
  for (i32 p = 0; p < NOF_PLAYERS; p++)
    if (Player[p].Scored == 1 && Player[p].Place == place) return p;
  return -1;
}

void accumulate_campaign_statistics() {
  if (Local_Player >= static_cast<u32>(NOF_PLAYERS)) return;
  const u32 *s = Player[Local_Player].Score_Block;
  u32 *st = Pilot.Campaign_Statistics;
  const i64 played = i64{Race_Time_Minutes} * 60 + Race_Time_Seconds;
  st[0] += static_cast<u32>(std::max<i64>(played, 0));
  st[1] += s[1];
  st[2] += s[2];
  st[3] += s[3];
  st[4] += s[4];
  st[6] += s[SCORE_SHOTS_HIT];
  st[5] += s[SCORE_SHOTS_FIRED];
  const bool won = Mission_Result == 1;
  // May be null, so every use below tests it first.
  u32 *record = mission_record();
  if (current_mission_type() == 1) {
    st[7]++;
    if (won) {
      st[8]++;
      const u32 time = s[SCORE_RACE_TIME];
      // Word 0 says whether a record exists. In a race the time alone decides, and the level is
      // just noted with it.
      if (record && (record[0] == 0 || time < minutes_and_seconds(record[4], record[5]))) {
        record[0] = 1;
        record[1] = Pilot.Level;
        record[4] = time / 60;
        record[5] = time % 60;
      }
      mark_mission_done();
    }
    // The best lap is compared outside the test for a win, so a lost race can still improve it.
    if (record && minutes_and_seconds(s[SCORE_BEST_LAP_MINUTES], s[SCORE_BEST_LAP_SECONDS]) <
                      minutes_and_seconds(record[2], record[3])) {
      record[2] = s[SCORE_BEST_LAP_MINUTES];
      record[3] = s[SCORE_BEST_LAP_SECONDS];
    }
    count_race_points(s);
  } else {
    if (won) {
      const u32 level = Pilot.Level;
      const u64 time = static_cast<u64>(std::max<i64>(played, 0));
      // Here the level counts first: a win at a higher level replaces a faster one at a lower
      // level, and time decides only between equal levels.
      if (record && (record[0] == 0 || record[1] < level ||
                     (record[1] == level && time < minutes_and_seconds(record[4], record[5])))) {
        record[0] = 1;
        record[1] = level;
        record[4] = static_cast<u32>(time / 60);
        record[5] = static_cast<u32>(time % 60);
      }
      mark_mission_done();
    }
    // Style 0 promotes only after a won mission and never demotes.
    if (Pilot.Game_Style != 0 || won)
      Pilot.Rank_Points[0] = settle_rank(&Pilot.Rank[0], Pilot.Rank_Points[0], Pilot.Game_Style == 0);
  }
  for (i32 &points : Pilot.Rank_Points) points = std::clamp(points, -RANK_POINTS_LIMIT, RANK_POINTS_LIMIT);
}

void compute_mission_results() {
  const u32 kind = current_mission_type();
  // Comes first, because the ranks and records below depend on the mission's result.
  if (kind == 0 || kind == 6) check_fleet_victory();
  Result_Level = pilot_level();
  // Type 2 reports one level less, except at level 10 with at least 4 kills.
  if (kind == 2 && !(Result_Level == 10 && Battle_Kill_Count >= 4)) Result_Level--;

  // Must precede the loop, which leaves out players whose score is not valid.
  if (Local_Player < static_cast<u32>(NOF_PLAYERS)) Player[Local_Player].Score_Valid = 1;
  Nof_Ranked_Players = 0;
  for (Player_Record &r : Player) {
    r.Place = -1;
    if (r.Score_Valid == 0) {
      r.Scored = 0;
      continue;
    }
    r.Scored = 1;
    u32 *s = r.Score_Block;
    // No lap completed means no race time either, whatever the block says.
    if (s[SCORE_BEST_LAP_MINUTES] == 99 && s[SCORE_BEST_LAP_SECONDS] == 59) s[SCORE_RACE_TIME] = RACE_NOT_FINISHED;
    if (s[SCORE_RACE_TIME] == 0 || s[SCORE_RACE_TIME] >= static_cast<u32>(RACE_NOT_FINISHED))
      s[SCORE_RACE_TIME] = RACE_NOT_FINISHED;
    Nof_Ranked_Players++;
  }

  if (kind == 1) {
    const u32 time = Local_Player < static_cast<u32>(NOF_PLAYERS) ? Player[Local_Player].Score_Block[SCORE_RACE_TIME]
                                                                 : RACE_NOT_FINISHED;
    // In a race the time shown and added to the statistics is the one from the score block, not
    // the clock's.
    Race_Time_Minutes = static_cast<i32>(time / 60);
    Race_Time_Seconds = static_cast<i32>(time % 60);
    rank_racers();
    // A race is won by first place alone, so this has to wait for rank_racers.
    Mission_Result = Local_Player < static_cast<u32>(NOF_PLAYERS) && Player[Local_Player].Place == 0 ? 1 : 0;
  } else {
    rank_by_destruction();
  }

  // Kept before the statistics can change the ranks; the race page compares the two to announce a
  // new one.
  Rank_Before[0] = static_cast<i32>(Pilot.Rank[0]);
  Rank_Before[1] = static_cast<i32>(Pilot.Rank[1]);
  accumulate_campaign_statistics();
  record_score();
  if (Network_Mode != 0) prepare_player_high_scores();
  // Tools and in-process runs keep no pilot file.
  if (Pilot_Files_On == 1) save_last_pilot();
  // Chosen once here, so the closing text stays the same when the fleet page is built again.
  Result_Message = random_between(0, 5);
}
