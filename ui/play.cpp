// The user interface's services to a running mission: which screen is
// shown, the views, the pause, the mission clock and the ship's weapon.
#include <cstdio>

#include "core/report.h"
#include "fleet/units.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "core/objtypes.h"
#include "game/flight.h"
#include "game/missions.h"
#include "game/predicates.h"
#include "graphics/library.h"
#include "game/weapons.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/neighbours.h"
#include "ui/menus.h"
#include "ui/pilot.h"
#include "ui/dialog.h"
#include "ui/briefing.h"
#include "ui/services.h"
#include "fleet/groups.h"
#include "world/objects.h"

namespace {
// Decides which screen counts as the running game, picks the view, handles pause and resume,
// counts mission time, keeps each ship's weapon figures and books kills. The view functions share
// Current_View, which also decides the hearing range. The weapon selectors only write a ship's
// weapon and slot; load_ship_weapon then turns that pair into the cone, range, delay and speed
// fields, so those follow a change only once it has run. Kills are booked in the fleets first, and
// the local player's score is copied from there.
bool has_target() {
  i32 ship = player_ship_live();
  return ship && Object_Target[ship] != 0;
}

// Object 0 passes this test. The functions that take an object number return without effect when
// it fails.
bool object_in_table(i32 o) { return o >= 0 && o < MAX_OBJECTS; }

// The unit type of an object, within the unit tables.
i32 unit_type_of(i32 o) { return Object_Unit_Type[o] < NOF_UNIT_TYPES ? Object_Unit_Type[o] : 0; }

// The time stamp and the sound belong to the player's own ship; the weapon figures are loaded for
// whichever ship changed.
void weapon_changed(i32 o) {
  if (static_cast<u32>(o) == Player_Object) {
    Last_Weapon_Change_Time = static_cast<i32>(Game_Time.load(std::memory_order_relaxed));
    play_named_sound("but36", 2000, 127, 0, 0, 0);
  }
  load_ship_weapon(o);
}
}  // namespace

// A menu dialog over a running game owns the screen, but the play styles'
// own dialogs do not: they must not silence voices and order requests.
i32 is_game_screen_active() {
  // These cases answer before the pause is looked at, so they count as the game screen even while
  // Paused is set.
  if (GamLogic == 7 || GamLogic == 8 || Briefing_On_Screen == 1) return 1;
  if (Net_Game_State != 3 || Paused) return 0;
  // The whole chain of tests is the condition of the ?:. A running dialog therefore still gives 1
  // when either style flag is 1.
  return Dialog_Running == 0 || Binocular_Style_Active == 1 || Command_Style_Active == 1 ? 1 : 0;
}

i32 is_space_view_active() { return is_game_screen_active() && Current_View != 10 && Current_View != 11 ? 1 : 0; }

// Writes Current_View directly, so unlike SELECT_VIEW it neither asks for a redraw nor touches the
// pilot's start view.
void select_start_view() { Current_View = Pilot.Game_Style == 3 || current_mission_type() == 1 ? 3 : 10; }

void begin_play_state() {
  Background_Loop_State = 28;
  select_start_view();
}

// Pause_Time and paused_by keep the values of the last pause.
void clear_pause() {
  Paused = 0;
  Redraw_All = 1;
}

u32 Pause_Time = 0;
u32 paused_by = 0;

void pause_game() {
  Paused = 1;
  Pause_Time = static_cast<u32>(Game_Time.load());
  paused_by = Local_Player;
}

void debug_stub_address(const void *) {}

// The pause ends in every case; the return to the menu follows only in loop state 28 and outside
// stage 20.
void resume_game() {
  clear_pause();
  if (Background_Loop_State.load() != 28 || MultiplayerStage == 20) return;
  leave_game_to_menu();
  Current_View = Menu_Saved_View;
  u32 ship = Player_Object;
  // The saved view is kept only while the player's ship is in the table and active. The range test
  // must come first because it guards the array read.
  if (ship >= static_cast<u32>(MAX_OBJECTS) || Object_Active[ship] == 0) select_start_view();
}

