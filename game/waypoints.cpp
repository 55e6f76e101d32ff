// Waypoint navigation and speed control.
#include "game/waypoints.h"

#include <algorithm>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/motion.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "world/strategies.h"
#include "graphics/palette.h"
#include "platform/pump.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

// Stands for no cap in the steps where a waypoint is passed; there it matters only that it exceeds
// 10, which lets keep_to_zero_or_ten apply its floor.
constexpr i32 NO_SPEED_CAP = 32001;
constexpr i32 PASSED_GATE_COLOR = 158, NEXT_GATE_COLOR = 162;
constexpr i32 RACE_FINISHED_MESSAGE = 110;
// Object_Race_Time holds this until the finish, so finish_race can tell a first finish from a
// later call.
constexpr i32 NOT_FINISHED = 5999;
// The local player's best lap and race time in its score block.
constexpr i32 BEST_LAP_MINUTES = 42, BEST_LAP_SECONDS = 43, RACE_TIME = 44;

i32 saturate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, FIXED_SAT_MIN, FIXED_SAT_MAX)); }

// The differences are taken in 64 bits and clamped, so two points at opposite ends of the world
// can't wrap into a short distance.
i32 distance_to_waypoint(i32 obj, i32 w) {
  const Waypoint_Record &p = Waypoint[w];
  const i32 *o = Object_Position[obj];
  return approx_length3(saturate(i64{p.X} - o[0]), saturate(i64{p.Y} - o[1]), saturate(i64{p.Z} - o[2]));
}

bool is_player(i32 obj) { return obj == static_cast<i32>(Player_Object); }
// The simulation sets the speed: any object but the player's ship, and the
// player's ship when it has no ship of its own to fly.
bool speed_by_route(i32 obj) { return !is_player(obj) || GamLogic == 8; }
bool run_here(i32 obj) { return Object_Player_No[obj] == Local_Player; }

// Distance needed to brake: k x speed in turbo, else the stopping distance
// (0 without a braking limit) plus extra x speed.
i64 braking_distance(i32 obj, i64 k, i64 extra) {
  // The stopping distance is half the speed squared over the braking limit: speed 400 with limit
  // 10 gives 200 * 400 / 10 = 8000. An extra of 6 adds 2400 to that.
  i64 speed = Object_Speed[obj];
  if (in_turbo(obj)) return speed * k;
  i64 limit = Object_Acceleration_Limit[obj];
  i64 stopping = limit > 0 ? (speed >> 1) * speed / limit : 0;
  return stopping + extra * speed;
}

// True when the last step brought the object closer by more than 7/8 of its speed: at speed 800 a
// gain of 720 counts and one of 600 does not. The second test keeps a slow or standing object on
// course. Object_Distance must still hold the previous step's distance, so callers store the new
// one only afterwards.
bool on_course(i32 obj, i64 d) {
  i64 closing = i64{Object_Distance[obj]} - d;
  i64 speed = Object_Speed[obj];
  return closing > speed - (speed >> 3) || (closing >= 0 && closing < 25);
}

i32 passed_before(i32 obj) {
  i32 w = Object_Current_Waypoint[obj] - 1;
  return w < Object_First_Waypoint[obj] ? Object_Last_Waypoint[obj] : w;
}

// The current waypoint after a passage: past the last of the run it starts
// over at the first, as a lap needs.
void advance_waypoint(i32 obj) {
  i32 &w = Object_Current_Waypoint[obj];
  w = w >= Object_Last_Waypoint[obj] ? Object_First_Waypoint[obj] : w + 1;
}

// Only faces of type 0 with a colour from 1 to 234 change; the rest of the pole keeps its look.
// The face run is clipped to the table.
void recolour_pole(i32 pole, u16 pixel) {
  i32 first = Object_First_Face[pole];
  i32 n = Object_Nof_Face[pole];
  if (first < 0 || n <= 0 || first >= MAX_FACES) return;
  i32 last = static_cast<i32>(std::min<i64>(i64{first} + n, MAX_FACES));
  for (i32 f = first; f < last; f++) {
    Face &face = Universe_Face[f];
    if (face.Type == 0 && face.Color >= 1 && face.Color <= 234) face.Color = pixel;
  }
}

