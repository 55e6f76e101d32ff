/*
 * Plays a briefing or intro script over the running 3D scene, a few statements at a time.
 * briefing_screen opens a dialog whose idle function, briefing_idle, draws a game frame and then
 * makes one pass of run_briefing_script: move the camera, draw the pointer frame, test the current
 * wait and, when it is over, read on until a statement waits or ends the script. The script file
 * is closed between passes, so the place reached, the wait and the camera move live in the
 * Briefing_ variables. These must be reset by begin_briefing before the first pass. play_intro
 * loads a world first and then uses the same screen without buttons.
 */
#include "ui/briefing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/angles.h"
#include "core/datafile.h"
#include "core/iolib.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/fleetdef.h"
#include "fleet/groups.h"
#include "fleet/neighbours.h"
#include "fleet/units.h"
#include "fleet/production.h"
#include "fleet/team_orders.h"
#include "game/explosions.h"
#include "game/flight.h"
#include "game/frame.h"
#include "game/gamestart.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "fleet/universe.h"
#include "graphics/images.h"
#include "ui/dialog.h"
#include "ui/fleetchoice.h"
#include "ui/presentation.h"
#include "ui/missions.h"
#include "ui/services.h"
#include "ui/startmission.h"
#include "ui/views.h"
#include "world/flares.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/worldload.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "world/objects.h"
#include "world/trees.h"

char Briefing_Script_Name[256];
// The first script line not yet run. A pass sets it to the line after the last token it read, so a
// statement that waits must be the last on its line: what follows it there is not run.
i32 Briefing_Resume_Line = 1;
// What the script waits for: 0 nothing, 1 the time Briefing_Wait_Until, 2 the end of the camera
// move at Briefing_Move_End, 3 the end of the sound in Briefing_Voice_Slot.
i32 Briefing_Wait = 0;
i32 Briefing_Wait_Until = 0;
i32 Briefing_Camera_Placed = 0;
i32 Briefing_Voice_Slot = 0;
i32 Briefing_Camera_Moving = 0;
i32 Briefing_Move_Start = 0, Briefing_Move_End = 0;
i32 Briefing_Follow = 0, Briefing_Follow_Object = 0;
// Added to pitch and heading once in a pass, in angle units (16384 to the turn) and not in
// degrees. While either is nonzero, the angles of a camera move are ignored.
i32 Briefing_Turn[2] = {0, 0};
i32 Briefing_Zoom = 0;
i32 Briefing_Zoom_Object = 0, Briefing_Zoom_Start = 0, Briefing_Zoom_End = 0;
i32 Briefing_Zoom_Start_Size = 0, Briefing_Zoom_Size = 0, Briefing_Zoom_Final_Size = 0;
// A move runs from the start values to the end values. The statements that set the camera at once
// write both, so a later move changes only what a next_camera statement has given a new end.
i32 Briefing_Start_Target[3] = {0, 0, 0}, Briefing_Start_Pitch = 0, Briefing_Start_Heading = 0,
    Briefing_Start_Range = 0;
i32 Briefing_End_Target[3] = {0, 0, 0}, Briefing_End_Pitch = 0, Briefing_End_Heading = 0, Briefing_End_Range = 0;
i32 Briefing_With_Buttons = 0;
// 1 from the opening of the screen, 0 once the player has declined it or an intro was closed. It
// also keeps the loop of briefing_screen going.
i32 Briefing_Result = 0;
i32 Briefing_Ended = 0;
i32 Briefing_On_Screen = 0;

