// The command screen's panels that spend the fleet's credits: the unit
// buttons (buy, refund, standing production), the upgrade rows and their
// bars, the player table, and the fleet colour and race of the fleet
// choice.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/groups.h"
#include "fleet/icons.h"
#include "fleet/map_layout.h"
#include "fleet/panel_draw.h"
#include "fleet/neighbours.h"
#include "fleet/production.h"
#include "fleet/units.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "world/viewer.h"

namespace {

// Turns clicks on the command screen into changes of the player's fleet record and draws the
// panels from that same record. Unit and upgrade clicks edit the record or go through the
// production functions, then end with refresh_command_panels. The upgrade buttons and their bars
// walk the same level range with the same offsets, so the two must be changed together. The player
// table puts its fleets in one order that serves rows and alliance columns alike, and its fields
// are handed the addresses of the Fleet entries themselves.
constexpr i32 KEY_CTRL = 17;
// Also the base of a button's value: create_upgrade_buttons packs with it and upgrade_button_click
// takes the value apart with it.
constexpr i32 NOF_UPGRADE_LEVELS = 8;
constexpr i64 CREDIT_MAX = INT32_MAX;

// One unsigned comparison is enough: a negative number turned into u32 is huge and fails as well.
bool valid_fleet(u32 f) { return f < static_cast<u32>(NOF_FLEETS); }
bool valid_upgrade(i32 u) { return u >= 0 && u < NOF_UPGRADES; }

// The levels an upgrade shows: from 1 for a counted upgrade (its level is
// kept in entry 0), else from 0, below its level count and the table's.
i32 first_level(i32 u) { return Upgrade_Prereq[u] == 1 ? 1 : 0; }
// An exclusive end. With four levels a counted upgrade shows 1, 2 and 3, any other 0 to 3; the
// minimum keeps the index inside the cost and icon tables.
i32 level_end(i32 u) { return static_cast<i32>(std::min<u32>(Nof_Upgrade[u], NOF_UPGRADE_LEVELS)); }
bool counted(i32 u) { return Upgrade_Prereq[u] == 1; }

// A fleet's per-level entry; the fleet keeps seven of the eight levels.
u32 level_entry(const u32 (&table)[NOF_UPGRADES][NOF_UPGRADE_STEPS], i32 u, i32 i) {
  // The last level has no entry and reads as 0, which the callers take as neither ordered nor
  // done.
  return i >= 0 && i < NOF_UPGRADE_STEPS ? table[u][i] : 0;
}

// Positions are summed in 64 bits, so a far-off layout is pinned to the i32 range here instead of
// wrapping back into view.
i32 clamp_coordinate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// The name of the unit type of a fleet's slot.
const char *slot_unit_name(u32 fleet, u32 slot) {
  // Failures give an empty string and not null, because the result goes straight into a %s.
  if (!valid_fleet(fleet) || slot > 9) return "";
  const u32 o = Fleet[fleet].Unit_Object_No[slot];
  // The object number is tested before it indexes Object_Unit_Type, so the order of the two
  // conditions matters.
  if (o >= static_cast<u32>(MAX_OBJECTS) || Object_Unit_Type[o] >= NOF_UNIT_TYPES) return "";
  return Game_Message(45 + Object_Unit_Type[o]);
}

void level_label(i32 u, i32 i, char *out, size_t size) {
  char name[64];
  if (u == 0) {
    // The levels of upgrade 0 stand for unit slots, so the label depends on which units the
    // player's fleet has in them.
    const u32 slot = Upgrade_Ameliora[0][i];
    snprintf(name, sizeof name, "%s", slot <= 9 ? slot_unit_name(Player_Fleet, slot) : "");
  } else if (u == 1) {
    snprintf(name, sizeof name, "Weapon #%ld", static_cast<long>(i) + 1);
  } else {
    // Each upgrade has seven messages in a row: upgrade 2 starts at 1372 + 14 = 1386, so its level
    // 3 is 1389, and upgrade 3 starts at 1393.
    snprintf(name, sizeof name, "%s", Game_Message(1372 + 7 * u + i));
  }
  snprintf(out, size, "%s (+%lu)", name, static_cast<unsigned long>(Upgrade_Definition.Upgrade_Cost[u][i]));
}

// The drawing of one row of the player table: its fleet colour, or the
// dim colours for a fleet whose colour is none.
void fleet_colors(const Fleet_Record &f) {
  // The dim colours come first because a fleet colour replaces the foreground only.
  set_dim_text_colors();
  if (f.Color_No >= 0) set_foreground_color(f.Color);
}

// Up to n characters of a fleet's name, to its end or its 40 bytes.
void print_fleet_name(const Fleet_Record &f, i32 x, i32 y, i32 n) {
  // The length is tested before the character is read, since a name that fills its field has no
  // closing zero.
  for (i32 k = 0; k < n && k < FLEET_NAME_SIZE && f.Name[k]; k++)
    print_at_pixel(x + k * Char_Width, y, "%c", f.Name[k]);
}

bool team_game() { return Pilot_Game_Style != 0 && Pilot_Game_Style != 3; }

// The fleets of the table, the player's first, then the others in order.
i32 table_fleets(i32 *order) {
  // The walk starts at the player's fleet and wraps round: for fleet 2 it is 2, 3 and so on to the
  // last, then 0 and 1. Inactive fleets are left out, the player's too, so the caller must use the
  // count returned; order needs room for NOF_FLEETS entries.
  i32 n = 0;
  const u32 first = valid_fleet(Player_Fleet) ? Player_Fleet : 0;
  for (i32 k = 0; k < NOF_FLEETS; k++) {
    const i32 f = static_cast<i32>((first + static_cast<u32>(k)) % NOF_FLEETS);
    if (Fleet[f].Active == 1) order[n++] = f;
  }
  return n;
}

void fleet_choice_changed(i32) { build_fleet_choice_dialog(); }

const char *const *message_table(i32 first, i32 count, const char **out) {
  for (i32 k = 0; k < count; k++) out[k] = Game_Message(first + k);
  return out;
}

// Fills one row's state or name column and its race column. State 3 shows the name; the states 0
// to 2 are the ones the master may choose, and everybody else sees them as plain text.
void player_table_choice(const Fleet_Record &row, i32 y, i32 x0) {
  const bool master = get_master_player() == Local_Player;
  // Static, so that the arrays handed to the fields are still there after this function returns;
  // they are filled again on each call.
  static const char *slot_states[3], *races[5];
  message_table(1593, 3, slot_states);
  message_table(1588, 5, races);
  // The fields need a writable address. The cast is valid because row refers to an element of the
  // Fleet array, which is not const.
  Fleet_Record &f = const_cast<Fleet_Record &>(row);
  const i32 n = static_cast<i32>(&row - Fleet);
  if (f.Slot_State == 3) {
    const char *name = f.Name;
    char shown[FLEET_NAME_SIZE + 1];
    // The precision stops the read at the field's size when the name has no closing zero.
    snprintf(shown, sizeof shown, "%.*s", FLEET_NAME_SIZE, name);
    print_at_pixel(x0 + 50, y, "%-11s", shown);
    // Only the local player's own race can be changed here, and not in game style 0. The callback
    // is needed because the choice also alters colours and viewers.
    if (f.Player_No == Local_Player && Pilot_Game_Style != 0)
      create_numeric_field(x0 + 200, y, nullptr, &f.Race, 4, 0, 4, races, 18, fleet_race_changed, 1);
    else
      print_at_pixel(x0 + 200, y, "%-10s", f.Race <= 4 ? races[f.Race] : "");
  } else if (master) {
    create_numeric_field(x0 + 50, y, nullptr, &f.Slot_State, 4, 0, 2, slot_states, 9, nullptr, 1);
    create_numeric_field(x0 + 200, y, nullptr, &f.Race, 4, 0, 4, races, 18, nullptr, 1);
  } else {
    print_at_pixel(x0 + 50, y, "%-11s", f.Slot_State <= 2 ? slot_states[f.Slot_State] : "");
    print_at_pixel(x0 + 200, y, "%-10s", f.Race <= 4 ? races[f.Race] : "");
  }
  (void)n;
}

// Column c belongs to the fleet order[c], the same order as the rows, so this must be given the
// very array the rows are drawn from.
void alliance_matrix(const i32 *order, i32 count, i32 r, i32 y) {
  const Fleet_Record &own = Fleet[Player_Fleet];
  const i32 row_fleet = order[r];
  const bool own_row = static_cast<u32>(row_fleet) == Player_Fleet;
  const bool master = get_master_player() == Local_Player;
  // The column headings are drawn along with the player's own row, so they appear once per table.
  // Each name runs downwards, at most eight letters, starting a line below the title at y 17.
  if (own_row) {
    for (i32 c = 0; c < count; c++) {
      const Fleet_Record &col = Fleet[order[c]];
      for (i32 k = 0; k < 8 && k < FLEET_NAME_SIZE && col.Name[k]; k++)
        print_at_pixel(300 + c * (Char_Width + 8), 17 + (k + 1) * Char_Height, "%c", col.Name[k]);
    }
  }
  (void)own;
  Fleet_Record &row = Fleet[row_fleet];
  for (i32 c = 0; c < count; c++) {
    const i32 x = 300 + c * (Char_Width + 8);
    // The player may edit the own row; the master also edits the rows in state 0 or 1. Other rows
    // show the ticks as text.
    if (own_row || (master && row.Slot_State <= 1))
      create_choice_field(x, y, "X", &row.Ally[order[c]], 4, fleet_choice_changed, 1);
    else
      print_at_pixel(x, y, "%s", row.Ally[order[c]] ? "X" : " ");
  }
}

}  // namespace

