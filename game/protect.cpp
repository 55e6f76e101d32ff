// The protect mission (one MOVING BASE must survive) and the story mission's
// fixed script of steps driven by where the player's ship is.
#include <algorithm>
#include <cstring>

#include "core/fixed.h"
#include "game/fleetrec.h"
#include "game/bounds.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {
constexpr i32 ASTEROID = 13;
constexpr i32 MOVING_BASE = 20;
constexpr i32 WING_MAN_SHIP = 25;
constexpr i32 TRANSPORT_SHIP = 26;
constexpr i32 ENERGY_SOURCE = 39;

const char World_Lost_Text[] = "The world you protected is destroyed.  Alt+X for the debriefing.";
const char Glitch_Text[] = "Oups!  A power glitch has occured... We need some energy quick.";
const char Light_Speed_Text[] = "Light speed works again.  The search for the ruins can begin.";
const char Found_Text[] = "CONGRATULATIONS !  You have found the secret weapon...";

u32 now() { return Game_Time.load(std::memory_order_relaxed); }
bool passed(u32 since, u32 ticks) { return mission_time_passed(since, ticks); }
// Takes 64 bits so that both the unsigned player number and an actor number plus one compare
// without wrapping. Nothing below 2 passes, which leaves 0 free to mean "no object".
bool in_universe(i64 o) { return o >= 2 && o < static_cast<u32>(universe_end()); }

// The differences are taken in 64 bits and then limited to 32. From -2147483648 to 17523456 the
// difference is -2165007104, which would change sign if it wrapped and could make a far point look
// nearer.
i32 distance_to_point(u32 o, i64 x, i64 y, i64 z) {
  return approx_length3(saturate_i32(Object_Position[o][0] - x), saturate_i32(Object_Position[o][1] - y),
                        saturate_i32(Object_Position[o][2] - z));
}

// The player's ship lies strictly within range of the point.
bool player_near(i64 x, i64 y, i64 z, i32 range) {
  return in_universe(Player_Object) && distance_to_point(Player_Object, x, y, z) < range;
}

i32 protected_object() { return first_object_of_type(MOVING_BASE); }

// ---------------------------------------------------------------- story actors
i32 transport() { return first_object_of_type(TRANSPORT_SHIP); }
i32 source() { return first_object_of_type(ENERGY_SOURCE); }
// The object after an actor, when the actor and it are in the universe.
i32 follower(i32 actor) { return actor != 0 && in_universe(i64{actor} + 1) ? actor + 1 : 0; }

// Sets whatever speed is given, not only 0: the story holds the transport with 0 and releases it
// with 13000. An index outside the waypoint table changes nothing.
void stop_first_waypoint(i32 o, i32 speed) {
  i32 w = Object_First_Waypoint[o];
  if (w >= 0 && w < MAX_WAYPOINTS) Waypoint[w].Speed = speed;
}

// Called on every pass of steps 9 and 10, but acts once, 5460 ticks after Story_Time was stamped
// at the end of step 8. The flag is set before the transport is tested, so a world without one is
// not tried again.
void start_transport() {
  i32 t = transport();
  if (Story_Transport_Started != 0 || !passed(Story_Time, 5460)) return;
  Story_Transport_Started = 1;
  if (t == 0) return;
  Object_Desired_Speed[t] = 13000;
  stop_first_waypoint(t, 13000);
}

void power_glitch() {
  u32 p = Player_Object;
  if (in_universe(p)) {
    // Energy becomes 49 whatever it was before, so a ship that had less gains some.
    Object_Energy[p] = 49;
    Object_Desired_Speed[p] = 0;
  }
  status_line_message("%s", Glitch_Text);
}

bool live_ship(i32 o) { return in_universe(o) && Object_Active[o] == 1 && is_ship(o); }

// Story_Ship is used as an index unchecked here; the caller must have passed it through live_ship.
void take_over_story_ship() {
  i32 s = Story_Ship;
  Player_Object = static_cast<u32>(s);
  // Both matrices and both sets of angles are reset together so that they describe the same
  // attitude. With thrusts and speeds at 0 as well, the ship starts at rest.
  memcpy(Object_Steer_Matrix[s], Identity_Matrix, sizeof Object_Steer_Matrix[s]);
  memcpy(Object_Matrix[s], Identity_Matrix, sizeof Object_Matrix[s]);
  Object_Desired_Pitch[s] = Object_Desired_Yaw[s] = Object_Desired_Roll[s] = 0;
  Object_Pitch[s] = Object_Yaw[s] = Object_Roll[s] = 0;
  Object_Thrust_Pitch[s] = Object_Thrust_Yaw[s] = Object_Thrust_Roll[s] = 0;
  Object_Speed[s] = Object_Desired_Speed[s] = 0;
  // This is close to the point of steps 3 and 4: 600 away on the second axis and 5000 on the
  // third.
  Write_Position[s][0] = 98456;
  Write_Position[s][1] = 14965;
  Write_Position[s][2] = 1097456;
  // A pilot's view setting above 5 falls back to 1.
  View_Logic = Pilot_View_Logic[0] <= 5 ? static_cast<i32>(Pilot_View_Logic[0]) : 1;
  Object_Energy[s] = Object_Max_Energy[s];
  SELECT_VIEW(3);
}