namespace {
constexpr i32 ANGLE_MASK = 16383;
// At the 91 ticks a second of ticks_of_ms the frame shrinks for about 1.5 seconds and the script
// waits about 1.7, so the frame is gone before the next statement runs.
constexpr i32 ZOOM_TICKS = 136, ZOOM_WAIT_TICKS = 158;
constexpr i32 ZOOM_FIRST_SIZE = 50, ZOOM_LAST_SIZE = 15;
constexpr i32 VOICE_NAME_SIZE = 8;

i32 now() { return static_cast<i32>(Game_Time.load()); }

// Ticks of a duration in milliseconds: never negative, never past a turn
// of the clock's sign.
i32 ticks_of_ms(i64 ms) {
  if (ms <= 0) return 0;
  // Multiplied before it is divided, so short times keep their ticks: 1500 ms give 136500 / 1000 =
  // 136 ticks, and 10 ms give 0.
  i64 t = ms * 91 / 1000;
  return t > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<i32>(t);
}

i32 lerp(i32 from, i32 to, f64 t) {
  // The difference is taken in floating point, since two far apart i32 values would overflow. The
  // result is cut towards zero: from 50 to 15 at 0.75 gives 23.75, so 23.
  f64 v = static_cast<f64>(from) + (static_cast<f64>(to) - from) * t;
  return static_cast<i32>(std::trunc(v));
}

i32 degrees(i32 d) {
  i32 a = d;
  degrees_to_angle(&a);
  return a;
}

// Objects 0 and 1 are not accepted. The loops over objects also use this as their end condition,
// so it must turn false at the first number past the last object.
bool valid_object(i32 o) { return o >= 2 && o < static_cast<i32>(Nof_Universe_Object) && o < MAX_OBJECTS; }

void set_target(const i32 *p) {
  for (i32 k = 0; k < 3; k++) Scene_Camera_Target[k] = p[k];
}

// View 11 in window 10 over the briefing's frame, or the intro's wider
// strip, on a cleared screen (both display pages).
void prepare_briefing_view() {
  set_briefing_map_view();
  clear_window();
  for (i32 page = 0; page < 2; page++) {
    clear_screen();
    update_screen();
  }
}

void stop_following() {
  // Both flags go together: the first keeps move_camera from moving the target, the second is the
  // map's own.
  Briefing_Follow = 0;
  Map_Follow_Flag = 0;
}

// The player's ship goes into the mission (the game logic from its kind)
// and the script has ended.
void end_script() {
  reset_player_ship();
  // The dialog is not closed here; run_briefing_script does that at the end of the same pass.
  Briefing_Ended = 1;
}

// One pass over the open script, statement after statement.
class Script_Reader {
 public:
  // Interprets from the current token; true when a statement set a wait or
  // ended the script.
  void run() {
    // The caller has already read the first token. A statement normally stops on its own last
    // token and the loop steps past it; pending_ says that the current token belongs to the next
    // statement. In "camera_distance delay 500" the missing number leaves "delay" pending, and it
    // runs as a statement of its own.
    while (Token_Type != TOKEN_END_OF_FILE && Quit_Flag != 1) {
      statement_line_ = static_cast<i32>(Token_Line);
      const u32 keyword = Token_Type;
      pending_ = false;
      if (statement(keyword)) return;
      if (!pending_) next_token();
    }
  }

 private:
  // The token after a keyword, past an "=" when one may stand there.
  void argument(bool equal_allowed = true) {
    next_token();
    if (equal_allowed && Token_Type == TOKEN_EQUAL) next_token();
  }

  // An integer argument; false (the token left for the next statement)
  // when there is none.
  bool number(i64 *out, bool first = false) {
    // Only the first number of a statement may have an "=" before it, as in "camera_angle = 10
    // 20".
    if (first) argument();
    else next_token();
    if (Token_Type != TOKEN_INTEGER) {
      pending_ = true;
      return false;
    }
    *out = Token_Integer;
    return true;
  }
  bool numbers(i64 *out, i32 count) {
    // Callers act only when all numbers are there, so a statement cut short changes nothing: after
    // "camera_look_at 1 2 exit" the camera stays and "exit" is run.
    for (i32 k = 0; k < count; k++)
      if (!number(&out[k], k == 0)) return false;
    return true;
  }
  // Limits instead of wrapping, evenly on both sides, so the result can be negated without
  // overflow.
  static i32 to_i32(i64 v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<i32>(v); }

  // The object a statement names ("name" n); -1 when it names none, the
  // statement's message shown or logged. label names the camera and
  // pointer statements' messages; with no label the plain ones are used.
  i32 object(const char *label, bool include_off, bool first = true) {
    // For pointer_zoom an "=" is not skipped and counts as a missing name.
    if (first) argument(label == nullptr || strcmp(label, "pointer_zoom") != 0);
    else next_token();
    // The keyword's line is reported, as the arguments may stand on later lines.
    const long line = statement_line_;
    if (Token_Type != TOKEN_STRING) {
      pending_ = true;
      if (label) status_error_message("Error at line %ld %s string not found...", line, label);
      else status_error_message("Error at line %ld string not found...", line);
      return -1;
    }
    // Token_String belongs to the current token, so the name is copied before the number is read.
    char name[TOKEN_TEXT_SIZE];
    snprintf(name, sizeof name, "%s", Token_String);
    next_token();
    if (Token_Type != TOKEN_INTEGER) {
      pending_ = true;
      if (label) status_error_message("Error at line %ld %s '%s' %ld not found...", line, label, name, 0L);
      else log_message("Error at line %ld object '%s' %ld not found...", line, name, 0L);
      return -1;
    }
    const i64 n = Token_Integer;
    // The number is there but unusable, so pending_ stays false and the reader passes over it.
    // Without a label the same range test is made below, and ends in the "not found" message.
    if (label && (n < 1 || n >= Nof_Universe_Object)) {
      status_error_message("Error at line %ld %s %ld out of range...", line, label, (long)n);
      return -1;
    }
    // The range is tested on the 64-bit number; after the cast a huge one could look like a small
    // valid one.
    i32 o = n >= 1 && n < Nof_Universe_Object ? find_object_by_name(name, static_cast<i32>(n), include_off ? 1 : 0) : -1;
    if (!valid_object(o)) {
      if (label) status_error_message("Error at line %ld %s '%s' %ld not found...", line, label, name, (long)n);
      else log_message("Error at line %ld object '%s' %ld not found...", line, name, (long)n);
      return -1;
    }
    return o;
  }

