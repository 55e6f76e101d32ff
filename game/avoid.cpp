#include "game/avoid.h"
#include "game/ai.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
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
const bool Has_Avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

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
  i32 size, gap;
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
  alignas(32) i32 index[8], entry[8];
  _mm256_store_si256((__m256i *)index, _mm256_set_m128i(hi, lo));
  for (i32 k = 0; k < 8; ++k) entry[k] = Atan_Table[index[k]];
  const __m256i e = _mm256_load_si256((const __m256i *)entry);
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

struct Eight {
  alignas(32) i32 x[8], y[8], z[8], size[8], gap[8];
  alignas(32) i32 yaw[8], pitch[8], col_lo[8], col_hi[8], row_lo[8], row_hi[8];
};

__attribute__((target("avx2"))) void sight_eight(Eight &e, i32 factor, i32 heading_yaw, i32 heading_pitch) {
  const __m256i x = _mm256_load_si256((const __m256i *)e.x), y = _mm256_load_si256((const __m256i *)e.y);
  const __m256i z = _mm256_load_si256((const __m256i *)e.z);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ax = _mm256_abs_epi32(x), az = _mm256_abs_epi32(z);
  // approx_distance_2d(x, z): the larger plus half the smaller.
  const __m256i flat = _mm256_add_epi32(_mm256_max_epi32(ax, az), _mm256_srli_epi32(_mm256_min_epi32(ax, az), 1));
  const __m256i yaw = vector_angles(_mm256_sub_epi32(zero, x), z);
  const __m256i pitch = vector_angles(_mm256_sub_epi32(zero, y), flat);
  const __m256i a = vector_angles(_mm256_load_si256((const __m256i *)e.size), _mm256_load_si256((const __m256i *)e.gap));
  // mul_2_30(a, factor), a and factor not negative: even and odd lanes.
  const __m256i f = _mm256_set1_epi32(factor);
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, f), 30);
  const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), f), 30);
  const __m256i w = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
  const __m256i minus_w = _mm256_sub_epi32(zero, w);
  const __m256i hy = _mm256_set1_epi32(heading_yaw), hp = _mm256_set1_epi32(heading_pitch);
  const __m256i c0 = vector_cells(yaw, minus_w, hy), c1 = vector_cells(yaw, w, hy);
  const __m256i r0 = vector_cells(pitch, minus_w, hp), r1 = vector_cells(pitch, w, hp);
  _mm256_store_si256((__m256i *)e.yaw, yaw);
  _mm256_store_si256((__m256i *)e.pitch, pitch);
  _mm256_store_si256((__m256i *)e.col_lo, _mm256_min_epi32(c0, c1));
  _mm256_store_si256((__m256i *)e.col_hi, _mm256_max_epi32(c0, c1));
  _mm256_store_si256((__m256i *)e.row_lo, _mm256_min_epi32(r0, r1));
  _mm256_store_si256((__m256i *)e.row_hi, _mm256_max_epi32(r0, r1));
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