// Runs one case per call, so the script advances by at most one step each time. The numbers have
// gaps: 4 leads to 6, 10 to 14 and 14 to 16. Step 16 has no case, so the script rests there.
void story_step() {
  u32 p = Player_Object;
  switch (Story_Step) {
    case 0: {
      i32 t = transport();
      if (t != 0) {
        Object_Desired_Speed[t] = Object_Speed[t] = 0;
        stop_first_waypoint(t, 0);
      }
      Story_Time = now();
      Story_Step = 1;
      break;
    }
    case 1:
      if (player_near(523456, 0, 1023456, 200000)) {
        // Flag 0 with a fresh Story_Time starts a wait; step 2 raises the flag again after 455
        // ticks and moves on in the same pass.
        Story_Flag = 0;
        set_cockpit_message(44, 0);
        Story_Time = now();
        Story_Step = 2;
      }
      break;
    case 2:
      if (Story_Flag == 0 && passed(Story_Time, 455)) Story_Flag = 1;
      if (Story_Flag == 1) Story_Step = 3;
      break;
    case 3:
      if (player_near(98456, 14365, 1102456, 100000)) {
        power_glitch();
        Story_Step = 4;
      }
      break;
    case 4:
      // Written again on each pass of this step, so a speed the player asks for lasts only until
      // the next one.
      if (in_universe(p)) Object_Desired_Speed[p] = 0;
      // The flag is still 1 from step 2, so the first pass within 15000 clears it and starts a
      // second wait. After that the ship's place no longer matters, and 455 ticks later the step
      // ends.
      if (Story_Flag != 0 && player_near(98456, 14365, 1102456, 15000)) {
        Story_Flag = 0;
        set_cockpit_message(44, 0);
        Story_Time = now();
      } else if (Story_Flag == 0 && passed(Story_Time, 455)) {
        Story_Step = 6;
      }
      break;
    case 6:
      if (player_near(107656, 14365, 1146456, 6000)) {
        signal_story_waypoint();
        Story_Step = 7;
      }
      break;
    case 7:
      if (player_near(102456, 14365, 1095456, 6000)) {
        signal_story_waypoint();
        Story_Step = 8;
      }
      break;
    case 8:
      if (player_near(148456, 14365, 1144456, 6000)) {
        signal_story_waypoint();
        // The transport's delay in start_transport counts from here.
        Story_Time = now();
        Story_Transport_Started = 0;
        Story_Step = 9;
      }
      break;
    case 9:
      // Repeated in step 10, because the player may reach this step's point before the transport's
      // delay has run out.
      start_transport();
      if (player_near(0, 0, 0, 6000)) {
        // Without a live ship the player keeps the present one, and the script still goes on.
        if (live_ship(Story_Ship)) take_over_story_ship();
        else log_message("run_story_mission: no live ship to take over (object %ld)", (long)Story_Ship);
        Story_Step = 10;
      }
      break;
    case 10:
      start_transport();
      if (player_near(14123456, 0, 17523456, 700000)) {
        i32 s = source();
        if (s != 0) {
          // Step 14 waits for this object to become inactive again.
          Object_Active[s] = 1;
          Object_Energy[s] = 50;
        }
        power_glitch();
        Story_Step = 14;
      }
      break;
    case 14: {
      i32 s = source();
      // A world without a source counts as if it were used up, so the script does not hang here.
      if (s == 0 || Object_Active[s] == 0) {
        status_line_message("%s", Light_Speed_Text);
        Story_Step = 16;
      }
      break;
    }
    default: break;
  }
}

// The source's follower shows only near the transport; once the mission is
// over, a found weapon is taken away after a while.
void check_source() {
  i32 t = transport(), s = source(), shown = follower(s);
  if (t == 0 || shown == 0) return;
  if (Story_Step >= 10 && Object_Screen_Size[shown] > 0 && player_near(16522082, 13365, 21115102, 15000)) {
    status_line_message("%s", Found_Text);
    if (is_mission_in_play()) {
      // Stamped again on each pass that meets these conditions, so the 455 ticks below count from
      // the last of them.
      Story_Time = now();
      Mission_Result = 1;
    }
  }
  if (!is_mission_over()) {
    // Written both ways on every call until the mission is over, so a change made elsewhere to
    // this flag does not last.
    Object_Active[shown] = position_gap(shown, t) < 50000 ? 1 : 0;
  } else if (passed(Story_Time, 455) && Mission_Result == 1 && Object_Active[shown] == 1) {
    set_cockpit_message(41, 0);
    // Clearing the flag also closes this branch, so the cockpit message is sent once.
    Object_Active[shown] = 0;
  }
}