void buy_or_refund_unit(i32 slot) { press_unit_button(slot, Mouse_State.Press_Button); }

// An unavailable slot ends in a message before credits, queue or limit are touched. The Ctrl key
// decides between a single purchase or refund and the standing limit.
void press_unit_button(i32 slot, i32 button) {
  const i32 fleet = static_cast<i32>(Player_Fleet);
  if (!unit_slot_available(fleet, slot)) {
    screen_message("%s", Game_Message(1580));
    return;
  }
  Fleet_Record &f = Fleet[fleet];
  const bool right = button == 1, left = button == 0;
  if (key_pressed(KEY_CTRL) == 0) {
    const i64 cost = slot_unit_cost(fleet, slot);
    if (right) {
      // Without a queued unit nothing is paid back. The refund is the slot's cost at the time of
      // the click, not a price remembered from the purchase.
      if (f.Production_Count[slot] > 0) {
        // Summed in 64 bits and capped: 2147483000 credits plus 1000 give 2147483647 and not a
        // negative amount.
        f.Cdt_Left = static_cast<i32>(std::min(static_cast<i64>(f.Cdt_Left) + cost, CREDIT_MAX));
        cancel_queued_unit(fleet, slot);
      }
    } else if (left) {
      // The comparison is strict: a unit of 500 is refused at 500 credits and bought at 501. With
      // Pilot_Unlim at 1 the credits are not asked.
      if (static_cast<i64>(f.Cdt_Left) > cost || Pilot_Unlim == 1)
        buy_unit(fleet, slot);
      else
        screen_message("%s", Game_Message(1573));
    }
  } else {
    // check_fleet_production reads this limit on its passes and buys until the slot has that many
    // units.
    u32 &limit = f.Production_Max[slot];
    // The test for 0 keeps the unsigned limit from wrapping. A value above 9 is first cut to 9, so
    // 12 becomes 8.
    if (right && limit > 0) limit = std::min<u32>(limit, 9) - 1;
    if (left) limit = limit >= 9 ? 9 : limit + 1;
  }
  log_message("unit button %ld (%s%s): queued %lu, standing %lu, credits %ld", static_cast<long>(slot),
              key_pressed(KEY_CTRL) ? "Ctrl+" : "", right ? "right" : left ? "left" : "middle",
              static_cast<unsigned long>(f.Production_Count[slot]), static_cast<unsigned long>(f.Production_Max[slot]),
              static_cast<long>(f.Cdt_Left));
  refresh_command_panels();
}

