// Explosions: sprites, debris, shock waves, blasts and their sounds, and
// the shaking of a hit object.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "combat_fixture.h"
#include "core/fixed.h"
#include "game/ai.h"
#include "game/explosions.h"
#include "world/pools.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {

class ExplosionTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    Weapon_Blast_Radius[2] = 0;
  }
  // The pools of a system world: four race templates and free sprites, dot,
  // polygon and multi-polygon debris (with their templates), shock waves.
  void make_pools(i32 sprites, i32 pieces = 20) {
    for (i32 k = 0; k < 4 + sprites; k++) {
      i32 o = add(1, 0, 0, 0, 1, 4, 1);
      Object_Active[o] = 0;
      i32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (i32 c = 0; c < 4; c++) wb_set_coord(o, c, corners[c][0], corners[c][1], 0);
    }
    add_pool(2, pieces);
    add_pool(3, pieces + 1);
    add_pool(4, pieces + 2, 4, 2);
    add_pool(156, 24);
  }
  static i32 active_of(i32 type) {
    i32 n = 0;
    const Type_Object_Row &row = Type_Object_List[type];
    for (u32 e = 0; e < row.Count; e++) n += Object_Active[row.Object[e]] == 1;
    return n;
  }
  // A target of the object's fleet with quad faces to cut debris from.
  static i32 add_victim(i32 type, i32 radius) {
    i32 o = add(type, 1, 0, 0, radius, 8, 6);
    for (i32 k = 0; k < 6; k++) Universe_Face[Object_First_Face[o] + k].Nof_Sides = 4;
    return o;
  }
};