// The race pole numbered no among the active objects; the last match wins.
i32 find_race_pole(i32 no) {
  // 0 means no pole was found, so callers test the result before using it.
  i32 found = 0;
  for (u32 k = 0; k < Nof_Active_Object && k < MAX_OBJECTS; k++) {
    i32 o = static_cast<i32>(Active_Object_List[k]);
    if (o < 0 || o >= MAX_OBJECTS) continue;
    i32 type = Object_Type_No[o];
    if ((type == 37 || type == 38) && Object_Race_Pole_No[o] == no) found = o;
  }
  return found;
}

// Poles are numbered from the start of the run: with first 20, waypoint 23 belongs to pole 3. The
// current waypoint has already moved on, which is why the passed one comes in as an argument.
// Without a next pole the target is cleared.
void mark_gates(i32 obj, i32 passed) {
  i32 first = Object_First_Waypoint[obj];
  i32 pole = find_race_pole(passed - first);
  if (pole) recolour_pole(pole, Palette_Pixel[PASSED_GATE_COLOR]);
  i32 next = find_race_pole(Object_Current_Waypoint[obj] - first);
  if (next) {
    recolour_pole(next, Palette_Pixel[NEXT_GATE_COLOR]);
    set_target(obj, next, 1);
    set_dim_text_colors();
  } else {
    set_target(obj, 0, 1);
  }
}

// The time is written once per object. The beeps, the message and Mission_Over belong to the
// player's ship alone and happen only while the mission is still running.
void finish_race(i32 obj) {
  if (Object_Race_Time[obj] == NOT_FINISHED) Object_Race_Time[obj] = saturate(i64{Mission_Minutes} * 60 + Mission_Seconds_Count);
  if (!is_player(obj)) return;
  if (Mission_Over == 0) {
    for (i32 beep = 0; beep < 3; beep++) {
      if (beep) delay_ms(20);
      play_sound(Button_Sound, 8000, 127, 0, 0, 0);
    }
    Mission_Over = 1;
    Mission_Over_Time = Game_Time.load(std::memory_order_relaxed);
    prepare_end_of_race_message();
    screen_message("%s", Game_Message(RACE_FINISHED_MESSAGE));
  }
  if (Local_Player < static_cast<u32>(NOF_PLAYERS))
    Player[Local_Player].Score_Block[RACE_TIME] = static_cast<u32>(Object_Race_Time[obj]);
}

// Runs each time the first waypoint of the run is passed. Counting from lap 0, the first passage
// only starts the clock; a race of 3 laps ends at the fourth passage, when Object_Lap becomes 4.
void complete_lap(i32 obj) {
  if (is_player(obj)) {
    if (Object_Lap[obj] > 0 && Local_Player < static_cast<u32>(NOF_PLAYERS)) {
      u32 *score = Player[Local_Player].Score_Block;
      i64 lap = i64{Lap_Clock_Minutes} * 60 + Lap_Clock_Seconds;
      i64 best = i64{score[BEST_LAP_MINUTES]} * 60 + score[BEST_LAP_SECONDS];
      // Both times are in seconds, and an equal lap leaves the stored best alone.
      if (lap < best) {
        score[BEST_LAP_MINUTES] = static_cast<u32>(Lap_Clock_Minutes);
        score[BEST_LAP_SECONDS] = static_cast<u32>(Lap_Clock_Seconds);
      }
    }
    Lap_Clock_Minutes = Lap_Clock_Seconds = 0;
  }
  if (Object_Lap[obj] < 255) Object_Lap[obj]++;
  // Overrides the increment navigate_to_waypoint has just made, so pole numbers start over with
  // the lap.
  Object_Race_Pole_No[obj] = 0;
  // A second event for the same passage, queued once the lap and pole number have their new
  // values.
  if (run_here(obj)) queue_waypoint_event(obj);
  if (Object_Lap[obj] == i64{Pilot_Nof_Laps} + 1) finish_race(obj);
}

