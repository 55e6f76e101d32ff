// The player's ship under the keyboard: steering positions, speed steps
// and the in-game keys for views, speed and weapons.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/angles.h"
#include "core/report.h"
#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/groups.h"
#include "fleet/team_orders.h"
#include "fleet/neighbours.h"
#include "game/frame.h"
#include "game/gamestart.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "game/explosions.h"
#include "game/unit_life.h"
#include "game/ai.h"
#include "game/orders.h"
#include "game/steering.h"
#include "game/flight.h"
#include "game/fleetrec.h"
#include "graphics/dispatch.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "world/lighting.h"
#include "world/slots.h"
#include "ui/neighbours.h"
#include "graphics/messages.h"
#include "platform/mouse.h"
#include "platform/joystick.h"
#include "platform/timer.h"
#include "ui/controls.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "ui/startmission.h"
#include "ui/views.h"
#include "world/neighbours.h"
#include "world/objects.h"

// Key positions on a 0..99 scale with 50 as the centre. steer_player_ship() moves them and looks
// both up in Speed_Table to get Yaw_Input and Pitch_Input, so whoever resets the inputs must reset
// the positions too, or the next key step brings the old deflection back.
i32 Key_Steer_X = 50, Key_Steer_Y = 50;
// Calls of steer_player_ship() left in which that axis moves by 6 instead of 4.
i32 Key_Steer_Boost_X = 0, Key_Steer_Boost_Y = 0;
i32 Turbo_Select = 0;

namespace {

// The steering table at a key position held within 0..99.
i32 steer_input(i32 &position) {
  // The limit is written back to the caller's position, so holding a key at the edge does not pile
  // up travel that would have to be undone later.
  if (position < 0) position = 0;
  if (position > 99) position = 99;
  return Speed_Table[position];
}

// Moves a key position by s; from the far side of the centre it first
// jumps halfway back, and a jump that stays far out starts the boost.
void move_position(i32 &position, i32 s, i32 &boost) {
  // With s = -4, position 90 jumps to 70, sets the boost and ends at 66; position 60 jumps to 55,
  // sets no boost and ends at 51.
  if ((s < 0 && position > 50) || (s > 0 && position < 50)) {
    position = (position + 50) >> 1;
    if (position > 62 || position < 38) boost = 5;
  }
  position += s;
}

}  // namespace

void steer_player_ship(i32 k) {
  i32 a = 4, b = 4;
  // The boost is used up per call, whatever the key. It is read before the key is handled, so a
  // boost started by this call first counts in the next one.
  if (Key_Steer_Boost_X > 0) {
    a = 6;
    Key_Steer_Boost_X--;
  }
  if (Key_Steer_Boost_Y > 0) {
    b = 6;
    Key_Steer_Boost_Y--;
  }
  if (Pilot.Invert_Pitch == 1) b = -b;
  if (k == 32) {
    if (Pilot.Control_Device == 0 && Fire_Counter.load() < 3) Fire_Counter.fetch_add(1);
  } else if (k == 335) {
    // Brings the position to a quarter of its distance from the centre: 90 becomes 60, 10 becomes
    // 40, and 50 stays 50.
    Key_Steer_X = (Key_Steer_X + 150) >> 2;
    Key_Steer_Y = (Key_Steer_Y + 150) >> 2;
    Roll_Input /= 4;
  } else if (k == 337) {
    // Mirrors the steering about the centre, 70 to 30. Position 0 gives 100, which steer_input()
    // below brings back to 99.
    Key_Steer_X = 100 - Key_Steer_X;
    Key_Steer_Y = 100 - Key_Steer_Y;
    Roll_Input = -Roll_Input;
  }
  if (View_Logic == 2 || View_Logic == 4 || View_Logic == 5) {
    a = -a;
    b = -b;
  } else if (View_Logic == 3) {
    // In view 3 sideways steps are reversed and about a quarter smaller: 4 becomes -3, and the
    // boosted 6 becomes -5 by integer division.
    a = -(a - a / 4);
    b = -b;
  }
  if (k == 331 || k == 333) move_position(Key_Steer_X, k == 331 ? -a : a, Key_Steer_Boost_X);
  // Views 3 and 4 are left out; there the vertical axis of mouse and stick sets the speed instead
  // of the pitch.
  bool pitch_keys = View_Logic == 0 || View_Logic == 1 || View_Logic == 2 || View_Logic == 5;
  if (pitch_keys && (k == 328 || k == 336)) move_position(Key_Steer_Y, k == 328 ? -b : b, Key_Steer_Boost_Y);
  i32 ship = player_ship_live();
  if ((View_Logic == 0 || View_Logic == 1) && ship) {
    i32 limit = Object_Max_Turn_Angle[ship];
    if (k == 327) {
      // Rolling against the current roll first cuts it to a quarter. With Roll_Input 40 and a = 4,
      // key 327 gives 10 and then 10 - 16 = -6.
      if (Roll_Input > 0) Roll_Input /= 4;
      if (Roll_Input > -limit) Roll_Input -= 4 * a;
    } else if (k == 329) {
      if (Roll_Input < 0) Roll_Input /= 4;
      if (Roll_Input < limit) Roll_Input += 4 * a;
    }
  }
  Yaw_Input = steer_input(Key_Steer_X);
  Pitch_Input = steer_input(Key_Steer_Y);
}

