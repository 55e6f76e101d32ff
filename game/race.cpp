// The race through the gates: the course built from the poles, the racers on
// the start line, the countdown and the common start, and the lap clock.
#include <algorithm>
#include <cstring>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/bounds.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {
// Both pole types count as gates in is_gate, but set_up_race sizes the course from the list of
// this type alone.
constexpr i32 RACE_POLE = 37;
constexpr i32 HOLOGRAM_RACE_POLE = 38;
constexpr i32 RACE_SHIP = 27;
// Equals 99 * 60 + 59, so it matches the 99 minutes and 59 seconds that set_up_race writes as the
// best lap.
constexpr i32 NOT_FINISHED = 5999;
constexpr i32 START_POLE_RED = 54;
constexpr i32 START_POLE_AMBER = 90;
constexpr i32 START_POLE_GREEN = 162;
constexpr i32 GATE_COLOUR = 158;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }

bool is_gate(u32 o) { return Object_Type_No[o] == RACE_POLE || Object_Type_No[o] == HOLOGRAM_RACE_POLE; }

// Indices 0 and 1 are refused, just as the gate loops start at 2.
bool valid_ship(u32 o) { return o >= 2 && o < static_cast<u32>(universe_end()); }

// The object's faces, bounded by the face table.
template <typename Fn>
void for_each_face(u32 o, Fn fn) {
  // An empty run or a negative start calls nothing. The end is worked out in 64 bits and cut at
  // MAX_FACES, so a run that overshoots the table is visited in part.
  i64 first = Object_First_Face[o], n = Object_Nof_Face[o];
  if (first < 0 || n <= 0) return;
  i64 last = std::min<i64>(first + n, MAX_FACES);
  for (i64 f = first; f < last; f++) fn(Universe_Face[f]);
}

// The climb and heading that point along (dx, dy, dz).
void angles_toward(i64 dx, i64 dy, i64 dz, i32 *pitch, i32 *yaw) {
  // Callers pass 64-bit differences because two i32 positions can lie further apart than an i32
  // holds. The negations are widened again for the same reason: the smallest i32 has no positive
  // counterpart.
  i32 x = saturate_i32(dx), y = saturate_i32(dy), z = saturate_i32(dz);
  *pitch = angle_of_vector(saturate_i32(-i64{y}), approx_distance_2d(x, z));
  *yaw = angle_of_vector(saturate_i32(-i64{x}), z);
}

i64 leg_length(const Waypoint_Record &a, const Waypoint_Record &b) {
  return approx_length3(saturate_i32(i64{b.X} - a.X), saturate_i32(i64{b.Y} - a.Y), saturate_i32(i64{b.Z} - a.Z));
}

// The smallest i32 would overflow when negated, so it yields 2147483647.
i32 magnitude(i32 v) { return v < 0 ? static_cast<i32>(std::min<i64>(-i64{v}, 2147483647)) : v; }

i32 pilot_level() { return static_cast<i32>(std::min<u32>(Pilot_Level, 10)); }

// A draw of 0 makes a slow racer of level 1, 5 to 7 a racer at top speed with level 10, and 1 to 4
// one in between, whose level follows its speed.
void draw_speed_class(u32 o, i32 top, i32 low) {
  i32 level = pilot_level();
  i32 r = random_between(0, 7);
  if (r == 0) {
    Object_Max_Speed[o] = low;
    Object_Level[o] = 1;
  } else if (r >= 5) {
    Object_Max_Speed[o] = top;
    Object_Level[o] = 10;
  } else {
    i32 speed = random_between(low, top);
    Object_Max_Speed[o] = speed;
    // The test for equal speeds avoids a division by zero, as low equals top when top is under 7.
    // With low 600, top 700 and pilot level 10, a speed of 620 gives 2, which the next line lifts
    // to 5.
    i64 l = top == low ? level : (i64{speed} - low) * level / (i64{top} - low);
    if (l < level / 2) l = level / 2;
    Object_Level[o] = static_cast<u8>(std::clamp<i64>(l, 0, 255));
  }
}
}  // namespace

// Speed grows with the leg's length between 200 and 1750: a length of 10000 gives 700, while 2000
// gives 140 and is raised to 200.
i32 race_leg_speed(i64 length) {
  if (length >= 25000) return 1750;
  return static_cast<i32>(std::max<i64>(length * 1750 / 25000, 200));
}

// Angles have 16384 units to the full turn, so full speed holds below about 20 degrees and the
// minimum applies from 135 degrees. A turn of 3072 gives 831; one of 6000 gives 38, which the last
// line raises to 50.
i32 race_speed_cap(i32 turn) {
  i32 cap;
  if (turn < 910) cap = 1750;
  else if (turn < 6144) cap = static_cast<i32>((6144.0 - turn) * 1662.5 / 6144.0);
  else cap = 50;
  return std::max(cap, 50);
}

