#include "game/freespot.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/collisions.h"
#include "world/objects.h"
#include "world/strategies.h"

i32 Free_Spot_Grid[27];

namespace {

i64 distance_to(const i32 *p, const i32 *q) {
  return approx_length3(clamp_to_i32((i64)p[0] - q[0]), clamp_to_i32((i64)p[1] - q[1]), clamp_to_i32((i64)p[2] - q[2]));
}

// Each obstacle other than the searcher, in object order.
template <typename Visit>
bool any_obstacle(i32 searcher, Visit visit) {
  u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
  for (u32 o = First_System_Object; o < end; ++o) {
    if ((i32)o == searcher || !is_spot_obstacle((i32)o)) continue;
    if (visit((i32)o)) return true;
  }
  return false;
}

// Whether q may be closer than reach to p: distance_to is never below
// its largest (clamped) coordinate difference, so one at reach or beyond
// rules the point out without the length.
bool may_be_near(const i32 *p, const i32 *q, i64 reach) {
  for (i32 k = 0; k < 3; ++k) {
    const i64 v = (i64)p[k] - q[k];
    if (std::min<i64>(v < 0 ? -v : v, INT32_MAX) >= reach) return false;
  }
  return true;
}

// Closer than reach to the obstacle, or to the point it is heading for.
bool near_obstacle(const i32 *p, i32 o, i64 reach) {
  if (may_be_near(p, Object_Position[o], reach) && distance_to(p, Object_Position[o]) < reach) return true;
  return Object_Strategy[o] == STRATEGY_GO_TO_POINT && may_be_near(p, Object_Destination[o], reach) &&
         distance_to(p, Object_Destination[o]) < reach;
}

i32 rayon(i32 o) { return (o >= 0 && o < MAX_OBJECTS) ? Object_Rayon[o] : 0; }

}  // namespace

i32 is_spot_obstacle(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS || Object_Active[o] == 0 || object_occupies_space(o) == 0) return 0;
  i32 type = Object_Type_No[o];
  return (type >= 6 && type <= 10) ? 0 : 1;
}

void find_spot_near(const i32 *centre_in, i32 *out, i32 object) {
  const i32 centre[3] = {centre_in[0], centre_in[1], centre_in[2]};
  i64 clearance = 2 * (i64)rayon(object);
  i32 d = 1000;
  for (i32 attempt = 0; attempt < 20; ++attempt) {
    i32 dx = random_sign(random_between(d / 2, d));
    i32 dz = random_sign(random_between(d / 2, d));
    if (random_between(0, 1) == 0)
      dx = dx < 0 ? -d : d;
    else
      dz = dz < 0 ? -d : d;
    out[0] = clamp_to_i32((i64)centre[0] + dx);
    out[1] = centre[1];
    out[2] = clamp_to_i32((i64)centre[2] + dz);
    bool blocked = any_obstacle(object, [&](i32 o) { return near_obstacle(out, o, clearance + Object_Rayon[o]); });
    if (!blocked) return;
    d = clamp_to_i32((i64)d + (d >> 2) + (d >> 3));
  }
}

void find_gate_spot(const i32 *centre_in, i32 *out, i32 object) {
  const i32 centre[3] = {centre_in[0], centre_in[1], centre_in[2]};
  constexpr i64 SPACING = 5000;
  for (i32 row = 3; row >= -7; --row) {
    for (i32 k = 0; k <= 4; ++k) {
      for (i32 side = -1; side <= 1; side += 2) {
        out[0] = clamp_to_i32(centre[0] + side * k * SPACING);
        out[1] = centre[1];
        out[2] = clamp_to_i32(centre[2] + row * SPACING);
        bool blocked = any_obstacle(object, [&](i32 o) {
          return near_obstacle(out, o, 2 * ((i64)rayon(object) + Object_Rayon[o]));
        });
        if (!blocked) return;
      }
    }
  }
  find_spot_near(centre, out, object);
}

