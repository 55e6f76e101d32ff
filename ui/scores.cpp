// The score file: read whole (a damaged one replaced by an empty one),
// the ended mission entered, written whole again through a temporary file.
#include "ui/scores.h"

#include <cstdio>
#include <cstring>

#include "core/atomic_file.h"
#include "core/lefile.h"
#include "core/report.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/results.h"

u8 Scores[SCORES_FILE_SIZE];

namespace {
constexpr i32 DAMAGED_FILE_MESSAGE = 408;

// The guard of the entry functions. offset_of checks nothing itself, so a table or entry number
// from outside has to pass here before it becomes an address.
bool in_image(i32 table, i32 k) { return table >= 0 && table < NOF_SCORE_TABLES && k >= 0 && k < SCORE_TABLE_ENTRIES; }

// Tables lie end to end without a header: entry 2 of table 251 starts at 251 * 360 + 2 * 24 =
// 90,408. An entry number of 15 gives the start of the next table, which the moves below use only
// with a length of 0.
size_t offset_of(i32 table, i32 k) {
  return static_cast<size_t>(table) * SCORE_TABLE_SIZE + static_cast<size_t>(k) * SCORE_ENTRY_SIZE;
}

bool is_list(i32 table) { return table >= SCORE_LIST_A && table <= SCORE_LIST_C; }

// Widened before the multiplication, because the minutes come from the file and could overflow 32
// bits when multiplied by 60.
i64 entry_time(const Score_Entry &e) { return i64{e.Minutes} * 60 + e.Seconds; }

// The value an all-time list orders by. A listed entry: A units destroyed
// per minute (B over C seconds), B and C percentages of B over A. The
// pilot's own: a list A value only after some seconds played.
f32 list_value(i32 table, const Score_Entry &e, bool own) {
  // An empty entry counts 0 in list A, so a pilot with a value of 0 does not displace it. In B and
  // C it counts -1, and a value of 0 does take the place.
  if (!own && e.Used != 1) return table == SCORE_LIST_A ? 0.0f : -1.0f;
  if (table == SCORE_LIST_A) {
    // Below the 0 of an empty entry, so a pilot without played seconds gets no place even in an
    // empty list A.
    if (own && e.Seconds < 1) return -1.0f;
    // Minutes holds B and Seconds C here: 30 units in 600 seconds give 0.05 * 60 = 3 a minute.
    return static_cast<f32>(ratio(e.Minutes, e.Seconds)) * 60.0f;
  }
  return percent(static_cast<f32>(e.Minutes), static_cast<f32>(e.Score));
}

Score_Entry named_entry(const char *name, i32 score, i32 minutes, i32 seconds) {
  Score_Entry e{};
  e.Used = 1;
  copy_score_name(e.Name, name);
  e.Score = score;
  e.Minutes = minutes;
  e.Seconds = seconds;
  return e;
}

// The image's every name ended at its 11th byte; 0 when an entry is
// neither used nor empty.
bool check_and_end_names(u8 *scores) {
  bool sound = true;
  for (i32 t = 0; t < NOF_SCORE_TABLES; t++)
    for (i32 k = 0; k < SCORE_TABLE_ENTRIES; k++) {
      u8 *e = scores + offset_of(t, k);
      // The loop goes on after a bad entry, so the names are ended throughout whatever the result.
      if (e[0] > 1) sound = false;
      // Used takes byte 0 and the name starts at byte 1, so its 11th byte is at offset 11.
      e[SCORE_NAME_SIZE] = 0;
    }
  return sound;
}
}  // namespace

Score_Entry unpack_score_entry(const u8 *p) {
  Score_Entry e{};
  e.Used = p[0];
  memcpy(e.Name, p + 1, SCORE_NAME_SIZE);
  e.Name[SCORE_NAME_SIZE - 1] = 0;
  e.Score = get_le_i32(p + 12);
  e.Minutes = get_le_i32(p + 16);
  e.Seconds = get_le_i32(p + 20);
  return e;
}

void pack_score_entry(const Score_Entry &e, u8 *p) {
  p[0] = e.Used;
  // The whole field is zeroed first: a short name leaves no bytes of an earlier entry behind it,
  // and the 11th byte stays 0.
  memset(p + 1, 0, SCORE_NAME_SIZE);
  memcpy(p + 1, e.Name, strnlen(e.Name, SCORE_NAME_SIZE - 1));
  put_le_i32(p + 12, e.Score);
  put_le_i32(p + 16, e.Minutes);
  put_le_i32(p + 20, e.Seconds);
}

Score_Entry get_score_entry(const u8 *scores, i32 table, i32 k) {
  return in_image(table, k) ? unpack_score_entry(scores + offset_of(table, k)) : Score_Entry{};
}

void put_score_entry(u8 *scores, i32 table, i32 k, const Score_Entry &e) {
  if (in_image(table, k)) pack_score_entry(e, scores + offset_of(table, k));
}

