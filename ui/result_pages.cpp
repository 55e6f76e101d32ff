// The result pages: the fleets, the players and who destroyed whom. They
// only read what compute_mission_results left, but for word 0 of each
// fleet's statistics, which the fleet page keeps.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/format.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "ui/dialog.h"
#include "ui/language.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "ui/presentation.h"
#include "ui/results.h"
#include "world/objbutton.h"

namespace {
// Builds the dialogs that show a mission's outcome and returns the button the player chose. A page
// begins a dialog, opens images as panels, draws its text into them and adds buttons;
// run_result_dialog then waits for an answer. Text goes through helpers that clip it to the
// current output, and the page_ helpers first shift screen positions into the main panel. Places,
// scores and old ranks are read from shared records, so compute_mission_results has to run before
// a page is built.
constexpr i32 NO_LAP_MINUTES = 99, NO_LAP_SECONDS = 59;
// Bases to which a number is added: rank 2 is message 330, and the six closing texts are 342 to
// 347 for a win and 348 to 353 for a loss.
constexpr i32 FIRST_RANK_NAME = 328, FIRST_WON_TEXT = 342, FIRST_LOST_TEXT = 348;
constexpr i32 NOF_CLOSING_TEXTS = 6;
// The player page and the kill table place their texts on the screen; the
// main panel they are drawn into starts here.
constexpr i32 PAGE_PANEL_LEFT = 8, PAGE_PANEL_TOP = 55;

// Without a valid local player this gives a block of zeros, so callers can index it without a
// test. It is static, so the pointer stays good after the return.
const u32 *local_score() {
  static const u32 none[NOF_SCORE_VALUES] = {};
  return Local_Player < static_cast<u32>(NOF_PLAYERS) ? Player[Local_Player].Score_Block : none;
}

// Both 0 and anything from RACE_NOT_FINISHED up mean that there is no finishing time.
bool unfinished(u32 race_time) { return race_time == 0 || race_time >= static_cast<u32>(RACE_NOT_FINISHED); }

// A name of the tables and the network, at most 10 characters.
void short_name(char *out, const char *name) {
  // The length is bounded, so a name without a terminator is not read past its field. out must
  // hold PLAYER_NAME_SIZE characters.
  const size_t n = strnlen(name, PLAYER_NAME_SIZE - 1);
  memcpy(out, name, n);
  out[n] = 0;
}

// Text in the current output at (x, y), only where it fits: a line
// outside the output is left out, one running past its right edge is cut.
void clipped_text(i32 x, i32 y, const char *text) {
  // The width test also protects the division that follows.
  if (x < 0 || y < 0 || y + Char_Height > Graphic_Height || Char_Width <= 0) return;
  // An output 624 wide with characters of 8 has room for (624 - 8) / 8 = 77 of them from x = 8.
  const i32 room = (Graphic_Width - x) / Char_Width;
  if (room <= 0) return;
  char line[160];
  // The shortest of text, buffer and room decides, with one byte of the buffer kept for the
  // terminator.
  const size_t n = std::min({strlen(text), sizeof line - 1, static_cast<size_t>(room)});
  memcpy(line, text, n);
  line[n] = 0;
  print_text_at_pixel(x, y, line);
}

void clipped_print(i32 x, i32 y, const char *format, ...) KV_PRINTF(3, 4);
void clipped_print(i32 x, i32 y, const char *format, ...) {
  char line[160];
  FORMAT_ARGS_INTO(line, format);
  clipped_text(x, y, line);
}

// A screen position of the player page or the kill table, in its panel.
void page_text(i32 x, i32 y, const char *text) { clipped_text(x - PAGE_PANEL_LEFT, y - PAGE_PANEL_TOP, text); }
void page_print(i32 x, i32 y, const char *format, ...) KV_PRINTF(3, 4);
void page_print(i32 x, i32 y, const char *format, ...) {
  char line[160];
  FORMAT_ARGS_INTO(line, format);
  page_text(x, y, line);
}
void page_frame(i32 x1, i32 y1, i32 x2, i32 y2) {
  // The same shift as for text: screen position (47, 124) becomes (39, 69) in the panel.
  draw_rectangle(Foreground_Color, x1 - PAGE_PANEL_LEFT, y1 - PAGE_PANEL_TOP, x2 - PAGE_PANEL_LEFT,
                 y2 - PAGE_PANEL_TOP);
}

// Minutes and seconds through message 366.
void minutes_seconds(char *out, size_t size, i64 seconds) {
  // The message must take two long values: 125 seconds are passed as 2 and 5.
  snprintf(out, size, game_message_format(366), static_cast<long>(seconds / 60), static_cast<long>(seconds % 60));
}

// The largest font from `largest` down whose cells fit the output's
// height (the player page's title and buttons are narrow).
i32 fitting_font(i32 largest, i32 height) {
  // Fonts count from 1 but the table from 0. Font 1 is returned even when it is too high as well.
  i32 font = largest;
  while (font > 1 && Font_Table[font - 1].Height > height) font--;
  return font;
}

void title_panel(i32 top, i32 bottom) {
  push_font();
  // -1 means that no image was opened, so there is no output to draw into or to pop.
  if (open_object_image("button1", 5, 0, 100, top, 539, bottom, Object_View_Parameters) != -1) {
    set_font_additive(fitting_font(7, Graphic_Height));
    set_normal_text_colors();
    // Char_Height is that of the font just set, so the centring has to come after it.
    print_centered_at_y((Graphic_Height - Char_Height) / 2, Game_Message(356));
    pop_graphic_output();
  }
  pop_font();
}

void page_button(i32 x1, i32 y1, i32 x2, i32 y2, i32 value, i32 message) {
  // Sets Current_Font, from which the search for a fitting font starts. A button from 427 to 443
  // is 17 high; a margin of 2 on both sides would leave 13 for the label.
  set_menu_font();
  // The label is printed into the button's image, a margin inside it.
  const i32 font = fitting_font(Current_Font, y2 - y1 + 1 - 2 * object_image_margin_y(y2 - y1));
  if (font != Current_Font) set_font(font);
  create_object_button("button1", 5, 0, x1, y1, x2, y2, value, Game_Message(message), nullptr, field_highlight, 0, 1);
}

void header_panel() {
  if (open_object_image("button1", 5, 0, 8, 55, 631, 108, Object_View_Parameters) == -1) return;
  set_font(4);
  set_normal_text_colors();
  char name[PLAYER_NAME_SIZE];
  short_name(name, Pilot.Name);
  // Centres a block of three lines: with characters 14 high in an output of 54, step is 16 and top
  // (54 - 48) / 2 = 3. If the block is too high it starts at 0.
  const i32 step = Char_Height + 2, top = std::max(0, (Graphic_Height - 3 * step) / 2);
  clipped_print(Char_Width, top, "%s%s", Game_Message(357), name);
  char time[32];
  if (Race_Time_Minutes == 0 && Race_Time_Seconds == 0)
    snprintf(time, sizeof time, "--.--");
  else
    snprintf(time, sizeof time, "%ld.%02ld ", static_cast<long>(Race_Time_Minutes),
             static_cast<long>(Race_Time_Seconds));
  clipped_print(Char_Width, top + step, "%s%s", Game_Message(358), time);
  const char *title = Mission[current_mission_no()].Title[current_campaign_race()];
  // The title is padded to 22 characters and cut at 30.
  clipped_print(19 * Char_Width, top + step, "%s%-22.30s", Game_Message(359), title);
  clipped_print(Char_Width, top + 2 * step, "%s%ld", Game_Message(360), static_cast<long>(Result_Level));
  pop_graphic_output();
}

void race_block() {
  const u32 *s = local_score();
  // A best lap of 99:59 stands for no lap at all; the page then shows a single message and no
  // times.
  if (s[SCORE_BEST_LAP_MINUTES] == NO_LAP_MINUTES && s[SCORE_BEST_LAP_SECONDS] == NO_LAP_SECONDS) {
    print_centered_at_row(5, Game_Message(362));
    return;
  }
  const i32 place = Local_Player < static_cast<u32>(NOF_PLAYERS) ? Player[Local_Player].Place : -1;
  if (Mission_Result == 1) {
    print_centered_at_row(1, Game_Message(363));
  } else {
    char line[96];
    // Places count from 0 inside and from 1 on the page.
    snprintf(line, sizeof line, game_message_format(364), static_cast<long>(place + 1), static_cast<long>(Nof_Racers));
    print_centered_at_row(1, line);
  }
  const u32 race_time = s[SCORE_RACE_TIME];
  // The lap count is tested here because the average below divides by it.
  const bool no_time = unfinished(race_time) || Pilot.Nof_Laps < 1;
  char text[3][32];
  if (no_time) {
    snprintf(text[0], sizeof text[0], "--.--");
    snprintf(text[1], sizeof text[1], "--.--");
  } else {
    minutes_seconds(text[0], sizeof text[0], race_time);
    minutes_seconds(text[1], sizeof text[1], race_time / Pilot.Nof_Laps);
  }
  // The best lap is set apart from the other two, since a player can have one without finishing
  // the race. The minutes are widened before the multiplication.
  minutes_seconds(text[2], sizeof text[2], i64{s[SCORE_BEST_LAP_MINUTES]} * 60 + s[SCORE_BEST_LAP_SECONDS]);
  const i32 labels[3] = {365, 367, 368};
  for (i32 k = 0; k < 3; k++) {
    clipped_text(Char_Width, (4 + 2 * k) * Char_Height, Game_Message(labels[k]));
    clipped_text(38 * Char_Width, (4 + 2 * k) * Char_Height, text[k]);
  }
  // The rank block's frame.
  draw_rectangle(Foreground_Color, 45, 166, Graphic_Width - 55, 266);
  // The new rank is named only if this mission changed it, judged by the rank saved before the
  // results were counted. The limit keeps the message number among the rank names.
  if (Rank_Before[1] != static_cast<i32>(Pilot.Rank[1]) && Pilot.Rank[1] <= static_cast<u32>(HIGHEST_RANK)) {
    clipped_text(50, 175, Game_Message(369));
    clipped_text(300, 175, Game_Message(FIRST_RANK_NAME + static_cast<i32>(Pilot.Rank[1])));
  }
  clipped_text(50, 190, Game_Message(370));
  clipped_print(240, 190, "%ld", static_cast<long>(Pilot.Rank_Points[1]) * 100);
}

void fleet_table() {
  const u32 kind = current_mission_type();
  if (Pilot.Game_Style == 0 && kind == 0) print_centered_at_y(10, Game_Message(Mission_Result == 1 ? 372 : 373));
  clipped_text(Char_Width, 30, "                  Units    Credits        Units    Credits");
  // The captions end where the columns of fleet_result_row end: "Lossed" and its number both
  // finish at character 22. A column moved in one place must be moved in the other.
  clipped_text(Char_Width, 30 + Char_Height, "Fleet            Lossed      Spent    Destroyed      Kills       Ratio");
  // At least 1, as the next step divides by it.
  const i32 fleets = std::max<i32>(1, static_cast<i32>(std::min<u32>(Pilot.Nof_Fleets, NOF_FLEETS)));
  // Four fleets would get 50 pixels a row, cut to 35; six would get 33. The inner max keeps the
  // upper limit from falling below Char_Height, which std::clamp does not allow.
  const i32 row_height = std::clamp(200 / fleets, Char_Height, std::max(Char_Height, 35));
  i32 row = 0;
  for (i32 f = 0; f < NOF_FLEETS; f++) {
    if (Fleet[f].Active == 0) continue;
    // Has to be stored before the row is built, because fleet_result_row reads the ratio from word
    // 0.
    Fleet[f].Statistics[0] = destruction_ratio(Fleet[f].Statistics);
    // Below the two head lines.
    const i32 y = ++row * row_height + 30 + Char_Height;
    set_foreground_color(fleet_row_colour(f));
    const std::string line = fleet_result_row(f);
    clipped_text(Char_Width, y, line.c_str());
  }
  // The rows changed the foreground colour; the closing line is printed in the normal one.
  set_normal_text_colors();
  // The range test keeps the message within the six closing texts.
  if (Pilot.Game_Style == 0 && kind != 2 && Result_Message >= 0 && Result_Message < NOF_CLOSING_TEXTS) {
    const i32 first = Mission_Result == 1 ? FIRST_WON_TEXT : FIRST_LOST_TEXT;
    print_centered_at_y(Graphic_Height - Char_Height - 3, Game_Message(first + Result_Message));
  }
}

// The ranked players in place order, at most the places the pages show.
i32 ranked_players(i32 *out) {
  // A place can have no player, for instance when a computer's racer holds it, so the list closes
  // up such gaps. out must have room for MAX_RESULT_PLACES entries.
  i32 n = 0;
  for (i32 place = 0; place < MAX_RESULT_PLACES; place++) {
    const i32 p = player_at_place(place);
    if (p >= 0) out[n++] = p;
  }
  return n;
}

void page_player_name(i32 x, i32 y, i32 player) {
  char name[PLAYER_NAME_SIZE];
  short_name(name, Player[player].Name);
  page_print(x, y, "%s", name);
}

void frame_local_line(i32 player, i32 y) {
  // Only the local player's line gets a frame, from 4 pixels above the text to 2 below the
  // character height.
  if (static_cast<u32>(player) == Local_Player) page_frame(47, y - 4, 576, y + Char_Height + 2);
}

void race_places() {
  page_text(50, 100, Game_Message(384));
  i32 order[MAX_RESULT_PLACES];
  const i32 n = ranked_players(order);
  for (i32 k = 0; k < n; k++) {
    const i32 p = order[k];
    const u32 *s = Player[p].Score_Block;
    const i32 y = 128 + 18 * k;
    // A racer without a finishing time stays in the list at his place, but dashes stand in for its
    // number.
    if (unfinished(s[SCORE_RACE_TIME]))
      page_text(60, y, "--");
    else
      page_print(60, y, "%2ld", static_cast<long>(Player[p].Place + 1));
    page_player_name(100, y, p);
    if (s[SCORE_BEST_LAP_MINUTES] == NO_LAP_MINUTES && s[SCORE_BEST_LAP_SECONDS] == NO_LAP_SECONDS)
      page_text(300, y, "   --.--");
    else
      page_print(300, y, "%5ld.%02ld", static_cast<long>(s[SCORE_BEST_LAP_MINUTES]),
                 static_cast<long>(s[SCORE_BEST_LAP_SECONDS]));
    if (unfinished(s[SCORE_RACE_TIME]))
      page_text(490, y, "   --.--");
    else
      page_print(490, y, "%5ld.%02ld", static_cast<long>(s[SCORE_RACE_TIME] / 60),
                 static_cast<long>(s[SCORE_RACE_TIME] % 60));
    frame_local_line(p, y);
  }
}

// Each active fleet's line of the mission's text and its players' names.
void fleet_members() {
  const i32 m = current_mission_no(), race = current_campaign_race();
  for (i32 f = 0; f < NOF_FLEETS; f++) {
    if (Fleet[f].Active == 0) continue;
    // A fleet has 54 pixels, a label and two rows of names at 18 each: fleet 1 starts at 70, fleet
    // 2 at 124.
    const i32 y = (f - 1) * 54 + 70;
    char label[NOF_MISSION_LINES];
    snprintf(label, sizeof label, "%.12s", Mission[m].Text[race][f]);
    page_print(50, y, "%s:", label);
    i32 k = 0;
    for (i32 p = 0; p < NOF_PLAYERS; p++) {
      if (Player[p].Valid != 1 || Player[p].Fleet != static_cast<u32>(f)) continue;
      char name[PLAYER_NAME_SIZE];
      short_name(name, Player[p].Name);
      // Three names to a row: the fifth, with k = 4, goes to x = 260, 36 pixels below the label.
      page_print(80 + 180 * (k % 3), y + 18 * (1 + k / 3), "[ %-10s ]", name);
      k++;
    }
  }
}

void pilots_by_kills() {
  if (Pilot.Game_Style == 0 || Pilot.Game_Style == 2) fleet_members();
  page_text(50, 184, Game_Message(386));
  i32 order[MAX_RESULT_PLACES];
  const i32 n = ranked_players(order);
  // Style 3 names the first ranked player above the list; the test of n makes sure that there is
  // one.
  if (Pilot.Game_Style == 3 && n > 0) {
    char name[PLAYER_NAME_SIZE];
    short_name(name, Player[order[0]].Name);
    page_print(50, 90, "%s %s", Game_Message(387), name);
  }
  for (i32 k = 0; k < n; k++) {
    const i32 p = order[k];
    const u32 *s = Player[p].Score_Block;
    const i32 y = 220 + 18 * k;
    page_print(60, y, "%ld", static_cast<long>(Player[p].Place + 1));
    page_player_name(100, y, p);
    page_text(230, y, hits_of_shots(s[SCORE_SHOTS_HIT], s[SCORE_SHOTS_FIRED]).c_str());
    page_print(480, y, "%4ld", static_cast<long>(s[2]));
    frame_local_line(p, y);
  }
}

// Fields at their columns; a wider value overwrites the next one, as it
// would drawn on its own.
void put_at(std::string &line, size_t column, const char *format, ...) KV_PRINTF(3, 4);
void put_at(std::string &line, size_t column, const char *format, ...) {
  char text[64];
  FORMAT_ARGS_INTO(text, format);
  const size_t n = strlen(text);
  // Spaces fill the line up to the end of the field, so fields can start beyond its current end.
  if (line.size() < column + n) line.resize(column + n, ' ');
  // As many characters are replaced as are put in, so a wide value does not push later columns
  // aside.
  line.replace(column, n, text);
}
}  // namespace

