#include "game/avoid.h"
#include "game/ai.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/lanes8.h"
#include "game/collisions.h"
#include "game/gameloop.h"
#include "game/intersect.h"
#include "game/explosions.h"
#include "game/hits.h"
#include "game/response.h"
#include "game/steering.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

constexpr i32 CELL = 1137;
constexpr i32 RACE_SHIP = 27;
constexpr i32 SHIELD = 29;
constexpr i32 PROBE = 0;   // the reserved object the probe paths use

i32 iabs(i32 v) { return v < 0 ? -v : v; }
i64 abs64(i64 v) { return v < 0 ? -v : v; }

std::vector<i32> Large_Candidates;
const std::vector<i32> No_Candidates;

i32 distance_to(const i32 *p, const i32 *q) {
  return approx_length3(clamp_to_i32((i64)p[0] - q[0]), clamp_to_i32((i64)p[1] - q[1]), clamp_to_i32((i64)p[2] - q[2]));
}

i32 stored_cell(u8 v) { return v <= 6 ? v : 3; }

struct Look {
  i32 o, all, ignore;
  bool ignore_valid;
  // Skips common to both passes: o itself and its family, own-fleet
  // shields.
  bool family_or_own_shield(i32 c) const {
    return c == o || Object_Parent[c] == o || c == Object_Parent[o] ||
           (Object_Type_No[c] == SHIELD && Object_Fleet_No[c] == Object_Fleet_No[o]);
  }
  bool left_out(i32 c) const {
    if (all == 0 && (Object_Max_Turn_Angle[c] == 0 || Object_Max_Speed[c] == 0)) return true;
    return ignore_valid && (c == ignore || Object_Parent[c] == ignore);
  }
};

void block(i32 col_lo, i32 col_hi, i32 row_lo, i32 row_hi) {
  for (i32 r = row_lo; r <= row_hi; ++r)
    for (i32 k = col_lo; k <= col_hi; ++k) Avoid_Grid[r][k] = 0;
}

// One bit at the start of each of the rows below k: bit 7 x row.
constexpr u64 ROWS_BELOW[8] = {0, 1, 0x81, 0x4081, 0x204081, 0x10204081, 0x810204081, 0x40810204081};

// The bits of the cells of rows r0..r1 and columns c0..c1, bit 7 x row +
// column: the row's bits times one bit at the start of each row.
u64 cells_mask(i32 c0, i32 c1, i32 r0, i32 r1) {
  const u64 columns = ((u64{2} << c1) - 1) & ~((u64{1} << c0) - 1);
  return (ROWS_BELOW[r1 + 1] - ROWS_BELOW[r0]) * columns;
}

// The seven cells of a grid row for each pattern of blocked bits: 0 where
// the bit is set, else 1.
constexpr std::array<std::array<u8, 7>, 128> FREE_CELLS = [] {
  std::array<std::array<u8, 7>, 128> t{};
  for (u32 bits = 0; bits < 128; ++bits)
    for (u32 k = 0; k < 7; ++k) t[bits][k] = (u8)(((bits >> k) & 1) ^ 1);
  return t;
}();

// A small obstacle that counts, as the indexed pass keeps it: the offset
// to it, twice its radius, the gap.
struct Sighting {
  i64 dx, dy, dz;
  i32 size, gap, object;
};
std::vector<Sighting> Seen;

// Eight at a time, for offsets within 2^29 (no scaling before the angles)
// and headings within 2^30 (the differences stay within 32 bits): the
// directions' yaw and pitch and the cells of each sighting's rectangle, as
// the scalar loop works them out.
__attribute__((target("avx2"))) inline __m256d u32_to_double(__m128i v) {
  return _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(v, _mm_set1_epi32(INT32_MIN))), _mm256_set1_pd(2147483648.0));
}

// floor(num x 2048 / den) for num <= den, den > 0, four lanes.
__attribute__((target("avx2"))) inline __m128i table_index(__m256d num, __m256d den) {
  const __m256d scaled = _mm256_mul_pd(num, _mm256_set1_pd(2048.0));
  __m256d q = _mm256_round_pd(_mm256_div_pd(scaled, den), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256d over = _mm256_cmp_pd(_mm256_mul_pd(q, den), scaled, _CMP_GT_OQ);
  q = _mm256_sub_pd(q, _mm256_and_pd(over, _mm256_set1_pd(1.0)));
  return _mm256_cvttpd_epi32(q);
}

// angle_of_vector of eight (x, y).
__attribute__((target("avx2"))) inline __m256i vector_angles(__m256i x, __m256i y) {
  const __m256i ax = _mm256_abs_epi32(x), ay = _mm256_abs_epi32(y);   // unsigned: 2^31 for INT32_MIN
  const __m256i num = _mm256_min_epu32(ax, ay), den = _mm256_max_epu32(ax, ay);
  const __m256i zero = _mm256_cmpeq_epi32(den, _mm256_setzero_si256());
  const __m256i den1 = _mm256_blendv_epi8(den, _mm256_set1_epi32(1), zero);
  const __m128i lo = table_index(u32_to_double(_mm256_castsi256_si128(num)), u32_to_double(_mm256_castsi256_si128(den1)));
  const __m128i hi =
      table_index(u32_to_double(_mm256_extracti128_si256(num, 1)), u32_to_double(_mm256_extracti128_si256(den1, 1)));
  // The entries are put into lanes from registers: a load of eight values
  // just stored one by one would wait for the stores.
  const __m256i e = _mm256_setr_epi32(Atan_Table[_mm_extract_epi32(lo, 0)], Atan_Table[_mm_extract_epi32(lo, 1)],
                                      Atan_Table[_mm_extract_epi32(lo, 2)], Atan_Table[_mm_extract_epi32(lo, 3)],
                                      Atan_Table[_mm_extract_epi32(hi, 0)], Atan_Table[_mm_extract_epi32(hi, 1)],
                                      Atan_Table[_mm_extract_epi32(hi, 2)], Atan_Table[_mm_extract_epi32(hi, 3)]);
  // The ratio is negative when the signs differ and it does not truncate
  // to 0: num x 2^30 >= den.
  const __m256i num_ge2 = _mm256_cmpeq_epi32(_mm256_max_epu32(num, _mm256_set1_epi32(2)), num);
  const __m256i num_is1 = _mm256_cmpeq_epi32(num, _mm256_set1_epi32(1));
  const __m256i den_small = _mm256_cmpeq_epi32(_mm256_min_epu32(den, _mm256_set1_epi32(1 << 30)), den);
  const __m256i nonzero = _mm256_or_si256(num_ge2, _mm256_and_si256(num_is1, den_small));
  const __m256i neg = _mm256_and_si256(_mm256_srai_epi32(_mm256_xor_si256(x, y), 31), nonzero);
  const __m256i a = _mm256_sub_epi32(_mm256_xor_si256(e, neg), neg);
  const __m256i sx = _mm256_srai_epi32(x, 31), sy = _mm256_srai_epi32(y, 31);
  const __m256i steep = _mm256_cmpeq_epi32(den, ay);   // |y| >= |x|
  const __m256i steep_base = _mm256_add_epi32(_mm256_and_si256(sy, _mm256_set1_epi32(8192)),
                                              _mm256_and_si256(_mm256_andnot_si256(sy, sx), _mm256_set1_epi32(16384)));
  const __m256i flat_base = _mm256_add_epi32(_mm256_set1_epi32(4096), _mm256_and_si256(sx, _mm256_set1_epi32(8192)));
  const __m256i base = _mm256_blendv_epi8(flat_base, steep_base, steep);
  const __m256i flip = _mm256_xor_si256(steep, _mm256_set1_epi32(-1));   // all ones when flat
  __m256i r = _mm256_add_epi32(base, _mm256_sub_epi32(_mm256_xor_si256(a, flip), flip));
  r = _mm256_sub_epi32(r, _mm256_and_si256(_mm256_cmpgt_epi32(r, _mm256_set1_epi32(16383)), _mm256_set1_epi32(16384)));
  return _mm256_andnot_si256(zero, r);
}

// avoid_grid_cell(angle_difference(add_angles(a, b), heading)) of eight.
__attribute__((target("avx2"))) inline __m256i vector_cells(__m256i a, __m256i b, __m256i heading) {
  const __m256i turn = _mm256_set1_epi32(ANGLE_TURN);
  __m256i s = _mm256_add_epi32(a, b);
  s = _mm256_sub_epi32(s, _mm256_and_si256(_mm256_cmpgt_epi32(s, _mm256_set1_epi32(ANGLE_TURN - 1)), turn));
  s = _mm256_add_epi32(s, _mm256_and_si256(_mm256_srai_epi32(s, 31), turn));
  __m256i d = _mm256_sub_epi32(s, heading);
  d = _mm256_sub_epi32(d, _mm256_and_si256(_mm256_cmpgt_epi32(d, _mm256_set1_epi32(ANGLE_HALF_TURN)), turn));
  d = _mm256_add_epi32(d, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(-ANGLE_HALF_TURN), d), turn));
  // 3 plus the whole cells of 1,137 on either side, at most three.
  __m256i cell = _mm256_set1_epi32(3);
  for (i32 k = 1; k <= 3; ++k) {
    cell = _mm256_sub_epi32(cell, _mm256_cmpgt_epi32(d, _mm256_set1_epi32(k * 1137 - 1)));
    cell = _mm256_add_epi32(cell, _mm256_cmpgt_epi32(_mm256_set1_epi32(1 - k * 1137), d));
  }
  return cell;
}