void upgrade_button_click(i32 value) {
  // A negative value would give a negative upgrade or level. A valid one splits by 8: 19 is
  // upgrade 2, level 3.
  if (value < 0) return;
  set_upgrade_level(static_cast<i32>(Player_Fleet), value / NOF_UPGRADE_LEVELS, value % NOF_UPGRADE_LEVELS);
  log_message("upgrade %ld: level %ld", static_cast<long>(value / NOF_UPGRADE_LEVELS),
              static_cast<long>(value % NOF_UPGRADE_LEVELS));
  refresh_command_panels();
}

// The value goes unused; the parameter is there so that this can stand in for upgrade_button_click
// as a button's action.
void upgrade_done_message(i32) { screen_message("%s", Game_Message(1520)); }
void upgrade_in_progress_message(i32) { screen_message("%s", Game_Message(1521)); }

// Each button's action is settled when it is made, from the upgrade's state at that moment, so a
// new state takes effect only once the buttons are created again.
void create_upgrade_buttons(i32 u, i32 x, i32 y, i32 w, i32 h, i32 dx, i32 dy) {
  if (!valid_upgrade(u) || !valid_fleet(Player_Fleet)) return;
  const Fleet_Record &f = Fleet[Player_Fleet];
  for (i32 i = first_level(u); i < level_end(u); i++) {
    char text[96];
    level_label(u, i, text, sizeof text);
    // A counted upgrade starts at level 1; taking 1 off puts its first button at (x, y) as well.
    const i64 c = counted(u) ? i - 1 : i;
    // A level's button wholly off the screen is left out; the others are
    // cut to it.
    const i64 x1 = x + c * dx, y1 = y + c * dy;
    // With a width of 32, a button at x -32 ends at 0 and is skipped, while one at -31 still shows
    // a column.
    if (w <= 0 || h <= 0 || x1 > Graphic_Max_X || y1 > Graphic_Max_Y || x1 + w <= 0 || y1 + h <= 0) continue;
    const Panel_Rect r = panel_rect(x1, y1, w, h);
    void (*action)(i32) = upgrade_button_click;
    if (!counted(u)) {
      const u32 done = level_entry(f.Upgrade_Done, u, i), ordered = level_entry(f.Upgrade_Ordered, u, i);
      // Ordered 1 and not done means under way; any other nonzero pair counts as done. Counted
      // upgrades skip this and stay clickable at each level.
      if (done != 0 || ordered != 0) action = done == 0 && ordered == 1 ? upgrade_in_progress_message : upgrade_done_message;
    }
    create_image_field(r.x1, r.y1, r.x2, r.y2, Upgrade_Icon[u][i], NOF_UPGRADE_LEVELS * u + i, text, action, nullptr, 1, 9, 1);
  }
}