  // A voice's name of at most 8 characters, or an empty name with the
  // message.
  bool voice_name(char *out) {
    // A string that is too long is passed over, while any other token is left for the next
    // statement. The name gets the language folder in front, and out must hold 64 bytes.
    argument();
    if (Token_Type != TOKEN_STRING || strlen(Token_String) > VOICE_NAME_SIZE) {
      const char *shown = Token_Type == TOKEN_STRING ? Token_String : Token_Text;
      status_error_message("Error at line %ld voice string '%s' ...", (long)statement_line_, shown);
      if (Token_Type != TOKEN_STRING) pending_ = true;
      return false;
    }
    snprintf(out, 64, "%s%s", Language_Folder, Token_String);
    return true;
  }

  void place_camera_on(i32 o, bool follow) {
    Briefing_Follow = follow ? 1 : 0;
    Briefing_Follow_Object = follow ? o : 0;
    Map_Follow_Flag = follow ? 1 : 0;
    Map_Follow_Object = follow ? static_cast<u32>(o) : 0;
    for (i32 k = 0; k < 3; k++) Briefing_Start_Target[k] = Briefing_End_Target[k] = Object_Position[o][k];
    // Ends the run of passes that briefing_idle makes before its first frame.
    Briefing_Camera_Placed = 1;
  }

  static void orders_of_a_scene_unit(i32 o) {
    Object_Combat_Mode[o] = 1;
    Object_Acceptable_Damage[o] = 100;
    Object_Strategy[o] = STRATEGY_STAY;
  }