void reset_mission_time() {
  Mission_Minutes = 0;
  Mission_Seconds_Count = 0;
}

// Each counted call is one second: at 59 the next call sets the seconds to 0 and adds a minute.
void count_mission_time() {
  if (MultiplayerStage != 19 || !is_mission_in_play()) return;
  if (GamLogic == 1) tick_lap_clock();
  if (++Mission_Seconds_Count >= 60) {
    Mission_Seconds_Count = 0;
    // The minutes stop at 30000 while the seconds go on cycling.
    if (Mission_Minutes < 30000) Mission_Minutes++;
  }
}

// A zero or negative whole gives 0 instead of a division; 3 of 4 gives 75.
float percent(float a, float b) { return b > 0 ? a * 100 / b : 0; }

// Requests 0, 1, 3 and 9 may be rewritten from the current view, the target and GamLogic; other
// numbers are used as given.
void SELECT_VIEW(i32 r) {
  i32 c = Current_View;
  i32 fallback = GamLogic == 4 || GamLogic == 6 ? 5 : 3;
  log_message("SELECT_VIEW( %ld )", (long)r);
  log_message("BEFORE Current_View = %ld ", (long)c);
  i32 v = r;
  // In these stages the request is taken literally, even 0 and 1.
  if (!(GamLogic == 5 && MisLogicStg >= 6 && MisLogicStg <= 9)) {
    // Requests 0 and 1 from views they do not name: the maps stay, any
    // other view becomes the fallback.
    if (r == 1) {
      // Request 1 steps onward: from 3 through 7, then 9 if there is a target, then the fallback.
      // Without a target, 7 goes straight to the fallback.
      if (c >= 2 && c <= 6) v = c + 1;
      else if (c == 8) v = 9;
      else if (c == 7) v = has_target() ? 9 : fallback;
      else v = fallback;
    } else if (r == 0) {
      // Request 0 keeps the present view, but view 9 is given up once its target is gone.
      if ((c >= 2 && c <= 8) || c == 10 || c == 11) v = c;
      else if (c == 9) v = has_target() ? 9 : fallback;
      else v = fallback;
    } else if (r == 3) {
      v = fallback;
    } else if (r == 9 && !has_target()) {
      v = c;
    }
  }
  Current_View = v;
  // The pilot file keeps only a flight view: any other value there would
  // make the next load refuse the whole profile.
  if (v >= 3 && v <= 9) Pilot.Start_View = static_cast<u32>(v);
  Redraw_All = 1;
  // Must follow the assignment of Current_View, which is_space_view_active reads.
  Sound_Hearing_Range = is_space_view_active() ? Setup[SETUP_SPACE_HEARING_RANGE] : Setup[SETUP_MAP_HEARING_RANGE];
  // Has to stay behind the stage test above: with stage 7 already set to 4, the request would be
  // rewritten.
  if (MisLogicStg == 7) MisLogicStg = 4;
  log_message("AFTER Current_View = %ld ", (long)Current_View);
}