// Draws for each level how much of its delay has passed: empty before the order, growing while it
// runs, full afterwards.
void draw_upgrade_progress(i32 u, i32 x, i32 y, i32 w, i32 h, i32 dx, i32 dy) {
  if (!valid_upgrade(u) || !valid_fleet(Player_Fleet)) return;
  (void)h;
  const Fleet_Record &f = Fleet[Player_Fleet];
  // Read once, so that all bars of a pass are measured at the same tick.
  const u32 now = Game_Time.load(std::memory_order_relaxed);
  for (i32 i = first_level(u); i < level_end(u); i++) {
    const u32 delay = Upgrade_Delay[u][i];
    u32 elapsed;
    i64 c;
    if (counted(u)) {
      const u32 level = f.Upgrade_Ordered[u][0];
      const u32 iu = static_cast<u32>(i);
      // Levels below the ordered one are full, those above empty. With level 3 ordered at tick
      // 1000 and a delay of 800, tick 1400 shows level 3 half full.
      elapsed = iu > level ? 0 : iu == level ? now - f.Upgrade_Time[u][0] : delay;
      c = i - 1;
    } else {
      const u32 done = level_entry(f.Upgrade_Done, u, i), ordered = level_entry(f.Upgrade_Ordered, u, i);
      if (done == 0 && ordered == 0)
        elapsed = 0;
      else if (done != 0 || ordered != 1)
        elapsed = delay;
      else
        elapsed = now - level_entry(f.Upgrade_Time, u, i);
      c = i;
    }
    // A level without a delay gets no bar, which also keeps a zero total away from the gauge.
    if (delay == 0) continue;
    // The elapsed time goes on growing after the end, so it is held at a full bar.
    elapsed = std::min(elapsed, delay);
    const i64 bx = x + c * dx, by = y + c * dy;
    // A thin strip above the button, one pixel in from its sides: for a button at y 100 it spans
    // 98 to 99.
    draw_panel_gauge(0, Palette_Pixel[158], static_cast<i64>(elapsed), delay, bx + 1, by - 2, bx + w - 1, by - 1);
  }
}

