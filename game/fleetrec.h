// The participants of a game (one per machine; the local one in a
// single-player game) and the fleets' start-up.
#pragma once
#include "core/types.h"

constexpr i32 NOF_PLAYERS = 16;
constexpr i32 PLAYER_NAME_SIZE = 11;
constexpr i32 NOF_SCORE_VALUES = 45;

struct Player_Record {
  u32 Scored;
  u32 In_Game;
  u32 Ready;
  u8 Valid;
  u8 Present;
  i32 Ping;
  u32 Ping_Time;
  u32 Info_Time;
  char Name[PLAYER_NAME_SIZE];
  i32 Mission_No;
  i32 Mis_Stg;
  i32 Time;
  i32 Current;   // the master this player names; 16 = none
  u32 Rank[2];
  u32 Fleet;
  u32 Post;
  u32 Ship;
  u32 Nof_Objects;
  u32 Game_Frame_Interval;
  u32 Last_Game_Frame_Time;
  u32 Score_Block[NOF_SCORE_VALUES];
  u8 Score_Valid;
  i32 Place;
  u32 Last_Seen;
};

extern Player_Record Player[NOF_PLAYERS];

// The record's start values, then its score reset.
void init_player_record(i32 player);
// The player's own counters and kill counts to zero, the best lap to
// 99:59; the destruction ratio and the unused values stay.
void reset_player_score(i32 player);

void init_fleet_templates();
void init_game_fleets();