// Copies the figures of the ship's weapon and slot into its working fields and restarts its launch
// counter. A weapon or slot number beyond the tables is read as 0.
void load_ship_weapon(i32 o) {
  if (!object_in_table(o)) return;
  i32 w = Object_Weapon[o] < NOF_WEAPON_KINDS ? Object_Weapon[o] : 0;
  i32 s = Object_Weapon_Slot[o] < MAX_UNIT_WEAPONS ? Object_Weapon_Slot[o] : 0;
  Object_Launch_Counter[o] = 0;
  // The cast makes large unsigned values negative, so 65535 reads as -1 and is caught by the check
  // below.
  i32 cone = static_cast<i16>(Weapon_Firing_Cone[w]);
  i32 param = static_cast<i16>(Weapon_Param[w]);
  i32 range = Object_Weapon_Range[o][s], delay = Object_Weapon_Delay[o][s], speed = Object_Weapon_Speed[o][s];
  if (param < 0 || cone < 0 || delay < 0 || speed < 0 || range < 1) {
    // Weapon 0 takes the default figures silently; other weapons are logged first.
    if (w != 0)
      log_message("Error:ship %ld weapon %ld, Unit%ld, Ra%ld Pre%ld Del%ld Spd%ld Ene%ld ", (long)o, (long)w,
                 (long)Object_Unit_Type[o], (long)range, (long)cone, (long)delay, (long)speed, (long)param);
    param = 0;
    range = 10000;
    cone = 400;
    delay = 45;
    speed = 500;
  }
  Object_Firing_Cone[o] = cone;
  Object_Weapon_Param[o] = param;
  Object_Range[o] = range;
  Object_Reload_Delay[o] = delay;
  Object_Shot_Speed[o] = speed;
  if (w != 0) {
    i32 n = get_nof_launch(o);
    i32 total = static_cast<i32>(Unit_Definition.Nof_Launch[unit_type_of(o)][s]);
    // The delay is shared out by the part of the launchers that fires at once: delay 60 with 1 of
    // 4 gives 15. The test also keeps total above 0 for the division, and the 64-bit product
    // cannot overflow.
    if (n > 0 && total >= n)
      Object_Reload_Delay[o] = static_cast<i32>(static_cast<i64>(delay) * n / total);
    else
      status_line_message("PerShot = %ld Total Nof Cannon = %ld for Ship %ld Unit_Type %ld Weapon %ld ", (long)n,
                          (long)total, (long)o, (long)Object_Unit_Type[o], (long)w);
  }
}

void next_launch_style(i32 o) {
  if (!object_in_table(o)) return;
  i32 t = unit_type_of(o);
  i32 s = Object_Weapon_Slot[o] < MAX_UNIT_WEAPONS ? Object_Weapon_Slot[o] : 0;
  i32 style = Object_Launch_Style[o] < 3 ? Object_Launch_Style[o] + 1 : 0;
  // The style bound is tested before the table is indexed. A -1 entry ends the unit's list of
  // styles and wraps back to style 0.
  if (style >= MAX_LAUNCH_STYLES || Unit_Definition.Launch_Style[t][s][style] == -1) style = 0;
  Object_Launch_Style[o] = static_cast<u8>(style);
  load_ship_weapon(o);
}

// The last slot with ammunition wins, so later slots rank higher: with slots 0 and 2 loaded and 1
// empty, slot 2 is taken. With no ammunition at all the weapon stays.
void select_best_weapon(i32 o, i32 allow_special) {
  if (!object_in_table(o)) return;
  i32 t = unit_type_of(o);
  i32 old = Object_Weapon[o];
  for (i32 s = 0; s < MAX_UNIT_WEAPONS; s++) {
    i32 kind = Unit_Definition.Weapon_List[t][s];
    // The first kind outside 1..24 ends the list.
    if (kind < 1 || kind > 24) break;
    // These kinds are passed over unless allow_special is exactly 1.
    if (allow_special != 1 && (kind == 1 || kind == 9 || kind == 10 || kind == 14 || kind == 21)) continue;
    if (Object_Ammo[o][s] > 0) {
      Object_Weapon[o] = static_cast<u8>(kind);
      Object_Weapon_Slot[o] = static_cast<u8>(s);
    }
  }
  if (Object_Weapon[o] != old) weapon_changed(o);
}