// The sightings in lanes: offsets, twice the radius and the gap in; the
// directions and the bounds of the cells out.
struct Sight_Lanes {
  std::vector<i32> x, y, z, size, gap, yaw, pitch, col_lo, col_hi, row_lo, row_hi;
  void fit(size_t n) {
    if (x.size() >= n) return;
    for (auto *v : {&x, &y, &z, &size, &gap, &yaw, &pitch, &col_lo, &col_hi, &row_lo, &row_hi}) v->resize(n);
  }
};
Sight_Lanes Lanes;

// Lanes k .. k + 7.
__attribute__((target("avx2"))) void sight_eight(Sight_Lanes &e, size_t k, i32 factor, i32 heading_yaw,
                                                 i32 heading_pitch) {
#define KV_IN(v) _mm256_loadu_si256((const __m256i *)(e.v.data() + k))
#define KV_OUT(v, a) _mm256_storeu_si256((__m256i *)(e.v.data() + k), a)
  const __m256i x = KV_IN(x), y = KV_IN(y), z = KV_IN(z);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ax = _mm256_abs_epi32(x), az = _mm256_abs_epi32(z);
  // approx_distance_2d(x, z): the larger plus half the smaller.
  const __m256i flat = _mm256_add_epi32(_mm256_max_epi32(ax, az), _mm256_srli_epi32(_mm256_min_epi32(ax, az), 1));
  const __m256i yaw = vector_angles(_mm256_sub_epi32(zero, x), z);
  const __m256i pitch = vector_angles(_mm256_sub_epi32(zero, y), flat);
  const __m256i a = vector_angles(KV_IN(size), KV_IN(gap));
  // mul_2_30(a, factor), a and factor not negative: even and odd lanes.
  const __m256i f = _mm256_set1_epi32(factor);
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, f), 30);
  const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), f), 30);
  const __m256i w = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
  const __m256i minus_w = _mm256_sub_epi32(zero, w);
  const __m256i hy = _mm256_set1_epi32(heading_yaw), hp = _mm256_set1_epi32(heading_pitch);
  const __m256i c0 = vector_cells(yaw, minus_w, hy), c1 = vector_cells(yaw, w, hy);
  const __m256i r0 = vector_cells(pitch, minus_w, hp), r1 = vector_cells(pitch, w, hp);
  KV_OUT(yaw, yaw);
  KV_OUT(pitch, pitch);
  KV_OUT(col_lo, _mm256_min_epi32(c0, c1));
  KV_OUT(col_hi, _mm256_max_epi32(c0, c1));
  KV_OUT(row_lo, _mm256_min_epi32(r0, r1));
  KV_OUT(row_hi, _mm256_max_epi32(r0, r1));
#undef KV_IN
#undef KV_OUT
}

struct Probe {
  i32 x, y;   // lateral offset in units of the radius
  i32 col_lo, col_hi, row_lo, row_hi;
};
constexpr Probe PROBES[5] = {
    {0, 0, 2, 4, 2, 4}, {-1, 0, 3, 6, 0, 6}, {0, 1, 0, 6, 0, 3}, {1, 0, 0, 3, 0, 6}, {0, -1, 0, 6, 3, 6},
};

// o's position plus its matrix times v (object axes), saturated.
void object_point(i32 o, const i64 *v, i32 *out) {
  const i32 *m = Object_Matrix[o];
  for (i32 r = 0; r < 3; ++r) {
    i64 sum = Object_Position[o][r];
    for (i32 c = 0; c < 3; ++c) sum += (i64)m[3 * r + c] * v[c] >> 30;
    out[r] = clamp_to_i32(sum);
  }
}

// The small obstacles within a look-ahead's reach. The index keeps the
// list (compared again when its stamp says it was rewritten) and its
// objects sorted by x with their coordinates, the largest small radius and
// the large candidates (radius above 5,000), brought up to date from the
// objects written since the last look-ahead (Moved_Objects,
// Resized_Objects); a look-ahead then box-tests only the objects whose x is
// in reach. Where that cannot serve (no AVX2, a reach beyond the 32-bit
// measure, a caller that needs list order), one pass over the live
// positions of the span of objects the list holds does the same box test
// in 32-bit modular arithmetic, which may take too many but never too few.
// Both draw the box for the largest small radius the index keeps. The look-ahead then makes its own tests on what was taken.
class Obstacle_Index {
 public:
  // Takes the live list; false when the index cannot serve it (the list
  // holds an object twice) and the plain loops must run.
  bool refresh() {
    const u32 n = list_size();
    // A builder usually writes the same list again.
    if (!valid_ || n != list_.size() || (stamp_ != Collision_Candidate_Stamp && !same_list())) rebuild();
    stamp_ = Collision_Candidate_Stamp;
    if (!plain_) follow_changes();
    return !plain_;
  }

  // The large candidates, in list order.
  const std::vector<i32> &large() const { return large_; }