TEST_F(ExplosionTest, SpriteCountFollowsTheSize) {
  struct {
    const char *what;
    i32 type, radius, sprites_free, setup10, want;
  } cases[] = {
      {"radius 2000", 22, 2000, 30, 1, 11},
      {"radius 2000 with few sprites free", 22, 2000, 16, 1, 8},
      {"radius 4001", 22, 4001, 40, 1, 17},
      {"small scenery makes 6", 22, 10, 30, 1, 6},
      {"a root unit makes at least 8", 16, 400, 30, 1, 8},
      {"one sprite when the setting says so", 22, 2000, 30, 0, 1},
      {"polygon debris makes one", 3, 4000, 40, 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    make_pools(c.sprites_free);
    ::Setup[SETUP_EXPLOSION_SPRITES] = c.setup10;
    ::Setup[SETUP_DOT_DEBRIS] = ::Setup[SETUP_POLYGON_DEBRIS] = ::Setup[SETUP_MULTI_POLYGON_DEBRIS] = 0;
    i32 o = add_victim(c.type, c.radius);
    explode_object(o);
    EXPECT_EQ(Object_Active[o], 0);
    EXPECT_EQ(active_of(1), c.want);
    // The race templates are never used.
    for (i32 e = 0; e < 4; e++) EXPECT_EQ(Object_Active[Type_Object_List[1].Object[e]], 0);
  }
}

TEST_F(ExplosionTest, FirstSpriteIsScaledByTheExplosionSize) {
  struct {
    i32 radius, size;
  } cases[] = {{5000, 7500}, {9000, 12000}, {40, 100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.radius);
    wb_reset_world();
    make_pools(30);
    Write_Rayon[Type_Object_List[1].Object[0]] = 1;
    i32 o = add_victim(22, c.radius);
    clear_random_script();
    explode_object(o);
    i32 first = (i32)Type_Object_List[1].Object[4];
    ASSERT_EQ(Object_Active[first], 1);
    // Flat: x and y at 160 x S percent with a jitter of 50 x S; the radius
    // follows the largest with a quarter more.
    i64 m = 210LL * c.size;
    EXPECT_EQ(Object_Rayon[first], (i32)((m + m / 4) / 100));
    EXPECT_EQ(Object_Light_Radius[first], 8 * Object_Rayon[first]);
    EXPECT_EQ(Local_Coordinate[Object_First_Coord[first]][2], 0);
    EXPECT_EQ(Object_Strategy[first], STRATEGY_EXPLOSION);
    EXPECT_EQ(Object_Energy[first], 1000);
    EXPECT_EQ(Object_Fleet_No[first], 1);
  }
}

TEST_F(ExplosionTest, BigExplosionThrowsDebrisTwiceAndSoundsTwice) {
  make_pools(40);
  i32 o = add_victim(22, 4001);
  Object_Screen_Size[o] = 1;   // two pieces of each kind per throw
  Service_Recorder rec;
  explode_object(o);
  EXPECT_EQ(active_of(1), 17);
  EXPECT_EQ(active_of(2), 4);
  EXPECT_EQ(active_of(4), 4);
  EXPECT_EQ(active_of(3), 4);
  EXPECT_EQ(rec.count("play_sound"), 2);
  for (const auto &call : rec.calls_of("play_sound")) {
    EXPECT_GE(call.args[0], Explosion_Sound_First);
    EXPECT_LE(call.args[0], Explosion_Sound_First + 9);
    EXPECT_GE(call.args[1], 500);
    EXPECT_LE(call.args[1], 2500);
  }
  // Polygon pieces are copies of the object's faces, one-sided and owned.
  for (u32 e = 1; e < Type_Object_List[3].Count; e++) {
    i32 p = (i32)Type_Object_List[3].Object[e];
    if (!Object_Active[p]) continue;
    const Face &f = Universe_Face[Object_First_Face[p]];
    EXPECT_EQ(f.Nof_Sides, 4);
    EXPECT_EQ(f.Visible_Sides, 1);
    EXPECT_EQ(f.Owner, p);
    EXPECT_EQ(Object_Strategy[p], STRATEGY_DEBRIS);
    EXPECT_GT(Object_Strategy_Time[p], now());
  }
  // Without a debris setting no piece of that kind.
  wb_reset_world();
  make_pools(40);
  ::Setup[SETUP_POLYGON_DEBRIS] = 0;
  o = add_victim(22, 4001);
  explode_object(o);
  EXPECT_EQ(active_of(3), 0);
  EXPECT_GT(active_of(2), 0);
}

TEST_F(ExplosionTest, NoFreeSpriteMeansNothingButTheDamage) {
  make_pools(0);
  Weapon_Blast_Radius[2] = 2000;
  i32 bomb = add(61, 0);
  Object_Energy[bomb] = 800;
  i32 victim = add(16, 1, 0, 0, 0);
  Service_Recorder rec;
  explode_object(bomb);
  EXPECT_EQ(Object_Energy[victim], 200);
  EXPECT_EQ(active_of(2) + active_of(3) + active_of(4) + active_of(156), 0);
  EXPECT_EQ(rec.count("play_sound") + rec.count("start_sound_once"), 0);
}

TEST_F(ExplosionTest, BlastsHurtEveryoneWithinTheirRadius) {
  make_pools(10);
  Weapon_Blast_Radius[2] = 2000;
  i32 shooter = add(16, 0, 0, -90000);
  i32 bomb = add(61, 0);
  Object_Energy[bomb] = 800;
  Object_Shooter[bomb] = (i16)shooter;
  struct {
    i32 gap;
    u8 fleet;
    i32 loss;
  } cases[] = {
      {0, 1, 800},      // touching
      {250, 1, 800},    // the first 250 are full damage
      {1250, 1, 400},
      {1250, 0, 400},   // the shooter's own side too
      {2250, 1, 0},     // g = 2000: out of reach
  };
  i32 victims[5];
  for (i32 k = 0; k < 5; k++) {
    victims[k] = add(16, cases[k].fleet, 0, 0, 0);
    Write_Position[victims[k]][1] = cases[k].gap;   // bomb radius 100: gap = distance - 100
    Write_Position[victims[k]][1] += 100;
  }
  i32 remote = add(16, 1, 0, 0, 0);
  Object_Player_No[remote] = 1;
  explode_object(bomb);
  for (i32 k = 0; k < 5; k++) EXPECT_EQ(Object_Energy[victims[k]], 1000 - cases[k].loss) << k;
  EXPECT_EQ(Object_Energy[remote], 1000);
}

// Victims all around a blast, some at the ends of the coordinate range
// (their differences saturate): each loses what its gap as object_gap
// measures it gives, -E + E x g / B with g = gap - 250.
TEST_F(ExplosionTest, BlastDamageFollowsTheObjectGapEverywhere) {
  make_pools(10);
  const i32 B = 2000, E = 777;
  Weapon_Blast_Radius[2] = B;
  std::mt19937 draw(17);
  for (i32 round = 0; round < 4; round++) {
    wb_reset_world();
    make_pools(10);
    const i32 edge = round == 3 ? INT32_MAX - 1000 : 0;
    i32 bomb = add(61, 0, edge, -edge, 60);
    Object_Energy[bomb] = E;
    std::vector<i32> victims;
    for (i32 k = 0; k < 300; k++) {
      std::uniform_int_distribution<i32> near(-3000, 3000), radius(0, 400);
      i32 v = add(16, 1, 0, 0, radius(draw));
      for (i32 a = 0; a < 3; a++) {
        const i64 at = (i64)near(draw) + (a == 0 ? edge : a == 2 ? -edge : 0);
        Write_Position[v][a] = (i32)std::clamp<i64>(at, INT32_MIN, INT32_MAX);
      }
      // A few across the whole range, and a few at its very ends.
      if (k % 50 == 1) Write_Position[v][0] = edge == 0 ? -5000000 : INT32_MIN;
      if (k % 50 == 2) Write_Position[v][2] = INT32_MAX;
      Object_Max_Energy[v] = Object_Energy[v] = 5000;
      victims.push_back(v);
    }
    std::vector<i32> want;
    for (i32 v : victims) {
      i64 g = (i64)object_gap(v, bomb) - 250;
      if (g < 0) g = 0;
      want.push_back(g < B ? 5000 - E + (i32)((i64)E * g / B) : 5000);
    }
    explode_object(bomb);
    i32 hit = 0;
    for (size_t k = 0; k < victims.size(); k++) {
      EXPECT_EQ(Object_Energy[victims[k]], want[k]) << "round " << round << " victim " << k;
      hit += want[k] < 5000;
    }
    EXPECT_GT(hit, 20) << round;
  }
}

// The blast's quotient without a division: the integer quotient for every
// 31-bit dividend.
TEST(ExactDivider, GivesTheIntegerQuotient) {
  const i32 divisors[] = {1, 2, 3, 7, 250, 1000, 2000, 2001, 3500, 65535, 65536, 1 << 30, (1 << 30) + 1, INT32_MAX - 1,
                          INT32_MAX};
  std::mt19937 draw(5);
  for (i32 d : divisors) {
    const Exact_Divider by(d);
    std::vector<i32> n = {0, 1, d - 1, d, INT32_MAX, INT32_MAX - 1, INT32_MAX / d * d, INT32_MAX / d * d - 1};
    if (d < INT32_MAX) n.push_back(d + 1);
    for (i32 k = 0; k < 2000; k++) n.push_back((i32)(draw() & 0x7fffffff));
    for (i32 k = 0; k < 200; k++) {
      const i64 m = (i64)(draw() % ((i64)INT32_MAX / d + 1)) * d;   // multiples and their neighbours
      for (i64 v : {m - 1, m, m + 1})
        if (v >= 0 && v <= INT32_MAX) n.push_back((i32)v);
    }
    for (i32 v : n) ASSERT_EQ(by.divide(v), v / d) << v << " / " << d;
  }
}

TEST_F(ExplosionTest, KamikazeBlast) {
  make_pools(10);
  i32 kamikaze = add(141, 1, 0, 0, 0);
  Object_Strategy[kamikaze] = STRATEGY_KAMIKAZE;
  i32 gaps[] = {0, 2000, 3500};
  i32 losses[] = {5000, 2143, 0};   // gap x 5000 / 3500 - 5000, toward zero
  i32 victims[3];
  for (i32 k = 0; k < 3; k++) {
    victims[k] = add(16, 0, gaps[k], 0, 0);
    Object_Max_Energy[victims[k]] = Object_Energy[victims[k]] = 10000;
  }
  explode_object(kamikaze);
  for (i32 k = 0; k < 3; k++) EXPECT_EQ(Object_Energy[victims[k]], 10000 - losses[k]) << gaps[k];
  // Not running its attack, a kamikaze is an ordinary ship.
  wb_reset_world();
  make_pools(10);
  kamikaze = add(141, 1, 0, 0, 0);
  i32 v = add(16, 0, 0, 0, 0);
  explode_object(kamikaze);
  EXPECT_EQ(Object_Energy[v], 1000);
}

TEST_F(ExplosionTest, AWeaponWithoutBlastIsSilentOffScreen) {
  make_pools(10);
  i32 shot = add(61, 0);
  Service_Recorder rec;
  explode_object(shot);
  EXPECT_EQ(Object_Active[shot], 0);
  EXPECT_EQ(active_of(1), 0);
  EXPECT_EQ(rec.calls().size(), 0u);
  // On screen it makes 2 or 3 sprites (1 when tiny) and its hit sound.
  shot = add(61, 0);
  Object_Screen_Size[shot] = 10;
  script_random_values({3});
  explode_object(shot);
  EXPECT_EQ(active_of(1), 3);
  EXPECT_EQ(active_of(2) + active_of(3) + active_of(4), 0);
  EXPECT_EQ(rec.count("play_sound"), 1);
  EXPECT_GE(rec.calls_of("play_sound")[0].args[0], Hit_Sound_First);
  EXPECT_LE(rec.calls_of("play_sound")[0].args[0], Hit_Sound_First + 11);
}

TEST_F(ExplosionTest, ShockWaves) {
  make_pools(10);
  // An MPL shot's wave comes from the weapon entries 0..7.
  i32 shot = add(55, 0);
  Object_Screen_Size[shot] = 10;
  Object_Max_Energy[shot] = 321;
  script_random_values({2});
  explode_object(shot);
  i32 waves = 0;
  for (u32 e = 0; e < Type_Object_List[156].Count; e++) {
    i32 w = (i32)Type_Object_List[156].Object[e];
    if (!Object_Active[w]) continue;
    waves++;
    EXPECT_LT(e, 8u);
    EXPECT_EQ(Object_Energy[w], 321);
    EXPECT_EQ(Object_Strategy[w], STRATEGY_SHOCK_WAVE);
    EXPECT_EQ(Object_Scale_Stage[w], 1);
  }
  EXPECT_EQ(waves, 1);
  // A range that passes the end of the list stays within it, wrapping.
  const i32 at[3] = {1, 2, 3};
  for (i32 k = 0; k < 30; k++) spawn_shock_wave(at, 0, 5, 20, 40);
  for (u32 e = 20; e < 24; e++) EXPECT_EQ(Object_Active[Type_Object_List[156].Object[e]], 1);
  EXPECT_EQ(active_of(156), 5);
}

TEST_F(ExplosionTest, AWaveUsedBeforeStartsSmallAgain) {
  make_pools(10);
  // The last wave of the list ended fully grown; its keys grow it from 5 %.
  const i32 w = (i32)Type_Object_List[156].Object[23];
  const i16 first[3] = {5, 6, 7};
  for (i32 a = 0; a < 3; a++) {
    Object_Scale_Adsr_Value[w][0][a] = first[a];
    Object_Scale[w][a] = 100;
  }
  Object_Scale_Time[w] = 400;
  Object_Scale_Stage[w] = 4;
  const i32 at[3] = {0, 0, 0};
  spawn_shock_wave(at, 0, 5, 23, 23);
  ASSERT_EQ(Object_Active[w], 1);
  for (i32 a = 0; a < 3; a++) EXPECT_EQ(Object_Scale[w][a], first[a]);
  EXPECT_EQ(Object_Scale_Time[w], 0);
  EXPECT_EQ(Object_Scale_Stage[w], 1);
  // Its own step ends a wave only once it is fully grown again.
  execute_strategy(w);
  EXPECT_EQ(Object_Active[w], 1);
}

TEST_F(ExplosionTest, FaceDebrisGeometry) {
  i32 wall = add(31, 0, 0, 0, 100, 4, 1);
  wb_set_coord(wall, 0, 100, 0, 0);
  wb_set_coord(wall, 1, 300, 0, 0);
  wb_set_coord(wall, 2, 300, 200, 0);
  wb_set_coord(wall, 3, 101, 200, 50);
  Face &f = Universe_Face[Object_First_Face[wall]];
  f.Nof_Sides = 4;
  for (i32 k = 0; k < 4; k++) f.Coord[k] = (u32)(Object_First_Coord[wall] + k);
  f.Base_Color = 1234;
  f.UV[2][1].Texel = 77;
  i32 piece = add(3, 0, 0, 0, 10, 4, 1);
  ASSERT_EQ(make_face_debris(piece, Object_First_Face[wall]), 1);
  // Box 100..300, 0..200, 0..50: centre (200, 100, 25), largest extent 200.
  EXPECT_EQ(Object_Position[piece][0], 200);
  EXPECT_EQ(Object_Position[piece][1], 100);
  EXPECT_EQ(Object_Position[piece][2], 25);
  EXPECT_EQ(Object_Previous_Position[piece][2], 25);
  EXPECT_EQ(Object_Rayon[piece], 100);
  EXPECT_EQ(Object_Original_Rayon[piece], 100);
  const i32 want[4][3] = {{-100, -100, -25}, {100, -100, -25}, {100, 100, -25}, {-99, 100, 25}};
  for (i32 k = 0; k < 4; k++)
    for (i32 a = 0; a < 3; a++) EXPECT_EQ(Local_Coordinate[Object_First_Coord[piece] + k][a], want[k][a]);
  const Face &g = Universe_Face[Object_First_Face[piece]];
  EXPECT_EQ(g.Base_Color, 1234);
  EXPECT_EQ(g.UV[2][1].Texel, 77);
  EXPECT_EQ(g.Owner, piece);
  // A piece with fewer coordinates than the face's corners is refused.
  i32 small = add(3, 0, 0, 0, 10, 3, 1);
  EXPECT_EQ(make_face_debris(small, Object_First_Face[wall]), 0);
  EXPECT_EQ(Object_Position[small][0], 0);
}

TEST_F(ExplosionTest, ShakeIsScaledByTheSize) {
  struct {
    i32 type, radius, a, s;
  } cases[] = {{16, 400, 136, 227}, {16, 1000, 68, 113}, {31, 400, 0, 0}, {16, 500, 136, 227}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.radius);
    wb_reset_world();
    i32 o = add(c.type, 0, 0, 0, c.radius);
    clear_random_script();
    shake_object(o, 136, 227);
    const auto &asked = random_ranges_asked();
    ASSERT_EQ(asked.size(), 6u);
    for (i32 k = 0; k < 3; k++) EXPECT_EQ(asked[k], std::make_pair(-c.a, c.a));
    for (i32 k = 3; k < 6; k++) EXPECT_EQ(asked[k], std::make_pair(-c.s, c.s));
  }
  // Amplitudes are capped.
  i32 o = add(16, 0, 0, 0, 100);
  clear_random_script();
  shake_object(o, 5000, 5000);
  EXPECT_EQ(random_ranges_asked()[0], std::make_pair(-910, 910));
  EXPECT_EQ(random_ranges_asked()[3], std::make_pair(-1365, 1365));
}

