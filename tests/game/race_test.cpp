// The race through the gates: the course table from the poles, the racers'
// speed classes, the countdown with its lights and beeps, the common start,
// the set-up's refusals and the lap clock.
#include <gtest/gtest.h>

#include "core/angles.h"
#include "game/missions.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "sound/music.h"
#include "support/random_script.h"
#include "support/recorder.h"
#include "unit_world.h"
#include "world/strategies.h"

namespace {

// Fixture for the race tests. Each test places poles and racers, builds the type lists and then
// calls set_up_race() directly or steps run_race_mission() through the stages. Its values are
// chosen so that a change shows: set-up must replace a racer's speed of 900, and a pole's colour
// 12 is not among the palette pixels.
class Race_Course : public Unit_World {
 protected:
  void SetUp() override {
    Unit_World::SetUp();
    init_mission_logic();
    Mission[0].Type = 1;
    GamLogic = 1;
    MisLogicStg = 0;
    // Outside an intro the countdown tests run with this stage at 19; the intro test sets it to 0
    // and must still count down.
    MultiplayerStage = 19;
    Mission_Over = 0;
    Pilot.Level = 10;
    Nof_Waypoint = 10;   // the course goes after what the world holds
    // Every palette entry gets its own value from 1000 up, so a face colour read back tells which
    // entry it was painted from.
    for (i32 k = 0; k < PALETTE_ENTRIES; ++k) Palette_Pixel[k] = static_cast<u16>(1000 + k);
    saved_button = Button_Sound;
    saved_explosion = Explosion_Sound_First;
    // The two sound numbers differ so that the countdown test can tell the beep, 7, from the start
    // sound, 31.
    Button_Sound = 7;
    Explosion_Sound_First = 31;
  }
  void TearDown() override {
    Button_Sound = saved_button;
    Explosion_Sound_First = saved_explosion;
    Unit_World::TearDown();
  }
  // A pole of the given type and gate number whose two faces are standard
  // with a palette colour.
  i32 pole(i32 gate, i32 x, i32 z, i32 type = 37) {
    i32 o = wb_add_object(4, 2, type);
    Object_Race_Pole_No[o] = static_cast<u8>(gate);
    Write_Position[o][0] = x;
    Write_Position[o][2] = z;
    Object_Active[o] = 1;
    for (i32 f = 0; f < 2; ++f) {
      Face &face = Universe_Face[Object_First_Face[o] + f];
      face.Type = face.Type_In_Use = 0;
      face.Color = 12;
    }
    return o;
  }
  // The speed of 900 is there to be cleared: a set-up that goes through leaves 0, a refused one
  // leaves 900. The maximum speed is only a starting value, since set-up assigns a new one by
  // speed class.
  i32 racer(i32 z, i32 max_speed = 2000) {
    i32 o = unit(0, 0, 27);
    Object_Active[o] = 1;
    Write_Position[o][2] = z;
    Object_Max_Speed[o] = max_speed;
    Object_Acceleration[o] = 40;
    Object_Speed[o] = 900;
    return o;
  }
  u16 colour_of(i32 o) { return Universe_Face[Object_First_Face[o]].Color; }
  void advance(u32 ticks) { Game_Time.fetch_add(ticks); }
  i32 saved_button = 0, saved_explosion = 0;
};

// The poles are created out of order so that a course built in object order would fail: waypoint
// 10 + g must belong to gate g.
TEST_F(Race_Course, TheCourseFollowsTheGatesInTheirNumbers) {
  // Three gates on a line 10,000 apart, made in the object order 2, 0, 1.
  i32 g2 = pole(2, 0, 20000);
  i32 g0 = pole(0, 0, 0);
  i32 g1 = pole(1, 0, 10000);
  build_type_object_lists();
  set_up_race();
  ASSERT_EQ(Nof_Waypoint, 13u);
  // Each gate's record describes the leg to the next gate, and the last leg returns to gate 0.
  // Gate 2 is 20,000 from gate 0, hence 1400 where the 10,000 legs give 700. Turn is the change of
  // heading from this leg to the following one: 0 at gate 0, and 8192, a half turn, at gates 1 and
  // 2.
  struct Row {
    i32 z, speed, turn, cap;
  } want[] = {{0, 700, 0, 1750}, {10000, 700, 8192, 50}, {20000, 1400, 8192, 50}};
  for (i32 g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    const Waypoint_Record &w = Waypoint[10 + g];
    EXPECT_EQ(w.X, 0);
    EXPECT_EQ(w.Z, want[g].z);
    EXPECT_EQ(w.Speed, want[g].speed);
    EXPECT_EQ(w.Turn, want[g].turn);
    EXPECT_EQ(w.Speed_Cap, want[g].cap);
  }
  // Heading along +z out of gates 0 and 1, back along -z from gate 2.
  EXPECT_EQ(Waypoint[10].Yaw, angle_of_vector(0, 10000));
  EXPECT_EQ(Waypoint[11].Yaw, Waypoint[10].Yaw);
  EXPECT_EQ(Waypoint[12].Yaw, angle_of_vector(0, -20000));
  for (i32 g : {g0, g1, g2}) EXPECT_EQ(colour_of(g), Palette_Pixel[158]);
}

TEST_F(Race_Course, CapsAndLegSpeedsAtTheirBounds) {
  // Turns up to 909 keep the full 1750. At 910 the cap drops at once to 1416, then shrinks with
  // the turn to a floor of 50, which 6143 already meets.
  struct {
    i32 turn, cap;
  } caps[] = {{0, 1750}, {909, 1750}, {910, 1416}, {6143, 50}, {6144, 50}, {8192, 50}, {3072, 831}};
  for (auto c : caps) EXPECT_EQ(race_speed_cap(c.turn), c.cap) << c.turn;
  // The speed is 7 for every 100 of length, rounded down and held between 200 and 1750: 2000 would
  // give 140 and is raised to 200, 24999 gives 1749, and 25000 is the first to reach the ceiling.
  struct {
    i64 length;
    i32 speed;
  } legs[] = {{2000, 200}, {0, 200}, {10000, 700}, {24999, 1749}, {25000, 1750}, {3000000, 1750}};
  for (auto l : legs) EXPECT_EQ(race_leg_speed(l.length), l.speed) << l.length;
}

TEST_F(Race_Course, RacersStartTheCourseWithTheirSpeedClasses) {
  pole(0, 0, 0);
  pole(1, 0, 30000);
  pole(2, 30000, 30000);
  i32 player = racer(-5000);
  i32 slow = racer(-6000, 9999);
  i32 fast = racer(-7000, 1);
  i32 mid = racer(-8000, 3);
  build_type_object_lists();
  Player_Object = static_cast<u32>(player);
  Object_Strategy[player] = STRATEGY_EXPLOSION;
  for (auto &p : Player) p.Score_Block[SCORE_RACE_TIME] = 12;
  // m = 2000 at level 10: top 2000, low 2000 - 285 = 1715.
  script_random_values({5, 0, 6, 2, 1800});
  set_up_race();
  EXPECT_EQ(Nof_Racers, 4u);
  EXPECT_EQ(Object_Max_Speed[player], 2000);
  EXPECT_EQ(Object_Max_Speed[slow], 1715);
  EXPECT_EQ(Object_Level[slow], 1);
  EXPECT_EQ(Object_Max_Speed[fast], 2000);
  EXPECT_EQ(Object_Level[fast], 10);
  EXPECT_EQ(Object_Max_Speed[mid], 1800);
  EXPECT_EQ(Object_Level[mid], 5);   // 85 x 10 / 285 = 2, raised to half the level
  EXPECT_EQ(random_ranges_asked().back(), (std::pair<i32, i32>{1715, 2000}));
  for (i32 o : {player, slow, fast, mid}) {
    SCOPED_TRACE(o);
    EXPECT_EQ(Object_Strategy[o], STRATEGY_RACE);
    EXPECT_EQ(Object_Speed[o], 0);
    EXPECT_EQ(Object_Desired_Speed[o], 0);
    EXPECT_EQ(Object_First_Waypoint[o], 10);
    EXPECT_EQ(Object_Current_Waypoint[o], 10);
    EXPECT_EQ(Object_Last_Waypoint[o], 12);
    // 5999 is 99 minutes 59 seconds in seconds (99 x 60 + 59), the same worst time the best-lap
    // scores below start from.
    EXPECT_EQ(Object_Race_Time[o], 5999);
    EXPECT_EQ(Object_Yaw[o], angle_of_vector(0, 1));   // straight ahead to gate 0
    EXPECT_EQ(Object_Desired_Yaw[o], Object_Yaw[o]);
  }
  EXPECT_EQ(Object_Target[player], 2);   // the start pole
  for (const auto &p : Player) {
    EXPECT_EQ(p.Score_Block[SCORE_BEST_LAP_MINUTES], 99u);
    EXPECT_EQ(p.Score_Block[SCORE_BEST_LAP_SECONDS], 59u);
    EXPECT_EQ(p.Score_Block[SCORE_RACE_TIME], 5999u);
  }
}

TEST_F(Race_Course, TopSpeedsFollowThePilotsLevel) {
  // With a player's ship of 2000, the top is 1000 at level 0 and gains 100 a level. The low speed
  // is the top less a seventh of it, rounded down: 1500 - 214 = 1286.
  struct Case {
    u32 level;
    i32 top, low;
  } cases[] = {{10, 2000, 1715}, {0, 1000, 858}, {5, 1500, 1286}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level);
    // Each row starts from the fixture's values again. SetUp() writes level 10, so the row's level
    // has to be stored after it.
    SetUp();
    pole(0, 0, 0);
    i32 a = racer(-1000), b = racer(-2000);
    build_type_object_lists();
    Player_Object = static_cast<u32>(a);
    Pilot.Level = c.level;
    script_random_values({7, 0});
    set_up_race();
    EXPECT_EQ(Object_Max_Speed[a], c.top);
    EXPECT_EQ(Object_Max_Speed[b], c.low);
  }
  // Without the player's ship the first racer's speed is m, and no target
  // is set on object 0.
  SetUp();
  pole(0, 0, 0);
  i32 a = racer(-1000, 1400);
  build_type_object_lists();
  script_random_values({6});
  set_up_race();
  EXPECT_EQ(Object_Max_Speed[a], 1400);
  EXPECT_EQ(Object_Target[0], 0);
}