  // The objects of the list within look plus twice the largest small
  // radius of p on every axis, small candidates among them, as a count of
  // found(); false when that reach is beyond the 32-bit test. In list
  // order unless any_order and exact().
  bool gather(const i32 *p, i64 look, size_t &count, bool any_order) {
    found_.resize(groups_.size() * 8 + 16);
    gaps_.resize(found_.size());
    exact_ = false;
    const i64 reach = std::max<i64>(look + 2 * (i64)largest_, 0);
    if (reach > INT32_MAX) return false;
    if (Has_Avx2 && any_order && reach < NARROW) {
      count = measure_avx2(p, look, near_x_avx2(p, (u32)reach));
      if (!exact_) put_in_list_order(count);
      return true;
    }
    count = Has_Avx2 ? scan_avx2(p, (u32)reach, look) : scan(p, reach);
    if (!ascending_) {
      put_in_list_order(count);
      exact_ = false;   // the gaps stay in object order
    }
    return true;
  }

  const i32 *found() const { return found_.data(); }
  // An object's place in the list.
  i32 rank(i32 c) const { return ascending_ ? c : item_of_[c - lo_]; }
  // True when the objects found are exactly those the look-ahead's
  // distance test takes, with their gaps in gaps().
  bool exact() const { return exact_; }
  const i32 *gaps() const { return gaps_.data(); }

 private:
  static constexpr i32 SMALL = 5000;
  // Reaches below this keep the 32-bit distance's sums below 2^31 and
  // the offsets within the box below 2^29.
  static constexpr i64 NARROW = i64{1} << 29;
  static_assert(MAX_OBJECTS % 8 == 0, "the pass reads whole groups of eight");

  // A group of eight objects from a multiple of 8: the list's objects
  // among them, as bits in the order of the pass's lanes.
  struct Group {
    u8 members = 0;
  };
  // The pass's lanes hold objects LANE_OBJECT of a group.
  static constexpr u8 lane_bit(i32 k) {
    u8 b = 0;
    for (i32 l = 0; l < 8; ++l) b |= (u8)((LANE_OBJECT[l] == k) << l);
    return b;
  }

  static u32 list_size() {
    return Nof_Collision_Candidate < (u32)MAX_COLLISION_CANDIDATES ? Nof_Collision_Candidate
                                                                   : (u32)MAX_COLLISION_CANDIDATES;
  }

  // A list of few runs of consecutive objects (the usual one: the active
  // objects that collide, in order) is compared with the runs, reading only
  // the live list; any other with the copy.
  bool same_list() const {
    if (!Has_Avx2 || runs_.size() > list_.size() / 16 + 2)
      return std::memcmp(list_.data(), Collision_Candidate, list_.size() * sizeof(u32)) == 0;
    return same_runs_avx2();
  }

