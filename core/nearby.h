// A quick pass over objects for the area effects (blast damage, blast
// shading): it drops the ones certainly out of reach so that the exact
// tests run only on the rest.
#pragma once
#include "core/types.h"

// An object is certainly out of reach when approx_length_of, taken on the
// exact differences of its position to the point, is at least its radius
// plus extra (radius null: every radius 0). Everything else is kept (some
// far ones too, marked unsure): the caller's own tests decide those.
// Positions are read as they stand when called.
struct Near_Filter {
  // Set on an entry the pass could not decide: the rest are exactly those in
  // reach. Objects are numbered below 2^31.
  static constexpr u32 UNSURE = 1u << 31;
  Near_Filter(const i32 (*position)[3], const i32 *radius, const i32 *point, i64 extra);
  // Objects first..end-1 that may be in reach, ascending (each maybe
  // marked UNSURE); out has room for end - first + 8 entries.
  u32 in_run(u32 first, u32 end, u32 *out) const;
  // For n runs of objects first[k]..first[k]+count[k]-1 (count 1..8, each
  // below limit): mask[k], bits 0..count[k]-1 for those that may be in
  // reach, and exact[k], 1 when they are exactly those in reach. It reads up
  // to eight objects from first[k] on while they are below limit.
  void masks_of(const u32 *first, const u32 *count, u32 n, u32 limit, u32 *mask, u32 *exact) const;
  // Entries of list[0..n) below limit that may be in reach, in list order
  // (each maybe marked UNSURE); out has room for n + 8.
  u32 in_list(const u32 *list, u32 n, u32 limit, u32 *out) const;

 private:
  const i32 (*position)[3];
  const i32 *radius;
  i32 point[3], extra;
  bool vector;
};