// Missing actors are only logged, since the later steps accept 0 for them. The story ship is
// looked up once and kept, while the transport and the source are searched for at each use.
void set_up_story() {
  Story_Step = 0;
  Mission_Stage_Time = now();
  Story_Time = now();
  Story_Ship = first_object_of_type(WING_MAN_SHIP);
  i32 t = transport();
  if (t == 0) log_message("run_story_mission: the world has no TRANSPORT SHIP");
  if (i32 f = follower(t); f && runs_world_logic()) Object_Active[f] = 0;
  if (source() == 0) log_message("run_story_mission: the world has no ENERGY SOURCE");
}
}  // namespace

// The lists also hold the system part's objects (its asteroids among them),
// which belong to no mission: the actors are the mission's own.
i32 first_object_of_type(i32 type) {
  if (type < 0 || type >= NOF_OBJECT_TYPES) return 0;
  const Type_Object_Row &row = Type_Object_List[type];
  // The cap keeps the walk inside the row even when its count is larger than the space for
  // entries.
  u32 n = std::min<u32>(row.Count, TYPE_LIST_ENTRIES);
  for (u32 k = 0; k < n; k++) {
    u32 o = row.Object[k];
    if (o >= First_System_Object && in_universe(o)) return static_cast<i32>(o);
  }
  return 0;
}

// ---------------------------------------------------------------- protect

void set_up_protect_mission() {
  // Stamped before the early return, so the stage timer also starts on machines that do not run
  // the world logic.
  Mission_Stage_Time = now();
  // The others take the master's world as it is.
  if (!runs_world_logic()) return;
  if (i32 a = first_object_of_type(ASTEROID)) Object_Active[a] = 0;
  else log_message("set_up_protect_mission: the world has no ASTEROID");
  // The base's starting energy falls with the pilot's level: level 0 gives 11 * 6 + 15 = 81, level
  // 10 gives 1 * 6 + 15 = 21. Higher levels are held at 10, so it goes no lower.
  if (i32 b = protected_object()) Object_Energy[b] = (11 - static_cast<i32>(std::min<u32>(Pilot_Level, 10))) * 6 + 15;
  else log_message("set_up_protect_mission: the world has no MOVING BASE");
}

// Called repeatedly, with MisLogicStg carrying the state between calls: 0 sets up, 6 lasts a
// single call and 7 does the running checks.
void run_protect_mission() {
  i32 base = protected_object();
  switch (MisLogicStg) {
    case 0:
      set_up_protect_mission();
      MisLogicStg = 6;
      break;
    case 3:
    case 4:
      // In game logic 7, or with no base in the world, the stage moves on without asking whether
      // the base is alive.
      if (GamLogic == 7 || base == 0 || Object_Active[base] == 1) {
        MisLogicStg = 6;
      } else {
        status_line_message("%s", World_Lost_Text);
        clear_pause();
      }
      break;
    case 6: MisLogicStg = 7; break;
    case 7:
      // The loss is noticed while the mission runs and decides it at once.
      if (passed(Mission_Stage_Time, 182)) {
        Mission_Stage_Time = now();
        // Mission_Over lets the loss be declared once, so the time of the end is not moved by
        // later checks. A world without a base is not a loss.
        if (base != 0 && Object_Active[base] != 1 && Mission_Over == 0) {
          status_line_message("%s", World_Lost_Text);
          Mission_Over = 1;
          Mission_Over_Time = now();
          Mission_Result = 0;
        }
        check_fleet_victory();
      }
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- story

void run_story_mission() {
  switch (MisLogicStg) {
    case 0:
      set_up_story();
      // While the game logic is 7 the stage stays at 0, so the set-up is repeated on each call
      // until that changes.
      if (GamLogic != 7) MisLogicStg = 6;
      break;
    case 3:
    case 4:
      if (GamLogic != 7) MisLogicStg = 6;
      break;
    case 6: MisLogicStg = 7; break;
    case 7:
      if (passed(Mission_Stage_Time, 91)) {
        Mission_Stage_Time = now();
        if (View_Logic == 4 && in_universe(Player_Object)) {
          // Both the new and the previous position get the same height, so the pair shows no
          // movement on this axis.
          Write_Position[Player_Object][1] = 14600;
          Object_Previous_Position[Player_Object][1] = 14600;
        }
        if (runs_world_logic()) story_step();
      }
      break;
    default: break;
  }
  // Outside the stage switch and its 91-tick gate, so the source's follower is checked on every
  // call.
  if (runs_world_logic()) check_source();
}