  __attribute__((target("avx2"))) bool same_runs_avx2() const {
    const __m256i step = _mm256_set1_epi32(8);
    __m256i differ = _mm256_setzero_si256();
    for (const Run &run : runs_) {
      u32 i = run.from;
      const u32 end = run.from + run.length;
      __m256i want = _mm256_add_epi32(_mm256_set1_epi32((i32)run.object), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      for (; i + 8 <= end; i += 8, want = _mm256_add_epi32(want, step))
        differ = _mm256_or_si256(differ, _mm256_xor_si256(_mm256_loadu_si256((const __m256i *)&Collision_Candidate[i]), want));
      for (; i < end; ++i)
        if (Collision_Candidate[i] != run.object + (i - run.from)) return false;
    }
    return _mm256_testz_si256(differ, differ) != 0;
  }

  void rebuild() {
    const u32 n = list_size();
    list_.assign(Collision_Candidate, Collision_Candidate + n);
    runs_.clear();
    for (u32 i = 0; i < n; ++i)
      if (!runs_.empty() && list_[i] == runs_.back().object + runs_.back().length && list_[i] != 0)
        ++runs_.back().length;
      else
        runs_.push_back({i, 1, list_[i]});
    lo_ = MAX_OBJECTS;
    i32 hi = -1;
    for (u32 c : list_)
      if (c < (u32)MAX_OBJECTS) {
        lo_ = std::min(lo_, (i32)c);
        hi = std::max(hi, (i32)c);
      }
    if (hi < 0) lo_ = 0;
    first_ = lo_ / 8;
    groups_.assign(hi < 0 ? 0 : (size_t)(hi / 8 - first_ + 1), Group{});
    item_of_.assign(hi < 0 ? 0 : (size_t)(hi - lo_ + 1), -1);
    plain_ = false;
    ascending_ = true;
    i32 last = -1;
    for (u32 i = 0; i < n; ++i) {
      const u32 c = list_[i];
      if (c >= (u32)MAX_OBJECTS) continue;
      if (item_of_[c - lo_] >= 0) plain_ = true;
      item_of_[c - lo_] = (i32)i;
      ascending_ &= (i32)c > last;
      last = (i32)c;
      groups_[c / 8 - first_].members |= lane_bit((i32)(c % 8));
    }
    update_large();
    sort_by_x();
    largest_ = largest_small();
    Moved_Objects.clear();
    Resized_Objects.clear();
    moved_whole_ = Moved_Objects.whole;
    resized_whole_ = Resized_Objects.whole;
    valid_ = true;
  }

  // The list's objects in the order of their x, their coordinates beside.
  void sort_by_x() {
    place_.assign(item_of_.size(), -1);
    std::vector<i32> members;
    for (u32 c : list_)
      if (c < (u32)MAX_OBJECTS) members.push_back((i32)c);
    std::sort(members.begin(), members.end(), [](i32 a, i32 b) { return Object_Position[a][0] < Object_Position[b][0]; });
    const size_t n = members.size();
    for (auto *v : {&x_, &y_, &z_, &member_}) v->assign(n + 8, 0);
    for (size_t i = 0; i < n; ++i) put((i32)i, members[i]);
    sorted_ = n;
  }

  void put(i32 i, i32 c) {
    x_[(size_t)i] = Object_Position[c][0];
    y_[(size_t)i] = Object_Position[c][1];
    z_[(size_t)i] = Object_Position[c][2];
    member_[(size_t)i] = c;
    place_[(size_t)(c - lo_)] = i;
  }

  // The largest radius of 5,000 or less among the list's objects.
  i32 largest_small() const {
    i32 largest = 0;
    for (u32 c : list_)
      if (c < (u32)MAX_OBJECTS && Object_Rayon[c] <= SMALL) largest = std::max(largest, Object_Rayon[c]);
    return largest;
  }

  // What was written since the last look-ahead: moved objects take their
  // new coordinates and place in the x order, new radii raise the largest
  // small one (it may stay above the live largest: the box is then only
  // wider) or change the large candidates.
  void follow_changes() {
    if (Moved_Objects.whole != moved_whole_) {
      moved_whole_ = Moved_Objects.whole;
      bool in_order = true;
      for (size_t i = 0; i < sorted_; ++i) {
        put((i32)i, member_[i]);
        in_order &= i == 0 || x_[i - 1] <= x_[i];
      }
      if (!in_order) sort_by_x();
    } else {
      for (u32 k = 0; k < Moved_Objects.count; ++k) {
        const i32 c = Moved_Objects.list[k];
        if (c >= lo_ && (size_t)(c - lo_) < place_.size() && place_[(size_t)(c - lo_)] >= 0) move(c);
      }
    }
    Moved_Objects.clear();
    bool large_changed = false;
    if (Resized_Objects.whole != resized_whole_) {
      resized_whole_ = Resized_Objects.whole;
      largest_ = largest_small();
      large_changed = true;
    } else {
      for (u32 k = 0; k < Resized_Objects.count; ++k) {
        const i32 c = Resized_Objects.list[k];
        if (c < lo_ || (size_t)(c - lo_) >= place_.size() || place_[(size_t)(c - lo_)] < 0) continue;
        const i32 r = Object_Rayon[c];
        if (r <= SMALL) largest_ = std::max(largest_, r);
        large_changed |= (r > SMALL) != (big_[(size_t)(c - lo_)] != 0);
      }
    }
    Resized_Objects.clear();
    if (large_changed) update_large();
    if (Look_Ahead_Check) check_changes_followed();
  }

  // c's entry to its live coordinates, then along the x order to its place.
  void move(i32 c) {
    i32 i = place_[(size_t)(c - lo_)];
    put(i, c);
    const i32 x = x_[(size_t)i];
    while (i > 0 && x_[(size_t)i - 1] > x) swap_entries(i - 1, i), --i;
    while ((size_t)i + 1 < sorted_ && x_[(size_t)i + 1] < x) swap_entries(i, i + 1), ++i;
  }

  void swap_entries(i32 a, i32 b) {
    std::swap(x_[(size_t)a], x_[(size_t)b]);
    std::swap(y_[(size_t)a], y_[(size_t)b]);
    std::swap(z_[(size_t)a], z_[(size_t)b]);
    std::swap(member_[(size_t)a], member_[(size_t)b]);
    place_[(size_t)(member_[(size_t)a] - lo_)] = a;
    place_[(size_t)(member_[(size_t)b] - lo_)] = b;
  }

  // A write that did not note its object leaves the index behind the live
  // tables: found here, where tests ask for it, rather than as a ship that
  // steers into what it did not see.
  void check_changes_followed() const {
    bool ok = std::is_sorted(x_.begin(), x_.begin() + (ptrdiff_t)sorted_) && largest_ >= largest_small();
    for (size_t i = 0; i < sorted_ && ok; ++i) {
      const i32 c = member_[i];
      ok = x_[i] == Object_Position[c][0] && y_[i] == Object_Position[c][1] && z_[i] == Object_Position[c][2];
    }
    std::vector<i32> large;
    for (u32 c : list_)
      if (c < (u32)MAX_OBJECTS && Object_Rayon[c] > SMALL) large.push_back((i32)c);
    if (ok && large == large_) return;
    std::fprintf(stderr, "look-ahead index: a position or radius was written without Write_Position or Write_Rayon\n");
    std::abort();
  }

  // The list's objects within reach of p on every axis, in the x order:
  // those whose x is in reach found by halving, then eight at a time the
  // 32-bit modular test of y and z (see Box8).
  __attribute__((target("avx2,popcnt"))) size_t near_x_avx2(const i32 *p, u32 reach) {
    const i32 *xs = x_.data(), *ys = y_.data(), *zs = z_.data(), *members = member_.data();
    // The first place whose x is at least from, then the first whose x is
    // above to, by halving with selects: where the halves go is anyone's
    // guess.
    const i64 from = (i64)p[0] - reach, to = (i64)p[0] + reach;
    auto first = [xs](size_t base, size_t n, i64 v, bool at_least) {
      auto before = [&](size_t i) { return at_least ? (i64)xs[i] < v : (i64)xs[i] <= v; };
      while (n > 1) {
        const size_t half = n / 2;
        base = before(base + half) ? base + half : base;
        n -= half;
      }
      return base + (n == 1 && before(base));
    };
    const size_t a = first(0, sorted_, from, true), e = first(a, sorted_ - a, to, false);
    const u32 bias = 0x80000000u;
    const __m256i offy = _mm256_set1_epi32((i32)(reach - (u32)p[1] + bias));
    const __m256i offz = _mm256_set1_epi32((i32)(reach - (u32)p[2] + bias));
    const __m256i limit = _mm256_set1_epi32((i32)(2 * reach ^ bias));
    i32 *out = found_.data();
    size_t count = 0;
    for (size_t k = a; k < e; k += 8) {
      const __m256i vy = _mm256_add_epi32(_mm256_loadu_si256((const __m256i *)(ys + k)), offy);
      const __m256i vz = _mm256_add_epi32(_mm256_loadu_si256((const __m256i *)(zs + k)), offz);
      u32 in = ~(u32)_mm256_movemask_ps(_mm256_castsi256_ps(
                   _mm256_or_si256(_mm256_cmpgt_epi32(vy, limit), _mm256_cmpgt_epi32(vz, limit)))) & 0xff;
      if (e - k < 8) in &= (1u << (e - k)) - 1;
      u64 order;
      std::memcpy(&order, BIT_POSITIONS[in].data(), 8);
      const __m256i pick = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128((i64)order));
      _mm256_storeu_si256((__m256i *)(out + count),
                          _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i *)(members + k)), pick));
      count += (size_t)__builtin_popcount(in);
    }
    return count;
  }

  // found() in list order, for the callers that measure all of it again
  // or need its order.
  void put_in_list_order(size_t count) {
    std::sort(found_.begin(), found_.begin() + (ptrdiff_t)count, [&](i32 a, i32 b) { return rank(a) < rank(b); });
  }

  // The large candidates from the live radii.
  void update_large() {
    large_.clear();
    big_.assign(item_of_.size(), 0);
    for (u32 c : list_)
      if (c < (u32)MAX_OBJECTS && Object_Rayon[c] > SMALL) {
        large_.push_back((i32)c);
        big_[c - lo_] = 1;
      }
  }

  // Without AVX2: the same box test, in 64 bits.
  size_t scan(const i32 *p, i64 reach) {
    size_t count = 0;
    for (size_t gi = 0; gi < groups_.size(); ++gi) {
      const i32 base = (first_ + (i32)gi) * 8;
      const u8 members = LANE_TO_OBJECT_BITS[groups_[gi].members];
      for (i32 k = 0; k < 8; ++k) {
        const i32 *q = Object_Position[base + k];
        if (((members >> k) & 1) && abs64((i64)q[0] - p[0]) <= reach && abs64((i64)q[1] - p[1]) <= reach &&
            abs64((i64)q[2] - p[2]) <= reach)
          found_[count++] = base + k;
      }
    }
    return count;
  }

  // Eight objects a step: their 24 coordinates in three loads, each offset
  // by its axis's (reach - p + 2^31), so that a signed comparison with
  // 2 reach - 2^31 is the unsigned test of the offset plus reach against
  // 2 reach: a coordinate within reach always passes, since 2 reach stays
  // below 2^32; wrapped ones only add to what the look-ahead tests. Blends
  // then put each axis's results of the eight in one register, in an order
  // that turns by one lane from x to y to z. The members inside, as lane
  // bits.
  struct Box8 {
    __m256i off0, off1, off2, limit, turn1, turn2;
  };
  __attribute__((target("avx2"))) static u32 inside8(const i32 *q, const Box8 &b, u32 members) {
    const __m256i v0 = _mm256_add_epi32(_mm256_loadu_si256((const __m256i *)q), b.off0);
    const __m256i v1 = _mm256_add_epi32(_mm256_loadu_si256((const __m256i *)(q + 8)), b.off1);
    const __m256i v2 = _mm256_add_epi32(_mm256_loadu_si256((const __m256i *)(q + 16)), b.off2);
    // x of objects 0 3 6 1 4 7 2 5, y of 5 0 3 6 1 4 7 2, z of 2 5 0 3 6 1 4 7;
    // an object is outside when the largest of its three is.
    const __m256i x = _mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x92), v2, 0x24);
    const __m256i y = _mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x24), v2, 0x49);
    const __m256i z = _mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x49), v2, 0x92);
    const __m256i most = _mm256_max_epi32(
        x, _mm256_max_epi32(_mm256_permutevar8x32_epi32(y, b.turn1), _mm256_permutevar8x32_epi32(z, b.turn2)));
    return members & ~(u32)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(most, b.limit)));
  }

  __attribute__((target("avx2,popcnt"))) size_t scan_avx2(const i32 *p, u32 reach, i64 look) {
    const u32 half = 0x80000000u;
    const i32 a0 = (i32)(reach - (u32)p[0] + half), a1 = (i32)(reach - (u32)p[1] + half),
              a2 = (i32)(reach - (u32)p[2] + half);
    const Box8 box{_mm256_setr_epi32(a0, a1, a2, a0, a1, a2, a0, a1),
                   _mm256_setr_epi32(a2, a0, a1, a2, a0, a1, a2, a0),
                   _mm256_setr_epi32(a1, a2, a0, a1, a2, a0, a1, a2),
                   _mm256_set1_epi32((i32)(2 * reach ^ half)),
                   _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0),
                   _mm256_setr_epi32(2, 3, 4, 5, 6, 7, 0, 1)};
    const size_t n = groups_.size();
    // Each group's lanes inside, at the group's own place: a store whose
    // place hung on the earlier groups' results would hold up the loads
    // behind it. Padded with empty groups to whole blocks of 32.
    lanes_.resize((n + 31) / 32 * 32 + 32);
    u8 *lanes = lanes_.data();
    const i32 *pos = &Object_Position[first_ * 8][0];
    const Group *g = groups_.data();