TEST_F(ExplosionTest, ThePlayersShipShakesByItsViewLogic) {
  i32 p = add(16, 0, 0, 0, 100);
  Player_Object = (u32)p;
  Service_Recorder rec;
  Pilot_Hit_Shake = 0;
  Object_Transformed[p] = 1;
  clear_random_script();
  shake_object(p, 136, 227);
  EXPECT_EQ(rec.count("stamp_hit_alert_time"), 1);
  EXPECT_TRUE(random_ranges_asked().empty());
  EXPECT_EQ(Object_Transformed[p], 1);
  // View logic 0: the steering turns and the rates take the spin.
  Pilot_Hit_Shake = 1;
  View_Logic = 0;
  script_random_values({0, 0, 0, 50, -60});
  shake_object(p, 136, 227);
  EXPECT_EQ(Player_Yaw_Rate, 50);
  EXPECT_EQ(Yaw_Input, 50);
  EXPECT_EQ(Player_Pitch_Rate, -60);
  EXPECT_EQ(Pitch_Input, -60);
  EXPECT_EQ(Object_Thrust_Yaw[p], 0);
  // Another view logic: the ship itself turns and spins.
  View_Logic = 2;
  script_random_values({10, 20, 30, 1, 2, 3});
  shake_object(p, 136, 227);
  EXPECT_EQ(Object_Pitch[p], 10);
  EXPECT_EQ(Object_Yaw[p], 20);
  EXPECT_EQ(Object_Roll[p], 30);
  EXPECT_EQ(Object_Thrust_Roll[p], 3);
  EXPECT_EQ(rec.count("stamp_hit_alert_time"), 3);
}

TEST_F(ExplosionTest, HitSoundsOnlyForWeaponKinds) {
  Service_Recorder rec;
  play_explosion_sound(0, 127);
  play_explosion_sound(25, 127);
  EXPECT_EQ(rec.count("play_sound"), 0);
  play_explosion_sound(24, 127);
  EXPECT_EQ(rec.count("play_sound"), 1);
  // The hit volume setting scales it; 2 or less is not played.
  Pilot_Volumes[2] = 2;
  play_explosion_sound(1, 127);
  EXPECT_EQ(rec.count("play_sound"), 1);
  Pilot_Volumes[2] = 50;
  play_explosion_sound(1, 100);
  ASSERT_EQ(rec.count("play_sound"), 2);
  EXPECT_EQ(rec.calls_of("play_sound")[1].args[2], 50);
}

}  // namespace
