// The area effects' quick pass: it may keep far objects but never drops one
// in reach, keeps the order, and on this machine drops the far ones.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "core/fixed.h"
#include "core/nearby.h"

namespace {

constexpr u32 N = 203;   // not a multiple of eight: tails too
i32 Pos[N][3], Radius[N];

bool in_reach(u32 o, const i32 *p, i64 extra) {
  i64 a[3];
  for (i32 k = 0; k < 3; k++) a[k] = std::llabs((i64)Pos[o][k] - p[k]);
  return approx_length_of(a[0], a[1], a[2]) < (i64)Radius[o] + extra;
}

bool vector_here() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

// Every object in reach is kept, nothing twice, in the given order, and
// what is not marked unsure is in reach.
void check(const std::vector<u32> &order, const std::vector<u32> &kept, const i32 *p, i64 extra, u32 limit) {
  size_t at = 0;
  for (u32 o : order) {
    if (o >= limit) continue;
    const bool here = at < kept.size() && (kept[at] & ~Near_Filter::UNSURE) == o;
    if (in_reach(o, p, extra)) {
      EXPECT_TRUE(here) << "object " << o << " dropped";
    } else if (here) {
      EXPECT_TRUE(kept[at] & Near_Filter::UNSURE) << "object " << o << " out of reach but sure";
    }
    if (here) at++;
  }
  EXPECT_EQ(at, kept.size()) << "kept an object out of order, twice or beyond the limit";
}

u32 draw(u32 &s) { return s = s * 1664525u + 1013904223u; }

TEST(NearFilter, KeepsEveryObjectInReachOfSeededCrowds) {
  u32 s = 7;
  u32 dropped = 0;
  for (i32 world = 0; world < 300; world++) {
    const bool wild = world % 3 == 0;   // values beyond the fast range now and then
    for (u32 o = 0; o < N; o++) {
      for (i32 k = 0; k < 3; k++) {
        i32 v = (i32)(draw(s) % 20001) - 10000;
        if (wild && draw(s) % 16 == 0) v = (i32)draw(s);
        Pos[o][k] = v;
      }
      Radius[o] = (i32)(draw(s) % 500);
      if (wild && draw(s) % 32 == 0) Radius[o] = (i32)draw(s);
    }
    const i32 p[3] = {(i32)(draw(s) % 20001) - 10000, (i32)(draw(s) % 20001) - 10000,
                      world % 10 == 1 ? INT_MIN : (i32)(draw(s) % 20001) - 10000};
    const i64 extra = world % 7 == 2 ? i64{3} << 31 : (i64)(draw(s) % 6000) - 1000;
    const Near_Filter near(Pos, Radius, p, extra);

    const u32 first = draw(s) % 8, end = N - draw(s) % 8;
    std::vector<u32> run, kept(N + 8);
    for (u32 o = first; o < end; o++) run.push_back(o);
    kept.resize(near.in_run(first, end, kept.data()));
    check(run, kept, p, extra, N);
    dropped += (u32)(run.size() - kept.size());

    // A list in rows with breaks, repeats and entries beyond the limit.
    std::vector<u32> list;
    for (u32 o = 0; o < N; o++) {
      list.push_back(o);
      if (draw(s) % 40 == 0) list.push_back(draw(s) % N);
      if (draw(s) % 60 == 0) list.push_back(N + draw(s) % 5);
    }
    std::vector<u32> listed(list.size() + 8);
    listed.resize(near.in_list(list.data(), (u32)list.size(), N, listed.data()));
    check(list, listed, p, extra, N);

    // Runs of up to eight: the bits hold every object in reach, exactly so
    // when flagged exact; a run too near the end is kept whole.
    u32 first_of[20], count_of[20], mask[20], exact[20];
    for (u32 k = 0; k < 20; k++) {
      count_of[k] = 1 + draw(s) % 8;
      first_of[k] = draw(s) % (N - 7);
    }
    if (world % 5 == 4) first_of[19] = N - 3, count_of[19] = 3;
    near.masks_of(first_of, count_of, 20, N, mask, exact);
    for (u32 k = 0; k < 20; k++) {
      for (u32 c = 0; c < count_of[k]; c++) {
        const bool reach = in_reach(first_of[k] + c, p, extra), bit = mask[k] >> c & 1;
        if (reach || exact[k]) {
          EXPECT_EQ(bit, reach) << "run " << first_of[k] << " object " << c;
        }
      }
      EXPECT_EQ(mask[k] >> count_of[k], 0u);
      if (vector_here() && world % 5 != 4 && mask[k] == 0) dropped++;
    }
  }
  if (vector_here()) {
    EXPECT_GT(dropped, 300u * N / 2);
  }
}

TEST(NearFilter, TheEdgeOfReachIsTheExactLength) {
  if (!vector_here()) GTEST_SKIP() << "no vector pass on this machine";
  // approx_length_of(x, y, z) = hi + (mid >> 1) + (lo >> 2); bound = radius + extra.
  struct Case { i32 x, y, z, radius; i64 extra; bool kept; };
  const Case cases[] = {
      {1000, 0, 0, 0, 1001, true},    // 1000 < 1001
      {1000, 0, 0, 0, 1000, false},   // at the bound: out
      {1000, 3, 0, 0, 1002, true},    // mid 3 adds 1
      {1000, 3, 0, 0, 1001, false},
      {1000, 7, 7, 0, 1005, true},    // 1000 + 3 + 1
      {1000, 7, 7, 0, 1004, false},
      {-1000, 0, 0, 600, 401, true},  // the radius counts
      {-1000, 0, 0, 600, 400, false},
      {(1 << 29) - 1, 0, 0, 0, 5, false},
      {1 << 29, 0, 0, 0, 5, true},    // beyond the fast range: kept
      {0, 0, 0, -(1 << 29), 5, true},
      {INT_MIN, 0, 0, 0, 5, true},
  };
  for (const Case &c : cases) {
    for (u32 o = 0; o < 8; o++) Pos[o][0] = Pos[o][1] = Pos[o][2] = Radius[o] = 1 << 20;   // far, dropped
    const u32 o = 5;
    Pos[o][0] = c.x, Pos[o][1] = c.y, Pos[o][2] = c.z, Radius[o] = c.radius;
    const i32 origin[3] = {0, 0, 0};
    u32 kept[16];
    const u32 n = Near_Filter(Pos, Radius, origin, c.extra).in_run(0, 8, kept);
    EXPECT_EQ(n == 1 && (kept[0] & ~Near_Filter::UNSURE) == o, c.kept) << c.x << " " << c.y << " " << c.z << " " << c.radius << " " << c.extra;
    EXPECT_LE(n, 1u);
    const auto tame = [](i64 v) { return v > -(1 << 29) && v < (1 << 29); };
    if (n == 1) {
      EXPECT_EQ((kept[0] & Near_Filter::UNSURE) == 0, tame(c.x) && tame(c.y) && tame(c.z) && tame(c.radius)) << c.x;
    }
  }
}

}  // namespace