  // The statement of the keyword; true when it waits or ends the script.
  bool statement(u32 keyword) {
    i64 v[3];
    switch (keyword) {
      case KW_CAMERA_LOOK_AT:
        // The numbers are read first, so a damaged statement does not break off following an
        // object.
        if (!numbers(v, 3)) return false;
        stop_following();
        for (i32 k = 0; k < 3; k++)
          Scene_Camera_Target[k] = Briefing_Start_Target[k] = Briefing_End_Target[k] = to_i32(v[k]);
        Briefing_Camera_Placed = 1;
        return false;
      case KW_CAMERA_LOOK_AT_OBJECT:
      case KW_CAMERA_FOLLOW_OBJECT: {
        i32 o = object("camera_look_at_object", false);
        if (o >= 0) place_camera_on(o, keyword == KW_CAMERA_FOLLOW_OBJECT);
        return false;
      }
      case KW_CAMERA_ANGLE:
        if (!numbers(v, 2)) return false;
        // Live, start and end angle are set alike, so a later move holds this angle unless
        // next_camera_angle names another.
        Scene_Camera_Pitch = Briefing_Start_Pitch = Briefing_End_Pitch = degrees(to_i32(v[0]));
        Scene_Camera_Heading = Briefing_Start_Heading = Briefing_End_Heading = degrees(to_i32(v[1]));
        return false;
      case KW_CAMERA_DISTANCE:
        if (!number(v, true)) return false;
        Scene_Camera_Range = Briefing_Start_Range = Briefing_End_Range = to_i32(v[0]);
        return false;
      case KW_CAMERA_TURN:
        if (!numbers(v, 2)) return false;
        Briefing_Turn[0] = to_i32(v[0]);
        Briefing_Turn[1] = to_i32(v[1]);
        return false;
      case KW_NEXT_CAMERA_LOOK_AT:
        if (!numbers(v, 3)) return false;
        stop_following();
        for (i32 k = 0; k < 3; k++) Briefing_End_Target[k] = to_i32(v[k]);
        return false;
      case KW_NEXT_CAMERA_LOOK_AT_OBJECT: {
        i32 o = object("camera_look_at_object", false);
        if (o < 0) return false;
        stop_following();
        for (i32 k = 0; k < 3; k++) Briefing_End_Target[k] = Object_Position[o][k];
        return false;
      }
      case KW_NEXT_CAMERA_ANGLE:
        if (!numbers(v, 2)) return false;
        Briefing_End_Pitch = degrees(to_i32(v[0]));
        Briefing_End_Heading = degrees(to_i32(v[1]));
        // A turn still running would override the end angles in move_camera and write its own over
        // them.
        Briefing_Turn[0] = Briefing_Turn[1] = 0;
        return false;
      case KW_NEXT_CAMERA_DISTANCE:
        if (!number(v, true)) return false;
        Briefing_End_Range = to_i32(v[0]);
        return false;
      case KW_NEXT_CAMERA_MOVE_TIME:
        if (!number(v, true)) return false;
        // The move starts from where the camera is now, wherever the last statements or a turn
        // left it. As this statement also waits, the next_camera statements that give the end
        // values must come before it.
        for (i32 k = 0; k < 3; k++) Briefing_Start_Target[k] = Scene_Camera_Target[k];
        Briefing_Start_Pitch = Scene_Camera_Pitch;
        Briefing_Start_Heading = Scene_Camera_Heading;
        Briefing_Start_Range = Scene_Camera_Range;
        Briefing_Move_Start = now();
        Briefing_Move_End = Briefing_Move_Start + ticks_of_ms(v[0]);
        Briefing_Camera_Moving = 1;
        Briefing_Wait = 2;
        return true;
      case KW_NEXT_CAMERA_WAIT:
        // With no move under way the end time is already past, so the next pass sets the camera
        // straight on its end values: a cut instead of a move.
        Briefing_Wait = 2;
        return true;
      case KW_VOICE:
      case KW_VOICE_WAIT: {
        char name[64];
        if (!voice_name(name)) return false;
        // Plain voice lets the script run on while the sound plays; voice_wait holds it until the
        // slot falls silent.
        Briefing_Voice_Slot = play_named_sound(name, 2000, 127, 0, 0, 0);
        if (keyword == KW_VOICE) return false;
        Briefing_Wait = 3;
        return true;
      }
      case KW_LONG_VOICE_WAIT: {
        char name[64];
        if (!voice_name(name)) return false;
        Briefing_Voice_Slot = load_long_voice(name);
        // A negative slot means nothing was loaded. The wait is set all the same, and
        // still_waiting ends it on the next pass.
        if (Briefing_Voice_Slot >= 0) play_sound(Briefing_Voice_Slot, 2000, 127, 0, 0, 0);
        Briefing_Wait = 3;
        return true;
      }
      case KW_DELAY:
        if (!number(v, true)) return false;
        Briefing_Wait_Until = now() + ticks_of_ms(v[0]);
        Briefing_Wait = 1;
        return true;
      case KW_POINTER_ZOOM: {
        i32 o = object("pointer_zoom", false);
        if (o < 0) return false;
        Briefing_Zoom = 1;
        Briefing_Zoom_Object = o;
        Briefing_Zoom_Start = now();
        Briefing_Zoom_End = Briefing_Zoom_Start + ZOOM_TICKS;
        Briefing_Zoom_Start_Size = Briefing_Zoom_Size = ZOOM_FIRST_SIZE;
        Briefing_Zoom_Final_Size = ZOOM_LAST_SIZE;
        play_sound(Click_Sound, 2000, 127, 0, 0, 0);
        // The wait is counted from the same moment as the zoom and is 22 ticks longer.
        Briefing_Wait_Until = now() + ZOOM_WAIT_TICKS;
        Briefing_Wait = 1;
        return true;
      }
      case KW_PAUSE_GAME:
        if (!number(v, true)) return false;
        Paused = v[0] < 0 ? 0 : v[0] > 1 ? 1 : static_cast<i32>(v[0]);
        return false;
      case KW_CLEAR_ALL_UNIT:
        if (!number(v, true)) return false;
        // Only the root units of the fleet are looked for; their parts go with them in
        // deactivate_object_tree. The fleet is compared in 64 bits, so a number out of range
        // matches nothing.
        for (i32 o = static_cast<i32>(First_System_Object); valid_object(o); o++)
          if (Object_Active[o] == 1 && is_root_unit(o) && Object_Fleet_No[o] == v[0]) deactivate_object_tree(o);
        return false;
      case KW_CREATE_UNIT: {
        if (!numbers(v, 2)) return false;
        // A fleet out of range or a second number outside 0 to 9 makes no unit and gives no
        // message.
        if (v[0] < 0 || v[0] >= NOF_FLEETS || v[1] < 0 || v[1] > 9) return false;
        i32 o = create_unit_now(static_cast<i32>(v[0]), static_cast<i32>(v[1]));
        if (!valid_object(o)) {
          status_error_message("Error at line %ld could not create unit", (long)statement_line_);
          return false;
        }
        orders_of_a_scene_unit(o);
        // Energy and maximum are set together, so the unit stands at full energy.
        Object_Energy[o] = Object_Max_Energy[o] = 1000000;
        return false;
      }
      case KW_TRANSLATE_OBJECT: {
        i32 o = object(nullptr, false);
        if (o < 0 || !numbers_after(v, 3)) return false;
        const i32 p[3] = {to_i32(v[0]), to_i32(v[1]), to_i32(v[2])};
        memcpy(Write_Position[o], p, sizeof p);
        // The previous position moves along, so the two do not differ by the length of the jump.
        memcpy(Object_Previous_Position[o], p, sizeof p);
        orders_of_a_scene_unit(o);
        return false;
      }
      case KW_SET_OBJECT_ACTIVE: {
        // Objects that are off are searched too, or none could be switched on by name. A value
        // other than 1 switches off.
        i32 o = object(nullptr, true);
        if (o < 0 || !numbers_after(v, 1)) return false;
        if (v[0] == 1) activate_object_tree(o);
        else deactivate_object_tree(o);
        return false;
      }
      case KW_SET_OBJECT_ENERGY: {
        i32 o = object(nullptr, false);
        if (o < 0 || !numbers_after(v, 1)) return false;
        Object_Energy[o] = Object_Max_Energy[o] = to_i32(v[0]);
        return false;
      }
      case KW_FORCE_OBJECT_WEAPON: {
        i32 o = object(nullptr, false);
        if (o < 0) return false;
        next_token();
        // The token's number is a keyword only below NOF_KEYWORD, so that is tested before the
        // tables are asked. The way goes from keyword to object type to weapon kind, and kinds 1
        // to 24 are accepted.
        i32 type = Token_Type < static_cast<u32>(NOF_KEYWORD) ? keyword_to_object_type(static_cast<i32>(Token_Type))
                                                               : NO_OBJECT_TYPE;
        i32 kind = type >= 0 && type < NOF_OBJECT_TYPES ? type_to_weapon_kind(type) : 0;
        if (kind >= 1 && kind <= 24) select_ship_weapon(o, kind);
        else pending_ = true;   // no weapon: read as what it is
        return false;
      }
      case KW_ORDER_ATTACK: {
        i32 o = object(nullptr, false);
        if (o < 0) return false;
        // The second object follows the first directly, without "=". If it is missing, no order is
        // given to the first.
        i32 target = object(nullptr, false, false);
        if (target < 0) return false;
        order_unit_attack(target, o);
        Object_Combat_Mode[o] = 3;
        Object_Acceptable_Damage[o] = 100;
        return false;
      }
      case KW_ORDER_GO_THERE: {
        i32 o = object(nullptr, false);
        if (o < 0 || !numbers_after(v, 3)) return false;
        i32 p[3] = {to_i32(v[0]), to_i32(v[1]), to_i32(v[2])};
        memcpy(Object_Destination[o], p, sizeof p);
        order_unit_go_to(o, p);
        Object_Combat_Mode[o] = 1;
        Object_Acceptable_Damage[o] = 100;
        return false;
      }
      case KW_DESTROY_OBJECT: {
        i32 o = object(nullptr, false);
        if (o >= 0) explode_object(o);
        return false;
      }
      case KW_EXIT:
        end_script();
        return true;
      case KW_MISSION_TITLE:
        // The title is only checked for its length here. The one shown on the screen comes from
        // the Mission table.
        argument();
        if (Token_Type != TOKEN_STRING || strlen(Token_String) > 30) {
          const long length = Token_Type == TOKEN_STRING ? (long)strlen(Token_String)
                                                         : (long)strnlen(Token_Text, TOKEN_TEXT_SIZE);
          status_error_message("Error on mission%ld title string type=%ld size=%ld ...", (long)current_mission_no(),
                               (long)Token_Type, length);
          if (Token_Type != TOKEN_STRING) pending_ = true;
        }
        return false;
      case KW_MISSION_TYPE:
        if (!number(v, true)) return false;
        return false;
      case KW_LINES:
        argument();
        while (Token_Type == TOKEN_STRING) next_token();
        // The loop has stopped on the first token that is no string, which already belongs to the
        // next statement.
        pending_ = true;
        return false;
      case KW_LEGEND:
      case KW_IMAGE:
        argument();
        return false;
      default:
        // Anything else (the unbuilt orders, a stray number) on its own.
        return false;
    }
  }

