/*
 * Finds the mission map files, reads them into the Mission table and the one-page Mission_Map
 * record, and draws the mission screen from both. load_mission_map empties its targets and hands
 * the token stream to Map_Reader: list mode stops at the mission type, full mode goes on through
 * labels, lines, legends and markers. Mission_Map is shared by all loads, so a later file replaces
 * the earlier page. File names depend on Mission_Kind and Language, which must be set before the
 * list is built or a map is loaded. Mission and race come from the pilot's record through
 * functions that bring bad numbers into range.
 */
#include "ui/missions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "game/neighbours.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/draw2d.h"
#include "host/host.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/language.h"
#include "ui/pilot.h"
#include "ui/sectormap.h"
#include "ui/services.h"
#include "world/objbutton.h"
#include "world/objfile.h"
#include "world/worldfile.h"

Mission_Record Mission[NOF_MISSIONS];
Mission_Map_Record Mission_Map;

namespace {
constexpr i32 MARKER_LIST_FULL_MESSAGE = 268;

// A marker list's keyword, its entries and the label of its message.
struct Marker_List {
  u32 keyword;
  Mission_Map_Marker *entries;
  // Must match the size of the array that entries points to; markers() relies on it to stay
  // inside.
  i32 capacity;
  const char *label;
};

Marker_List marker_list(u32 keyword) {
  Mission_Map_Record &mm = Mission_Map;
  switch (keyword) {
    case KW_YOU: return {keyword, mm.You, 1, "YOU?"};
    case KW_SUNS: return {keyword, mm.Suns, 1, "SUN?"};
    case KW_PLANETS: return {keyword, mm.Planets, 4, "PLANETS?"};
    case KW_MOONS: return {keyword, mm.Moons, 6, "MOONS?"};
    case KW_ENNEMIES: return {keyword, mm.Enemies, 10, "ENNEMIES?"};
    case KW_STATIONS: return {keyword, mm.Stations, 2, "STATIONS?"};
    case KW_E_STATIONS: return {keyword, mm.Enemy_Stations, 2, "E STATIONS?"};
    default: return {keyword, nullptr, 0, ""};
  }
}

// The token after a keyword, past an "=".
void next_argument() {
  next_token();
  if (Token_Type == TOKEN_EQUAL) next_token();
}

void copy_text(char *out, size_t size, const char *text) { snprintf(out, size, "%s", text); }

// Lines, legends and pictures are not touched here; load_mission_map resets them itself. Of each
// marker list just the first entry's X is zeroed.
void clear_page() {
  Mission_Map_Record &mm = Mission_Map;
  for (Mission_Map_Label &l : mm.Label) l = Mission_Map_Label{};
  for (Mission_Map_Marker *list : {mm.You, mm.Suns, mm.Planets, mm.Moons, mm.Enemies, mm.Stations, mm.Enemy_Stations})
    list[0].X = 0;
  mm.Page = 0;
}

// The statements of one map file; the reader stops at the first token that
// begins none, or where a statement ends the file.
class Map_Reader {
 public:
  Map_Reader(i32 m, i32 r, i32 mode) : m_(m), r_(r), mode_(mode) {}
  // 1 when MISSION_TYPE was read.
  bool read() {
    next_token();
    // At the top of each turn the current token must be a statement's keyword. Most statements end
    // on their own last token, so the step at the bottom fetches the next one. LINES and the
    // marker lists have to read one token too far to find their end, so they continue past that
    // step; otherwise the following keyword would be lost.
    for (;;) {
      bool go_on = true;
      switch (Token_Type) {
        case KW_MISSION_TITLE: title(); break;
        case KW_MISSION_TYPE:
          read_numeric_list(&Mission[m_].Type, 1, 4);
          typed_ = true;
          // The mission start plays a kind above 8 as a battle; the file is said.
          if (Mission[m_].Type > 8)
            status_error_message("Mission %ld: MISSION_TYPE %ld is no mission kind (0..8); played as a battle", (long)m_,
                                 (long)(i32)Mission[m_].Type);
          // List mode reads no further, so it sees a MISSION_TITLE only when that stands before
          // MISSION_TYPE in the file.
          if (mode_ == 1) return true;
          break;
        case KW_PAGE:
          next_argument();
          Mission_Map.Page = 0;
          // The record holds one page, so after a PAGE the labels start over and replace those
          // read before.
          labels_ = 0;
          break;
        case KW_TEXT: text(); break;
        case KW_LINES:
          if (!lines()) return typed_;
          continue;   // the statement ended on the next one's token
        case KW_LEGEND: legend(); break;
        case KW_IMAGE: image(); break;
        case KW_YOU:
        case KW_SUNS:
        case KW_PLANETS:
        case KW_MOONS:
        case KW_ENNEMIES:
        case KW_STATIONS:
        case KW_E_STATIONS:
          go_on = markers(marker_list(Token_Type));
          if (!go_on) return typed_;
          continue;   // the list ended on the next statement's token
        default: return typed_;
      }
      if (!go_on) return typed_;
      next_token();
    }
  }