#pragma GCC unroll 2
    for (size_t gi = 0; gi < n; ++gi) lanes[gi] = (u8)inside8(pos + 24 * gi, box, g[gi].members);
    std::memset(lanes + n, 0, lanes_.size() - n);
    // The objects inside, in order: eight written for each group from a
    // table of bit positions, as many kept as are inside.
    i32 *out = found_.data();
    size_t count = 0;
    for (size_t block = 0; block < n; block += 32) {
      u32 hit = ~(u32)_mm256_movemask_epi8(
          _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i *)(lanes + block)), _mm256_setzero_si256()));
      for (; hit != 0; hit &= hit - 1) {
        const size_t gi = block + (size_t)__builtin_ctz(hit);
        const u32 bits = LANE_TO_OBJECT_BITS[lanes[gi]];
        u64 order;
        std::memcpy(&order, BIT_POSITIONS[bits].data(), 8);
        _mm256_storeu_si256((__m256i *)(out + count),
                            _mm256_add_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128((i64)order)),
                                             _mm256_set1_epi32((first_ + (i32)gi) * 8)));
        count += (size_t)__builtin_popcount(bits);
      }
    }
    exact_ = false;
    if (reach >= NARROW) return count;
    return measure_avx2(p, look, count);
  }

  // Below NARROW, the look-ahead's distance of each of the count found,
  // less twice its radius, is measured in 32 bits as well, eight of them
  // at a time: exact for every object truly within reach, so only others
  // are left out, in place.
  __attribute__((target("avx2,popcnt"))) size_t measure_avx2(const i32 *p, i64 look, size_t count) {
    i32 *out = found_.data(), *gaps = gaps_.data();
    const __m256i small = _mm256_set1_epi32(SMALL);
    for (size_t k = count; k < count + 8; ++k) out[k] = out[0];   // whole eights of objects that exist
    const __m256i px = _mm256_set1_epi32(p[0]), py = _mm256_set1_epi32(p[1]), pz = _mm256_set1_epi32(p[2]);
    const __m256i lk = _mm256_set1_epi32((i32)std::clamp<i64>(look, -2 * NARROW, 2 * NARROW));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const i32 *coord = &Object_Position[0][0];
    bool exact = look >= 0;
    size_t kept = 0;
    for (size_t k = 0; k < count; k += 8) {
      const __m256i c = _mm256_loadu_si256((const __m256i *)(out + k));
      const __m256i at = _mm256_add_epi32(c, _mm256_add_epi32(c, c));
      const __m256i x = _mm256_i32gather_epi32(coord, at, 4), y = _mm256_i32gather_epi32(coord + 1, at, 4),
                    z = _mm256_i32gather_epi32(coord + 2, at, 4), r = _mm256_i32gather_epi32(Object_Rayon, c, 4);
      const __m256i ex = _mm256_sub_epi32(x, px), ey = _mm256_sub_epi32(y, py), ez = _mm256_sub_epi32(z, pz);
      // Within the box the offsets are below NARROW: their magnitudes and
      // the length fit.
      const __m256i len = approx_length8(_mm256_abs_epi32(ex), _mm256_abs_epi32(ey), _mm256_abs_epi32(ez));
      const __m256i size = _mm256_add_epi32(r, r);
      const __m256i real = _mm256_cmpgt_epi32(_mm256_set1_epi32((i32)(count - k)), lane);   // not the padding
      const u32 in = (u32)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(
          _mm256_or_si256(_mm256_cmpgt_epi32(len, _mm256_add_epi32(lk, size)), _mm256_cmpgt_epi32(r, small)), real)));
      // What stays is the look-ahead's own answer, its gap this one's,
      // unless an offset overflowed (a wrapped coordinate) or a radius is so
      // negative that twice it did: then the look-ahead tests all.
      const __m256i over = _mm256_or_si256(
          _mm256_and_si256(_mm256_xor_si256(x, px), _mm256_xor_si256(x, ex)),
          _mm256_or_si256(_mm256_and_si256(_mm256_xor_si256(y, py), _mm256_xor_si256(y, ey)),
                          _mm256_and_si256(_mm256_xor_si256(z, pz), _mm256_xor_si256(z, ez))));
      const __m256i doubt = _mm256_or_si256(over, _mm256_cmpgt_epi32(_mm256_set1_epi32(-(1 << 28)), r));
      exact &= (in & (u32)_mm256_movemask_ps(_mm256_castsi256_ps(doubt))) == 0;
      const __m256i gap = _mm256_max_epi32(_mm256_sub_epi32(len, size), _mm256_setzero_si256());
      u64 order;
      std::memcpy(&order, BIT_POSITIONS[in].data(), 8);
      const __m256i pick = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128((i64)order));
      _mm256_storeu_si256((__m256i *)(out + kept), _mm256_permutevar8x32_epi32(c, pick));
      _mm256_storeu_si256((__m256i *)(gaps + kept), _mm256_permutevar8x32_epi32(gap, pick));
      kept += (size_t)__builtin_popcount(in);
    }
    exact_ = exact;
    return kept;
  }

  bool valid_ = false, plain_ = false, ascending_ = true;
  u32 stamp_ = 0;   // the list's stamp when it was last compared
  std::vector<u32> list_;
  struct Run {
    u32 from, length, object;   // list positions from.., objects object..
  };
  std::vector<Run> runs_;
  i32 lo_ = 0, first_ = 0;
  std::vector<i32> item_of_;   // list position of each object of the span
  std::vector<Group> groups_;
  std::vector<u8> lanes_;   // a pass's lanes inside of each group
  std::vector<i32> found_, gaps_;   // what a gathering found, eight past its count
  bool exact_ = false;
  std::vector<i32> large_;
  i32 largest_ = 0;   // at least the largest small radius of the list's objects
  std::vector<u8> big_;   // each span object's radius above 5,000 at the last check
  // The list's objects in x order and their coordinates, each object's
  // place in that order (-1: not in the list); the change counts of whole
  // tables last followed.
  std::vector<i32> x_, y_, z_, member_, place_;
  size_t sorted_ = 0;
  u32 moved_whole_ = 0, resized_whole_ = 0;
};