  // Integers that follow an object's reference.
  bool numbers_after(i64 *out, i32 count) {
    // Unlike numbers, no "=" is accepted here, because the object's name was the first argument.
    for (i32 k = 0; k < count; k++)
      if (!number(&out[k])) return false;
    return true;
  }

  i32 statement_line_ = 0;
  bool pending_ = false;
};

// Steps 1 to 3: the camera move and turn, then the camera placed.
void move_camera() {
  f64 t = 1.0;
  if (Briefing_Camera_Moving == 1) {
    t = briefing_move_progress(Briefing_Move_Start, Briefing_Move_End, now());
    // While an object is followed, the move changes angles and distance but leaves the target
    // alone.
    if (Briefing_Follow == 0)
      for (i32 k = 0; k < 3; k++)
        if (Scene_Camera_Target[k] != Briefing_End_Target[k])
          Scene_Camera_Target[k] = lerp(Briefing_Start_Target[k], Briefing_End_Target[k], t);
  }
  if (Briefing_Turn[0] == 0 && Briefing_Turn[1] == 0) {
    if (Briefing_Camera_Moving == 1) {
      if (Scene_Camera_Pitch != Briefing_End_Pitch) Scene_Camera_Pitch = lerp(Briefing_Start_Pitch, Briefing_End_Pitch, t);
      // The heading runs through the numbers in between and not by the shorter way round: from
      // 16000 to 400 it goes down past 8000.
      if (Scene_Camera_Heading != Briefing_End_Heading)
        Scene_Camera_Heading = lerp(Briefing_Start_Heading, Briefing_End_Heading, t);
    }
  } else {
    // The mask wraps at a full turn in both directions: 16380 + 10 gives 6, and 4 - 10 gives
    // 16378.
    Scene_Camera_Pitch = static_cast<i32>((static_cast<i64>(Scene_Camera_Pitch) + Briefing_Turn[0]) & ANGLE_MASK);
    Scene_Camera_Heading = static_cast<i32>((static_cast<i64>(Scene_Camera_Heading) + Briefing_Turn[1]) & ANGLE_MASK);
    // The end angles follow the turn; otherwise the end of a wait for the move would throw the
    // camera back to the old ones.
    Briefing_End_Pitch = Scene_Camera_Pitch;
    Briefing_End_Heading = Scene_Camera_Heading;
  }
  if (Briefing_Camera_Moving == 1 && Scene_Camera_Range != Briefing_End_Range)
    Scene_Camera_Range = lerp(Briefing_Start_Range, Briefing_End_Range, t);
  set_far_camera_distance(Scene_Camera_Range);
  change_view_coord(0, 0, 0);
}

// Step 4: the shrinking frame round the pointed object.
void draw_pointer_zoom() {
  if (Briefing_Zoom != 1) return;
  const f64 t = briefing_move_progress(Briefing_Zoom_Start, Briefing_Zoom_End, now());
  Briefing_Zoom_Size = lerp(Briefing_Zoom_Start_Size, Briefing_Zoom_Final_Size, t);
  const i32 o = Briefing_Zoom_Object;
  i32 x = 0, y = 0;
  // An object that cannot be projected gets no frame, but the size goes on shrinking, so the zoom
  // still ends.
  if (valid_object(o) && project_point(Object_Position[o], &x, &y)) {
    const i32 s = Briefing_Zoom_Size;
    draw_rounded_rectangle(Palette_Pixel[50], x - s, y - s, x + s, y + s);
  }
  // The size is cut to a whole number, so it reaches 15 a little early: with the slowing progress
  // at tick 114 of 136. The last size is drawn once before the zoom is switched off.
  if (Briefing_Zoom_Size <= Briefing_Zoom_Final_Size) Briefing_Zoom = 0;
}

// Step 5: true while a wait goes on.
bool still_waiting() {
  const i32 t = now();
  switch (Briefing_Wait) {
    case 0: return false;
    case 1:
      if (t - Briefing_Wait_Until < 0) return true;
      break;
    case 2:
      if (t - Briefing_Move_End < 0) return true;
      // The last pass of a move seldom falls on its final tick, so the camera is put exactly on
      // the end values here.
      Briefing_Camera_Moving = 0;
      set_target(Briefing_End_Target);
      Scene_Camera_Pitch = Briefing_End_Pitch;
      Scene_Camera_Heading = Briefing_End_Heading;
      Scene_Camera_Range = Briefing_End_Range;
      break;
    case 3:
      // A negative slot, from a voice that did not load, counts as finished; the script would
      // otherwise hang on it.
      if (Briefing_Voice_Slot >= 0 && is_sound_playing(Briefing_Voice_Slot)) return true;
      break;
    default: break;
  }
  Briefing_Wait = 0;
  return false;
}
}  // namespace