TEST_F(Race_Course, BadGatesAndAFullTableAreRefused) {
  // Four gates (a hologram pole counts as a pole): gates 1 and 3 are
  // missing, 9 and the hologram's 4 are past the count.
  for (i32 k = 0; k < 5; ++k) Waypoint[10 + k] = Waypoint_Record{7, 7, 7, 7, 7, 7, 7, 7};
  pole(0, 0, 0);
  pole(2, 0, 10000);
  pole(9, 0, 90000);
  i32 hologram = pole(4, 5, 5, 38);
  build_type_object_lists();
  u32 errors = Nof_Error_Reports;
  set_up_race();
  EXPECT_EQ(Nof_Error_Reports, errors + 2);   // gate 9 and the hologram's 4
  EXPECT_EQ(Nof_Waypoint, 14u);
  for (i32 w : {11, 13}) {
    EXPECT_EQ(Waypoint[w].X, 0);   // cleared, not an earlier course's
    EXPECT_EQ(Waypoint[w].Z, 0);
  }
  EXPECT_EQ(Waypoint[14].X, 7);   // nothing written past the course
  EXPECT_EQ(colour_of(hologram), 12);

  struct Case {
    const char *what;
    u32 waypoints;
    bool poles;
  } refused[] = {{"a full waypoint table", 668, true}, {"no race pole", 10, false}};
  // A refusal must come before anything is changed: the waypoint count, the racer's strategy and
  // its speed all stay as they were.
  for (const Case &c : refused) {
    SCOPED_TRACE(c.what);
    SetUp();
    Nof_Waypoint = c.waypoints;
    if (c.poles)
      for (i32 g = 0; g < 3; ++g) pole(g, 0, 1000 * g);
    i32 r = racer(-1000);
    Object_Strategy[r] = STRATEGY_EXPLOSION;
    build_type_object_lists();
    set_up_race();
    EXPECT_EQ(Nof_Waypoint, c.waypoints);
    EXPECT_EQ(Object_Strategy[r], STRATEGY_EXPLOSION);
    EXPECT_EQ(Object_Speed[r], 900);
  }
}