Obstacle_Index Index;

}  // namespace

i32 Look_Ahead_Index = 1;
i32 Look_Ahead_Check = 0;

i32 avoid_grid_cell(i32 angle) {
  i32 cell = angle / CELL + 3;
  return cell < 0 ? 0 : cell > 6 ? 6 : cell;
}

namespace {

// What one look-ahead of ship o works with, and the obstacles it counts.
struct Search {
  i32 o;
  Look lk;
  i64 r, look;       // o's radius; how far ahead it looks
  i32 factor;        // how wide an obstacle's cells are drawn, 2^30 = all
  const i32 *at;     // o's position
  i32 heading_yaw, heading_pitch;
  u32 n;             // the candidates of the live list
  bool indexed;      // the index serves the list
  bool vector;       // eight sightings at a time (headings within 2^30)
  i32 count = 0;
};

// A ship looks further the faster it flies; racers look a short way.
i64 look_distance(i32 o) {
  const i64 r = Object_Rayon[o], v = Object_Speed[o];
  if (Object_Type_No[o] == RACE_SHIP) return std::min<i64>(10 * v + r, 12000);
  if (v <= 1750) return std::max<i64>(std::min<i64>(21 * v + 2 * r, 25000), 5000);
  return std::max<i64>(30 * v + 2 * r, 5000);
}

// Below speed 200 the obstacles' cells are drawn narrower, down to a half.
i32 width_factor(i64 v) {
  if (v < 200) return std::max(ratio_2_30(static_cast<i32>(v), 200), 0x20000000);
  return FIXED_ONE_2_30;
}

void count_obstacle(Search &s, i32 c) {
  ++s.count;
  if (Object_Speed[c] > 0) ++Avoid_Moving_Count;
}

// The plain pass: a candidate measured and, when it counts, its cells
// blocked at once.
void measure_small_candidate(Search &s, i32 c) {
  if (c >= MAX_OBJECTS || Object_Rayon[c] > 5000) return;
  // A distance is at least its largest component: beyond reach on one
  // axis is beyond reach.
  const i32 *q = Object_Position[c], *at = s.at;
  const i64 reach = s.look + 2 * (i64)Object_Rayon[c];
  const i64 d0 = abs64((i64)q[0] - at[0]), d1 = abs64((i64)q[1] - at[1]), d2 = abs64((i64)q[2] - at[2]);
  if (d0 > reach || d1 > reach || d2 > reach) return;
  i64 gap = approx_length_of(d0, d1, d2) - 2 * (i64)Object_Rayon[c];
  if (gap < 0) gap = 0;
  if (gap > s.look || s.lk.family_or_own_shield(c) || s.lk.left_out(c)) return;
  count_obstacle(s, c);
  const i32 o = s.o;
  angles_to_point(o, Object_Position[c], 1);
  i32 w = mul_2_30(angle_of_vector(clamp_to_i32(2 * (i64)Object_Rayon[c]), static_cast<i32>(gap)), s.factor);
  i32 c0 = avoid_grid_cell(angle_difference(add_angles(Point_Yaw, -w), Object_Yaw[o]));
  i32 c1 = avoid_grid_cell(angle_difference(add_angles(Point_Yaw, w), Object_Yaw[o]));
  i32 r0 = avoid_grid_cell(angle_difference(add_angles(Point_Pitch, -w), Object_Pitch[o]));
  i32 r1 = avoid_grid_cell(angle_difference(add_angles(Point_Pitch, w), Object_Pitch[o]));
  block(std::min(c0, c1), std::max(c0, c1), std::min(r0, r1), std::max(r0, r1));
}

// All the index found counts but what the family tests leave out: the
// sightings go straight into the lanes (their offsets are below 2^29).
// Returns how many; last is the one latest in list order.
size_t sight_into_lanes(Search &s, const i32 *objects, size_t found, size_t &last) {
  Lanes.fit(found + 8);
  const i32 *gaps = Index.gaps();
  size_t seen = 0;
  i32 last_rank = INT32_MIN;
  for (size_t f = 0; f < found; ++f) {
    const i32 c = objects[f];
    if (s.lk.family_or_own_shield(c) || s.lk.left_out(c)) continue;
    count_obstacle(s, c);
    const i32 rank = Index.rank(c);
    if (rank > last_rank) last_rank = rank, last = seen;
    const i32 *q = Object_Position[c];
    Lanes.x[seen] = (i32)((i64)q[0] - s.at[0]);
    Lanes.y[seen] = (i32)((i64)q[1] - s.at[1]);
    Lanes.z[seen] = (i32)((i64)q[2] - s.at[2]);
    Lanes.size[seen] = 2 * Object_Rayon[c];
    Lanes.gap[seen] = gaps[f];
    ++seen;
  }
  return seen;
}

// The distance tests without branches, on all that were gathered (objects
// of the table): which pass is anyone's guess. What counts is kept in Seen,
// in the order gathered; returns how many.
size_t sight_into_list(Search &s, const i32 *objects, size_t found) {
  if (Seen.size() < found) Seen.resize(found);
  const i32 *at = s.at;
  size_t near = 0;
  if (Index.exact()) {
    const i32 *gaps = Index.gaps();
    for (size_t f = 0; f < found; ++f) {
      const i32 c = objects[f], *q = Object_Position[c];
      Seen[f] = {(i64)q[0] - at[0], (i64)q[1] - at[1], (i64)q[2] - at[2], 2 * Object_Rayon[c], gaps[f], c};
    }
    near = found;
  }
  for (size_t f = near; f < found; ++f) {
    const i32 c = objects[f];
    const i32 *q = Object_Position[c];
    const i64 size = 2 * (i64)Object_Rayon[c], reach = s.look + size;
    const i64 e0 = (i64)q[0] - at[0], e1 = (i64)q[1] - at[1], e2 = (i64)q[2] - at[2];
    const i64 d0 = abs64(e0), d1 = abs64(e1), d2 = abs64(e2);
    const i64 gap = std::max<i64>(approx_length_of(d0, d1, d2) - size, 0);
    const bool in = (Object_Rayon[c] <= 5000) & (d0 <= reach) & (d1 <= reach) & (d2 <= reach) & (gap <= s.look);
    Seen[near] = {e0, e1, e2, clamp_to_i32(size), static_cast<i32>(gap), c};
    near += in;
  }
  size_t seen = 0;
  for (size_t k = 0; k < near; ++k) {
    const i32 c = Seen[k].object;
    if (s.lk.family_or_own_shield(c) || s.lk.left_out(c)) continue;
    count_obstacle(s, c);
    Seen[seen++] = Seen[k];
  }
  return seen;
}

// The cells a sighting blocks, bit 7 x row + column; yaw and pitch take
// its direction.
u64 sighting_cells(const Search &s, const Sighting &t, i32 &yaw, i32 &pitch) {
  direction_angles(t.dx, t.dy, t.dz, yaw, pitch);
  const i32 w = mul_2_30(angle_of_vector(t.size, t.gap), s.factor);
  const i32 c0 = avoid_grid_cell(angle_difference(add_angles(yaw, -w), s.heading_yaw));
  const i32 c1 = avoid_grid_cell(angle_difference(add_angles(yaw, w), s.heading_yaw));
  const i32 r0 = avoid_grid_cell(angle_difference(add_angles(pitch, -w), s.heading_pitch));
  const i32 r1 = avoid_grid_cell(angle_difference(add_angles(pitch, w), s.heading_pitch));
  return cells_mask(std::min(c0, c1), std::max(c0, c1), std::min(r0, r1), std::max(r0, r1));
}

// What the sightings block and the direction of the last one.
struct Blocked {
  u64 cells = 0;
  i32 yaw = 0, pitch = 0;
};

// Eight at a time up to the first eight with an offset that needs scaling
// (Seen into the lanes unless they hold the sightings already); the lanes
// past the last sighting look at a point ahead. Returns how many were
// done.
size_t block_in_lanes(const Search &s, size_t seen, bool lanes_ready, size_t last, Blocked &b) {
  size_t upto = seen;
  if (!lanes_ready) {
    Lanes.fit(seen + 8);
    for (size_t j = 0; j < seen; ++j) {
      const Sighting &t = Seen[j];
      if (std::max({abs64(t.dx), abs64(t.dy), abs64(t.dz)}) >= (i64{1} << 29)) {
        upto = j / 8 * 8;
        break;
      }
      Lanes.x[j] = (i32)t.dx;
      Lanes.y[j] = (i32)t.dy;
      Lanes.z[j] = (i32)t.dz;
      Lanes.size[j] = t.size;
      Lanes.gap[j] = t.gap;
    }
  }
  for (size_t j = upto; j < upto + 8; ++j) {
    Lanes.x[j] = Lanes.y[j] = Lanes.size[j] = 0;
    Lanes.z[j] = Lanes.gap[j] = 1;
  }
  for (size_t k = 0; k < upto; k += 8) sight_eight(Lanes, k, s.factor, s.heading_yaw, s.heading_pitch);
  for (size_t j = 0; j < upto; ++j)
    b.cells |= cells_mask(Lanes.col_lo[j], Lanes.col_hi[j], Lanes.row_lo[j], Lanes.row_hi[j]);
  if (upto > 0) {
    if (!lanes_ready) last = upto - 1;
    b.yaw = Lanes.yaw[last];
    b.pitch = Lanes.pitch[last];
  }
  return upto;
}

// The indexed pass: the same tests on what the index gathered, then the
// angles of all that count in one loop without branches, their cells as
// bits; the direction left in Point_Yaw and Point_Pitch is that of the
// last in list order, as the plain pass leaves it.
void block_sightings(Search &s, const i32 *objects, size_t found) {
  size_t last = 0;
  const bool lanes_ready = Index.exact() && s.vector;
  const size_t seen = lanes_ready ? sight_into_lanes(s, objects, found, last) : sight_into_list(s, objects, found);
  Blocked b;
  size_t k = s.vector ? block_in_lanes(s, seen, lanes_ready, last, b) : 0;
  // Two at a time: each is a long chain of latencies (two divisions and a
  // table look-up), which the processor can then overlap.
  for (; k + 1 < seen; k += 2) {
    i32 y0, p0;
    b.cells |= sighting_cells(s, Seen[k], y0, p0) | sighting_cells(s, Seen[k + 1], b.yaw, b.pitch);
  }
  if (k < seen) b.cells |= sighting_cells(s, Seen[k], b.yaw, b.pitch);
  if (seen == 0) return;
  Point_Yaw = b.yaw;
  Point_Pitch = b.pitch;
  for (i32 r = 0; r < 7; ++r) std::memcpy(Avoid_Grid[r], FREE_CELLS[(b.cells >> (7 * r)) & 127].data(), 7);
}

// The small obstacles (radius up to 5,000) within reach.
void look_for_small_obstacles(Search &s) {
  size_t found = 0;
  if (s.indexed && Index.gather(s.at, s.look, found, s.vector)) {
    block_sightings(s, Index.found(), found);
  } else {
    for (u32 i = 0; i < s.n; ++i) measure_small_candidate(s, static_cast<i32>(Collision_Candidate[i]));
  }
}

// The candidates above radius 5,000, in list order.
const std::vector<i32> &large_candidates(const Search &s) {
  if (s.indexed) return Index.large();
  Large_Candidates.clear();
  for (u32 i = 0; i < s.n; ++i) {
    i32 c = static_cast<i32>(Collision_Candidate[i]);
    if (c < MAX_OBJECTS && Object_Rayon[c] > 5000) Large_Candidates.push_back(c);
  }
  return Large_Candidates;
}

// Whether a large candidate meets the box around all five probe paths:
// when none does, no probe can find one.
bool large_near_paths(const Search &s, const std::vector<i32> &large) {
  if (Look_Ahead_Index != 1) return true;
  const i32 *m = Object_Matrix[s.o];
  const i64 across = abs64(s.r), along = std::max(across, abs64(s.look));
  i64 box_lo[3], box_hi[3];
  for (i32 k = 0; k < 3; ++k) {
    const i64 ext = ((abs64(m[3 * k]) * across) >> 30) + ((abs64(m[3 * k + 1]) * across) >> 30) +
                    ((abs64(m[3 * k + 2]) * along) >> 30) + 3;
    box_lo[k] = (i64)s.at[k] - ext;
    box_hi[k] = (i64)s.at[k] + ext;
  }
  bool near = false;
  for (const i32 c : large) {
    const i64 cr = Object_Rayon[c];
    const i32 *q = Object_Position[c];
    near |= ((i64)q[0] + cr >= box_lo[0]) & ((i64)q[0] - cr <= box_hi[0]) & ((i64)q[1] + cr >= box_lo[1]) &
            ((i64)q[1] - cr <= box_hi[1]) & ((i64)q[2] + cr >= box_lo[2]) & ((i64)q[2] - cr <= box_hi[2]);
  }
  return near;
}

// One probe path along o's axes: the first large candidate whose faces it
// meets counts and blocks the probe's cells. The probe object keeps the
// path it was given.
void probe_path(Search &s, const Probe &p, bool last_probe, const std::vector<i32> &large) {
  const i32 o = s.o;
  const i64 r = s.r;
  i64 back[3] = {p.x * r, p.y * r, -r}, ahead[3] = {p.x * r, p.y * r, s.look};
  object_point(o, back, Object_Previous_Position[PROBE]);
  object_point(o, ahead, Write_Position[PROBE]);
  // The path vectors are only read by the face tests: set up before the
  // first one, and always for the last probe, whose they stay.
  bool path_ready = Look_Ahead_Index != 1;
  if (path_ready) set_up_object_path(PROBE);
  i32 lo[3], hi[3];
  for (i32 k = 0; k < 3; ++k) {
    lo[k] = std::min(Object_Previous_Position[PROBE][k], Object_Position[PROBE][k]);
    hi[k] = std::max(Object_Previous_Position[PROBE][k], Object_Position[PROBE][k]);
  }
  Nearest_Hit_Distance = NO_HIT_DISTANCE;
  for (i32 c : large) {
    if (s.lk.family_or_own_shield(c)) continue;
    bool meets = true;
    for (i32 k = 0; k < 3 && meets; ++k)
      meets = (i64)Object_Position[c][k] + Object_Rayon[c] >= lo[k] &&
              (i64)Object_Position[c][k] - Object_Rayon[c] <= hi[k];
    if (!meets || s.lk.left_out(c)) continue;
    if (!path_ready) {
      set_up_object_path(PROBE);
      path_ready = true;
    }
    i32 hit = Object_Max_Turn_Angle[c] > 0 ? segment_hits_turning_faces(PROBE, c, 0)
                                           : segment_hits_static_faces(PROBE, c, 0);
    if (!hit) continue;
    count_obstacle(s, c);
    block(p.col_lo, p.col_hi, p.row_lo, p.row_hi);
    break;
  }
  if (!path_ready && last_probe) set_up_object_path(PROBE);
}

// The large obstacles, met by five probe paths; found once for the five.
void look_for_large_obstacles(Search &s) {
  const std::vector<i32> &large = large_candidates(s);
  Write_Rayon[PROBE] = static_cast<i32>(s.r);
  // Away from every large candidate only what the last probe leaves is
  // made: it meets none either.
  const bool near = large_near_paths(s, large);
  for (const Probe &p : PROBES) {
    const bool last_probe = &p == &PROBES[4];
    if (!near && !last_probe) continue;
    probe_path(s, p, last_probe, near ? large : No_Candidates);
  }
}

// The free cell o turns to, the cheapest from where it wants to go and
// from straight ahead; when it keeps its course, 0.
i32 steer_to_free_cell(i32 o, i32 count) {
  if (count == 0) {
    Object_Avoid_A[o] = Object_Avoid_B[o] = 3;
    return 0;
  }
  i32 dx = avoid_grid_cell(angle_difference(Object_Desired_Yaw[o], Object_Yaw[o]));
  i32 dy = avoid_grid_cell(angle_difference(Object_Desired_Pitch[o], Object_Pitch[o]));
  if (Avoid_Grid[3][3]) {
    Object_Avoid_A[o] = Object_Avoid_B[o] = 3;
    return 0;
  }
  if (GamLogic == 7 && Player_Object < (u32)MAX_OBJECTS && Object_Target[Player_Object] == o) pick_intro_target();
  // A cell's cost is a term of its row plus a term of its column.
  i32 row_cost[7], col_cost[7];
  for (i32 k = 0; k < 7; ++k) {
    row_cost[k] = 2 * iabs(k - dy) + 2 * iabs(k - 3);
    col_cost[k] = 2 * iabs(k - dx) + 2 * iabs(k - 3);
  }
  i32 row = stored_cell(Object_Avoid_A[o]), col = stored_cell(Object_Avoid_B[o]);
  i32 best = Avoid_Grid[row][col] ? row_cost[row] + col_cost[col] : NO_HIT_DISTANCE;
  i32 kept = best, best_row = row, best_col = col;
  // Selects, not branches: which cells are free is anyone's guess.
  for (i32 k = 0; k <= 6; ++k)
    for (i32 rr = 6; rr >= 0; --rr) {
      const i32 c = Avoid_Grid[rr][k] ? row_cost[rr] + col_cost[k] : NO_HIT_DISTANCE;
      const bool cheaper = c < best;
      best = cheaper ? c : best;
      best_row = cheaper ? rr : best_row;
      best_col = cheaper ? k : best_col;
    }
  if (best < kept) {
    row = best_row;
    col = best_col;
  } else if (best == NO_HIT_DISTANCE && !Avoid_Grid[row][col]) {
    // Boxed in: a ship inside the grid escapes toward a corner.
    bool border = row == 0 || row == 6 || col == 0 || col == 6;
    if (!border) {
      row = Object_Position[o][1] < -12500 ? 0 : (random_between(0, 1) == 1 ? 6 : 0);
      col = random_between(0, 1) == 1 ? 6 : 0;
    }
  }
  Object_Avoid_A[o] = static_cast<u8>(row);
  Object_Avoid_B[o] = static_cast<u8>(col);
  Object_Desired_Yaw[o] = add_angles(Object_Yaw[o], (col - 3) * CELL);
  Object_Desired_Pitch[o] = add_angles(Object_Pitch[o], (row - 3) * CELL);
  return (row == 3 && col == 3) ? 0 : count;
}

}  // namespace

