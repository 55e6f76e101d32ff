// The score file "SCORES.DAT": a best list for each mission and three
// all-time lists of pilots, 254 tables of 15 entries with no header, kept in
// the working directory and replaced whole at each save.
#pragma once
#include "core/types.h"

constexpr i32 SCORE_ENTRY_SIZE = 24;
constexpr i32 SCORE_TABLE_ENTRIES = 15;
constexpr i32 SCORE_TABLE_SIZE = SCORE_ENTRY_SIZE * SCORE_TABLE_ENTRIES;
constexpr i32 NOF_SCORE_TABLES = 254;
constexpr i32 SCORES_FILE_SIZE = SCORE_TABLE_SIZE * NOF_SCORE_TABLES;   // 91,440
constexpr i32 SCORE_NAME_SIZE = 11;
// The all-time lists: A units destroyed per minute, B hit percentage,
// C races won in percent. Tables below them are the missions'.
constexpr i32 SCORE_LIST_A = 251;
constexpr i32 SCORE_LIST_B = 252;
constexpr i32 SCORE_LIST_C = 253;
constexpr char SCORES_FILE_NAME[] = "SCORES.DAT";

// One entry as the file holds it, little-endian at these offsets: Used 0,
// Name 1, Score 12, Minutes 16, Seconds 20. In the all-time lists Score,
// Minutes and Seconds hold the values A, B and C.
struct Score_Entry {
  u8 Used;                     // 1 holds a result, 0 empty
  char Name[SCORE_NAME_SIZE];  // at most 10 characters, ended by a 0
  i32 Score;
  i32 Minutes;
  i32 Seconds;
};

// The working copy of the file, read again before every change.
extern u8 Scores[SCORES_FILE_SIZE];

// One entry's 24 bytes; the name read is ended at its 11th byte.
Score_Entry unpack_score_entry(const u8 *bytes);
void pack_score_entry(const Score_Entry &entry, u8 *bytes);

// Entry k (0..14) of table t (0..253) of an image; indexes outside the
// image read an empty entry and write nothing.
Score_Entry get_score_entry(const u8 *scores, i32 table, i32 k);
void put_score_entry(u8 *scores, i32 table, i32 k, const Score_Entry &entry);
// A name as the tables keep it: at most 10 characters, then 0 (to holds
// SCORE_NAME_SIZE bytes).
void copy_score_name(char *to, const char *from);
// A used entry carrying the name (compared up to 10 characters).
bool score_entry_has_name(const Score_Entry &entry, const char *name);
// Entry k out of its table: the entries below move up, the last is empty.
void remove_score_entry(u8 *scores, i32 table, i32 k);
// The entry at k: the entries from k move down, the last one is lost.
void insert_score_entry(u8 *scores, i32 table, i32 k, const Score_Entry &entry);
// The first place of the table the entry beats (a mission table: a higher
// level, or the same level in a shorter time; an all-time list: a higher
// value), -1 when it beats none.
i32 score_place(const u8 *scores, i32 table, const Score_Entry &entry);
// Every entry of the entry's name out of the table, then the entry at its
// place (none when it beats no entry).
void replace_named_score(u8 *scores, i32 table, const Score_Entry &entry);

// Every entry empty.
void clear_scores(u8 *scores);
// Reads the file into the image. A missing file is created empty; a short
// one, or one with an entry neither used nor empty, is damaged: message
// 408 (it waits for a key), the tables emptied and the file written again.
// Every name is ended at its 11th byte.
void load_scores(u8 *scores);
// Replaces the file whole; a failed write keeps the old file and is logged.
void save_scores(const u8 *scores);
// The ended mission into the tables: a won mission into its mission's
// table, the pilot's all-time values into the three lists after every one.
void record_score();