// Where the small obstacles stand, so that a look-ahead gathers those
// within its reach instead of measuring every candidate: the list's
// candidates of radius up to 5,000 in cells of 16,384 units, each with a
// copy of its position and radius. Objects move between the look-aheads of
// one step, so at every look-ahead the index is checked against the live
// list, radii and positions: a copy is brought up to date, and a candidate
// that left its cell is looked at by every search until the next rebuild.
// A search then makes the plain loop's tests, in list order, on what it
// gathered.
class Obstacle_Index {
 public:
  // Brings the index up to the live values; false when it cannot serve
  // (the list holds an object twice) and the plain loop must run.
  bool refresh(bool positions) {
    const u32 n = list_size();
    if (!valid_ || n != list_.size() ||
        std::memcmp(list_.data(), Collision_Candidate, n * sizeof(u32)) != 0 ||
        (span_ > 0 && std::memcmp(radius_.data(), &Object_Rayon[lo_], span_ * sizeof(i32)) != 0))
      rebuild();
    else if (positions && !follow_moves())
      rebuild();
    return !plain_;
  }
  // The large candidates (radius above 5,000), in list order.
  const std::vector<i32> &large() const { return large_; }
  // The list positions, ascending, of the small candidates whose distance
  // from p, less twice their radius, is within look (and of those that
  // left their cells); false when the box is too wide for the cells.
  bool gather(const i32 *p, i64 look, std::vector<u32> &out) {
    out.clear();
    const i64 reach = look + reach_extra_;
    i64 lo[3], hi[3], rows = 1;
    for (i32 k = 0; k < 3; ++k) {
      lo[k] = std::max<i64>((((i64)p[k] - reach) >> shift_) - origin_[k], 0);
      hi[k] = std::min<i64>((((i64)p[k] + reach) >> shift_) - origin_[k], (i64)size_[k] - 1);
      if (k < 2) rows *= std::max<i64>(hi[k] - lo[k] + 1, 0);
    }
    if (rows > MAX_QUERY_ROWS) return false;
    // The copies of the candidates that kept their cells are the live
    // values: the look-ahead's own distance test leaves out those too far,
    // so the scan may take more than it needs, never fewer.
    bool any = !loose_list_.empty();
    const bool narrow = !wide_ && look <= NARROW && std::max({abs64(p[0]), abs64(p[1]), abs64(p[2])}) <= NARROW;
    if (narrow && Has_Avx2) any |= scan_rows_narrow(lo, hi, p, look);
    else
      for (i64 x = lo[0]; x <= hi[0]; ++x)
        for (i64 y = lo[1]; y <= hi[1] && lo[2] <= hi[2]; ++y) {
          // A row of cells along z is one run of slots.
          const u64 row = ((u64)x * size_[1] + (u64)y) * size_[2];
          any |= scan(start_[row + lo[2]], start_[row + hi[2] + 1], p, look);
        }
    if (!any) return true;
    // A candidate that left its cell is marked wherever it was found.
    for (u32 item : loose_list_) mark(item);
    // Only the words that hold a mark, through their summary bits.
    for (size_t g = 0; g < groups_.size(); ++g) {
      for (u64 words = groups_[g]; words; words &= words - 1) {
        const size_t w = g * 64 + __builtin_ctzll(words);
        for (u64 m = marks_[w]; m; m &= m - 1) out.push_back((u32)(w * 64 + __builtin_ctzll(m)));
        marks_[w] = 0;
      }
      groups_[g] = 0;
    }
    return true;
  }

 private:
  static constexpr i32 FIRST_SHIFT = 14;   // cells of 16,384 units, coarser for a wide spread
  static constexpr i64 MAX_CELLS = 1 << 16;
  static constexpr i64 MAX_QUERY_ROWS = 256;
  static constexpr size_t MAX_LOOSE = 64;
  static constexpr i32 BLOCK = 64;   // objects compared at once

  // Coordinates and look-ahead distances up to this size keep the scan's
  // sums within 32 bits.
  static constexpr i64 NARROW = i64{1} << 29;
  static constexpr u32 LANES = 8;

  // A bit per list position, and a bit per word of those that are marked.
  void mark(u32 item) {
    marks_[item >> 6] |= u64{1} << (item & 63);
    groups_[item >> 12] |= u64{1} << ((item >> 6) & 63);
  }

  // Marks the slots from..to-1 within reach of p: their distance, as the
  // look-ahead measures it, less twice their radius, within look.
  bool scan(u32 from, u32 to, const i32 *p, i64 look) {
    const i64 px = p[0], py = p[1], pz = p[2];
    u64 found = 0;
    for (u32 j = from; j < to; ++j) {
      // Without branches: most slots of a row are out on some axis.
      const i64 dx = abs64(xs_[j] - px), dy = abs64(ys_[j] - py), dz = abs64(zs_[j] - pz);
      const u64 in = (u64)(approx_length_of(dx, dy, dz) - r2s_[j] <= look);
      const u32 item = items_[j];
      marks_[item >> 6] |= in << (item & 63);
      groups_[item >> 12] |= in << ((item >> 6) & 63);
      found |= in;
    }
    return found != 0;
  }