i32 find_free_direction(i32 o, i32 all_obstacles, i32 ignore) {
  Avoid_Moving_Count = 0;
  if (o < 1 || o >= MAX_OBJECTS || Object_Speed[o] == 0 || (u32)o == Player_Object) return 0;
  for (auto &row : Avoid_Grid)
    for (u8 &cell : row) cell = 1;
  const bool pass_a = Setup[SETUP_SMALL_OBSTACLE_PASS] == 1, pass_b = Setup[SETUP_LARGE_OBSTACLE_PASS] == 1;
  const i32 heading_yaw = Object_Yaw[o], heading_pitch = Object_Pitch[o];
  Search s{.o = o,
           .lk = Look{o, all_obstacles, ignore, ignore >= 2 && (u32)ignore < Nof_Universe_Object},
           .r = Object_Rayon[o],
           .look = look_distance(o),
           .factor = width_factor(Object_Speed[o]),
           .at = Object_Position[o],
           .heading_yaw = heading_yaw,
           .heading_pitch = heading_pitch,
           .n = std::min(Nof_Collision_Candidate, (u32)MAX_COLLISION_CANDIDATES),
           .indexed = Look_Ahead_Index == 1 && (pass_a || pass_b) && Index.refresh(),
           .vector = Has_Avx2 && abs64(heading_yaw) <= (1 << 30) && abs64(heading_pitch) <= (1 << 30)};
  if (pass_a) look_for_small_obstacles(s);
  if (pass_b) look_for_large_obstacles(s);
  return steer_to_free_cell(o, s.count);
}

