/*
 * Holds the tables of fleets, fleet templates and players, and puts their records into a known
 * start state. Live fleets and templates share one initialiser, with a flag choosing the table. A
 * player record is reset together with its score, which can also be reset alone. The remaining
 * functions rate a statistics block, decide where the world logic runs and convert score blocks to
 * and from bytes.
 */
#include "game/fleetrec.h"

#include <cstring>

#include "core/lefile.h"
#include "game/neighbours.h"

Fleet_Record Fleet[NOF_FLEETS];
Fleet_Record Fleet_Template[NOF_RACES];

const i32 Weapon_Supply_Refill[NOF_WEAPON_KINDS] = {0,  20, 10, 10, 10, 30, 30, 30, 30, 30, 30, 30, 30,
                                                    30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};

void init_fleet_record(i32 fleet, i32 is_template) {
  Fleet_Record *f = nullptr;
  if (is_template == 1) {
    if (fleet >= 0 && fleet < NOF_RACES) f = &Fleet_Template[fleet];
  } else if (fleet >= 0 && fleet < NOF_FLEETS) {
    f = &Fleet[fleet];
  }
  if (!f) return;
  // Everything is zeroed first, so the lines below set just the values that differ from zero; they
  // must stay after this call.
  memset(f, 0, sizeof *f);
  for (i32 k = 0; k < NOF_FLEETS; k++) f->Ally[k] = k == fleet ? 1 : 0;
  for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
    f->Default_Combat_Mode[s] = 2;
    f->Default_Acceptable_Damage[s] = 50;
  }
  // A template's index is a race, not a fleet number, so it must not reach the production queue.
  if (is_template != 1) clear_production_queue(fleet);
  for (i32 w = 0; w < NOF_WEAPON_KINDS; w++) {
    f->Weapon_Supply_Max[w] = static_cast<u32>(Weapon_Supply_Refill[w] * 10);
    f->Weapon_Supply[w] = f->Weapon_Supply_Max[w];
  }
  for (i32 p = 0; p < 2; p++) {
    f->Storage_Capacity[p] = 5000;
    f->Storage[p] = 5000;
  }
}

void init_fleet_templates() {
  for (i32 r = 0; r < NOF_RACES; r++) init_fleet_record(r, 1);
}

void init_game_fleets() {
  for (i32 f = 0; f < NOF_FLEETS; f++) init_fleet_record(f, 0);
}

u32 destruction_ratio(const u32 *statistics) {
  u32 won = statistics[1], lost = statistics[3];
  if (lost == 0) return won > 0 ? 99999 : 0;
  // The product needs 64 bits, as a won value above 429,496 would overflow 32. Won 300 and lost
  // 200 give 15000.
  u64 ratio = static_cast<u64>(won) * 10000 / lost;
  return ratio > 99999 ? 99999 : static_cast<u32>(ratio);
}

Player_Record Player[NOF_PLAYERS];
u32 Local_Player = 0;
u32 Master_Player = 16;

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
  // Elements 0, 5 to 20 and 37 to 39 keep their values.
  for (i32 k = 1; k <= 4; k++) s[k] = 0;
  for (i32 k = 21; k <= 36; k++) s[k] = 0;
  s[SCORE_SHOTS_FIRED] = 0;
  s[SCORE_SHOTS_HIT] = 0;
  s[SCORE_BEST_LAP_MINUTES] = 99;
  s[SCORE_BEST_LAP_SECONDS] = 59;
  s[SCORE_RACE_TIME] = 0;
}

// The test below 16 keeps "no master" from matching a Local_Player that is itself 16.
i32 runs_world_logic() { return Network_Mode == 0 || (Master_Player < 16 && Master_Player == Local_Player) ? 1 : 0; }

void set_local_player_from_pilot() {
  if (Local_Player >= static_cast<u32>(NOF_PLAYERS)) return;
  Player_Record &p = Player[Local_Player];
  p.Valid = 1;
  p.Present = 1;
  // The pilot's name field may come unterminated from a damaged file.
  size_t n = strnlen(Pilot_Name, PLAYER_NAME_SIZE - 1);
  // At most 10 bytes are copied, which leaves the eleventh for the terminator.
  memcpy(p.Name, Pilot_Name, n);
  p.Name[n] = 0;
  p.Rank[0] = Pilot_Rank[0];
  p.Rank[1] = Pilot_Rank[1];
}

void write_score_block(const u32 *block, u8 *bytes) {
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) put_le_u32(bytes + 4 * k, block[k]);
}

void read_score_block(const u8 *bytes, u32 *block) {
  for (i32 k = 0; k < NOF_SCORE_VALUES; k++) block[k] = get_le_u32(bytes + 4 * k);
}