// Appends one waypoint per gate behind those already in the table, then lines up the racers at
// rest. Without poles or without room it returns before changing anything, racers included.
void set_up_race() {
  u32 count = Type_Object_List[RACE_POLE].Count;
  u32 base = Nof_Waypoint;
  if (count == 0) {
    log_message("set_up_race: no RACE POLE, no course");
    return;
  }
  // The sum is taken in 64 bits so that it cannot wrap round and pass the test.
  if (u64{base} + count >= 671) {
    log_message("set_up_race: the waypoint table has no room for %lu gates", (unsigned long)count);
    return;
  }
  Nof_Waypoint = base + count;
  // No earlier course's record stays under a gate number no pole carries.
  for (u32 g = 0; g < count; g++) Waypoint[base + g] = Waypoint_Record{};

  u32 player = Player_Object;
  bool has_player = valid_ship(player);
  for (u32 o = 2; o < static_cast<u32>(universe_end()); o++) {
    if (!is_gate(o)) continue;
    u32 g = Object_Race_Pole_No[o];
    if (g == 0 && has_player) set_target(static_cast<i32>(player), static_cast<i32>(o), 1);
    if (g >= count) {
      status_error_message("Gate Number %ld exceeds total gates %ld ", (long)g, (long)count);
      continue;
    }
    for_each_face(o, [](Face &f) {
      if (f.Type == FACE_STANDARD && f.Color >= 1 && f.Color <= 234) f.Color = Palette_Pixel[GATE_COLOUR];
    });
    // The gate number, not the order in the object table, picks the record. Of two poles with the
    // same number, the later one in the table sets the position.
    Waypoint_Record &w = Waypoint[base + g];
    w.X = Object_Position[o][0];
    w.Y = Object_Position[o][1];
    w.Z = Object_Position[o][2];
    w.Speed = 0;
  }
  // Runs after all positions are stored, because each gate looks at the next. The remainder closes
  // the circuit: with 6 gates, gate 5 points at gate 0.
  for (u32 g = 0; g < count; g++) {
    Waypoint_Record &w = Waypoint[base + g];
    const Waypoint_Record &next = Waypoint[base + (g + 1) % count];
    angles_toward(i64{next.X} - w.X, i64{next.Y} - w.Y, i64{next.Z} - w.Z, &w.Pitch, &w.Yaw);
  }
  // Needs its own pass: the turn compares a gate's heading with that of the next gate, which the
  // pass above must have filled in first.
  for (u32 g = 0; g < count; g++) {
    Waypoint_Record &w = Waypoint[base + g];
    const Waypoint_Record &next = Waypoint[base + (g + 1) % count];
    w.Turn = std::max(magnitude(fold_angle_difference(next.Pitch, w.Pitch)),
                      magnitude(fold_angle_difference(next.Yaw, w.Yaw)));
    w.Speed_Cap = race_speed_cap(w.Turn);
    w.Speed = race_leg_speed(leg_length(w, next));
  }

  // The top speed follows the player's ship; without one, the first racer's.
  i32 m = 0;
  if (has_player) {
    m = Object_Max_Speed[player];
  } else {
    for (u32 o = First_System_Object; o < static_cast<u32>(universe_end()); o++)
      if (Object_Type_No[o] == RACE_SHIP) {
        m = Object_Max_Speed[o];
        break;
      }
  }
  i32 level = pilot_level();
  // Each pilot level below 10 takes off a twentieth of the speed. With m at 1000 and level 6, top
  // is 1000 - 50 * 4 = 800 and low is 800 - 114 = 686.
  i32 top = saturate_i32(i64{m} - i64{m / 20} * (10 - level));
  i32 low = top - top / 7;

  for (Player_Record &p : Player) {
    p.Score_Block[SCORE_BEST_LAP_MINUTES] = 99;
    p.Score_Block[SCORE_BEST_LAP_SECONDS] = 59;
    p.Score_Block[SCORE_RACE_TIME] = NOT_FINISHED;
  }

  Nof_Racers = 0;
  const Waypoint_Record &start = Waypoint[base];
  for (u32 o = First_System_Object; o < static_cast<u32>(universe_end()); o++) {
    if (Object_Type_No[o] != RACE_SHIP) continue;
    Nof_Racers++;
    Object_Race_Time[o] = NOT_FINISHED;
    Object_Lap[o] = 0;
    Object_Race_Pole_No[o] = 0;
    i32 pitch, yaw;
    angles_toward(i64{start.X} - Object_Position[o][0], i64{start.Y} - Object_Position[o][1],
                  i64{start.Z} - Object_Position[o][2], &pitch, &yaw);
    Object_Desired_Pitch[o] = Object_Pitch[o] = pitch;
    Object_Desired_Yaw[o] = Object_Yaw[o] = yaw;
    Object_Transformed[o] = 0;
    if (Object_Parent[o] != ROOT_PARENT) Object_Child_Transformed[o] = 0;
    set_strategy(static_cast<i32>(o), STRATEGY_RACE);
    draw_speed_class(o, top, low);
    // The racers wait at zero speed until start_the_race gives the local player's racers their
    // speeds.
    Object_Desired_Speed[o] = 0;
    Object_Speed[o] = 0;
    memcpy(Object_Steer_Matrix[o], Identity_Matrix, sizeof Object_Steer_Matrix[o]);
    memcpy(Object_Matrix[o], Identity_Matrix, sizeof Object_Matrix[o]);
    Object_Current_Waypoint[o] = static_cast<i32>(base);
    Object_First_Waypoint[o] = static_cast<i32>(base);
    // The last waypoint is inclusive: a base of 10 with 6 gates gives 10 to 15.
    Object_Last_Waypoint[o] = static_cast<i32>(base + count - 1);
    Object_Transformed[o] = 0;
    if (Object_Parent[o] != ROOT_PARENT) Object_Child_Transformed[o] = 0;
  }
  RaceStart = 0;
}