// The part of a move done, from 0 to 1, fast at first and slowing towards the end: halfway through
// the time it is 1 - 0.5 * 0.5 = 0.75. A move without length is complete at once, which also
// avoids a division by zero, and a time before the start gives 0.
f64 briefing_move_progress(i32 start, i32 end, i32 at) {
  if (at - end >= 0 || end - start <= 0) return 1.0;
  f64 f = static_cast<f64>(at - start) / static_cast<f64>(end - start);
  if (f < 0) f = 0;
  return 1.0 - (1.0 - f) * (1.0 - f);
}

// Used for the first start and for the replay button. Only script, camera and sounds start again:
// the world is not reloaded, so what the script did to objects before stays. State 26 is the one
// the intros run in; there the attackable objects that are no units are switched on as well.
void begin_briefing() {
  if (Background_Loop_State.load() == 26)
    for (i32 o = static_cast<i32>(First_System_Object); valid_object(o); o++)
      if (!is_unit(o) && object_is_attackable(o)) activate_object_tree(o);
  prepare_briefing_view();
  reset_briefing_state();
}

void reset_briefing_state() {
  Briefing_Resume_Line = 1;
  Briefing_Wait = Briefing_Wait_Until = 0;
  Briefing_Camera_Placed = 0;
  Briefing_Voice_Slot = 0;
  Briefing_Camera_Moving = 0;
  Briefing_Move_Start = Briefing_Move_End = 0;
  Briefing_Follow = Briefing_Follow_Object = 0;
  Map_Follow_Flag = 0;
  Map_Follow_Object = 0;
  Briefing_Turn[0] = Briefing_Turn[1] = 0;
  Briefing_Zoom = Briefing_Zoom_Object = Briefing_Zoom_Start = Briefing_Zoom_End = 0;
  Briefing_Zoom_Start_Size = Briefing_Zoom_Size = Briefing_Zoom_Final_Size = 0;
  // The result stays: the replay button starts the script again.
  Briefing_Ended = 0;
  for (i32 k = 0; k < 3; k++) Scene_Camera_Target[k] = Briefing_Start_Target[k] = Briefing_End_Target[k] = 0;
  Scene_Camera_Pitch = Briefing_Start_Pitch = Briefing_End_Pitch = 0;
  Scene_Camera_Heading = Briefing_Start_Heading = Briefing_End_Heading = 0;
  Scene_Camera_Range = Briefing_Start_Range = Briefing_End_Range = 0;
  stop_all_sounds();
}