TEST_F(Race_Course, TheCountdownLightsThePolesAndStartsEveryoneTogether) {
  i32 start = pole(0, 0, 0);
  pole(1, 0, 100000);
  i32 a = racer(-1000), b = racer(-2000), remote = racer(-3000);
  Object_Player_No[remote] = 5;
  build_type_object_lists();
  script_random_values({5, 5, 5});
  Service_Recorder rec;
  run_race_mission();
  EXPECT_EQ(MisLogicStg, 1);
  EXPECT_EQ(Mission_Seconds_Count, 5);
  EXPECT_EQ(colour_of(start), Palette_Pixel[54]);
  // These limits are set after the first run because that run does the set-up, which replaces
  // maximum speeds and waypoints. The local limits are 6000, 7000 and the first leg's 9000, all
  // above 5000, so the common start speed below is the ceiling of 5000.
  Object_Max_Speed[a] = 6000;
  Object_Max_Speed[b] = 7000;
  Object_Max_Speed[remote] = 100;   // another machine's racer does not count
  Waypoint[10].Speed = 9000;
  run_race_mission();
  EXPECT_EQ(MisLogicStg, 2);
  EXPECT_EQ(RaceStart, 1);
  u16 want[] = {Palette_Pixel[54], Palette_Pixel[54], Palette_Pixel[90], Palette_Pixel[90], Palette_Pixel[162]};
  for (i32 s = 4; s >= 0; --s) {
    SCOPED_TRACE(s);
    // A second passes only when more than 91 ticks have gone since the last one, so 91 change
    // nothing and the 92nd counts down.
    advance(91);
    run_race_mission();
    EXPECT_EQ(Mission_Seconds_Count, s + 1);   // not more than 91 ticks yet
    advance(1);
    run_race_mission();
    EXPECT_EQ(Mission_Seconds_Count, s);
    EXPECT_EQ(colour_of(start), want[4 - s]);
    // One sound for each second, plus the start sound when the count reaches 0: 1, 2, 3, 4 and
    // then 6.
    EXPECT_EQ(rec.count("play_sound"), 5 - s + (s == 0 ? 1 : 0));
  }
  EXPECT_EQ(MisLogicStg, 3);
  auto sounds = rec.calls_of("play_sound");
  EXPECT_EQ(sounds[0].args, (std::vector<i32>{7, 8000, 127}));
  EXPECT_EQ(sounds.back().args, (std::vector<i32>{31, 8000, 127}));
  for (i32 o : {a, b}) {
    EXPECT_EQ(Object_Desired_Speed[o], 5000);
    EXPECT_EQ(Object_Speed[o], 120);
  }
  EXPECT_EQ(Object_Speed[remote], 0);
  run_race_mission();
  run_race_mission();
  EXPECT_EQ(MisLogicStg, 7);
}