// Removes negative speeds, then lifts anything under 10 to 10 unless the cap itself is 10 or less,
// so a braking object keeps creeping toward its waypoint. A ship the player flies is left alone.
void keep_to_zero_or_ten(i32 obj, i64 cap) {
  if (!speed_by_route(obj)) return;
  i32 &desired = Object_Desired_Speed[obj];
  if (desired < 0) desired = 0;
  if (desired < 10 && cap > 10) desired = 10;
}

// Speed after a passage: the passed waypoint's speed, cut by the distance
// to the next one.
void take_waypoint_speed(i32 obj, i32 passed, i64 d, i64 divisor, bool capped) {
  // With 3600 to go and divisor 18 the limit is 200, so a waypoint speed of 500 becomes 200; a
  // close next waypoint is thus approached slowly.
  i64 desired = std::min<i64>(Waypoint[passed].Speed, d / divisor);
  if (capped) desired = std::min<i64>(desired, Waypoint[passed].Speed_Cap);
  Object_Desired_Speed[obj] = saturate(desired);
}

// On course the desired speed brakes inside the braking distance or rises
// toward the cap; off course it loses more.
void approach_speed(i32 obj, i64 d, i64 brake, i64 cap, i64 on_brake, i64 off_brake) {
  // A negative braking limit counts as 0, so braking never speeds the object up. Below the cap the
  // speed grows by the acceleration, but once at the maximum it goes straight to the cap. Off
  // course, a speed still over the maximum also loses a third, 900 becoming 600. The result may be
  // negative; keep_to_zero_or_ten mends that afterwards.
  i64 desired = Object_Desired_Speed[obj];
  i64 limit = std::max(Object_Acceleration_Limit[obj], 0);
  i64 max = Object_Max_Speed[obj];
  if (on_course(obj, d)) {
    if (d < brake) desired -= on_brake * limit;
    else if (desired < cap) desired = desired < max ? desired + Object_Acceleration[obj] : cap;
  } else {
    desired -= off_brake * limit;
    if (desired > max) desired -= desired / 3;
  }
  Object_Desired_Speed[obj] = saturate(desired);
}

}  // namespace

i32 object_route_ok(i32 obj) {
  i32 first = Object_First_Waypoint[obj], last = Object_Last_Waypoint[obj];
  // Passing this test is what lets the navigation code index Waypoint without checks of its own.
  if (first < 0 || first > last || last >= MAX_WAYPOINTS) return 0;
  i32 &w = Object_Current_Waypoint[obj];
  if (w < first || w > last) w = first;
  return 1;
}