namespace {

// The lattice points of one ring: origin + index digits x d on each axis.
struct Spot_Ring {
  i64 origin[3];
  i64 d;
  void point(i32 index, i32 *p) const {
    p[0] = clamp_to_i32(origin[0] + (index / 9) * d);
    p[1] = clamp_to_i32(origin[1] + (index / 3 % 3) * d);
    p[2] = clamp_to_i32(origin[2] + (index % 3) * d);
  }
};

// The Chebyshev gap from q to the box lo..hi; approx_length3 of a
// difference is never below its largest coordinate.
i64 box_gap(const i64 *lo, const i64 *hi, const i32 *q) {
  i64 gap = 0;
  for (i32 k = 0; k < 3; ++k) {
    i64 g = lo[k] - q[k] > q[k] - hi[k] ? lo[k] - q[k] : q[k] - hi[k];
    if (g > gap) gap = g;
  }
  return gap;
}

// False when the obstacle can take no point inside lo..hi: a shortcut of
// the tests below, never a different answer.
bool may_take_spot(i32 o, const i64 *lo, const i64 *hi, i64 s) {
  if (Object_Max_Turn_Angle[o] <= 0) {
    const i32 box_min[3] = {Object_Box_Min_X[o], Object_Box_Min_Y[o], Object_Box_Min_Z[o]};
    const i32 box_max[3] = {Object_Box_Max_X[o], Object_Box_Max_Y[o], Object_Box_Max_Z[o]};
    for (i32 k = 0; k < 3; ++k)
      if (lo[k] - s >= box_max[k] || hi[k] + s <= box_min[k]) return false;
    return true;
  }
  const i64 reach = s + 2 * (i64)Object_Rayon[o];
  if (reach > INT32_MAX) return true;
  if (box_gap(lo, hi, Object_Position[o]) < reach) return true;
  return Object_Strategy[o] == STRATEGY_GO_TO_POINT && box_gap(lo, hi, Object_Destination[o]) < reach;
}

// The searchers since the index was last brought up to date, while a run
// of searches is on (Spot_Search_Run).
struct Run_State {
  i32 depth = 0;
  bool fresh = false;   // the index was refreshed within the run
  std::vector<i32> changed;
};
Run_State Run;

// An index of the obstacles by cells of space, so that a search looks only
// at the obstacles near its rings. It keeps a copy of every field that puts
// an object into its cells and compares it with the live arrays at each
// search: an object whose fields changed since (a unit just sent on, a
// ship that moved) is placed anew, so the index holds whoever writes the
// arrays, and the exact tests above still decide on live values.
class Spot_Index {
 public:
  // Brings the index up to date for a search of lo..hi widened by s; false
  // when the region is too wide for the cells (the caller then scans every
  // object).
  bool prepare(i32 searcher, const i64 *lo, const i64 *hi, i64 s) {
    i64 span = 1;
    for (i32 a = 0; a < 3; ++a) {
      query_lo_[a] = (lo[a] - s) >> CELL_SHIFT;
      query_hi_[a] = (hi[a] + s) >> CELL_SHIFT;
      span *= query_hi_[a] - query_lo_[a] + 1;
      if (span > MAX_QUERY_CELLS) return false;
    }
    refresh();
    if (Run.depth > 0) Run.changed.assign(1, searcher);
    // Active objects of a type out of range are never obstacles, but the
    // plain scan's test reports them: ask it again for each, in order.
    for (i32 o : odd_)
      if (o != searcher) is_spot_obstacle(o);
    return true;
  }

  // After prepare: the obstacles other than the searcher that may reach
  // lo..hi widened by s, in object order.
  void candidates(i32 searcher, const i64 *lo, const i64 *hi, i64 s, std::vector<i32> &out) {
    for (i64 x = query_lo_[0]; x <= query_hi_[0]; ++x)
      for (i64 y = query_lo_[1]; y <= query_hi_[1]; ++y)
        for (i64 z = query_lo_[2]; z <= query_hi_[2]; ++z)
          for (const Entry &e : buckets_[bucket_of(x, y, z)]) take(e.object);
    for (i32 o : wide_) take(o);
    // The marks read back in ascending order are the object order.
    for (u32 w = mark_lo_; w <= mark_hi_ && mark_lo_ <= mark_hi_; ++w)
      for (u64 bits = mark_[w]; bits != 0; bits &= bits - 1) {
        const i32 o = static_cast<i32>(w * 64 + static_cast<u32>(__builtin_ctzll(bits)));
        if (o != searcher && may_take_spot(o, lo, hi, s)) out.push_back(o);
      }
    for (u32 w = mark_lo_; w <= mark_hi_ && mark_lo_ <= mark_hi_; ++w) mark_[w] = 0;
    mark_lo_ = MARK_WORDS, mark_hi_ = 0;
  }

