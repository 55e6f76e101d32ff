#include "game/fleetrec.h"

#include "graphics/messages.h"

Player_Record Player[NOF_PLAYERS];

void init_player_record(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return;
  Player_Record &p = Player[player];
  p.Present = 0;
  p.Valid = 0;
  p.Name[0] = 0;
  p.Rank[0] = p.Rank[1] = 0;
  p.In_Game = 0;
  p.Info_Time = 0;
  p.Mis_Stg = 0;
  p.Time = 0;
  p.Current = 16;
  p.Ready = 0;
  p.Fleet = 0;
  p.Post = 0;
  p.Ship = 0;
  p.Game_Frame_Interval = 0;
  p.Last_Game_Frame_Time = 0;
  reset_player_score(player);
  p.Place = 0;
  p.Last_Seen = 0;
}

void reset_player_score(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return;
  u32 *s = Player[player].Score_Block;
  for (i32 k = 1; k <= 4; k++) s[k] = 0;
  for (i32 k = 21; k <= 36; k++) s[k] = 0;
  s[40] = 0;
  s[41] = 0;
  s[42] = 99;
  s[43] = 59;
  s[44] = 0;
}

// The fleet records and their templates come with the fleet module.
void init_fleet_templates() { log_placeholder_once("init_fleet_templates"); }

void init_game_fleets() { log_placeholder_once("init_game_fleets"); }