void cycle_ship_weapon(i32 o, i32 direction) {
  if (!object_in_table(o)) return;
  i32 t = unit_type_of(o);
  const i32 *list = Unit_Definition.Weapon_List[t];
  i32 old = Object_Weapon[o];
  i32 slot = -1;
  for (i32 s = 0; s < MAX_UNIT_WEAPONS; s++) {
    if (list[s] == -1) break;
    if (list[s] == old) {
      slot = s;
      break;
    }
  }
  if (slot < 0) {
    log_message("Could not find current weapon of ship %ld weap %ld ", (long)o, (long)old);
    // A weapon missing from the unit's list is replaced by the first entry, or by 0 if that is out
    // of range, and this call makes no further step.
    Object_Weapon[o] = static_cast<u8>(list[0] > 0 && list[0] < NOF_WEAPON_KINDS ? list[0] : 0);
    Object_Weapon_Slot[o] = 0;
    return;
  }
  i32 step = direction < 0 ? -1 : 1;
  bool found = false;
  for (i32 tries = 0; tries < 26 && Quit_Flag != 1; tries++) {
    // Adding the slot count keeps the remainder from going negative: stepping back from slot 0
    // gives the last slot.
    slot = (slot + step + MAX_UNIT_WEAPONS) % MAX_UNIT_WEAPONS;
    if (list[slot] >= 1 && list[slot] <= 24 && Object_Ammo[o][slot] > 0) {
      Object_Weapon[o] = static_cast<u8>(list[slot]);
      Object_Weapon_Slot[o] = static_cast<u8>(slot);
      found = true;
      break;
    }
  }
  // With no loaded slot found the ship is left with weapon 0; a quit leaves its weapon alone.
  if (!found && Quit_Flag != 1) Object_Weapon[o] = 0;
  if (Object_Weapon[o] != old) weapon_changed(o);
}

namespace {
// A level message of the language file with its level, or its text alone
// when its conversions do not take one number.
void level_message(i32 number, u32 level) {
  const char *text = Game_Message(number);
  if (message_conversions_fit(text, "L"))
    screen_message(text, (long)level);
  else
    screen_message("%s", text);
}
}  // namespace

// The statistics of a kill; the local player's score block takes its
// fleet's statistics (the player's own counters after them stay).
void record_kill(i32 killer, i32 victim) {
  report_service("record_kill", {killer, victim});
  if (!object_in_table(killer) || !object_in_table(victim)) return;
  u32 f = Object_Fleet_No[killer], v = Object_Fleet_No[victim];
  if (f >= static_cast<u32>(NOF_FLEETS) || v >= static_cast<u32>(NOF_FLEETS)) return;
  // A root unit counts at its fleet's unit cost, anything else at a flat 100.
  u32 value = is_root_unit(victim) ? Fleet[v].Unit_Cost[unit_type_of(victim)] : 100;
  if (static_cast<u32>(killer) == Player_Object && object_is_attackable(victim) && GamLogic == 2) {
    if (++Battle_Kill_Count >= 10) {
      // Message 618 gets the level before the raise and 619 the one after: 3 and 4 when level 3 is
      // passed.
      level_message(618, Pilot.Level);
      if (Pilot.Level < 10) {
        Battle_Kill_Count = 0;
        Pilot.Level++;
        level_message(619, Pilot.Level);
      }
      Mission_Result = 1;
    }
  }
  u32 *fs = Fleet[f].Statistics, *vs = Fleet[v].Statistics;
  // A kill inside the own fleet earns no credit, but the loss below is still counted.
  if (v != f) {
    fs[1] += value;
    fs[2] += 1;
  }
  // Entries from 21 on count kills by the victim's fleet, one entry per fleet.
  if (Object_Team_Ordered[victim] == 0) fs[21 + v] += 1;
  vs[3] += value;
  vs[4] += 1;
  if (Local_Player < static_cast<u32>(NOF_PLAYERS) && Player_Fleet < static_cast<u32>(NOF_FLEETS)) {
    // Copied after the updates above, so the block includes this kill; prepare_player_score then
    // works on the fresh values.
    for (i32 k = 0; k < NOF_FLEET_SCORE_VALUES; k++) Player[Local_Player].Score_Block[k] = Fleet[Player_Fleet].Statistics[k];
    report_service("prepare_player_score", {static_cast<i32>(Local_Player)});
    prepare_player_score();
  }
}