// Camera and pointer frame come before the wait test, because they must go on moving while the
// script waits.
void run_briefing_script() {
  move_camera();
  draw_pointer_zoom();
  if (still_waiting()) {
    if (Briefing_Ended == 1) close_dialog();
    return;
  }
  if (Briefing_Ended != 1) {
    FILE *file = open_data_file(Briefing_Script_Name, "rb");
    if (!file) {
      report_open_error(Briefing_Script_Name);
      // A script that cannot be opened ends the screen as an exit statement would, and is not
      // tried again on later passes.
      end_script();
    } else {
      open_definition_file(file);
      rewind_definition_file();
      // The lines already run are passed over as lines, not read as tokens
      // again: a damaged one is reported once, when it runs, not on every
      // run after it.
      while (!Token_End_Of_File && static_cast<i32>(Definition_File.Line) < Briefing_Resume_Line) skip_line();
      next_token();
      while (Token_Type != TOKEN_END_OF_FILE && static_cast<i32>(Token_Line) < Briefing_Resume_Line) next_token();
      // Reaching the end of the file does not end the script; only exit does. Without one the last
      // view stays until the player leaves by key or button.
      Script_Reader().run();
      Briefing_Resume_Line = static_cast<i32>(Token_Line) + 1;
      fclose(file);
    }
  }
  if (Briefing_Ended == 1) close_dialog();
}

// Enter (13) and space (32) close the screen and keep its result; Escape (27) sets 0, like the
// third button. The return value 1 says that the key was used.
i32 briefing_key(i32 key) {
  if (key != 13 && key != 32 && key != 27) return 0;
  if (key == 27) Briefing_Result = 0;
  close_dialog();
  return 1;
}

namespace {
// The replay button: the script from its start.
void replay_briefing(i32) { begin_briefing(); }

void log_universe_counts(i32 step) {
  log_message("%ld: play intro Object %ld Coord %ld Poly %ld ", (long)step, (long)Nof_Universe_Object,
              (long)Nof_Universe_Coordinate, (long)Nof_Universe_Face);
}

void play_intro_in_state_26(const char *name) {
  // The state must already be 26 when begin_briefing tests it, and the caller's state is put back
  // afterwards.
  const i32 saved = Background_Loop_State.load();
  Background_Loop_State = 26;
  play_intro(name);
  Background_Loop_State = saved;
}
}  // namespace

void briefing_idle() {
  // The script runs ahead until it has placed the camera, so the first picture is not taken from
  // the zeroed one. The limit of 100 passes lets a script that places none, or waits first, still
  // reach the screen.
  for (i32 runs = 0; Briefing_Camera_Placed == 0 && Quit_Flag != 1 && runs < 100 && Briefing_Ended != 1; runs++)
    run_briefing_script();
  game_frame();
  // The window is filled before the script pass, which draws the pointer frame into it; filling
  // later would wipe the frame out.
  draw_rectangle(0, Selected_Window.X, Selected_Window.Y, Selected_Window.X + Selected_Window.Width - 1,
                 Selected_Window.Y + Selected_Window.Height - 1);
  run_briefing_script();
  process_windows();
  draw_screen_overlays();
  show_mouse_pointer(Briefing_With_Buttons == 1 ? 1 : 0);
}