std::string fleet_result_row(i32 fleet) {
  if (fleet < 0 || fleet >= NOF_FLEETS) return "";
  const u32 *w = Fleet[fleet].Statistics;
  char name[FLEET_NAME_SIZE + 1];
  // The precision bounds the read, so a name that fills its whole field needs no terminator.
  snprintf(name, sizeof name, "%.*s", FLEET_NAME_SIZE, Fleet[fleet].Name);
  // Columns from the row's first character, one character width in.
  std::string line;
  put_at(line, 0, "%-15.15s", name);
  put_at(line, 18, "%5ld", static_cast<long>(w[4]));
  put_at(line, 26, "%8ld", static_cast<long>(w[3]));
  put_at(line, 42, "%5ld", static_cast<long>(w[2]));
  put_at(line, 50, "%8ld", static_cast<long>(w[1]));
  // Word 0 holds hundredths of a percent: 12345 appears as 123.45 %.
  put_at(line, 62, "%3ld", static_cast<long>(w[0] / 100));
  put_at(line, 65, ".");
  put_at(line, 66, "%02ld %%", static_cast<long>(w[0] % 100));
  return line;
}

std::string hits_of_shots(u32 hits, u32 shots) {
  // Without shots there is nothing to divide by; the fixed text keeps the column widths of the
  // normal one.
  if (shots == 0) return "   0/   0   0%";
  char text[64];
  // 25 hits of 80 shots give 31%, rounded down. The product is formed in 64 bits, so large counts
  // cannot overflow it.
  snprintf(text, sizeof text, "%4ld/%4ld %3ld%%", static_cast<long>(hits), static_cast<long>(shots),
           static_cast<long>(u64{hits} * 100 / shots));
  return text;
}