 private:
  void title() {
    next_argument();
    char *out = Mission[m_].Title[r_];
    size_t length = Token_Type == TOKEN_STRING ? strlen(Token_String) : strnlen(Token_Text, TOKEN_TEXT_SIZE);
    // Title has room for 30 characters and the closing zero. A longer string is refused, not cut:
    // the title is left empty and the message gives the length found.
    if (Token_Type == TOKEN_STRING && length <= 30) {
      copy_text(out, 31, Token_String);
    } else {
      out[0] = 0;
      status_error_message("Error on mission%ld title string type=%ld size=%ld ...", (long)m_, (long)Token_Type,
                           (long)length);
    }
  }

  void text() {
    Mission_Map_Label &l = Mission_Map.Label[labels_];
    next_argument();
    if (Token_Type == TOKEN_INTEGER) l.X = Token_Integer;
    next_token();
    if (Token_Type == TOKEN_INTEGER) l.Y = Token_Integer;
    next_token();
    if (Token_Type == TOKEN_STRING && strlen(Token_String) <= 18) {
      copy_text(l.Text, sizeof l.Text, Token_String);
      // The index stops at 7, so a ninth label overwrites the eighth. A refused text does not
      // advance it, and the next TEXT takes the same slot.
      if (labels_ < 7) labels_++;
    } else {
      l.Text[0] = 0;
    }
  }

  // false when the file is read no further.
  bool lines() {
    Mission_Map_Record &mm = Mission_Map;
    next_argument();
    while (Token_Type == TOKEN_STRING) {
      i32 at = mm.Nof_Line;
      // A string of 63 characters or more is not cut: its row is emptied and the rest of the file
      // is not read.
      if (strlen(Token_String) >= 63) {
        mm.Line[at][0] = 0;
        return false;
      }
      copy_text(mm.Line[at], sizeof mm.Line[at], Token_String);
      // Nof_Line is the next row to fill and stops at 49, which keeps it a valid index. Filling
      // row 49 also ends the reading of the file.
      if (mm.Nof_Line < NOF_MAP_LINES - 1) mm.Nof_Line++;
      if (at == NOF_MAP_LINES - 1) return false;
      next_token();
    }
    return true;
  }

  void legend() {
    Mission_Map_Record &mm = Mission_Map;
    next_argument();
    i32 s = mm.Nof_Legend;
    // Ties the legend to the lines that follow it: with 12 lines read so far, its first is row 12.
    // Its LINES must therefore come after the LEGEND.
    mm.Legend_First_Line[s] = mm.Nof_Line;
    if (Token_Type == TOKEN_STRING && strlen(Token_String) <= 24) copy_text(mm.Legend_Name[s], 26, Token_String);
    else mm.Legend_Name[s][0] = 0;
    if (mm.Nof_Legend < NOF_LEGENDS - 1) mm.Nof_Legend++;
  }

  void image() {
    next_argument();
    if (Token_Type != TOKEN_IDENTIFIER) return;
    std::string name = std::string("MAPS\\") + Token_Text;
    // Nof_Legend is the slot of the legend still to come, so an IMAGE belongs before its LEGEND:
    // in the order IMAGE, LEGEND, IMAGE, LEGEND the pictures land in slots 0 and 1.
    Mission_Map.Legend_Image[Mission_Map.Nof_Legend] = load_bmp_image(name.c_str());
  }