i32 briefing_screen(const char *name, i32 with_buttons) {
  Briefing_With_Buttons = with_buttons == 1 ? 1 : 0;
  snprintf(Briefing_Script_Name, sizeof Briefing_Script_Name, "%s", name ? name : "");
  begin_briefing();
  // reset_briefing_state leaves the result alone, so it is set once here and a replay does not
  // change it.
  Briefing_Result = 1;
  Paused = 1;
  // One round is one dialog. The replay button ends none of the loop's conditions, so the screen
  // is built again and the script, reset by the button, plays from its start.
  do {
    clear_screen();
    begin_dialog(Briefing_With_Buttons == 1 ? "BRIEFING" : nullptr);
    set_overview_camera(1);
    prepare_briefing_view();
    if (Briefing_With_Buttons == 0) set_window_color(0);
    if (Briefing_With_Buttons == 1) {
      draw_line(Palette_Pixel[50], 42, 62, 598, 62);
      set_normal_text_colors();
      print_text_at_pixel(47, 45, Mission[current_mission_no()].Title[current_campaign_race()]);
    }
    set_menu_font();
    set_font_additive(6);
    set_normal_text_colors();
    if (Briefing_With_Buttons == 1) {
      show_mouse_pointer(1);
      // Fields with -2 and -3 have no function of their own; their number comes back from
      // run_dialog and is told apart below.
      create_area_field(88, 426, 204, 464, 0, Game_Message(1670), replay_briefing, field_hover_sound, 0, 1, 1);
      create_area_field(258, 426, 380, 464, -2, Game_Message(21), nullptr, field_hover_sound, 0, 1, 1);
      create_area_field(432, 426, 552, 464, -3, Game_Message(22), nullptr, field_hover_sound, 0, 1, 1);
    } else {
      // A click anywhere ends an intro.
      show_mouse_pointer(0);
      create_area_field(0, 0, Graphic_Max_X, Graphic_Max_Y, -3, "", nullptr, nullptr, 0, 0, 0);
    }
    set_label_text_colors();
    for (i32 page = 0; page < 2; page++) update_screen();
    set_dialog_key_hook(briefing_key);
    Briefing_On_Screen = 1;
    const i32 result = run_dialog(briefing_idle);
    Briefing_On_Screen = 0;
    // The hook acts on the briefing's result and closes the current dialog, so it must not stay
    // set for other dialogs.
    set_dialog_key_hook(nullptr);
    if (result == -3) {
      Briefing_Result = 0;
    } else if (result == -2 || result == -1) {
      // A player who goes on before the script's exit statement has not had the ship reset by
      // end_script, so it is done here. Closing an intro this way gives 0.
      if (Briefing_With_Buttons == 1) reset_player_ship();
      else Briefing_Result = 0;
      Briefing_Ended = 1;
    }
    // Any other result is the replay button's: the script starts again.
  } while (Briefing_Ended != 1 && Briefing_Result == 1 && Quit_Flag != 1);
  // The player may leave in the middle of a voice.
  stop_all_sounds();
  set_overview_camera(0);
  show_mouse_pointer(1);
  // The pause is lifted whatever it was before the screen opened, and also when the script set it
  // with pause_game.
  Paused = 0;
  return Briefing_Result;
}

bool prepare_intro_world(const char *name) {
  log_universe_counts(1);
  leave_menus_for_game();
  log_universe_counts(2);
  set_low_sound_latency(0);
  load_mission_world(name);
  // Put back before the test for a failed load below, so both ways out leave the latency at 1.
  set_low_sound_latency(1);
  music_stop(0);
  set_music_volume(38);
  music_load(Music_Table[0]);
  if (World_Loaded != 1 || Quit_Flag == 1) return false;
  Player_Object = 0;
  load_unit_definitions(0);
  build_race_unit_tables();
  setup_mission_fleets(1);
  log_universe_counts(3);
  set_up_universe();
  start_game(1);
  place_start_camera();
  log_universe_counts(4);
  show_map_grid(0);
  // The music was loaded earlier but starts only when the world and its fleets are set up; a
  // failed load returns before this.
  music_start_continuous(0);
  return true;
}

void play_intro(const char *name) {
  if (!prepare_intro_world(name)) return;
  // The script is named after the world's file name alone.
  std::string base = name;
  // Both kinds of slash are accepted, and the name is cut at its first dot: "worlds\gintro0.wor"
  // leads to "maps\gintro0.bri".
  size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  char script[300];
  snprintf(script, sizeof script, "maps\\%s.bri", base.c_str());
  briefing_screen(script, 0);
}

void play_campaign_intro() {
  char name[24];
  snprintf(name, sizeof name, "cintro%ld", (long)current_campaign_race());
  play_intro_in_state_26(name);
}

void play_game_intro() {
  // The shortcut skips every start-up screen, the intro too.
  if (world_shortcut_requested()) return;
  play_intro_in_state_26("gintro0");
}