TEST_F(Race_Course, TheStartSpeedIsTheSlowestLocalLimit) {
  pole(0, 0, 0);
  pole(1, 0, 4000);   // a first leg of 4,000: 280
  i32 a = racer(-1000), b = racer(-2000);
  build_type_object_lists();
  script_random_values({5, 5});
  run_race_mission();
  Object_Max_Speed[b] = 250;
  // Shortens the countdown to a single second. The start speed is then the least of the first
  // leg's 280 and the racers' maxima, here b's 250.
  Mission_Seconds_Count = 1;
  run_race_mission();
  advance(92);
  run_race_mission();
  EXPECT_EQ(Object_Desired_Speed[a], 250);
  Object_Max_Speed[b] = 2000;
  // Back at stage 2 with the count already at 0, the next run starts the race without any ticks
  // passing. With b at 2000 again, the leg's 280 is the lowest limit.
  MisLogicStg = 2;
  Mission_Seconds_Count = 0;
  run_race_mission();
  EXPECT_EQ(Object_Desired_Speed[a], 280);
}

TEST_F(Race_Course, AnIntroCountsDownWithoutLightsOrAnEnd) {
  GamLogic = 7;
  MultiplayerStage = 0;   // an intro does not wait for the players
  i32 start = pole(0, 0, 0);
  racer(-1000);
  build_type_object_lists();
  Service_Recorder rec;
  run_race_mission();
  run_race_mission();
  EXPECT_EQ(MisLogicStg, 2);
  for (i32 s = 0; s < 5; ++s) {
    advance(92);
    run_race_mission();
  }
  EXPECT_EQ(MisLogicStg, 3);
  EXPECT_EQ(colour_of(start), Palette_Pixel[158]);   // the gate colour of the set-up only
  EXPECT_EQ(rec.count("play_sound"), 6);
  // Even with the mission marked as over and far more time gone by, an intro stays at stage 7.
  Mission_Over = 1;
  MisLogicStg = 7;
  advance(100000);
  run_race_mission();
  advance(100);
  run_race_mission();
  EXPECT_EQ(MisLogicStg, 7);
}

TEST_F(Race_Course, TheLapClockStopsAtNinetyNineMinutes) {
  // Seconds carry into minutes at 59 until the minutes stand at 99. From 99:59 only the seconds
  // wrap, giving 99:00, so the minutes never need a third digit.
  struct {
    i32 minutes, seconds, want_minutes, want_seconds;
  } cases[] = {{0, 0, 0, 1}, {0, 58, 0, 59}, {0, 59, 1, 0}, {98, 59, 99, 0}, {99, 58, 99, 59}, {99, 59, 99, 0}};
  for (auto c : cases) {
    Lap_Clock_Minutes = c.minutes;
    Lap_Clock_Seconds = c.seconds;
    tick_lap_clock();
    EXPECT_EQ(Lap_Clock_Minutes, c.want_minutes) << c.minutes << ":" << c.seconds;
    EXPECT_EQ(Lap_Clock_Seconds, c.want_seconds) << c.minutes << ":" << c.seconds;
  }
}

}  // namespace
