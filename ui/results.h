// The end of a mission: the players ranked, the pilot's statistics, mission
// records, campaign progress and ranks, the score file, and the result
// pages (the fleets, the players, who destroyed whom).
#pragma once
#include <string>

#include "core/types.h"

// The level credited for the ended mission.
extern i32 Result_Level;
// The pilot's two ranks before the result (battles, races).
extern i32 Rank_Before[2];
extern i32 Nof_Ranked_Players;
// 0..5: which closing text the fleet page shows.
extern i32 Result_Message;

constexpr i32 RANK_POINTS_LIMIT = 999;   // the pilot file's range, both ways
constexpr i32 HIGHEST_RANK = 13;
constexpr i32 RACE_NOT_FINISHED = 5999;  // seconds: no finishing time
constexpr i32 MAX_RESULT_PLACES = 12;    // places the pages show

// a / b, 0 for a divisor of 0.
double ratio(double a, double b);
// Start values at program start.
void init_results();
// State 31's first step: the ranking, the pilot's progress, the score file
// and the pilot saved; the pages then only read what it leaves.
void compute_mission_results();
void accumulate_campaign_statistics();
// Promotion of one rank by its points: 50 points a step up to rank 13, a
// step down (once, points to 0) when they are negative; only_up keeps the
// rank from falling and leaves negative points. The points left, held to
// the pilot file's range.
i32 settle_rank(u32 *rank, i64 points, bool only_up);
// The race points of a race against one other racer, by their levels and
// who was faster (equal times: none).
i32 race_points(i32 player_level, i32 player_time, i32 other_level, i32 other_time);
// The foreground of a fleet's row: its colour with 5 more in each 5-bit
// component, at most 31.
u16 fleet_row_colour(i32 fleet);
// The ranked player at a place, -1 none.
i32 player_at_place(i32 place);

// A fleet's row of the fleet page from its first column (word 0 as it
// stands), and a player's hits of shots fired.
std::string fleet_result_row(i32 fleet);
std::string hits_of_shots(u32 hits, u32 shots);

// The pages: each builds its dialog; run_result_dialog runs it.
void show_fleet_results();
void show_unit_results();
void show_player_kill_table();
i32 run_result_dialog();
