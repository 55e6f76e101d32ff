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
#include "platform/startup.h"
#include "ui/language.h"
#include "ui/pilot.h"
#include "world/objfile.h"

Mission_Record Mission[NOF_MISSIONS];
Mission_Map_Record Mission_Map;

namespace {
constexpr i32 MARKER_LIST_FULL_MESSAGE = 268;

// A marker list's keyword, its entries and the label of its message.
struct Marker_List {
  u32 keyword;
  Mission_Map_Marker *entries;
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
          if (mode_ == 1) return true;
          break;
        case KW_PAGE:
          next_argument();
          Mission_Map.Page = 0;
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
      if (strlen(Token_String) >= 63) {
        mm.Line[at][0] = 0;
        return false;
      }
      copy_text(mm.Line[at], sizeof mm.Line[at], Token_String);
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
    mm.Legend_First_Line[s] = mm.Nof_Line;
    if (Token_Type == TOKEN_STRING && strlen(Token_String) <= 24) copy_text(mm.Legend_Name[s], 26, Token_String);
    else mm.Legend_Name[s][0] = 0;
    if (mm.Nof_Legend < NOF_LEGENDS - 1) mm.Nof_Legend++;
  }

  void image() {
    next_argument();
    if (Token_Type != TOKEN_IDENTIFIER) return;
    std::string name = std::string("MAPS\\") + Token_Text;
    i32 n = load_bmp_image(name.c_str());
    Mission_Map.Legend_Image[Mission_Map.Nof_Legend] = n > 0 ? n : 0;
  }

  // false when the list overflowed: the rest of the file is not read.
  bool markers(const Marker_List &list) {
    next_argument();
    for (i32 k = 0;; k++) {
      if (k == list.capacity) {
        if (Token_Type != TOKEN_INTEGER) return true;
        status_error_message("%s %s", Game_Message(MARKER_LIST_FULL_MESSAGE), list.label);
        return false;
      }
      Mission_Map_Marker &e = list.entries[k];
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
  return Palette_Pixel[entry];
}

void load_mission_map(const char *name, i32 m, i32 r, i32 mode) {
  if (m < 0 || m >= NOF_MISSIONS || r < 0 || r > 3) return;
  Mission_Map_Record &mm = Mission_Map;
  mm.Nof_Line = 0;
  mm.Nof_Legend = 0;
  for (auto &line : mm.Line) line[0] = 0;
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
  if (mode == 1 && !typed) report_load_error(name);
}

void read_world_kind(const char *world) {
  Mission_Record &mission = Mission[0];
  mission.Defined = 1;
  mission.Type = 0;
  std::string name = std::string(world) + ".B" + std::to_string(Language == 1 ? 1 : 0);
  if (file_exists(name.c_str())) load_mission_map(name.c_str(), 0, 0, 1);
  else mission.Title[0][0] = 0;
  log_message("start_mission: mission kind %lu, \"%s\"", (unsigned long)mission.Type, mission.Title[0]);
}

void init_mission_map() { log_placeholder_once("init_mission_map"); }

void end_mission_map() {}

// No mission folder is read yet: every mission stays undefined.
void get_list_of_mission() { log_placeholder_once("get_list_of_mission"); }

u32 &current_mission_type() {
  u32 no = Pilot.Mission_No < static_cast<u32>(NOF_MISSIONS) ? Pilot.Mission_No : 0;
  return Mission[no].Type;
}

void empty_mission_records() {
  for (Mission_Record &m : Mission) {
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