void paint_start_poles(u16 colour) {
  for (u32 o = 2; o < static_cast<u32>(universe_end()); o++) {
    // The type test matters, since set_up_race gives the racers pole number 0 too.
    if (!is_gate(o) || Object_Race_Pole_No[o] != 0) continue;
    for_each_face(o, [colour](Face &f) {
      if (f.Type_In_Use == FACE_STANDARD) f.Color = colour;
    });
  }
}

void play_race_start_sound() { play_sound(Explosion_Sound_First, 8000, 127, 0, 0, 0); }

namespace {
// The first loop finds the lowest speed among the local racers' maximums and their first legs, and
// the second gives it to all of them. Maximums of 900 and 700 with a leg speed of 1200 send
// everyone off aiming at 700.
void start_the_race() {
  play_race_start_sound();
  Race_Position_Time = now();
  Lap_Clock_Minutes = Lap_Clock_Seconds = 0;
  i32 speed = 5000;
  auto local_racer = [](u32 o) { return Object_Type_No[o] == RACE_SHIP && Object_Player_No[o] == Local_Player; };
  for (u32 o = First_System_Object; o < static_cast<u32>(universe_end()); o++) {
    if (!local_racer(o)) continue;
    speed = std::min(speed, Object_Max_Speed[o]);
    i32 w = Object_First_Waypoint[o];
    if (w >= 0 && w < MAX_WAYPOINTS) speed = std::min(speed, Waypoint[w].Speed);
  }
  for (u32 o = First_System_Object; o < static_cast<u32>(universe_end()); o++) {
    if (!local_racer(o)) continue;
    Object_Speed[o] = saturate_i32(i64{Object_Acceleration[o]} * 3);
    Object_Desired_Speed[o] = speed;
  }
  MisLogicStg = 3;
}

// Counts from 5 to 0, one step per 91 units of game time. The poles are red from the set-up, amber
// at 2 and green at 0.
void count_down() {
  if (mission_time_passed(Race_Countdown_Time, 91)) {
    Race_Countdown_Time = now();
    Mission_Seconds_Count--;
    if (GamLogic != 7) {
      if (Mission_Seconds_Count == 4) paint_start_poles(Palette_Pixel[START_POLE_RED]);
      else if (Mission_Seconds_Count == 2) paint_start_poles(Palette_Pixel[START_POLE_AMBER]);
      else if (Mission_Seconds_Count == 0) paint_start_poles(Palette_Pixel[START_POLE_GREEN]);
    }
    play_sound(Button_Sound, 8000, 127, 0, 0, 0);
  }
  // Tested outside the timed block, yet reached in the same call that counts down to 0.
  // start_the_race then moves the stage on, so the start happens once.
  if (Mission_Seconds_Count == 0) start_the_race();
}
}  // namespace

// Advances at most one stage per call: 0 sets up, 1 waits for the go-ahead, 2 counts down, 3 and 6
// pass straight on, and 7 repeats the victory check.
void run_race_mission() {
  switch (MisLogicStg) {
    case 0:
      set_up_race();
      Race_Countdown_Time = now();
      Mission_Minutes = 0;
      Mission_Seconds_Count = 5;
      if (GamLogic != 7) paint_start_poles(Palette_Pixel[START_POLE_RED]);
      MisLogicStg = 1;
      break;
    case 1:
      if (GamLogic == 7 || MultiplayerStage == 19) {
        MisLogicStg = 2;
        RaceStart = 1;
      }
      break;
    case 2: count_down(); break;
    case 3:
    case 4: MisLogicStg = 6; break;
    case 6: MisLogicStg = 7; break;
    case 7:
      if (mission_time_passed(Race_Position_Time, 91)) {
        Race_Position_Time = now();
        if (GamLogic != 7) check_fleet_victory();
      }
      break;
    default: break;
  }
}

// After 0:59 comes 1:00. The minutes stop at 99 while the seconds keep running round.
void tick_lap_clock() {
  if (Lap_Clock_Seconds < 59) {
    Lap_Clock_Seconds++;
    return;
  }
  Lap_Clock_Seconds = 0;
  if (Lap_Clock_Minutes < 99) Lap_Clock_Minutes++;
}