  // Whether the last refresh took anew only the searchers of a run (and
  // which objects it took): then nothing else changed since the one before.
  bool only_searchers_changed() const { return only_searchers_; }
  const std::vector<i32> &taken_anew() const { return dirty_; }
  // An obstacle as the plain scan's test has it, from the fields the last
  // refresh copied.
  bool obstacle(i32 o) const { return o >= 0 && o < MAX_OBJECTS && (kind_[o] == PLACED || kind_[o] == WIDE); }

  // The count of refreshes so far, and whether the object's placing fields
  // are still those of the refresh that count named (0 names none).
  u64 version() const { return version_; }
  bool unchanged_since(i32 o, u64 v) const { return v != 0 && changed_[o] <= v; }

 private:
  static constexpr i32 CELL_SHIFT = 15;
  static constexpr u32 NOF_BUCKET = 4096;
  static constexpr i64 MAX_QUERY_CELLS = 64, MAX_OBJECT_CELLS = 64;
  enum Kind : u8 { NONE, PLACED, WIDE, ODD };

  // The copies of what places an object.
  u8 active_[MAX_OBJECTS], strategy_[MAX_OBJECTS];
  i32 type_[MAX_OBJECTS], rayon_[MAX_OBJECTS], turn_[MAX_OBJECTS];
  i32 position_[MAX_OBJECTS][3], destination_[MAX_OBJECTS][3];
  i32 box_[6][MAX_OBJECTS];
  i32 occupies_[NOF_OBJECT_TYPE];
  u32 first_ = 0, end_ = 0;
  bool built_ = false;

  Kind kind_[MAX_OBJECTS] = {};
  // Each cell entry knows its place in the object's list and the list its
  // place in the bucket, so that an object leaves its cells at once.
  struct Entry {
    i32 object;
    u32 nth;   // in placed_[object]
  };
  struct Place {
    u32 bucket, slot;
  };
  std::vector<Place> placed_[MAX_OBJECTS];
  std::vector<Entry> buckets_[NOF_BUCKET];
  i64 query_lo_[3] = {}, query_hi_[3] = {};
  bool only_searchers_ = false;
  std::vector<i32> wide_, odd_, fixed_, dirty_;
  // The objects a query found, a bit each.
  static constexpr u32 MARK_WORDS = (MAX_OBJECTS + 63) / 64;
  u64 mark_[MARK_WORDS] = {};
  u32 mark_lo_ = MARK_WORDS, mark_hi_ = 0;
  bool dirty_mark_[MAX_OBJECTS] = {};
  u64 version_ = 0;
  u64 changed_[MAX_OBJECTS] = {};   // the refresh that last placed the object anew

  static u32 bucket_of(i64 x, i64 y, i64 z) {
    const u64 h = (u64)x * 73856093u ^ (u64)y * 19349663u ^ (u64)z * 83492791u;
    return (u32)(h ^ h >> 17) & (NOF_BUCKET - 1);
  }

  void take(i32 o) {
    const u32 w = static_cast<u32>(o) / 64;
    mark_[w] |= u64{1} << (static_cast<u32>(o) % 64);
    if (w < mark_lo_) mark_lo_ = w;
    if (w > mark_hi_) mark_hi_ = w;
  }

  static i32 *live_box(i32 k) {
    switch (k) {
      case 0: return Object_Box_Min_X;
      case 1: return Object_Box_Min_Y;
      case 2: return Object_Box_Min_Z;
      case 3: return Object_Box_Max_X;
      case 4: return Object_Box_Max_Y;
      default: return Object_Box_Max_Z;
    }
  }