  // false when the list overflowed: the rest of the file is not read.
  bool markers(const Marker_List &list) {
    next_argument();
    // Each turn takes an X, a Y and a colour; a further integer begins the next entry. With
    // ENNEMIES ten markers are stored, and the X of an eleventh arrives with k at 10, which shows
    // the message and stops the file.
    for (i32 k = 0;; k++) {
      if (k == list.capacity) {
        if (Token_Type != TOKEN_INTEGER) return true;
        status_error_message("%s %s", Game_Message(MARKER_LIST_FULL_MESSAGE), list.label);
        return false;
      }
      Mission_Map_Marker &e = list.entries[k];
      // A token of another type is passed over and the old value stays, so the entry still takes
      // three tokens.
      if (Token_Type == TOKEN_INTEGER) e.X = Token_Integer;
      next_token();
      if (Token_Type == TOKEN_INTEGER) e.Y = Token_Integer;
      next_token();
      e.Colour = colour_of_keyword(Token_Type);
      next_token();
      if (Token_Type != TOKEN_INTEGER) return true;
    }
  }

  i32 m_, r_, mode_;
  i32 labels_ = 0;
  bool typed_ = false;
};
}  // namespace

u16 colour_of_keyword(u32 token) {
  i32 entry = 14;
  switch (token) {
    case KW_BRUN_PASTEL: entry = 32; break;
    case KW_ROUGE: entry = 50; break;
    case KW_ORANGE:
    case KW_JAUNE: entry = 68; break;
    case KW_VERT: entry = 158; break;
    case KW_BLEU: entry = 230; break;
    default: break;
  }
  // The pixel is looked up while the file is read, so Palette_Pixel must be filled before a map is
  // loaded.
  return Palette_Pixel[entry];
}

void load_mission_map(const char *name, i32 m, i32 r, i32 mode) {
  if (m < 0 || m >= NOF_MISSIONS || r < 0 || r > 3) return;
  Mission_Map_Record &mm = Mission_Map;
  // Emptied before the file is opened, so a missing file leaves a blank page and title instead of
  // those of the last map.
  mm.Nof_Line = 0;
  mm.Nof_Legend = 0;
  for (auto &line : mm.Line) line[0] = 0;
  for (i32 &picture : mm.Legend_Image) picture = -1;
  Mission[m].Title[r][0] = 0;
  for (auto &line : Mission[m].Text[r]) line[0] = 0;
  clear_page();
  FILE *file = open_data_file(name, "rb");
  if (!file) {
    if (mode == 0) {
      report_open_error(name);
      Quit_Flag = 1;
    }
    return;
  }
  open_definition_file(file);
  rewind_definition_file();
  bool typed = Map_Reader(m, r, mode).read();
  fclose(file);
  // Only list mode insists on a MISSION_TYPE; a full load without one is not reported.
  if (mode == 1 && !typed) report_load_error(name);
}

void read_world_kind(const char *world) {
  // A world played outside the campaign is mission 29, which no campaign
  // mission uses: its results never touch a campaign mission's records.
  Mission_Record &mission = Mission[SHORTCUT_MISSION];
  mission.Defined = 1;
  // Set before the file is read, because load_mission_map does not reset the type: 0 stands unless
  // a MISSION_TYPE replaces it.
  mission.Type = 0;
  Pilot.Mission_No = SHORTCUT_MISSION;
  // World "MAPS\MIS7" gives "MAPS\MIS7.B1" when Language is 1 and "MAPS\MIS7.B0" for any other
  // value.
  std::string name = std::string(world) + ".B" + std::to_string(Language == 1 ? 1 : 0);
  if (file_exists(name.c_str())) load_mission_map(name.c_str(), SHORTCUT_MISSION, 0, 1);
  else mission.Title[0][0] = 0;
  log_message("start_mission: mission kind %lu, \"%s\"", (unsigned long)mission.Type, mission.Title[0]);
}

u32 Mission_Kind = 1;
char Mission_Path_Prefix[3][20] = {"MAPS\\TRAIN", "MAPS\\MIS", "MAPS\\DEATH"};
Mission_Map_Layout_Record Mission_Map_Layout;

const char *mission_path_prefix() { return Mission_Path_Prefix[Mission_Kind <= 2 ? Mission_Kind : 1]; }