// One step of race flying: either the current waypoint is passed, with its events, lap and gates,
// or the speed is fitted to the leg being flown.
void navigate_to_waypoint(i32 obj) {
  if (!object_route_ok(obj)) return;
  i32 first = Object_First_Waypoint[obj];
  // Taken before any advance, since the speed of the current leg belongs to the waypoint it
  // started from.
  i32 before = passed_before(obj);
  i64 cap = NO_SPEED_CAP;
  i64 d = distance_to_waypoint(obj, Object_Current_Waypoint[obj]);
  bool player = is_player(obj);
  i64 reach = player && GamLogic == 8 ? 100000 : 8000;
  if (d < reach) {
    if (!player) set_strategy(obj, STRATEGY_RACE);
    i32 passed = Object_Current_Waypoint[obj];
    advance_waypoint(obj);
    Object_Race_Pole_No[obj]++;
    if (run_here(obj)) queue_waypoint_event(obj);
    // The current waypoint is first + 1 just after first was passed. A run of a single waypoint
    // never gets there and so completes no laps.
    if (Object_Current_Waypoint[obj] == first + 1) complete_lap(obj);
    if (player && GamLogic != 8) {
      mark_gates(obj, passed);
    } else {
      // Measured again to the new waypoint, because the next step compares Object_Distance with
      // the distance to that one.
      d = distance_to_waypoint(obj, Object_Current_Waypoint[obj]);
      take_waypoint_speed(obj, passed, d, 18, true);
    }
  } else if (speed_by_route(obj)) {
    i64 brake = braking_distance(obj, 13, 0);
    cap = Waypoint[before].Speed;
    i64 limit = Object_Acceleration_Limit[obj];
    if (limit > 0) {
      // Slow down linearly toward the next waypoint's cap within reach.
      i64 reach_cap = (cap >> 1) * cap / limit + 9000;
      i64 next_cap = Waypoint[Object_Current_Waypoint[obj]].Speed_Cap;
      // With cap 800 and limit 20 the reach is 400 * 800 / 20 + 9000 = 25000. At distance 12500
      // and a next cap of 300, the cap becomes 300 + 500 / 2 = 550.
      if (d < reach_cap && next_cap < cap && reach_cap > 0) cap = next_cap + (cap - next_cap) * d / reach_cap;
    }
    approach_speed(obj, d, brake, cap, 1, 4);
    // Needed because approach_speed does not cut a speed already above the cap while the object is
    // on course outside the braking distance.
    Object_Desired_Speed[obj] = saturate(std::min<i64>(Object_Desired_Speed[obj], cap));
  }
  keep_to_zero_or_ten(obj, cap);
  Object_Distance[obj] = saturate(d);
}

void follow_waypoint_route(i32 obj) {
  if (!object_route_ok(obj)) return;
  i32 before = passed_before(obj);
  i64 cap = NO_SPEED_CAP;
  i64 d = distance_to_waypoint(obj, Object_Current_Waypoint[obj]);
  i64 reach = is_player(obj) && GamLogic == 8 ? 100000 : 8000;
  // The second test widens the reach for fast objects, which could otherwise fly past between two
  // steps: at speed 5000 it is 10000.
  if (d < reach || d < 2 * i64{Object_Speed[obj]}) {
    i32 passed = Object_Current_Waypoint[obj];
    // Read before the advance, which wraps the current waypoint back to the first and would hide
    // that the end was reached.
    bool past_last = passed >= Object_Last_Waypoint[obj];
    advance_waypoint(obj);
    // A plain route ends at its last waypoint; a patrol goes round again.
    if (past_last && Object_Strategy[obj] != STRATEGY_PATROL) set_strategy(obj, STRATEGY_STAY);
    if (speed_by_route(obj)) {
      d = distance_to_waypoint(obj, Object_Current_Waypoint[obj]);
      take_waypoint_speed(obj, passed, d, 25, false);
    }
  } else if (speed_by_route(obj)) {
    cap = Waypoint[before].Speed;
    approach_speed(obj, d, braking_distance(obj, 17, 0), cap, 2, 8);
  }
  keep_to_zero_or_ten(obj, cap);
  Object_Distance[obj] = saturate(d);
}