  // Calls mark (first, count) for each run of objects whose copy differs
  // from the live array.
  template <typename T, typename Mark>
  void compare(const T *live, const T *copy, size_t per, Mark mark) {
    constexpr u32 CHUNK = 64;
    const size_t bytes = sizeof(T) * per;
    if (std::memcmp(live + first_ * per, copy + first_ * per, (end_ - first_) * bytes) == 0) return;
    for (u32 o = first_; o < end_; o += CHUNK) {
      const u32 n = end_ - o < CHUNK ? end_ - o : CHUNK;
      if (std::memcmp(live + o * per, copy + o * per, n * bytes) == 0) continue;
      for (u32 k = o; k < o + n; ++k)
        if (std::memcmp(live + k * per, copy + k * per, bytes) != 0) mark(k);
    }
  }

  void refresh() {
    u32 end = Nof_Universe_Object < (u32)MAX_OBJECTS ? Nof_Universe_Object : (u32)MAX_OBJECTS;
    u32 first = First_System_Object < end ? First_System_Object : end;
    ++version_;
    const bool in_run = Run.depth > 0 && Run.fresh;
    Run.fresh = Run.depth > 0;
    only_searchers_ = false;
    if (!built_ || first != first_ || end != end_ ||
        std::memcmp(occupies_, Object_Type.Occupies_Space, sizeof occupies_) != 0) {
      rebuild(first, end);
      return;
    }
    dirty_.clear();
    auto mark = [&](u32 o) {
      if (!dirty_mark_[o]) dirty_mark_[o] = true, dirty_.push_back((i32)o);
    };
    if (in_run) {
      // Only the searchers changed since: each is taken anew.
      for (i32 o : Run.changed)
        if (o >= (i32)first_ && o < (i32)end_) mark((u32)o);
      for (i32 o : dirty_) dirty_mark_[o] = false;
      replace_dirty();
      only_searchers_ = true;
      return;
    }
    compare(Object_Active, active_, 1, mark);
    compare(Object_Strategy, strategy_, 1, mark);
    compare(Object_Type_No, type_, 1, mark);
    compare(Object_Rayon, rayon_, 1, mark);
    compare(Object_Max_Turn_Angle, turn_, 1, mark);
    compare(&Object_Position[0][0], &position_[0][0], 3, mark);
    compare(&Object_Destination[0][0], &destination_[0][0], 3, mark);
    // Only a fixed obstacle's box places it; a change of the kind shows in
    // the fields above.
    for (i32 o : fixed_)
      for (i32 k = 0; k < 6; ++k)
        if (live_box(k)[o] != box_[k][o]) mark((u32)o);
    for (i32 o : dirty_) dirty_mark_[o] = false;
    if (dirty_.size() > (end_ - first_) / 4) {
      rebuild(first, end);
      return;
    }
    replace_dirty();
  }

  void replace_dirty() {
    bool lists = false;
    for (i32 o : dirty_) {
      changed_[o] = version_;
      lists |= kind_[o] == WIDE || kind_[o] == ODD || fixed(o);
      unplace(o);
      copy(o);
      place(o);
      lists |= kind_[o] == WIDE || kind_[o] == ODD || fixed(o);
    }
    if (lists) make_lists();
  }

  void rebuild(u32 first, u32 end) {
    dirty_.clear();
    for (auto &b : buckets_) b.clear();
    for (u32 o = 0; o < (u32)MAX_OBJECTS; ++o) placed_[o].clear(), kind_[o] = NONE, changed_[o] = version_;
    first_ = first, end_ = end;
    std::memcpy(occupies_, Object_Type.Occupies_Space, sizeof occupies_);
    for (u32 o = first_; o < end_; ++o) copy((i32)o), place((i32)o);
    make_lists();
    built_ = true;
  }

  void copy(i32 o) {
    active_[o] = Object_Active[o], strategy_[o] = Object_Strategy[o];
    type_[o] = Object_Type_No[o], rayon_[o] = Object_Rayon[o], turn_[o] = Object_Max_Turn_Angle[o];
    for (i32 k = 0; k < 3; ++k) position_[o][k] = Object_Position[o][k], destination_[o][k] = Object_Destination[o][k];
    for (i32 k = 0; k < 6; ++k) box_[k][o] = live_box(k)[o];
  }