  // The rows of the box lo..hi through scan_narrow, in one function of
  // the same target, so that the scan is inlined.
  __attribute__((target("avx2"))) bool scan_rows_narrow(const i64 *lo, const i64 *hi, const i32 *p, i64 look) {
    bool found = false;
    for (i64 x = lo[0]; x <= hi[0]; ++x)
      for (i64 y = lo[1]; y <= hi[1] && lo[2] <= hi[2]; ++y) {
        const u64 row = ((u64)x * size_[1] + (u64)y) * size_[2];
        const u32 from = start_[row + lo[2]], to = start_[row + hi[2] + 1];
        if (from != to) found |= scan_narrow(from, to, p, look);
      }
    return found;
  }

  // The same eight slots at a time in 32 bits, for coordinates and a
  // distance within NARROW (the sum of the distance's terms stays below
  // 2^31). Lanes past the run read the padding or the next run's slots and
  // are masked off.
  __attribute__((target("avx2"))) bool scan_narrow(u32 from, u32 to, const i32 *p, i64 look) {
    const __m256i px = _mm256_set1_epi32(p[0]), py = _mm256_set1_epi32(p[1]), pz = _mm256_set1_epi32(p[2]);
    const __m256i lk = _mm256_set1_epi32((i32)std::max<i64>(look, -NARROW * 2));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    bool found = false;
    for (u32 j = from; j < to; j += LANES) {
      const __m256i dx = _mm256_abs_epi32(_mm256_sub_epi32(_mm256_loadu_si256((const __m256i *)&xs_[j]), px));
      const __m256i dy = _mm256_abs_epi32(_mm256_sub_epi32(_mm256_loadu_si256((const __m256i *)&ys_[j]), py));
      const __m256i dz = _mm256_abs_epi32(_mm256_sub_epi32(_mm256_loadu_si256((const __m256i *)&zs_[j]), pz));
      const __m256i hi = _mm256_max_epi32(dx, _mm256_max_epi32(dy, dz));
      const __m256i lo = _mm256_min_epi32(dx, _mm256_min_epi32(dy, dz));
      const __m256i mid = _mm256_sub_epi32(_mm256_add_epi32(dx, _mm256_add_epi32(dy, dz)), _mm256_add_epi32(hi, lo));
      const __m256i len = _mm256_add_epi32(hi, _mm256_add_epi32(_mm256_srai_epi32(mid, 1), _mm256_srai_epi32(lo, 2)));
      const __m256i reach = _mm256_add_epi32(lk, _mm256_loadu_si256((const __m256i *)&r2n_[j]));
      const __m256i left = _mm256_set1_epi32((i32)(to - j));
      const __m256i in = _mm256_andnot_si256(_mm256_cmpgt_epi32(len, reach), _mm256_cmpgt_epi32(left, lane));
      for (u32 m = (u32)_mm256_movemask_ps(_mm256_castsi256_ps(in)); m; m &= m - 1) {
        mark(items_[j + __builtin_ctz(m)]);
        found = true;
      }
    }
    return found;
  }

  static u32 list_size() {
    return Nof_Collision_Candidate < (u32)MAX_COLLISION_CANDIDATES ? Nof_Collision_Candidate
                                                                   : (u32)MAX_COLLISION_CANDIDATES;
  }
  static bool small(u32 c) { return c < (u32)MAX_OBJECTS && Object_Rayon[c] <= 5000; }
  // The cell of a point, or -1 outside the grid.
  i64 cell_at(const i32 *p) const {
    i64 at = 0;
    for (i32 k = 0; k < 3; ++k) {
      const i64 v = ((i64)p[k] >> shift_) - origin_[k];
      if (v < 0 || v >= (i64)size_[k]) return -1;
      at = at * size_[k] + v;
    }
    return at;
  }