i32 current_mission_no() { return Pilot.Mission_No < static_cast<u32>(NOF_MISSIONS) ? static_cast<i32>(Pilot.Mission_No) : 0; }

i32 current_campaign_race() { return Pilot.Campaign_Race <= 3 ? static_cast<i32>(Pilot.Campaign_Race) : 0; }

namespace {
i32 language_digit() { return Language == 1 ? 1 : 0; }

// The map file of mission m for race r: one per race with kind 1, one for
// every race otherwise.
std::string map_file_name(i32 m, i32 r) {
  // Mission 12, race 2 and Language 1 give "MAPS\MIS12_2.B1" with kind 1, and "MAPS\DEATH12.B1"
  // with kind 2.
  std::string name = mission_path_prefix() + std::to_string(m);
  if (Mission_Kind == 1) name += "_" + std::to_string(r);
  return name + ".B" + std::to_string(language_digit());
}
}  // namespace

void init_mission_map() {
  Mission_Kind = 1;
  clear_page();
  Mission_Map.Current_Legend = 0;
  reset_sector_map_state();
}

void end_mission_map() {}

void get_list_of_mission() {
  debug_print("get_list_of_mission");
  i32 found = 0;
  const i32 races = Mission_Kind == 1 ? 4 : 1;
  for (i32 m = 0; m < NOF_MISSIONS; m++) {
    Mission_Record &mission = Mission[m];
    mission.Defined = 0;
    // One file serves every race outside kind 1: only race 0 can be open.
    for (i32 r = races; r < 4; r++) mission.Race[r] = 0;
    // After a quit request no more files are opened, but the outer loop still clears Defined for
    // the remaining missions.
    for (i32 r = 0; r < races && Quit_Flag != 1; r++) {
      mission.Race[r] = 0;
      std::string name = map_file_name(m, r);
      if (!file_exists(name.c_str())) continue;
      char world[64];
      // The world's name carries neither race nor language: the map files of mission 12 for all
      // four races go with "MAPS\MIS12".
      snprintf(world, sizeof world, "%s%ld", mission_path_prefix(), (long)m);
      load_world(world, 0);
      mission.Defined = 1;
      mission.Race[r] = 1;
      load_mission_map(name.c_str(), m, r, 1);
      found++;
    }
  }
  if (found == 0) {
    status_error_message("%s", Game_Message(599));
    Quit_Flag = 1;
  }
}

void load_current_mission_map() {
  const i32 m = current_mission_no(), race = current_campaign_race();
  i32 r = race;
  // Styles 0 and 1 are held to the pilot's own race, as in compatible_mission.
  if (Mission_Kind == 1 && Pilot.Game_Style != 0 && Pilot.Game_Style != 1) {
    // Outside the campaign the first race whose file is there.
    r = 3;
    for (i32 k = 0; k < 4; k++)
      if (file_exists(map_file_name(m, k).c_str())) {
        // Without a match r stays 3, and the full load below then reports the missing file and
        // quits.
        r = k;
        break;
      }
  }
  // The file may be another race's, but the title goes into the pilot's race slot, where
  // show_mission_map looks for it.
  load_mission_map(map_file_name(m, r).c_str(), m, race, 0);
}

void reset_mission_map_layout() {
  Mission_Map_Layout_Record &l = Mission_Map_Layout;
  // The panel hangs from the right edge: a Graphic_Max_X of 639 puts it at columns 399 to 628. The
  // graphics size must therefore be known before this is called.
  l.Picture_Left = Graphic_Max_X - 240;
  l.Picture_Top = 10;
  l.Picture_Right = Graphic_Max_X - 11;
  l.Picture_Bottom = 174;
  l.Title_Top = 15;
  l.Zoom_X = l.Zoom_Y = 100;
  l.Offset_X = l.Offset_Y = 0;
  Mission_Map.Current_Legend = 0;
}

void load_mission_pictures() {
  // Tries all 30 numbers, whether or not the mission is defined.
  for (i32 m = 0; m < NOF_MISSIONS; m++) {
    char name[32];
    snprintf(name, sizeof name, "maps\\mis%ld", (long)m);
    // Image 0 is a real picture: a missing one is -1.
    i32 n = load_bmp_image(name);
    Mission[m].Image_No = n >= 0 ? n : -1;
  }
}