  // From the copy: the cells of the obstacle's box (a fixed one), or of
  // its position and, on its way to a point, its destination, each widened
  // by twice its radius.
  void place(i32 o) {
    kind_[o] = NONE;
    if (active_[o] == 0) return;
    const i32 type = type_[o];
    if (type < 0 || type >= NOF_OBJECT_TYPE) {
      kind_[o] = ODD;
      return;
    }
    if (occupies_[type] == 0 || (type >= 6 && type <= 10)) return;
    i64 boxes[2][6];
    i32 n = 0;
    if (turn_[o] <= 0) {
      for (i32 k = 0; k < 6; ++k) boxes[0][k] = box_[k][o];
      n = 1;
    } else {
      const i64 r2 = 2 * (i64)rayon_[o];
      if (r2 < 0) {
        kind_[o] = WIDE;
        return;
      }
      for (i32 k = 0; k < 3; ++k) boxes[0][k] = position_[o][k] - r2, boxes[0][k + 3] = position_[o][k] + r2;
      n = 1;
      if (strategy_[o] == STRATEGY_GO_TO_POINT) {
        for (i32 k = 0; k < 3; ++k) boxes[1][k] = destination_[o][k] - r2, boxes[1][k + 3] = destination_[o][k] + r2;
        n = 2;
      }
    }
    i64 cells = 0;
    for (i32 b = 0; b < n; ++b) {
      i64 span = 1;
      for (i32 a = 0; a < 3 && span <= MAX_OBJECT_CELLS; ++a) {
        if (boxes[b][a] > boxes[b][a + 3]) span = MAX_OBJECT_CELLS + 1;
        else span *= (boxes[b][a + 3] >> CELL_SHIFT) - (boxes[b][a] >> CELL_SHIFT) + 1;
      }
      cells += span;
    }
    if (cells > MAX_OBJECT_CELLS) {
      kind_[o] = WIDE;
      return;
    }
    kind_[o] = PLACED;
    for (i32 b = 0; b < n; ++b)
      for (i64 x = boxes[b][0] >> CELL_SHIFT; x <= boxes[b][3] >> CELL_SHIFT; ++x)
        for (i64 y = boxes[b][1] >> CELL_SHIFT; y <= boxes[b][4] >> CELL_SHIFT; ++y)
          for (i64 z = boxes[b][2] >> CELL_SHIFT; z <= boxes[b][5] >> CELL_SHIFT; ++z) {
            const u32 at = bucket_of(x, y, z);
            buckets_[at].push_back({o, static_cast<u32>(placed_[o].size())});
            placed_[o].push_back({at, static_cast<u32>(buckets_[at].size() - 1)});
          }
  }

  void unplace(i32 o) {
    for (const Place &p : placed_[o]) {
      auto &b = buckets_[p.bucket];
      const Entry last = b.back();
      b[p.slot] = last;
      placed_[last.object][last.nth].slot = p.slot;
      b.pop_back();
    }
    placed_[o].clear();
    kind_[o] = NONE;
  }

  bool fixed(i32 o) const { return (kind_[o] == PLACED || kind_[o] == WIDE) && turn_[o] <= 0; }