  void rebuild() {
    const u32 n = list_size();
    list_.assign(Collision_Candidate, Collision_Candidate + n);
    lo_ = MAX_OBJECTS;
    i32 hi = -1;
    i64 box_lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, box_hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    for (u32 c : list_)
      if (c < (u32)MAX_OBJECTS) {
        lo_ = std::min(lo_, (i32)c);
        hi = std::max(hi, (i32)c);
        if (small(c))
          for (i32 k = 0; k < 3; ++k) {
            box_lo[k] = std::min<i64>(box_lo[k], Object_Position[c][k]);
            box_hi[k] = std::max<i64>(box_hi[k], Object_Position[c][k]);
          }
      }
    if (hi < 0) lo_ = 0;
    if (box_lo[0] > box_hi[0])
      for (i32 k = 0; k < 3; ++k) box_lo[k] = box_hi[k] = 0;
    for (shift_ = FIRST_SHIFT;; ++shift_) {
      i64 cells = 1;
      for (i32 k = 0; k < 3; ++k) {
        origin_[k] = box_lo[k] >> shift_;
        size_[k] = (u32)((box_hi[k] >> shift_) - origin_[k] + 1);
        cells *= size_[k];
      }
      if (cells <= MAX_CELLS) break;
    }
    span_ = (size_t)(hi - lo_ + 1);
    radius_.assign(&Object_Rayon[lo_], &Object_Rayon[lo_] + span_);
    position_.assign(&Object_Position[lo_][0], &Object_Position[lo_][0] + 3 * span_);
    item_of_.assign(span_, -1);
    cell_.assign(n, 0);
    slot_of_.assign(n, 0);
    loose_.assign(n, 0);
    marks_.assign((n + 63) / 64, 0);
    groups_.assign((n + 4095) / 4096, 0);
    loose_list_.clear();
    large_.clear();
    plain_ = false;
    i64 largest = 0;
    const size_t cells = (size_t)size_[0] * size_[1] * size_[2];
    std::vector<u32> count(cells + 1, 0);
    for (u32 i = 0; i < n; ++i) {
      const u32 c = list_[i];
      if (c >= (u32)MAX_OBJECTS) continue;
      if (!small(c)) {
        large_.push_back((i32)c);
        continue;
      }
      if (item_of_[c - lo_] >= 0) plain_ = true;
      item_of_[c - lo_] = (i32)i;
      largest = std::max<i64>(largest, Object_Rayon[c]);
      cell_[i] = (u32)cell_at(Object_Position[c]);
      ++count[cell_[i] + 1];
    }
    reach_extra_ = 2 * largest;
    for (size_t b = 0; b < cells; ++b) count[b + 1] += count[b];
    start_ = count;
    const size_t slots = count[cells] + LANES;
    for (auto *v : {&xs_, &ys_, &zs_, &r2s_, &r2n_}) v->assign(slots, 0);
    items_.assign(slots, 0);
    wide_ = false;
    for (u32 i = 0; i < n; ++i) {
      const u32 c = list_[i];
      if (!small(c)) continue;
      const u32 j = slot_of_[i] = count[cell_[i]]++;
      place(j, Object_Position[c]);
      // Held up to the i32 range: the gathering need only take too many.
      r2s_[j] = clamp_to_i32(2 * (i64)Object_Rayon[c]);
      r2n_[j] = std::max<i32>(r2s_[j], -(i32)(NARROW * 2));
      items_[j] = i;
    }
    valid_ = true;
  }

  void place(u32 j, const i32 *p) {
    xs_[j] = p[0];
    ys_[j] = p[1];
    zs_[j] = p[2];
    wide_ |= std::max({abs64(p[0]), abs64(p[1]), abs64(p[2])}) > NARROW;
  }

  // Takes the positions that changed since the last look; false when so
  // many candidates left their cells that a rebuild is cheaper.
  bool follow_moves() {
    const i32 *live = &Object_Position[lo_][0];
    i32 *kept = position_.data();
    // Nothing moved: one comparison of the whole span.
    if (std::memcmp(live, kept, 3 * span_ * sizeof(i32)) == 0) return loose_list_.size() <= MAX_LOOSE;
    for (size_t at = 0; at < span_; at += BLOCK) {
      const size_t len = std::min<size_t>(BLOCK, span_ - at);
      if (std::memcmp(live + 3 * at, kept + 3 * at, 3 * len * sizeof(i32)) == 0) continue;
      for (size_t j = at; j < at + len; ++j) {
        const i32 *now = live + 3 * j;
        i32 *was = kept + 3 * j;
        if (now[0] == was[0] && now[1] == was[1] && now[2] == was[2]) continue;
        was[0] = now[0];
        was[1] = now[1];
        was[2] = now[2];
        const i32 item = item_of_[j];
        if (item < 0 || loose_[item]) continue;
        if (cell_at(now) != (i64)cell_[item]) {
          loose_[item] = 1;
          loose_list_.push_back((u32)item);
        } else {
          place(slot_of_[item], now);
        }
      }
    }
    return loose_list_.size() <= MAX_LOOSE;
  }