// Works on Yaw_Offset and Pitch_Offset, which must already describe this object's aim. The limit
// pairs add up to 16383 or 16384, so a value near the upper end is a small offset the other way.
void brake_by_aim_offset(i32 obj, i32 distance) {
  i32 s0 = Object_Desired_Speed[obj];
  if (s0 <= 50 && distance > 4000) return;
  auto within = [](i32 a, i32 b) {
    return (Yaw_Offset <= a || Yaw_Offset >= b) && (Pitch_Offset <= a || Pitch_Offset >= b);
  };
  i32 step;
  // Closer than 32 steps at the current speed the aim must be tighter. At speed 200 the border is
  // 6400: a yaw offset of 500, with no pitch offset, needs no step beyond it but a step of 150
  // inside it.
  if (distance > 32 * i64{Object_Speed[obj]}) {
    if (within(682, 15701)) step = 0;
    else if (within(1365, 15018)) step = 100;
    else if (within(2048, 14336)) step = 150;
    else step = 300;
  } else {
    if (within(227, 16156)) step = 0;
    else if (within(455, 15928)) step = 100;
    else if (within(682, 15701)) step = 150;
    else step = 300;
  }
  if (step) step_speed(obj, step);
  if (distance > 4000 && s0 >= 50 && Object_Desired_Speed[obj] < 50) Object_Desired_Speed[obj] = 50;
}

void close_on_target(i32 obj) {
  i64 brake = braking_distance(obj, 16, 6);
  // Target_Distance must have been set for this object's target beforehand. The braking distance
  // splits the approach into three zones: inside it, up to twice it, and beyond.
  if (Target_Distance < brake) {
    step_speed(obj, Object_Acceleration_Limit[obj]);
  } else if (Target_Distance < 2 * brake) {
    increase_ship_speed(obj, 15, 0);
  } else if (Object_Max_Energy[obj] > 0) {
    // More than a quarter of the energy must be left for the larger step: of 1000, 251 is enough
    // and 250 is not.
    bool plenty = i64{Object_Energy[obj]} * 4 > Object_Max_Energy[obj];
    increase_ship_speed(obj, plenty ? 30 : 15, 1);
  }
  if (speed_by_route(obj) && Object_Desired_Speed[obj] < 0) Object_Desired_Speed[obj] = 0;
}

// Matches the leader's speed around the wanted distance and corrects it in steps on either side.
// The leader's sign is dropped, so one flying backwards counts by its pace.
void keep_distance_to_target(i32 obj, i32 leader_speed, i32 keep) {
  i64 leader = leader_speed < 0 ? -i64{leader_speed} : leader_speed;
  i64 brake = braking_distance(obj, 16, 6);
  i64 max = Object_Max_Speed[obj];
  i64 far = Object_Strategy[obj] == STRATEGY_FORMATION ? 30 * max : 50000;
  i64 t = Target_Distance;
  i64 desired = Object_Desired_Speed[obj];
  if (t < brake) {
    desired -= 2 * i64{std::max(Object_Acceleration_Limit[obj], 0)};
    // Still over the maximum after braking, the speed falls to a third, harder than the cut by a
    // third in approach_speed.
    if (desired > max) desired /= 3;
  } else if (t > far) {
    if (Object_Max_Energy[obj] > 0 || (Object_Target[obj] != 0 && GamLogic == 8)) desired = max;
    if (GamLogic == 7 && Object_Target[obj] == static_cast<i32>(Player_Object)) set_target(obj, 0, 1);
  } else if (desired <= max) {
    // The wanted distance is at least 3000. With k = 3000 and the braking distance shorter than t,
    // t = 5000 gives the leader's speed plus 5, 3500 the same speed, and 1100 that speed less 75.
    i64 k = std::max(keep, 3000);
    if (t > k + 16000) desired = max;
    else if (t > k + 8000) desired = leader + 100;
    else if (t > k + 5000) desired = leader + 50;
    else if (t > k + 1500) desired = leader + 5;
    else if (t > k - 1500) desired = leader;
    else if (t > k - 1750) desired = leader - 8;
    else if (t > k - 2000) desired = leader - 75;
    else if (t > k - 2500) desired -= 300;
    else desired = 0;
    if (desired < 0) desired = 0;
    // Beyond the wanted distance the object keeps moving even when its leader stands still.
    if (desired < 10 && t > k) desired = 10;
  } else {
    desired = max;
  }
  if (speed_by_route(obj) && desired < 0) desired = 0;
  Object_Desired_Speed[obj] = saturate(desired);
}