  void make_lists() {
    wide_.clear(), odd_.clear(), fixed_.clear();
    for (u32 o = first_; o < end_; ++o) {
      if (fixed((i32)o)) fixed_.push_back((i32)o);
      if (kind_[o] == WIDE) wide_.push_back((i32)o);
      if (kind_[o] == ODD) odd_.push_back((i32)o);
    }
  }
};

// Every coordinate of p within reach of q: approx_length3 is never below
// the largest, so a point that fails this is out of reach.
bool within_cube(const i32 *p, const i32 *q, i64 reach) {
  for (i32 k = 0; k < 3; ++k) {
    const i64 d = (i64)p[k] - q[k];
    if (d >= reach || -d >= reach) return false;
  }
  return true;
}

// The exact test of one lattice point (cube of half-side s) against one
// obstacle.
bool spot_taken(i32 o, const i32 *p, i64 s) {
  if (Object_Max_Turn_Angle[o] <= 0)
    return p[0] - s < Object_Box_Max_X[o] && p[0] + s > Object_Box_Min_X[o] && p[1] - s < Object_Box_Max_Y[o] &&
           p[1] + s > Object_Box_Min_Y[o] && p[2] - s < Object_Box_Max_Z[o] && p[2] + s > Object_Box_Min_Z[o];
  // near_obstacle, with the length skipped where the cube test fails.
  const i64 reach = s + 2 * (i64)Object_Rayon[o];
  const bool wide = reach > INT32_MAX;
  if ((wide || within_cube(p, Object_Position[o], reach)) && distance_to(p, Object_Position[o]) < reach) return true;
  return Object_Strategy[o] == STRATEGY_GO_TO_POINT && (wide || within_cube(p, Object_Destination[o], reach)) &&
         distance_to(p, Object_Destination[o]) < reach;
}

// Per ring, the obstacle that took each point at the last search of the
// same lattice. Units sent one after another to one place search the same
// lattice again and again, and a point taken before is mostly taken by the
// same obstacle still: that one is tried first, and a ring found full that
// way needs no other. The grid is the union over the obstacles either way.
// A blocker whose fields are those of the index refresh the hints were
// made at still takes its point: the exact test would say the same.
struct Ring_Hints {
  i64 origin[3] = {0, 0, 0};
  i64 d = -1;
  i32 blocker[27];
  u64 version = 0;   // of the index at the search that made them, 0 none
};
Ring_Hints Hints[3];

Spot_Index &spot_index() {
  static Spot_Index *index = new Spot_Index;
  return *index;
}

// The obstacles that may reach the rings of a search and, per ring, those
// that may reach that ring, in object order. Units sent one after another
// to one place search the same rings with only the searchers changed in
// between: when the index took nothing else anew since the last search of
// the same place and radius, only the objects it took anew are tested again.
class Near_Lists {
 public:
  std::vector<i32> all, ring[3];

  bool kept_for(const i32 *centre, i64 r) const {
    return kept_ && r_ == r && centre_[0] == centre[0] && centre_[1] == centre[1] && centre_[2] == centre[2];
  }
  void keep_for(const i32 *centre, i64 r, bool keep) {
    kept_ = keep, r_ = r;
    for (i32 a = 0; a < 3; ++a) centre_[a] = centre[a];
  }
  bool holds(i32 o) const { return o >= 0 && o < MAX_OBJECTS && in_all_[o]; }

  void clear() {
    for (i32 o : all) in_all_[o] = false;
    all.clear();
    for (auto &v : ring) v.clear();
  }
  // o, known to reach the rings; in_ring[k] whether it reaches ring k.
  void insert(i32 o, const bool *in_ring) {
    in_all_[o] = true;
    all.insert(std::lower_bound(all.begin(), all.end(), o), o);
    for (i32 k = 0; k < 3; ++k)
      if (in_ring[k]) ring[k].insert(std::lower_bound(ring[k].begin(), ring[k].end(), o), o);
  }
  // As insert, for objects in ascending order.
  void append(i32 o, const bool *in_ring) {
    in_all_[o] = true;
    all.push_back(o);
    for (i32 k = 0; k < 3; ++k)
      if (in_ring[k]) ring[k].push_back(o);
  }
  void remove(i32 o) {
    if (!holds(o)) return;
    in_all_[o] = false;
    for (auto *v : {&all, &ring[0], &ring[1], &ring[2]}) {
      auto it = std::lower_bound(v->begin(), v->end(), o);
      if (it != v->end() && *it == o) v->erase(it);
    }
  }