  bool valid_ = false, plain_ = false;
  std::vector<u32> list_;
  i32 lo_ = 0;
  size_t span_ = 0;
  std::vector<i32> radius_, position_, item_of_;
  std::vector<u32> cell_, slot_of_, start_, loose_list_;
  // The slots, cell by cell: copies of the positions, twice the radius
  // (held to -2^30 for the narrow scan), list positions; LANES of padding.
  std::vector<i32> xs_, ys_, zs_, r2s_, r2n_;
  std::vector<u32> items_;
  bool wide_ = false;   // a copy beyond NARROW: the 64-bit scan only
  std::vector<u8> loose_;
  std::vector<u64> marks_, groups_;
  std::vector<i32> large_;
  i64 reach_extra_ = 0;
  i32 shift_ = FIRST_SHIFT;
  i64 origin_[3] = {0, 0, 0};
  u32 size_[3] = {1, 1, 1};
};

Obstacle_Index Index;
std::vector<u32> Gathered;

}  // namespace

i32 Look_Ahead_Index = 1;

i32 avoid_grid_cell(i32 angle) {
  i32 cell = angle / CELL + 3;
  return cell < 0 ? 0 : cell > 6 ? 6 : cell;
}

i32 find_free_direction(i32 o, i32 all_obstacles, i32 ignore) {
  Avoid_Moving_Count = 0;
  if (o < 1 || o >= MAX_OBJECTS || Object_Speed[o] == 0 || (u32)o == Player_Object) return 0;
  for (auto &row : Avoid_Grid)
    for (u8 &cell : row) cell = 1;
  i32 count = 0;
  i64 r = Object_Rayon[o], v = Object_Speed[o], look;
  if (Object_Type_No[o] == RACE_SHIP) {
    look = std::min<i64>(10 * v + r, 12000);
  } else if (v <= 1750) {
    look = std::max<i64>(std::min<i64>(21 * v + 2 * r, 25000), 5000);
  } else {
    look = std::max<i64>(30 * v + 2 * r, 5000);
  }
  i32 factor = FIXED_ONE_2_30;
  if (v < 200) factor = std::max(ratio_2_30(static_cast<i32>(v), 200), 0x20000000);
  Look lk{o, all_obstacles, ignore, ignore >= 2 && (u32)ignore < Nof_Universe_Object};
  u32 n = Nof_Collision_Candidate < (u32)MAX_COLLISION_CANDIDATES ? Nof_Collision_Candidate
                                                                  : (u32)MAX_COLLISION_CANDIDATES;
  const bool pass_a = Setup[8] == 1, pass_b = Setup[9] == 1;
  const bool indexed = Look_Ahead_Index == 1 && (pass_a || pass_b) && Index.refresh(pass_a);
  const i32 *at = Object_Position[o];

  // The plain pass: each candidate measured and, when it counts, its
  // cells blocked at once.
  auto small_obstacle = [&](i32 c) {
    if (c >= MAX_OBJECTS || Object_Rayon[c] > 5000) return;
    // A distance is at least its largest component: beyond reach on one
    // axis is beyond reach.
    const i32 *q = Object_Position[c];
    const i64 reach = look + 2 * (i64)Object_Rayon[c];
    const i64 d0 = abs64((i64)q[0] - at[0]), d1 = abs64((i64)q[1] - at[1]), d2 = abs64((i64)q[2] - at[2]);
    if (d0 > reach || d1 > reach || d2 > reach) return;
    i64 gap = approx_length_of(d0, d1, d2) - 2 * (i64)Object_Rayon[c];
    if (gap < 0) gap = 0;
    if (gap > look || lk.family_or_own_shield(c) || lk.left_out(c)) return;
    ++count;
    if (Object_Speed[c] > 0) ++Avoid_Moving_Count;
    angles_to_point(o, Object_Position[c], 1);
    i32 w = mul_2_30(angle_of_vector(clamp_to_i32(2 * (i64)Object_Rayon[c]), static_cast<i32>(gap)), factor);
    i32 c0 = avoid_grid_cell(angle_difference(add_angles(Point_Yaw, -w), Object_Yaw[o]));
    i32 c1 = avoid_grid_cell(angle_difference(add_angles(Point_Yaw, w), Object_Yaw[o]));
    i32 r0 = avoid_grid_cell(angle_difference(add_angles(Point_Pitch, -w), Object_Pitch[o]));
    i32 r1 = avoid_grid_cell(angle_difference(add_angles(Point_Pitch, w), Object_Pitch[o]));
    block(std::min(c0, c1), std::max(c0, c1), std::min(r0, r1), std::max(r0, r1));
  };

  // The indexed pass: the same tests on what the index gathered, in list
  // order, then the angles of all that count in one loop without branches,
  // their cells as bits; the direction left in Point_Yaw and Point_Pitch is
  // the last one's, as the plain pass leaves it.
  auto small_obstacles = [&](const std::vector<u32> &items) {
    Seen.clear();
    for (u32 i : items) {
      const i32 c = static_cast<i32>(Collision_Candidate[i]);
      if (c >= MAX_OBJECTS || Object_Rayon[c] > 5000) continue;
      const i32 *q = Object_Position[c];
      const i64 reach = look + 2 * (i64)Object_Rayon[c];
      const i64 e0 = (i64)q[0] - at[0], e1 = (i64)q[1] - at[1], e2 = (i64)q[2] - at[2];
      const i64 d0 = abs64(e0), d1 = abs64(e1), d2 = abs64(e2);
      if (d0 > reach || d1 > reach || d2 > reach) continue;
      i64 gap = approx_length_of(d0, d1, d2) - 2 * (i64)Object_Rayon[c];
      if (gap < 0) gap = 0;
      if (gap > look || lk.family_or_own_shield(c) || lk.left_out(c)) continue;
      ++count;
      if (Object_Speed[c] > 0) ++Avoid_Moving_Count;
      Seen.push_back({e0, e1, e2, clamp_to_i32(2 * (i64)Object_Rayon[c]), static_cast<i32>(gap)});
    }
    const i32 heading_yaw = Object_Yaw[o], heading_pitch = Object_Pitch[o];
    u64 blocked = 0;   // bit 7 x row + column
    i32 yaw = 0, pitch = 0;
    auto cells = [&](const Sighting &s, i32 &yaw, i32 &pitch) {
      direction_angles(s.dx, s.dy, s.dz, yaw, pitch);
      const i32 w = mul_2_30(angle_of_vector(s.size, s.gap), factor);
      const i32 c0 = avoid_grid_cell(angle_difference(add_angles(yaw, -w), heading_yaw));
      const i32 c1 = avoid_grid_cell(angle_difference(add_angles(yaw, w), heading_yaw));
      const i32 r0 = avoid_grid_cell(angle_difference(add_angles(pitch, -w), heading_pitch));
      const i32 r1 = avoid_grid_cell(angle_difference(add_angles(pitch, w), heading_pitch));
      return cells_mask(std::min(c0, c1), std::max(c0, c1), std::min(r0, r1), std::max(r0, r1));
    };
    const size_t seen = Seen.size();
    size_t k = 0;
    if (Has_Avx2 && abs64(heading_yaw) <= (1 << 30) && abs64(heading_pitch) <= (1 << 30)) {
      // Eight at a time while the offsets need no scaling; the lanes past
      // the last sighting look at a point ahead and are left out.
      static Eight e;
      for (; k < seen; k += 8) {
        const size_t lanes = std::min<size_t>(8, seen - k);
        bool near = true;
        for (size_t j = 0; j < 8; ++j) {
          const Sighting &t = j < lanes ? Seen[k + j] : Sighting{0, 0, 1, 0, 1};
          near &= std::max({abs64(t.dx), abs64(t.dy), abs64(t.dz)}) < (i64{1} << 29);
          e.x[j] = (i32)t.dx;
          e.y[j] = (i32)t.dy;
          e.z[j] = (i32)t.dz;
          e.size[j] = t.size;
          e.gap[j] = t.gap;
        }
        if (!near) break;
        sight_eight(e, factor, heading_yaw, heading_pitch);
        for (size_t j = 0; j < lanes; ++j) blocked |= cells_mask(e.col_lo[j], e.col_hi[j], e.row_lo[j], e.row_hi[j]);
        yaw = e.yaw[lanes - 1];
        pitch = e.pitch[lanes - 1];
      }
    }
    // Two at a time: each is a long chain of latencies (two divisions and
    // a table look-up), which the processor can then overlap.
    for (; k + 1 < seen; k += 2) {
      i32 y0, p0;
      blocked |= cells(Seen[k], y0, p0) | cells(Seen[k + 1], yaw, pitch);
    }
    if (k < seen) blocked |= cells(Seen[k], yaw, pitch);
    if (seen == 0) return;
    Point_Yaw = yaw;
    Point_Pitch = pitch;
    for (i32 r = 0; r < 7; ++r) std::memcpy(Avoid_Grid[r], FREE_CELLS[(blocked >> (7 * r)) & 127].data(), 7);
  };

  if (pass_a) {
    if (indexed && Index.gather(at, look, Gathered)) {
      small_obstacles(Gathered);
    } else {
      for (u32 i = 0; i < n; ++i) small_obstacle(static_cast<i32>(Collision_Candidate[i]));
    }
  }

  if (pass_b) {
    // Only large obstacles meet the probes; found once for the five.
    const std::vector<i32> *large = &Index.large();
    if (!indexed) {
      Large_Candidates.clear();
      for (u32 i = 0; i < n; ++i) {
        i32 c = static_cast<i32>(Collision_Candidate[i]);
        if (c < MAX_OBJECTS && Object_Rayon[c] > 5000) Large_Candidates.push_back(c);
      }
      large = &Large_Candidates;
    }
    Object_Rayon[PROBE] = static_cast<i32>(r);
    // The box around all five paths: when no large candidate meets it, no
    // probe can find one, and only what the last probe leaves is made.
    bool near = Look_Ahead_Index != 1;
    if (!near) {
      const i32 *m = Object_Matrix[o];
      const i64 across = abs64(r), along = std::max(across, abs64(look));
      for (i32 ci = 0; ci < (i32)large->size() && !near; ++ci) {
        const i32 c = (*large)[ci];
        bool meets = true;
        for (i32 k = 0; k < 3 && meets; ++k) {
          const i64 ext = ((abs64(m[3 * k]) * across) >> 30) + ((abs64(m[3 * k + 1]) * across) >> 30) +
                          ((abs64(m[3 * k + 2]) * along) >> 30) + 3;
          meets = (i64)Object_Position[c][k] + Object_Rayon[c] >= (i64)at[k] - ext &&
                  (i64)Object_Position[c][k] - Object_Rayon[c] <= (i64)at[k] + ext;
        }
        near = meets;
      }
    }
    for (const Probe &p : PROBES) {
      if (!near && &p != &PROBES[4]) continue;
      i64 back[3] = {p.x * r, p.y * r, -r}, ahead[3] = {p.x * r, p.y * r, look};
      object_point(o, back, Object_Previous_Position[PROBE]);
      object_point(o, ahead, Object_Position[PROBE]);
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
      for (i32 c : *large) {
        if (lk.family_or_own_shield(c)) continue;
        bool meets = true;
        for (i32 k = 0; k < 3 && meets; ++k)
          meets = (i64)Object_Position[c][k] + Object_Rayon[c] >= lo[k] &&
                  (i64)Object_Position[c][k] - Object_Rayon[c] <= hi[k];
        if (!meets || lk.left_out(c)) continue;
        if (!path_ready) {
          set_up_object_path(PROBE);
          path_ready = true;
        }
        i32 hit = Object_Max_Turn_Angle[c] > 0 ? segment_hits_turning_faces(PROBE, c, 0)
                                               : segment_hits_static_faces(PROBE, c, 0);
        if (!hit) continue;
        ++count;
        if (Object_Speed[c] > 0) ++Avoid_Moving_Count;
        block(p.col_lo, p.col_hi, p.row_lo, p.row_hi);
        break;
      }
      if (!path_ready && &p == &PROBES[4]) set_up_object_path(PROBE);
    }
  }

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