void show_mission_map(i32) {
  const i32 m = current_mission_no(), race = current_campaign_race();
  begin_sector_map_screen();
  if (open_object_image("button1", 5, 0, 5, 100, 325, 174, Object_View_Parameters) >= 0) {
    set_dim_text_colors();
    clear_output();
    print_at_pixel(10, 10, "Difficulty: %ld", (long)mission_difficulty(m));
    print_text_at_pixel(10, 30, "Based on surrounding system forces.");
    pop_graphic_output();
  }
  create_sector_buttons();
  // Has to come before the title and picture panels, since it fills the title and the legend
  // pictures they show.
  load_current_mission_map();
  push_text_state();
  if (open_object_image("button1", 5, 0, 80, Mission_Map_Layout.Title_Top, 380, 55, Object_View_Parameters) >= 0) {
    set_font_additive(6);
    set_normal_text_colors();
    char title[40];
    // Pads short titles with blanks to 25 characters; the longest title, 30 characters, still fits
    // the buffer.
    snprintf(title, sizeof title, "%-25s", Mission[m].Title[race]);
    print_vertically_centered(10, title);
    pop_graphic_output();
  }
  pop_text_state();
  create_object_image("button1", 5, 0, 3, 183, 636, 400, Object_View_Parameters);
  static const i16 Untinted[3] = {256, 256, 256};
  const Mission_Map_Layout_Record &l = Mission_Map_Layout;
  if (open_object_image("button1", 5, 0, l.Picture_Left, l.Picture_Top, l.Picture_Right, l.Picture_Bottom, Untinted) >=
      0) {
    i32 legend = Mission_Map.Current_Legend;
    // A legend number outside the table counts as no picture, the same as the -1 of a legend
    // without an IMAGE.
    i32 picture = legend >= 0 && legend < NOF_LEGENDS ? Mission_Map.Legend_Image[legend] : -1;
    if (picture >= 0) draw_area_with_image(picture, 0, 0, Graphic_Max_X, Graphic_Max_Y);
    pop_graphic_output();
  }
  set_dim_text_colors();
}

i32 wait_key_timeout(i32 ms, void (*idle)()) {
  // Game time runs at 91 ticks a second here: 2000 ms make 182 ticks. The product is taken in 64
  // bits so that long waits do not overflow, and a negative wait counts as 0.
  const u32 limit = static_cast<u32>(static_cast<i64>(ms < 0 ? 0 : ms) * 91 / 1000);
  const u32 start = Game_Time.load(std::memory_order_relaxed);
  bool clicked = false;
  for (;;) {
    // Without a window no key can come, and without the timer no time passes.
    if (Window_Ready == 0) return 27;
    if (Timer_Running.load() != 1) break;
    // Tested before the keyboard is read, so a wait of 10 ms, which rounds down to 0 ticks,
    // returns without looking for a key.
    if (Game_Time.load(std::memory_order_relaxed) - start >= limit || Quit_Flag == 1) break;
    process_windows();
    if (idle) idle();
    else host_sleep_ms(1);
    // A click is only remembered; it does not cut the wait short, and turns the result into 13
    // once the wait ends without one of the three keys.
    if (Mouse_Present && Mouse_State.Left) clicked = true;
    i32 key = get_key();
    if (key == 27 || key == 32 || key == 13) return key;
  }
  return clicked && Mouse_Present ? 13 : 0;
}

// Returns the field itself, so an assignment changes the mission's record. The reference stays
// with that mission when the pilot's number changes later.
u32 &current_mission_type() { return Mission[current_mission_no()].Type; }

void empty_mission_records() {
  for (Mission_Record &m : Mission) {
    // Race and Image_No keep their values; for the texts a zero first character is enough.
    m.Defined = 0;
    m.Type = 0;
    for (i32 l = 0; l < 4; l++) {
      m.Title[l][0] = 0;
      for (i32 k = 0; k < NOF_MISSION_LINES; k++) m.Text[l][k][0] = 0;
    }
  }
}

// Nothing listens at the story's waypoints.
void signal_story_waypoint() {}