 private:
  bool kept_ = false;
  i32 centre_[3] = {};
  i64 r_ = 0;
  bool in_all_[MAX_OBJECTS] = {};
};

// Per lattice point, its step on each axis.
constexpr auto Point_Step = [] {
  std::array<std::array<u8, 3>, 27> t{};
  for (i32 index = 0; index < 27; ++index)
    t[index] = {static_cast<u8>(index / 9), static_cast<u8>(index / 3 % 3), static_cast<u8>(index % 3)};
  return t;
}();

// Per axis and set of its three steps (a bit each), the lattice points
// whose coordinate on that axis is one of them.
constexpr auto Step_Points = [] {
  std::array<std::array<u32, 8>, 3> t{};
  for (i32 a = 0; a < 3; ++a)
    for (u32 m = 0; m < 8; ++m)
      for (i32 index = 0; index < 27; ++index) {
        if (m >> Point_Step[index][a] & 1) t[a][m] |= 1u << index;
      }
  return t;
}();

Near_Lists &near_lists() {
  static Near_Lists *lists = new Near_Lists;
  return *lists;
}

}  // namespace

i32 find_free_spot(const i32 *centre_in, i32 *out, i32 object) {
  const i32 centre[3] = {centre_in[0], centre_in[1], centre_in[2]};
  i64 r = rayon(object);
  i64 s = 3 * r < 2000 ? 2000 : 3 * r;
  Spot_Ring rings[3];
  i64 lo[3], hi[3], ring_lo[3][3], ring_hi[3][3];
  for (i32 k = 0; k < 3; ++k) {
    Spot_Ring &g = rings[k];
    g.d = (k + 1) * s;
    for (i32 a = 0; a < 3; ++a) g.origin[a] = centre[a] - g.d;
    if (g.origin[1] < r / 2) g.origin[1] = r / 2;
    for (i32 a = 0; a < 3; ++a) {
      const i64 first = clamp_to_i32(g.origin[a]), last = clamp_to_i32(g.origin[a] + 2 * g.d);
      ring_lo[k][a] = first, ring_hi[k][a] = last;
      if (k == 0 || first < lo[a]) lo[a] = first;
      if (k == 0 || last > hi[a]) hi[a] = last;
    }
  }
  // Within a run the searcher's own fields change after its search (and
  // the next one's before): the index takes them anew at its next refresh.
  if (Run.depth > 0) Run.changed.push_back(object);
  // Only the obstacles that reach the rings at all, in object order; a
  // crowded point fills its lattice with the first few of them.
  Spot_Index &index_ = spot_index();
  Near_Lists &near = near_lists();
  const bool indexed = index_.prepare(object, lo, hi, s);
  const u64 version = indexed ? index_.version() : 0;
  auto reaches_rings = [&](i32 o, bool *in_ring) {
    for (i32 k = 0; k < 3; ++k) in_ring[k] = may_take_spot(o, ring_lo[k], ring_hi[k], s);
  };
  bool in_ring[3];
  if (indexed && index_.only_searchers_changed() && near.kept_for(centre, r)) {
    for (i32 o : index_.taken_anew()) {
      near.remove(o);
      if (o == object || !index_.obstacle(o) || !may_take_spot(o, lo, hi, s)) continue;
      reaches_rings(o, in_ring);
      near.insert(o, in_ring);
    }
    near.remove(object);
  } else {
    static std::vector<i32> found;
    found.clear();
    if (indexed)
      index_.candidates(object, lo, hi, s, found);
    else
      any_obstacle(object, [&](i32 o) {
        if (may_take_spot(o, lo, hi, s)) found.push_back(o);
        return false;
      });
    near.clear();
    for (i32 o : found) {
      reaches_rings(o, in_ring);
      near.append(o, in_ring);
    }
  }
  near.keep_for(centre, r, indexed);
  // The points of a ring taken so far, a bit each (index 9 x + 3 y + z).
  constexpr u32 ALL_POINTS = (1u << 27) - 1;
  u32 taken = 0;
  for (i32 k = 0; k < 3; ++k) {
    const Spot_Ring &g = rings[k];
    taken = 0;
    i32 left = 27;
    // The three coordinates of each axis; a point is one of each.
    i32 steps_at[3][3];
    for (i32 a = 0; a < 3; ++a)
      for (i32 i = 0; i < 3; ++i) steps_at[a][i] = clamp_to_i32(g.origin[a] + i * g.d);
    auto point = [&](i32 index, i32 *p) {
      p[0] = steps_at[0][Point_Step[index][0]], p[1] = steps_at[1][Point_Step[index][1]];
      p[2] = steps_at[2][Point_Step[index][2]];
      return p;
    };
    i32 p[3];
    Ring_Hints &h = Hints[k];
    if (h.d == g.d && h.origin[0] == g.origin[0] && h.origin[1] == g.origin[1] && h.origin[2] == g.origin[2]) {
      for (i32 index = 0; index < 27; ++index) {
        const i32 b = h.blocker[index];
        if (b >= 0 && near.holds(b) &&
            ((version != 0 && index_.unchanged_since(b, h.version)) || spot_taken(b, point(index, p), s)))
          taken |= 1u << index, --left;
        else
          h.blocker[index] = -1;
      }
    } else {
      h.d = g.d;
      for (i32 a = 0; a < 3; ++a) h.origin[a] = g.origin[a];
      for (i32 &b : h.blocker) b = -1;
    }
    // Each point gets the first obstacle in order that takes it.
    auto test = [&](i32 o, u32 points) {
      for (u32 bits = points & ~taken; bits != 0; bits &= bits - 1) {
        const i32 index = __builtin_ctz(bits);
        if (spot_taken(o, point(index, p), s)) taken |= 1u << index, h.blocker[index] = o, --left;
      }
    };
    const std::vector<i32> &ring_near = near.ring[k];
    // With few points left, each obstacle tests those alone.
    constexpr i32 FEW_LEFT = 4;
    for (size_t n = 0; n < ring_near.size() && left > 0; ++n) {
      const i32 o = ring_near[n];
      if (left <= FEW_LEFT) {
        test(o, ALL_POINTS);
        continue;
      }
      const bool box = Object_Max_Turn_Angle[o] <= 0;
      const i64 reach = s + 2 * (i64)Object_Rayon[o];
      const bool going = Object_Strategy[o] == STRATEGY_GO_TO_POINT;
      // Per axis the lattice steps the obstacle may reach: a point out of
      // them on one axis is out of reach (or outside the box) whatever the
      // other two.
      u32 steps[3] = {7, 7, 7};
      for (i32 a = 0; a < 3; ++a) {
        if (!box && reach > INT32_MAX) break;
        u32 m = 0;
        for (i32 i = 0; i < 3; ++i) {
          const i64 v = steps_at[a][i];
          bool in;
          if (box) {
            const i64 lo_box = a == 0 ? Object_Box_Min_X[o] : a == 1 ? Object_Box_Min_Y[o] : Object_Box_Min_Z[o];
            const i64 hi_box = a == 0 ? Object_Box_Max_X[o] : a == 1 ? Object_Box_Max_Y[o] : Object_Box_Max_Z[o];
            in = v - s < hi_box && v + s > lo_box;
          } else {
            const i64 dp = v - Object_Position[o][a];
            in = (dp < 0 ? -dp : dp) < reach;
            if (going) {
              const i64 dd = v - Object_Destination[o][a];
              in = in || (dd < 0 ? -dd : dd) < reach;
            }
          }
          if (in) m |= 1u << i;
        }
        steps[a] = m;
      }
      test(o, Step_Points[0][steps[0]] & Step_Points[1][steps[1]] & Step_Points[2][steps[2]]);
    }
    h.version = version;
    i32 chosen = -1;
    if (!(taken >> 13 & 1))
      chosen = 13;
    else if (taken != ALL_POINTS)
      chosen = __builtin_ctz(~taken);
    if (chosen >= 0) {
      g.point(chosen, out);
      break;
    }
  }
  for (i32 index = 0; index < 27; ++index) Free_Spot_Grid[index] = static_cast<i32>(taken >> index & 1);
  if (taken != ALL_POINTS) return 1;
  if (object >= 0 && object < MAX_OBJECTS)
    for (i32 k = 0; k < 3; ++k) out[k] = Object_Position[object][k];
  return 0;
}

Spot_Search_Run::Spot_Search_Run() {
  if (Run.depth++ == 0) Run.fresh = false, Run.changed.clear();
}
Spot_Search_Run::~Spot_Search_Run() {
  if (--Run.depth == 0) Run.fresh = false, Run.changed.clear();
}