void copy_score_name(char *to, const char *from) {
  const size_t n = strnlen(from, SCORE_NAME_SIZE - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

bool score_entry_has_name(const Score_Entry &e, const char *name) {
  // Two names that differ only after their tenth character count as the same pilot, as the tables
  // keep no more than that.
  return e.Used == 1 && strncmp(e.Name, name, SCORE_NAME_SIZE - 1) == 0;
}

void remove_score_entry(u8 *scores, i32 table, i32 k) {
  if (!in_image(table, k)) return;
  // The ranges overlap, hence memmove. With k = 12, entries 13 and 14 move to 12 and 13 and the
  // last is cleared; with k = 14 nothing moves and only the clearing is left.
  memmove(scores + offset_of(table, k), scores + offset_of(table, k + 1),
          static_cast<size_t>(SCORE_TABLE_ENTRIES - 1 - k) * SCORE_ENTRY_SIZE);
  memset(scores + offset_of(table, SCORE_TABLE_ENTRIES - 1), 0, SCORE_ENTRY_SIZE);
}

void insert_score_entry(u8 *scores, i32 table, i32 k, const Score_Entry &e) {
  if (!in_image(table, k)) return;
  // Room is made before the entry is written: with k = 12, entries 12 and 13 move to 13 and 14,
  // over the old last one.
  memmove(scores + offset_of(table, k + 1), scores + offset_of(table, k),
          static_cast<size_t>(SCORE_TABLE_ENTRIES - 1 - k) * SCORE_ENTRY_SIZE);
  put_score_entry(scores, table, k, e);
}

i32 score_place(const u8 *scores, i32 table, const Score_Entry &own) {
  // Entry 0 exists in each table, so this tests the table number alone.
  if (!in_image(table, 0)) return -1;
  const f32 own_value = is_list(table) ? list_value(table, own, true) : 0;
  for (i32 k = 0; k < SCORE_TABLE_ENTRIES; k++) {
    const Score_Entry e = get_score_entry(scores, table, k);
    if (is_list(table)) {
      // Strictly less: on equal values the entry already listed stays ahead of the new one.
      if (list_value(table, e, false) < own_value) return k;
    } else if (e.Used != 1 || e.Score < own.Score || (e.Score == own.Score && entry_time(e) > entry_time(own))) {
      return k;
    }
  }
  return -1;
}

void replace_named_score(u8 *scores, i32 table, const Score_Entry &entry) {
  for (i32 k = 0; k < SCORE_TABLE_ENTRIES;) {
    // k stays put after a removal, since the next entry has moved into its place. The loop still
    // ends, because the entries filled in at the bottom are unused and match no name.
    if (score_entry_has_name(get_score_entry(scores, table, k), entry.Name))
      remove_score_entry(scores, table, k);
    else
      k++;
  }
  // Searched only after the old entries are gone, so the pilot does not compete with himself. The
  // list thus holds his present value, even a lower one, and he drops out when it beats no entry.
  const i32 k = score_place(scores, table, entry);
  if (k >= 0) insert_score_entry(scores, table, k, entry);
}

void clear_scores(u8 *scores) { memset(scores, 0, SCORES_FILE_SIZE); }

void save_scores(const u8 *scores) {
  if (write_file_atomically(SCORES_FILE_NAME, scores, SCORES_FILE_SIZE) != 1)
    log_message("save_scores: %s not written, the old file kept", SCORES_FILE_NAME);
}

void load_scores(u8 *scores) {
  FILE *f = fopen(SCORES_FILE_NAME, "rb");
  if (!f) {
    clear_scores(scores);
    save_scores(scores);
    return;
  }
  const size_t got = fread(scores, 1, SCORES_FILE_SIZE, f);
  fclose(f);
  // The names are checked only once the full size was read; a short read leaves the rest of the
  // image unfilled.
  if (got == static_cast<size_t>(SCORES_FILE_SIZE) && check_and_end_names(scores)) return;
  log_message("load_scores: %s damaged (%lu bytes read)", SCORES_FILE_NAME, static_cast<unsigned long>(got));
  report_service("status_error_message", {DAMAGED_FILE_MESSAGE});
  status_error_message("%s", Game_Message(DAMAGED_FILE_MESSAGE));
  clear_scores(scores);
  save_scores(scores);
}

void record_score() {
  load_scores(Scores);
  char own[SCORE_NAME_SIZE];
  copy_score_name(own, Pilot.Name);

  const i32 table = static_cast<i32>(Pilot.Mission_No);
  // Mission_No is compared unsigned, and the table number made from it above is used only once
  // this test has passed.
  if (Mission_Result == 1 && Pilot.Mission_No < static_cast<u32>(NOF_MISSIONS)) {
    const Score_Entry result = named_entry(own, Result_Level, Race_Time_Minutes, Race_Time_Seconds);
    const i32 k = score_place(Scores, table, result);
    if (k >= 0) {
      insert_score_entry(Scores, table, k, result);
      // The pilot's first entry stays, every later one goes.
      bool seen = false;
      // The table runs from best to worst, so the first entry met under the pilot's name is his
      // best. As in replace_named_score, i advances only when nothing was removed.
      for (i32 i = 0; i < SCORE_TABLE_ENTRIES;) {
        if (!score_entry_has_name(get_score_entry(Scores, table, i), own)) {
          i++;
        } else if (!seen) {
          seen = true;
          i++;
        } else {
          remove_score_entry(Scores, table, i);
        }
      }
    }
  }

  const u32 *st = Pilot.Campaign_Statistics;
  auto value = [](u32 v) { return static_cast<i32>(v); };
  // The statistics fill Score, Minutes and Seconds as A, B and C. List A orders by st[2] over
  // st[0], B by st[6] over st[5], C by st[8] over st[7]; in the last two st[0] is stored but has
  // no part in the order.
  replace_named_score(Scores, SCORE_LIST_A, named_entry(own, value(st[1]), value(st[2]), value(st[0])));
  replace_named_score(Scores, SCORE_LIST_B, named_entry(own, value(st[5]), value(st[6]), value(st[0])));
  replace_named_score(Scores, SCORE_LIST_C, named_entry(own, value(st[7]), value(st[8]), value(st[0])));
  // One write at the end covers the mission table and the three lists together.
  save_scores(Scores);
}