// Only builds the page and returns; the waiting is left to run_result_dialog.
void show_fleet_results() {
  begin_dialog(nullptr);
  title_panel(5, 40);
  header_panel();
  if (open_object_image("button1", 5, 0, 8, 119, 631, 398, Object_View_Parameters) != -1) {
    set_font(4);
    set_normal_text_colors();
    if (current_mission_type() == 1)
      race_block();
    else
      fleet_table();
    pop_graphic_output();
  }
  set_dim_text_colors();
  add_chat_button();
  // Value 4 is what run_result_dialog also returns for Escape. In a network game the button has 2
  // instead, the value of the kill table's back button.
  if (Network_Mode == 0)
    page_button(458, 408, 533, 445, 4, 382);
  else
    page_button(458, 408, 533, 445, 2, 383);
}

namespace {
void kill_table() {
  // This call takes a position inside the panel, so the panel's top is subtracted by hand.
  print_centered_at_y(90 - PAGE_PANEL_TOP, Game_Message(390));
  set_font(4);
  i32 order[MAX_RESULT_PLACES];
  const i32 n = ranked_players(order);
  const bool race = current_mission_type() == 1;
  // Two lines below the table: with 4 players its rows run from 140 to 194, the totals stand at
  // 248 and 266.
  const i32 totals_y = (n + 2) * 18 + 140, lost_y = (n + 3) * 18 + 140;
  page_text(50, 120, Game_Message(391));
  page_text(90, totals_y, Game_Message(392));
  page_text(90, lost_y, Game_Message(393));
  for (i32 row = 0; row < n; row++) {
    const i32 p = order[row];
    const u32 *s = Player[p].Score_Block;
    // Row and column share one index, so player number row owns both the line at y and the column
    // at column_x.
    const i32 y = 140 + 18 * row, column_x = 200 + 35 * row;
    if (race && unfinished(s[SCORE_RACE_TIME])) {
      page_text(50, y, "--");
      page_text(column_x, 120, "  --");
    } else {
      page_print(50, y, "%2ld", static_cast<long>(Player[p].Place + 1));
      page_print(column_x, 120, "%4ld", static_cast<long>(Player[p].Place + 1));
    }
    page_player_name(92, y, p);
    for (i32 column = 0; column < n; column++) {
      const i32 x = 200 + 35 * column;
      // The diagonal would set a player against himself and gets a dash.
      if (column == row) {
        page_text(x, y, "   -");
        continue;
      }
      // The block counts kills by fleet: the other player's.
      const u32 fleet = Player[order[column]].Fleet;
      // Words from 21 on are indexed by fleet, so two opponents of the same fleet show the same
      // number. A fleet out of range counts as 0.
      const u32 kills = fleet < static_cast<u32>(NOF_FLEETS) ? s[21 + fleet] : 0;
      page_print(x, y, "%4ld", static_cast<long>(kills));
    }
    page_print(540, y, "%4ld", static_cast<long>(s[2]));
    // Word 4 goes to the foot of the player's own column, while word 2 ends his row.
    page_print(column_x, lost_y, "%4ld", static_cast<long>(s[4]));
    frame_local_line(p, y);
    // The local player gets a second frame, around his column from the heading to the last line.
    if (static_cast<u32>(p) == Local_Player) page_frame(column_x - 2, 116, column_x + 34, lost_y + Char_Height + 2);
  }
}

// The player page and the kill table: their lines in the main panel, a
// back button (back_value) and the page's own.
void show_main_panel_page(void (*lines)(), i32 back_value, i32 value, i32 message) {
  // lines runs with the panel as output and font 5 set. If the panel cannot be opened it is not
  // called, but the buttons are still made, so the page can be left.
  begin_dialog(nullptr);
  title_panel(27, 49);
  if (open_object_image("button1", 5, 0, PAGE_PANEL_LEFT, PAGE_PANEL_TOP, 631, 418, Object_View_Parameters) != -1) {
    set_font(5);
    set_normal_text_colors();
    lines();
    pop_graphic_output();
  }
  set_dim_text_colors();
  page_button(96, 427, 172, 443, back_value, 388);
  page_button(458, 427, 533, 443, value, message);
  add_chat_button();
}

void player_lines() {
  if (current_mission_type() == 1)
    race_places();
  else
    pilots_by_kills();
}
}  // namespace

// The back button has value 1 and the page's own 3; the lines are chosen by mission type in
// player_lines.
void show_unit_results() { show_main_panel_page(player_lines, 1, 3, 389); }

void show_player_kill_table() { show_main_panel_page(kill_table, 2, 4, 382); }

// Escape leaves the pages, as their last button does.
i32 run_result_dialog() {
  const i32 value = run_dialog(menu_idle);
  // run_dialog gives a negative value when no button was chosen; it is turned into the leaving
  // button's 4.
  return value < 0 ? 4 : value;
}