// Mode 0 draws into an image and mode 1 straight onto the panel. The text state pushed here has to
// be popped on each way out, and the image's output only where it was opened.
void build_player_table_panel(i32 mode) {
  if (!valid_fleet(Player_Fleet)) return;
  const bool team = team_game();
  i32 order[NOF_FLEETS];
  const i32 count = table_fleets(order);
  push_text_state();
  i32 x0 = 0;
  if (mode == 0) {
    const i16 *view = Object_View_Parameters;
    // This area is only wiped and closed again; the one opened next stays the drawing target until
    // the end.
    if (open_object_image("button1", 5, 0, 10, 300, 629, 379, view) >= 0) {
      clear_output();
      pop_graphic_output();
    }
    if (open_object_image("button1", 5, 0, 40, 150, 600, 280, view) < 0) {
      pop_text_state();
      return;
    }
  }
  set_dim_text_colors();
  set_font(4);
  const i32 *ob = Map_Layout.Order_Buttons;
  if (mode == 1) {
    x0 = 20;
    print_at_pixel(20, clamp_coordinate(static_cast<i64>(ob[1]) - 2 + Char_Height), "%s", Game_Message(1336));
  } else {
    set_normal_text_colors();
    print_at_pixel(50, 0, "%s", Game_Message(1334));
    print_at_pixel(200, 0, "%s", Game_Message(1335));
    if (team) print_at_pixel(300, 17, "%s", Game_Message(1336));
  }
  const i64 bottom = Map_Layout.Panel_Area[3];
  for (i32 r = 0; r < count; r++) {
    Fleet_Record &f = Fleet[order[r]];
    const bool own = static_cast<u32>(order[r]) == Player_Fleet;
    i64 y;
    if (mode == 1) {
      // Rows start one step below ob[1]: with ob[1] 100 and ob[5] 16 they lie at 116, 132 and so
      // on.
      y = static_cast<i64>(ob[1]) + static_cast<i64>(r + 1) * ob[5];
      // Only the rows that end above the panel's bottom.
      if (y + Char_Height > bottom) break;
      // A row above the top edge is passed over without ending the loop, as later ones may come
      // into view.
      if (y < 0) continue;
    } else {
      y = static_cast<i64>(r + 1) * (Char_Height + 2);
    }
    const i32 yy = clamp_coordinate(y);
    fleet_colors(f);
    if (mode == 1) {
      // The tick is stored under the fleet's number, order[r], not under the row. The last
      // argument is 1 only for other fleets in a team game.
      create_choice_field(x0, yy, "X", &Fleet[Player_Fleet].Ally[order[r]], 4, nullptr, team && !own ? 1 : 0);
      print_fleet_name(f, x0 + 25, yy, 12);
      continue;
    }
    // Outside team games only the player's own row is filled in.
    if (team || own) player_table_choice(f, yy, x0);
    if (team) alliance_matrix(order, count, r, yy);
  }
  pop_text_state();
  if (mode == 0)
    pop_graphic_output();
  else
    refresh_command_panels();
}

void apply_player_fleet_color() {
  if (!valid_fleet(Player_Fleet)) return;
  Fleet_Record &f = Fleet[Player_Fleet];
  // A colour number outside the table falls back to colour 0.
  const u32 colour = Pilot_Fleet_Color < static_cast<u32>(NOF_FLEET_COLORS) ? Pilot_Fleet_Color : 0;
  f.Color_No = static_cast<i32>(colour);
  f.Color = Fleet_Color_Table[colour];
  // Race 4 is a random race, drawn when the game starts: nothing to paint.
  if (f.Race >= static_cast<u32>(NOF_RACES)) return;
  Player_Race = f.Race;
  // Template entries of 0 or 1, or past either object bound, are skipped before anything is
  // painted.
  for (u32 o : Fleet_Template[f.Race].Unit_Object_No)
    if (o >= 2 && o < Nof_Universe_Object && o < static_cast<u32>(MAX_OBJECTS)) paint_unit_faces(static_cast<i32>(o), f.Color);
}

void show_race_units_in_viewers(i32 race) {
  // A random race has no template, so the viewers keep the units they show.
  if (race < 0 || race >= NOF_RACES) return;
  for (i32 i = 0; i < 10; i++) set_viewer(i, static_cast<i32>(Fleet_Template[race].Unit_Object_No[i]), 88);
}

void fleet_race_changed(i32) {
  if (valid_fleet(Player_Fleet) && Fleet[Player_Fleet].Race < static_cast<u32>(NOF_RACES))
    Player_Race = Fleet[Player_Fleet].Race;
  // The colour is applied before the viewers are set, so they get units already painted. For a
  // random race Player_Race keeps its earlier value, and that race stays on view.
  apply_player_fleet_color();
  show_race_units_in_viewers(static_cast<i32>(Player_Race));
  build_fleet_choice_dialog();
}