namespace {

// Expects a limit of 0 or more; steer_by_values() turns a negative turn angle into 0 before
// calling.
i32 limit_turn(i32 v, i32 limit) {
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return v;
}

// Adds one shot request, never past three; the timer thread's joystick
// buttons add to the same counter.
void add_fire_request() {
  // A failed exchange reloads n, so the test against 3 is repeated on the current count and two
  // threads cannot push it past three together. Relaxed order is enough because the counter guards
  // no other data.
  i32 n = Fire_Counter.load(std::memory_order_relaxed);
  while (n < 3 && !Fire_Counter.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) {
  }
}

// The pointer's or the stick's steering values, by the view logic.
void steer_by_values(i32 x, i32 y) {
  i32 o = player_ship_live();
  if (!o) return;
  if (Pilot.Invert_Pitch == 1) y = -y;
  i32 turn = Object_Max_Turn_Angle[o];
  i32 limit = turn < 0 ? 0 : turn;
  switch (View_Logic) {
    case 0: case 1:
      Yaw_Input = limit_turn(x, limit);
      Pitch_Input = limit_turn(y, limit);
      break;
    case 2: case 5:
      Yaw_Input = limit_turn(-x, limit);
      Pitch_Input = limit_turn(-y, limit);
      break;
    case 3: case 4: {
      // Sideways steering is a quarter weaker in view 3, as with the keys: 40 becomes 30.
      if (View_Logic == 3) x -= x / 4;
      Yaw_Input = limit_turn(-x, limit);
      // The vertical axis is the throttle.
      i32 t = limit_turn(-y, limit);
      i32 &d = Object_Desired_Speed[o];
      i32 m = Object_Max_Speed[o];
      // Widened before negating, so the lowest i32 value does not overflow.
      i64 mag = d < 0 ? -static_cast<i64>(d) : d;
      // Above the normal maximum, forward or reverse, the throttle axis leaves the speed alone
      // until t passes half of Joystick_Range on the negative side; then the speed becomes m.
      // Small movements therefore do not end turbo.
      if (mag > m) {
        if (t < -(Joystick_Range / 2)) d = m;
      } else if (turn != 50) {
        i64 v = static_cast<i64>(t) * m / (static_cast<i64>(turn) - 50);
        d = static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
      }
      clamp_player_speed();
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Derives the inputs from the key positions as they stand, without centring them;
// apply_control_sensitivity() is the one that centres.
void init_player_controls() {
  Yaw_Input = steer_input(Key_Steer_X);
  Pitch_Input = steer_input(Key_Steer_Y);
  Roll_Input = 0;
}

void end_player_controls() {}

void apply_control_sensitivity() {
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  // Without a valid player object the turn angle of entry 0 is used, which keeps the index inside
  // the table.
  i32 ship = Player_Object >= 2 && Player_Object < last ? static_cast<i32>(Player_Object) : 0;
  // A sensitivity outside 1..100 counts as 100.
  i64 percent = Pilot.Turn_Sensitivity >= 1 && Pilot.Turn_Sensitivity <= 100 ? Pilot.Turn_Sensitivity : 100;
  // The ship's turn angle scaled by the pilot's percentage: 60 at 50 percent gives 30. A negative
  // angle counts as 0.
  i32 rate = static_cast<i32>(std::max<i64>(Object_Max_Turn_Angle[ship], 0) * percent / 100);
  apply_mouse_sensitivity(rate);
  if (Joystick_Present == 1) apply_joystick_sensitivity(rate);
  // Positions and inputs are centred together, so a deflection held on the previous ship does not
  // carry over.
  Key_Steer_X = Key_Steer_Y = 50;
  Yaw_Input = Pitch_Input = Speed_Table[50];
  Roll_Input = 0;
  // steer_by_values() compares the throttle axis with half of this range, so it has to follow the
  // rate just handed to the devices.
  Joystick_Range = rate;
}

void steer_by_mouse() {
  read_mouse_steering();
  steer_by_values(Steer_X, Steer_Y);
  // The left button fires every step while held; a click since the last
  // step (less than five seconds old) counts one shot.
  if (Mouse_State.Left) {
    add_fire_request();
  } else if (Mouse_State.Press_Time != 0 && Mouse_State.Press_Button == 0 &&
             static_cast<i64>(Game_Time) - Mouse_State.Press_Time < 455) {
    // Cleared so that the next step does not count the same click again.
    clear_mouse_clicks();
    add_fire_request();
  }
}

void steer_by_joystick() {
  read_joystick_steering();
  steer_by_values(Joystick_X, Joystick_Y);
}

void cancel_speed_matching() { Match_Target_Speed = 0; }

// From reverse it first stops the ship; otherwise it takes the first step above the current speed.
// This relies on the four steps being in ascending order. With steps 500, 600, 700, 800, a speed
// of 600 becomes 700, and 800 stays.
void next_turbo_step(i32 o) {
  i32 &d = Object_Desired_Speed[o];
  if (d < 0) {
    d = 0;
    return;
  }
  for (i32 s = 0; s < 4; s++)
    if (Object_Speed_Step[o][s] > d) {
      d = Object_Speed_Step[o][s];
      return;
    }
}

// The mirror of next_turbo_step(): forward speed drops to 0 first, then -500 becomes -600 with the
// same steps.
void reverse_turbo_step(i32 o) {
  i32 &d = Object_Desired_Speed[o];
  if (d > 0) {
    d = 0;
    return;
  }
  for (i32 s = 0; s < 4; s++)
    if (-Object_Speed_Step[o][s] < d) {
      d = -Object_Speed_Step[o][s];
      return;
    }
}

// Forward speed grows by step and is cut at the normal maximum, 380 + 50 giving 400 when m is 400;
// going beyond needs turbo 1. Reverse speed instead falls back one stage at a time, through the
// turbo steps to -m, then by step to 0. Callers for the player's ship follow it with
// clamp_player_speed().
void increase_ship_speed(i32 o, i32 step, i32 turbo) {
  i32 &d = Object_Desired_Speed[o];
  const i32 *S = Object_Speed_Step[o];
  i32 m = Object_Max_Speed[o];
  // Tested from the fastest stage down, so one call drops one stage. This relies on ascending
  // steps that lie above m.
  if (d < 0) {
    if (d < -S[2]) d = -S[2];
    else if (d < -S[1]) d = -S[1];
    else if (d < -S[0]) d = -S[0];
    else if (d < -m) d = -m;
    else if (d < -step) d += step;
    else d = 0;
  } else if (d < m) {
    d = d + step > m ? m : d + step;
  } else if (turbo == 1) {
    next_turbo_step(o);
  }
}

// Mirrors increase_ship_speed(). Once at 0 it goes on into reverse, so a caller that only wants to
// brake must stop it there, as key D does.
void decrease_ship_speed(i32 o, i32 step, i32 turbo) {
  i32 &d = Object_Desired_Speed[o];
  const i32 *S = Object_Speed_Step[o];
  i32 m = Object_Max_Speed[o];
  if (d > 0) {
    if (d > S[2]) d = S[2];
    else if (d > S[1]) d = S[1];
    else if (d > S[0]) d = S[0];
    else if (d > m) d = m;
    else if (d > step) d -= step;
    else d = 0;
  } else if (d > -m) {
    d = d - step < -m ? -m : d - step;
  } else if (turbo == 1) {
    reverse_turbo_step(o);
  }
}

// Energy running low: one speed stage down; the player hears it when his
// ship falls out of turbo.
void slow_down_for_low_energy(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return;
  i32 before = Object_Desired_Speed[o] < 0 ? -Object_Desired_Speed[o] : Object_Desired_Speed[o];
  decrease_ship_speed(o, 50, 0);
  if (static_cast<u32>(o) != Player_Object) return;
  i32 after = Object_Desired_Speed[o] < 0 ? -Object_Desired_Speed[o] : Object_Desired_Speed[o];
  i32 turbo = Object_Speed_Step[o][0];
  // The voice plays on the crossing alone. With a first step of 500 and m 400, the drop from 600
  // to 500 is silent and the one from 500 to 400 is heard.
  if (before >= turbo && after < turbo) play_voice_message(9, 127);
  stamp_speed_alert_time();
}

// Run after a change to the player's desired speed. It reduces or zeroes the value in place and
// does not raise its magnitude.
void clamp_player_speed() {
  i32 o = player_ship_live();
  if (!o) return;
  i32 &d = Object_Desired_Speed[o];
  i32 m = Object_Max_Speed[o];
  const i32 *S = Object_Speed_Step[o];
  if (m == 0 || (GamLogic == 1 && MisLogicStg == 2)) {
    d = 0;
    return;
  }
  i32 mag = d < 0 ? -d : d;
  // Below the first turbo step only the normal maximum applies; the energy and clock tests further
  // down concern turbo speeds.
  if (mag < S[0]) {
    if (d > m) d = m;
    if (d < -m) d = -m;
    return;
  }
  // A turbo request with less than 50 energy, or while the mission clock shows 0:00 or 0:01, stops
  // the ship instead of falling back to m.
  if (Object_Energy[o] < 50 || (Mission_Minutes == 0 && Mission_Seconds_Count <= 1)) {
    d = 0;
    return;
  }
  // Energy as a percentage, multiplied in 64 bits; a maximum below 1 counts as 0 and avoids the
  // division. Energy 30 of 200 gives 15, below 20, so turbo is cut to m. Otherwise mission type 1
  // allows the first turbo step and the others the fourth.
  i32 health = Object_Max_Energy[o] < 1 ? 0 : static_cast<i32>(static_cast<i64>(Object_Energy[o]) * 100 / Object_Max_Energy[o]);
  i32 limit = health < 20 ? m : current_mission_type() == 1 ? S[0] : S[3];
  if (d > limit) d = limit;
  if (d < -limit) d = -limit;
}

void start_speed_matching() { Match_Target_Speed = 1; }

void adjust_player_speed(i32 delta) {
  i32 o = player_ship_live();
  if (!o) return;
  i32 &d = Object_Desired_Speed[o];
  i32 m = Object_Max_Speed[o];
  i32 s0 = Object_Speed_Step[o][0];
  // A turbo speed first drops to the normal maximum, so the fine step starts there: with m 400,
  // 600 and a delta of -2 give 398.
  if (d >= s0) d = m;
  else if (d <= -s0) d = -m;
  d = static_cast<i32>(std::clamp<i64>(static_cast<i64>(d) + delta, INT32_MIN, INT32_MAX));
  clamp_player_speed();
  cancel_speed_matching();
}

// ---- the typed line

char Typed_Line[TYPED_LINE_SIZE];
i32 Typed_Line_Length = 0;
i32 Typed_Line_Active = 0;
// 1 addresses the chat line to all; other values are passed on as 0.
i32 Typed_Line_Target = 1;

// Drops whatever was typed before. While the line is active, handle_game_key() sends every key to
// edit_typed_line().
void start_typed_line(i32 to_all) {
  Typed_Line_Target = to_all;
  Typed_Line[0] = 0;
  Typed_Line_Length = 0;
  Typed_Line_Active = 1;
}

namespace {

// Every unit hostile to the player's fleet leaves play in an explosion.
void destroy_hostile_units() {
  // The object count is capped at the table size, and numbering starts at 2, as in the other
  // object loops here.
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = 2; o < last; o++) {
    i32 n = static_cast<i32>(o);
    if (Object_Active[o] == 1 && is_unit(n) && is_enemy(static_cast<i32>(Player_Fleet), n)) {
      remove_unit(n);
      explode_object(n);
    }
  }
}

// The active fleets the player's fleet is not allied with.
template <typename F>
void for_each_unallied_fleet(F action) {
  // Player_Fleet indexes the alliance table below, so a number outside the fleets ends the call
  // with no action.
  if (Player_Fleet >= static_cast<u32>(NOF_FLEETS)) return;
  for (i32 f = 0; f < NOF_FLEETS; f++)
    if (static_cast<u32>(f) != Player_Fleet && Fleet[f].Active && Fleet[Player_Fleet].Ally[f] != 1) action(Fleet[f]);
}

// An empty message text never matches: a language file without these
// texts must not turn an empty line into a command.
bool line_is_message(const char *line, i32 number) {
  const char *text = Game_Message(number);
  return text && text[0] && strcmp(line, text) == 0;
}

}  // namespace

// Returns 1 when the line was a command, which keeps edit_typed_line() from also sending it as
// chat. The match is exact, including case.
i32 check_typed_command(const char *line) {
  if (line_is_message(line, 1635)) {
    destroy_hostile_units();
    return 1;
  }
  if (line_is_message(line, 1636)) {
    for_each_unallied_fleet([](Fleet_Record &f) { f.Cdt_Left = 0; });
    return 1;
  }
  if (line_is_message(line, 1637)) {
    for_each_unallied_fleet([](Fleet_Record &f) {
      f.Active = 0;
      f.Cdt_Left = 0;
      for (u32 &n : f.Production_Count) n = 0;
    });
    destroy_hostile_units();
    return 1;
  }
  return 0;
}

void edit_typed_line(i32 key) {
  const char *name = Local_Player < static_cast<u32>(NOF_PLAYERS) ? Player[Local_Player].Name : "";
  // Name and text share 40 characters: a 10-letter name leaves 30, and the buffer size may lower
  // that further.
  i32 room = 40 - static_cast<i32>(strnlen(name, PLAYER_NAME_SIZE));
  if (room > TYPED_LINE_SIZE - 1) room = TYPED_LINE_SIZE - 1;
  // Once the line is full, the next key of whatever kind ends it and is not added itself.
  if (key == 13 || key == 27 || Typed_Line_Length >= room) {
    Typed_Line[Typed_Line_Length] = 0;
    if (!check_typed_command(Typed_Line) && Network_Mode != 0)
      prepare_chat_message(Typed_Line, Typed_Line_Target == 1 ? 1 : 0);
    Typed_Line[0] = 0;
    Typed_Line_Length = 0;
    Caret_On[0] = Caret_On[1] = 0;
    Typed_Line_Active = 0;
    return;
  }
  if (key == 8) {
    if (Typed_Line_Length > 0) Typed_Line[--Typed_Line_Length] = 0;
    return;
  }
  // The room test above leaves space for this character and the closing zero. The text is
  // terminated after each key, so it can be read as a string at any time.
  if (key >= 32 && key <= 239) {
    Typed_Line[Typed_Line_Length++] = static_cast<char>(key);
    Typed_Line[Typed_Line_Length] = 0;
  }
}

// ---- the key table

i32 Command_Menu_Mode = 1;
i32 Binocular_Pitch = 0, Binocular_Yaw = 0, Binocular_Roll = 0;

void reset_target_camera_view() {
  // target_changed() calls this in whatever view is active, so outside view 9 it must do nothing.
  if (Current_View != 9) return;
  reset_camera_ring();
  record_target_camera_matrix();
  restart_sound_channels();
}

namespace {

void click() { play_named_sound("but36", 2000, 127, 0, 0, 0); }

// A new target chosen by a key: no speed matching, the target camera
// follows it.
void target_changed() {
  cancel_speed_matching();
  reset_target_camera_view();
}

// Targets and stored targets are plain object numbers that can outlive their object. They pass
// through here before they index a table or go into an order.
bool active_object(i32 o) {
  return o >= 2 && static_cast<u32>(o) < Nof_Universe_Object && o < MAX_OBJECTS && Object_Active[o] == 1;
}

// The keys that act without a ship of the player's, or on the display.
bool handle_display_key(i32 k) {
  switch (k) {
    case 13: start_typed_line(1); return true;
    case 524: start_typed_line(0); return true;
    case 19: Command_Menu_Mode = (Command_Menu_Mode + 1) % 3; return true;
    case '{': cycle_detail_preset(-1); return true;
    case '}': cycle_detail_preset(1); return true;
    case 523: Debug_Log_On = Debug_Log_On == 1 ? 0 : 1; return true;
    case 525: Show_Network_Status = Show_Network_Status == 1 ? 0 : 1; return true;
    case 519: {
      i32 library = Face_Rendering_Library == 0 ? 1 : 0;
      set_3d_rendering_library(library);
      // Kept in the pilot's settings as well, so that the stored choice agrees with the library in
      // use.
      Pilot.Settings[2] = static_cast<u32>(library);
      relight_objects(2, static_cast<i32>(Nof_Universe_Object) - 1);
      return true;
    }
    case 521:
      // Steps to the next device and wraps from the last one to 0.
      select_direct_draw_device(Selected_Direct_Draw_Device + 1 < Nof_Direct_Draw_Devices
                                    ? Selected_Direct_Draw_Device + 1 : 0);
      relight_objects(2, static_cast<i32>(Nof_Universe_Object) - 1);
      return true;
    default:
      return false;
  }
}

}  // namespace

// The values the order keys send. A selection whose units agree overwrites them through
// take_shared_settings() in the command menu.
i32 Order_Combat_Mode = 2;
i32 Order_Acceptable_Damage = 50;

void take_control_of_unit(i32 unit) {
  if (unit < 2 || static_cast<u32>(unit) >= Nof_Universe_Object || unit >= MAX_OBJECTS) return;
  // Called while Player_Object still names the old ship.
  leave_player_ship();
  Player_Object = static_cast<u32>(unit);
  // The others learn this machine's ship from its player record.
  if (Local_Player < static_cast<u32>(NOF_PLAYERS)) Player[Local_Player].Ship = Player_Object;
  Object_Team_Ordered[unit] = 0;
  reset_player_controls();
  // Must follow the change of Player_Object, because the rate comes from the new ship's turn
  // angle.
  apply_control_sensitivity();
  get_view_logic();
  SELECT_VIEW(static_cast<i32>(Pilot.Start_View));
  rebuild_command_menu();
}

i32 Detail_Preset = 3;

void cycle_detail_preset(i32 step) {
  Detail_Preset += step;
  // Wraps within 1..3, which also keeps the index into Looks valid: from 3 a step of +1 gives 1,
  // from 1 a step of -1 gives 3.
  if (Detail_Preset < 1) Detail_Preset = 3;
  if (Detail_Preset > 3) Detail_Preset = 1;
  Pilot.Video_Mode = 2;
  Pilot.Settings[8] = 4;   // lighting per vertex
  Pilot.Settings[5] = 0;   // no colour cycling
  // Ship textures, object textures, fake background.
  static const u32 Looks[3][3] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  // Preset 2 writes 1, 1, 0 into settings 9, 10 and 11. All settings are in place before
  // apply_options() runs.
  for (i32 k = 0; k < 3; k++) Pilot.Settings[9 + k] = Looks[Detail_Preset - 1][k];
  apply_options(1);
  restore_cockpit_window_faces();
  relight_objects(2, static_cast<i32>(Nof_Universe_Object) - 1);
}

// Returns 1 for a key it knows, even if the state made it do nothing, and 0 for an unknown one.
// Letters are expected in upper case.
i32 do_game_command(i32 c) {
  switch (c) {
    case 19:
      if (Current_View == 2) Command_Menu_Mode = (Command_Menu_Mode + 1) % 3;
      return 1;
    case ',': move_view_split(-50); return 1;
    case '.': move_view_split(50); return 1;
    case 'X': case 'Z':
      step_map_zoom(c == 'X' ? 124 : -124);
      refresh_command_panels();
      return 1;
    case '[': case ']':
      if (Nof_Selected_Unit > 0) {
        // Steps of ten held within 0..100, so a further ] at 100 sends 100 again.
        Order_Acceptable_Damage = std::clamp(Order_Acceptable_Damage + (c == '[' ? -10 : 10), 0, 100);
        order_team_acceptable_damage(Order_Acceptable_Damage);
      }
      return 1;
    default:
      break;
  }
  // handle_game_key() passes digits on only when the player has no live ship; with one they set
  // its speed.
  if (c >= '0' && c <= '9') {
    recall_group(c - '0');
    return 1;
  }
  if (c >= 560 && c <= 569) {
    store_group(c - 560);
    return 1;
  }
  if (c >= 350 && c <= 359) {
    if (is_space_view_active() == 1)
      buy_unit_by_key(c - 350);
    else
      press_unit_button(c - 350, 0);
    return 1;
  }
  // With a live ship, 551..555 store targets in handle_game_key() and do not get here; 550 and
  // 556..559 do in both cases.
  if (c >= 550 && c <= 559) {
    select_units_of_class(c - 550);
    return 1;
  }
  return 0;
}

namespace {

// Tab and Shift+Tab: the next (or previous) commandable unit of the
// player's fleet, from the player's ship on, becomes the player's ship.
void take_next_unit(i32 direction) {
  i32 n = static_cast<i32>(std::min<u32>(Nof_Universe_Object, MAX_OBJECTS));
  if (n <= 2) return;
  i32 count = n - 2;
  i32 from = Player_Object >= 2 && static_cast<i32>(Player_Object) < n ? static_cast<i32>(Player_Object) : 2;
  for (i32 tries = 1; tries <= count; tries++) {
    // Adding count before the second remainder keeps the result positive when stepping back. With
    // 10 objects, count is 8, and one step back from object 2 gives -1, then 7, so object 9. The
    // last try is the starting object itself.
    i32 o = 2 + ((from - 2 + direction * tries) % count + count) % count;
    if (Object_Fleet_No[o] == Player_Fleet && is_commandable_unit(o)) {
      take_control_of_unit(o);
      return;
    }
  }
}

// The position of an object as an order's point (the orders may clamp it).
void go_to_object(i32 o) {
  i32 point[3] = {Object_Position[o][0], Object_Position[o][1], Object_Position[o][2]};
  order_team_go_to(point);
}

// The orders to the selected units; false for any other key.
bool handle_order_key(i32 k, i32 o) {
  i32 target = Object_Target[o];
  bool has_target = active_object(target);
  bool selection = Nof_Selected_Unit > 0;
  switch (k) {
    case 'A':
      if (has_target && can_attack_target(o, target)) order_team_attack(target);
      return true;
    case 'C':
      if (selection) go_to_object(o);
      return true;
    case 'F':
      if (selection) order_team_follow(o);
      return true;
    case 'H':
      order_team_protect(o);
      return true;
    case 'M':
      if (selection) {
        // Cycles through 1, 2 and 3. Mode 0 can arrive from a selection but is not chosen here; it
        // moves on to 1.
        Order_Combat_Mode = Order_Combat_Mode >= 3 ? 1 : Order_Combat_Mode + 1;
        order_team_combat_mode(Order_Combat_Mode);
      }
      return true;
    case 'P':
      if (selection && has_target) order_team_protect(target);
      return true;
    case 'R':
      if (selection) order_team_resupply();
      return true;
    case 'S':
      if (selection) order_team_stay();
      return true;
    case 'V':
      // Sends the units to where the target is now; key 531 makes them follow it instead.
      if (selection && has_target) go_to_object(target);
      return true;
    case 531:
      if (selection && has_target) order_team_follow(target);
      return true;
    case 529:
      resupply_unit(o);
      return true;
    default:
      return false;
  }
}

}  // namespace

// The keys of the running game.
void handle_game_key(i32 k) {
  // The order of the tests decides who gets a key: the typed line, display keys, view keys, then
  // with a ship the unit step, order keys and ship keys, and last do_game_command().
  if (Typed_Line_Active) {
    edit_typed_line(k);
    return;
  }
  // Folded to upper case once, so the tables below and do_game_command() need only capitals.
  if (k >= 'a' && k <= 'z') k -= 32;
  if (handle_display_key(k)) return;
  i32 o = player_ship_live();
  if (k == 315) {
    if (Pilot.Game_Style != 3 && current_mission_type() != 1) SELECT_VIEW(10);
    return;
  }
  if (k >= 316 && k <= 322) {
    // Keys 316 to 322 select views 3 to 9. The camera reset comes after the switch because it acts
    // only in view 9.
    SELECT_VIEW(k - 316 + 3);
    if (k == 322) reset_target_camera_view();
    return;
  }
  // From here on o indexes the ship tables, so without a live ship only the general commands
  // remain.
  if (!o) {
    do_game_command(k);
    return;
  }
  if (k == 9 || k == 573) {
    take_next_unit(k == 9 ? 1 : -1);
    return;
  }
  if (handle_order_key(k, o)) return;
  // A reference, so the helpers called below change the same value and clamp_player_speed() sees
  // what a case has written.
  i32 &d = Object_Desired_Speed[o];
  i32 m = Object_Max_Speed[o];
  switch (k) {
    case 8:
      cancel_speed_matching();
      reverse_turbo_step(o);
      clamp_player_speed();
      break;
    case '/':
      cancel_speed_matching();
      decrease_ship_speed(o, 50, 1);
      clamp_player_speed();
      break;
    case '0': case '1': case 335: case 538:
      d = 0;
      cancel_speed_matching();
      break;
    case '2': case '3': case '4':
      // Keys 2, 3 and 4 give 25, 50 and 75 percent of the normal maximum: with m 400, key 3 sets
      // 200.
      d = static_cast<i32>(static_cast<i64>(m) * 25 * (k - '1') / 100);
      clamp_player_speed();
      cancel_speed_matching();
      break;
    case '5':
      d = m;
      clamp_player_speed();
      cancel_speed_matching();
      break;
    case '6': case '7': case '8': case '9': {
      i32 i = k - '6';
      if (d == Turbo_Select) {
        Turbo_Select = i;
        d = Object_Speed_Step[o][i];
        clamp_player_speed();
        cancel_speed_matching();
      } else {
        Turbo_Select = i;
      }
      break;
    }
    case '<':
      // The two keys keep the distance within 2..70.
      if (View_Distance >= 3) View_Distance--;
      break;
    case '>':
      if (View_Distance <= 69) View_Distance++;
      break;
    case 'B':
      cancel_speed_matching();
      next_turbo_step(o);
      clamp_player_speed();
      break;
    case 'D':
      cancel_speed_matching();
      decrease_ship_speed(o, 50, 0);
      // decrease_ship_speed() would carry on into reverse, so this key stops at 0 while W goes on.
      if (d < 0) d = 0;
      clamp_player_speed();
      break;
    case 'E': case 328:
      cancel_speed_matching();
      increase_ship_speed(o, 50, 0);
      clamp_player_speed();
      break;
    case 'W': case 336:
      cancel_speed_matching();
      decrease_ship_speed(o, 50, 0);
      clamp_player_speed();
      break;
    case 'G':
      click();
      start_speed_matching();
      break;
    case 5: case 18:
      select_next_target(k == 5 ? -1 : 1);
      target_changed();
      break;
    case '*': case 'T':
      click();
      target_object_in_view();
      target_changed();
      break;
    case '-': case 'Y':
      click();
      select_nearest_target();
      target_changed();
      break;
    case '!': case '@': case '#': case '$': case '%': {
      static const char Recall_Keys[] = "!@#$%";
      // The case labels match the string, so strchr() finds the key; # gives slot 2.
      i32 slot = static_cast<i32>(strchr(Recall_Keys, k) - Recall_Keys);
      i32 remembered = Stored_Target[slot];
      if (remembered != 0 && active_object(remembered)) {
        set_target(o, remembered, 1);
        target_changed();
      }
      break;
    }
    case 551: case 552: case 553: case 554: case 555:
      // Storing with no target puts 0 in the slot, which the recall keys skip.
      Stored_Target[k - 551] = Object_Target[o];
      break;
    case 32:
      if (Current_View == 2) break;
      SELECT_VIEW(2);
      restore_cursor_position();
      player_forward_angles();
      // The look-around view opens facing where the ship faces. Its angles
      // turn the other way round from a ship's (its Right key turns its yaw
      // up, a ship's turns it down), so they are the ship's negated.
      Binocular_Pitch = add_angles(0, -Object_Pitch[o]);
      Binocular_Yaw = add_angles(0, -Object_Yaw[o]);
      Binocular_Roll = 0;
      build_binocular_matrix();
      d = 0;
      break;
    case 'L':
      next_launch_style(o);
      break;
    case 187:
      adjust_player_speed(2);
      break;
    case 189:
      adjust_player_speed(-2);
      break;
    case 'J':
      // Steps through four states: both shown, neither, info alone, brackets alone, and back to
      // both.
      if (Show_Target_Brackets == 1 && Show_Target_Info == 1) {
        Show_Target_Brackets = Show_Target_Info = 0;
      } else if (Show_Target_Info == 0) {
        Show_Target_Info = 1;
      } else {
        Show_Target_Brackets = 1;
        Show_Target_Info = 0;
      }
      break;
    case 'Q':
      cycle_ship_weapon(o, 1);
      break;
    case '?':
      // The game stays paused while the dialog is open; afterwards the player returns to view 0,
      // whatever view the key was pressed in.
      pause_game();
      enter_menu_screen();
      help_dialog();
      resume_game();
      SELECT_VIEW(0);
      break;
    case 528:
      confirm_leave_mission();
      refresh_command_panels();
      break;
    default:
      do_game_command(k);
      break;
  }
}