void regulate_group_speed(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return;
  i32 ahead = 0;
  i64 top = (i64)Object_Speed_Step[o][3] + 1, limit = top;
  u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  for (u32 ui = First_System_Object; ui < end; ++ui) {
    i32 i = static_cast<i32>(ui);
    if (!Object_Active[i] || i == o || Object_Race_Pole_No[i] != Object_Race_Pole_No[o]) continue;
    i32 w = Object_Current_Waypoint[i];
    if (w < 0 || w >= MAX_WAYPOINTS) continue;
    const i32 wp[3] = {Waypoint[w].X, Waypoint[w].Y, Waypoint[w].Z};
    if (distance_to(wp, Object_Position[i]) >= Object_Distance[o]) continue;
    ++ahead;
    if (limit > Object_Speed[o]) limit = Object_Speed[o];
    i64 dist = distance_to(Object_Position[o], Object_Position[i]);
    if (dist < 7 * (i64)Object_Rayon[o]) {
      if (Object_Distance[o] > 15000 && Object_Max_Speed[o] > Object_Max_Speed[i])
        Object_Desired_Speed[o] = Object_Max_Speed[o];
      else if (dist < 3 * (i64)Object_Rayon[o])
        Object_Desired_Speed[o] = clamp_to_i32((i64)Object_Desired_Speed[o] - Object_Acceleration_Limit[o]);
    }
  }
  bool early = (i64)Mission_Minutes * 60 + Mission_Seconds_Count < 10;
  if (limit != top && limit > 250 && (ahead > 2 || early)) Object_Desired_Speed[o] = static_cast<i32>(limit);
}
