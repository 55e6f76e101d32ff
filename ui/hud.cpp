/*
 * Draws the cockpit instruments of the player's ship into their own images: clock, weapon, energy,
 * speed, message line and target window. Most instruments keep the value last drawn and are
 * redrawn only when it changes, which also clears their texture mark; refresh_instrument_textures
 * later releases the textures so marked. Drawing redirects the graphic output to the instrument
 * images, so draw_hud and draw_target_window push the caller's output first and pop it at the end.
 * Messages and alerts are stamps of Game_Time, cleared by expire_hud_timers once their hold has
 * passed.
 */
#include "ui/hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/report.h"
#include "fleet/icons.h"
#include "fleet/units.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "ui/controls.h"
#include "ui/services.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/texcache.h"
#include "world/viewer.h"

i32 Aim_Image = 0;
i32 Alternate_Aim_Image = 0;
i32 Race_Map_Image = 0;

// The stamp of the message on show; 0 means nothing is waiting to expire.
i32 Hud_Message_Time = 0;
i32 Hud_Message_Duration = 0;
i32 Hud_Chatter_Time = 0;
// One Game_Time stamp per alert, 0 when the alert is off.
i32 Hud_Alert_Time[NOF_HUD_ALERTS];
i32 Energy_Light_Time = 0;
i32 Energy_Light_On = 0;
// What each instrument shows now, as the number begin_instrument compares: minutes and seconds for
// the clock, a percentage for the energy bar, the code for the message line.
i32 Instrument_Last_Value[NOF_INSTRUMENTS];
// 0 asks refresh_instrument_textures to release the instrument's texture; any other value leaves
// it alone.
u32 Instrument_Texture_Valid[NOF_INSTRUMENTS];
i32 Hud_Speed = 0;
i32 Pointed_Unit = 0;
// Ticks each alert stays on. The test is "greater than", so a hold of 45 is cleared at the 46th
// tick.
const i32 Hud_Alert_Hold[NOF_HUD_ALERTS] = {1365, 273, 45, 36, 45};

namespace {

constexpr i32 STATUS_FIRST = 32, STATUS_LAST = 36;
constexpr i32 MESSAGE_TICKS = 182, STATUS_TICKS = 455, CHATTER_PERIOD = 5460, LIGHT_PERIOD = 27;
constexpr i32 FIRST_HUD_MESSAGE = 1108, FIRST_WEAPON_NAME = 1548, FIRST_UNIT_NAME = 45;
constexpr i32 NOF_WEAPON_TYPES = 25;

const char *const Unit_Status_Text[] = {" not responding ", " in pursuit     ", " awaiting order ",
                                        " destroyed      ", " coming to help "};

i32 now() { return static_cast<i32>(Game_Time.load(std::memory_order_relaxed)); }
// The subtraction is unsigned so that it survives the clock's wrap: a stamp of 2147483647 and a
// clock of -2147483648 give 1 tick.
i32 ticks_since(i32 stamp) { return static_cast<i32>(static_cast<u32>(now()) - static_cast<u32>(stamp)); }

// A message number computed from a code: a number outside the table shows
// nothing.
const char *message_at(i64 n) { return n < 0 || n > INT32_MAX ? "" : Game_Message(static_cast<i32>(n)); }

bool status_code(i32 code) { return code >= STATUS_FIRST && code <= STATUS_LAST; }

// The player's ship as an index of the tables (it may be destroyed), else 0.
i32 player_ship() {
  // Indices 0 and 1 are never taken as a ship, which leaves 0 free to mean "none" for the callers.
  u32 p = Player_Object;
  return p >= 2 && p < Nof_Universe_Object && p < static_cast<u32>(MAX_OBJECTS) ? static_cast<i32>(p) : 0;
}

bool valid_object(i32 o) { return o >= 2 && static_cast<u32>(o) < Nof_Universe_Object && o < MAX_OBJECTS; }

i32 saturate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }
i64 magnitude(i64 v) { return v < 0 ? -v : v; }

// Nothing is masked, so each part must already fit its channel; the energy bar passes at most 31.
u16 rgb(i32 r, i32 g, i32 b) {
  return static_cast<u16>((static_cast<u32>(r) << Red_Shift) | (static_cast<u32>(g) << Green_Shift) |
                          (static_cast<u32>(b) << Blue_Shift));
}

// The picture as the output; nothing to do when it is already.
void output_to(i32 n) {
  // The width is compared as well as the buffer, since text and lines are placed by both.
  if (Graphic_Buffer != reinterpret_cast<u8 *>(Image_Table[n].Bmp) || Graphic_Width != Image_Table[n].Width)
    set_graphic_output_to_image(n);
}

// The redraw rule: the instrument has an image and its value changed; the
// value is stored, the texture marked and the image made the output.
bool begin_instrument(i32 i, i32 value) {
  // Storing the value uses up the change, so callers test the instrument's point or rectangle
  // first; otherwise the new value would be marked as drawn without being drawn. Without an image
  // nothing is stored, and the value still counts as new later.
  i32 n = instrument_image(i);
  if (n < 0 || Instrument_Last_Value[i] == value) return false;
  Instrument_Last_Value[i] = value;
  Instrument_Texture_Valid[i] = 0;
  output_to(n);
  return true;
}

// The text cut to the cells left from x to the output's right edge; with
// pad the rest of those cells are blanks, so a shorter text does not keep
// the end of a longer one.
std::string fitted(const char *text, i32 x, bool pad) {
  // With an output 640 wide, x at 600 and 8-pixel characters, 5 cells are left. A zero character
  // width, or x at or past the edge, leaves none and the text comes out empty.
  const size_t cells = Char_Width > 0 && x < Graphic_Width ? static_cast<size_t>((Graphic_Width - x) / Char_Width) : 0;
  std::string s(text);
  if (s.size() > cells)
    s.resize(cells);
  else if (pad)
    s.append(cells - s.size(), ' ');
  return s;
}

// A label at the instrument's place, then the value in the dim colours
// right after it.
void draw_labelled(i32 i, const char *label, const char *value, bool pad) {
  // Redraws on every call without comparing a value. The value gets the cells the label leaves: a
  // label of 6 characters 8 pixels wide at x 10 makes it start at 58.
  i32 x, y;
  if (!instrument_point(i, &x, &y)) return;
  output_to(Instrument_Image[i]);
  set_hud_font();
  const std::string shown = fitted(label, x, false);
  print_at_pixel(x, y, "%s", shown.c_str());
  set_dim_text_colors();
  print_at_cursor("%s", fitted(value, saturate(x + static_cast<i64>(shown.size()) * Char_Width), pad).c_str());
  Instrument_Texture_Valid[i] = 0;
}

// The chatter's chance and the message's duration; false when the line has
// no image (nothing more is done then).
bool run_cockpit_message() {
  Hud_Message_Duration = MESSAGE_TICKS;
  if (instrument_image(INSTRUMENT_MESSAGE) < 0) return false;
  // Chatter comes only while the line is idle. The period restarts even when the draw fails, so
  // the next chance is a whole period away, not in the next frame.
  if (Hud_Message == HUD_IDLE_MESSAGE && ticks_since(Hud_Chatter_Time) > CHATTER_PERIOD) {
    Hud_Chatter_Time = now();
    if (random_between(0, 5) == 0) {
      Hud_Message_Time = now();
      Hud_Message = random_between(0, 29);
    }
  }
  if (status_code(Hud_Message)) Hud_Message_Duration = STATUS_TICKS;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- start-up

void load_hud_images() {
  Aim_Image = load_bmp_image("aim640f");
  Race_Map_Image = load_bmp_image("race1map");
  Alternate_Aim_Image = 0;
  // A failed load gives a negative number; image 0 takes its place so the variable remains usable
  // as an image index.
  if (Aim_Image < 0) Aim_Image = 0;
  if (Race_Map_Image < 0) Race_Map_Image = 0;
  // A new mission world: its cockpit is read for the first time.
  reset_cockpit_definition_reads();
  reset_cockpit_objects();
}

void init_hud() {
  std::fill(std::begin(Hud_Alert_Time), std::end(Hud_Alert_Time), 0);
  Hud_Speed = 0;
  Hud_Chatter_Time = 0;
  Hud_Message_Duration = 0;
  // A second start-up in one process begins as the first: the system
  // images are loaded again, blank.
  Hud_Message_Time = 0;
  Energy_Light_Time = 0;
  Energy_Light_On = 0;
  std::fill(std::begin(Instrument_Last_Value), std::end(Instrument_Last_Value), 0);
  // Marked as up to date, so no texture is released until an instrument has been drawn.
  std::fill(std::begin(Instrument_Texture_Valid), std::end(Instrument_Texture_Valid), 1u);
  Pointed_Unit = 0;
  reset_radar();
  // The overlay's mode lasts for the run, from the simplified menu.
  Command_Menu_Mode = 1;
  clear_cockpit_definition();
  reset_cockpit_objects();
}

void end_hud() {}

void reset_hud() {}

// Code 33 reads entry 1, " in pursuit". Codes outside 32..36 give an empty text and do not touch
// the table.
const char *unit_status_text(i32 code) { return status_code(code) ? Unit_Status_Text[code - STATUS_FIRST] : ""; }

// ---------------------------------------------------------------- messages and stamps

void set_cockpit_message(i32 code, i32 unit) {
  // A status line (32..36) yields only to another status or to the idle message. The stamp is set
  // before that test, so a refused message also restarts the hold of the status on show.
  report_service("set_cockpit_message", {code, unit});
  Hud_Message_Time = now();
  if (status_code(Hud_Message) && code != HUD_IDLE_MESSAGE && !status_code(code)) return;
  Hud_Message = code;
}

// Each of these stamps starts its alert's hold again, so repeated events keep the alert on.
void stamp_weapon_alert_time() {
  report_service("stamp_weapon_alert_time");
  Hud_Alert_Time[ALERT_WEAPON] = now();
}

void stamp_speed_alert_time() {
  report_service("stamp_speed_alert_time");
  Hud_Alert_Time[ALERT_SPEED] = now();
}

void stamp_hit_alert_time() {
  report_service("stamp_hit_alert_time");
  Hud_Alert_Time[ALERT_HIT] = now();
}

void stamp_fire_alert_time() {
  report_service("stamp_fire_alert_time");
  Hud_Alert_Time[ALERT_FIRE] = now();
}

void expire_hud_timers() {
  for (i32 k = 0; k < NOF_HUD_ALERTS; ++k)
    if (Hud_Alert_Time[k] != 0 && ticks_since(Hud_Alert_Time[k]) > Hud_Alert_Hold[k]) Hud_Alert_Time[k] = 0;
  // The duration is the one run_cockpit_message set in its last pass. Going idle here is also what
  // lets the chatter start again.
  if (Hud_Message_Time != 0 && ticks_since(Hud_Message_Time) > Hud_Message_Duration) {
    Hud_Message_Time = 0;
    Hud_Message = HUD_IDLE_MESSAGE;
  }
}

// Sets the colours along with the font, so a caller wanting others must set them afterwards, as
// draw_speed does.
void set_hud_font() {
  set_font_mode1(Video_Mode_No == 1 || Video_Mode_No == 2 ? 2 : 1);
  set_foreground_color(Palette_Pixel[234]);
  set_background_color(0);
}

void set_large_hud_font() {
  set_font_mode1(Video_Mode_No == 1 || Video_Mode_No == 2 ? 5 : 4);
  set_foreground_color(Palette_Pixel[234]);
  set_background_color(0);
}

// Advances timers and chatter without drawing anything.
void update_hud_state() {
  expire_hud_timers();
  run_cockpit_message();
}

void draw_hud_message_layer() {
  set_hud_font();
  // Expiry comes before drawing, so a message whose time is up is replaced by the idle line in
  // this same frame.
  expire_hud_timers();
  draw_cockpit_message();
  set_default_colors();
}

void draw_cockpit_message() {
  // False means the line has no image, and Instrument_Image must not be used as an index below.
  if (!run_cockpit_message()) return;
  i32 x, y;
  instrument_point(INSTRUMENT_MESSAGE, &x, &y);
  output_to(Instrument_Image[INSTRUMENT_MESSAGE]);
  set_hud_font();
  // Status texts come from the local table, the rest from the game messages: code 5 is message
  // 1113. Padding wipes the end of a longer line drawn before.
  const char *text = status_code(Hud_Message) ? unit_status_text(Hud_Message)
                                              : message_at(static_cast<i64>(FIRST_HUD_MESSAGE) + Hud_Message);
  print_at_pixel(x, y, "%s", fitted(text, x, true).c_str());
  // A new line shows at once through the 3D device's texture too.
  if (Instrument_Last_Value[INSTRUMENT_MESSAGE] != Hud_Message) {
    Instrument_Last_Value[INSTRUMENT_MESSAGE] = Hud_Message;
    Instrument_Texture_Valid[INSTRUMENT_MESSAGE] = 0;
  }
}

// ---------------------------------------------------------------- energy

i32 energy_percent(i32 o) {
  // Worked in 64 bits so the multiplication by 100 cannot overflow. Energy 1 of 500 would round to
  // 0 and is raised to 1, so 0 means no energy left; energy above the maximum reads 100.
  if (!valid_object(o)) return 0;
  i64 max = Object_Max_Energy[o], e = Object_Energy[o];
  if (max == 0) return 0;
  i64 p = e * 100 / max;
  if (p <= 0 && e > 0) p = 1;
  return static_cast<i32>(std::clamp<i64>(p, 0, 100));
}

void draw_energy_bar() {
  i32 ship = player_ship();
  i32 p = ship ? energy_percent(ship) : 0;
  // The light shares the bar's percentage, so it is repainted only when that changes, and it
  // toggles only if 27 ticks have passed since the last toggle. In between it keeps its state.
  if (begin_instrument(INSTRUMENT_ENERGY_LIGHT, p)) {
    if (ticks_since(Energy_Light_Time) >= LIGHT_PERIOD) {
      Energy_Light_Time = now();
      Energy_Light_On = Energy_Light_On == 1 ? 0 : 1;
    }
    set_background_color(Energy_Light_On == 1 ? Palette_Pixel[50] : 0);
    Graphic_Function.Clear_Output();
  }
  i32 x1, y1, x2, y2;
  if (!instrument_rect(INSTRUMENT_ENERGY_BAR, &x1, &y1, &x2, &y2)) return;
  if (!begin_instrument(INSTRUMENT_ENERGY_BAR, p)) return;
  set_hud_font();
  set_foreground_color(Palette_Pixel[234]);
  // The lit length in pixels: 50 percent of a bar 50 wide gives 25.
  const i32 w = x2 - x1, h = y2 - y1, f = p * w / 100;
  // The colour goes from green when full to red when empty.
  i32 r = 0;
  // Clamped because energy above the maximum would make the red share, one minus this ratio,
  // negative and spill into other channels.
  if (ship && Object_Max_Energy[ship] != 0)
    r = std::clamp(ratio_2_30(Object_Energy[ship], Object_Max_Energy[ship]), 0, FIXED_ONE_2_30);
  const u16 lit = rgb(mul_2_30(FIXED_ONE_2_30 - r, 31), mul_2_30(r, 31), 0);
  const u16 dark = rgb(mul_2_30(FIXED_ONE_2_30 - r, 8), mul_2_30(r, 8), 0);
  // Draws segments of four lit and four dark columns up to f, then dark only. With f at 25,
  // columns 0-3, 8-11, 16-19, 24 and 25 are lit.
  for (i32 i = 0; i <= w; ++i)
    Graphic_Function.Line(i <= f && (i % 8) <= 3 ? lit : dark, x1 + i, y1, x1 + i, y1 + h);
}

// ---------------------------------------------------------------- the HUD frame

void draw_hud() {
  push_graphic_output();
  set_hud_font();
  set_normal_text_colors();
  draw_mission_clock();
  draw_weapon_status();
  draw_energy_bar();
  draw_speed();
  draw_hud_message_layer();
  pop_graphic_output();
}

void draw_mission_clock() {
  // Joins both numbers into one comparable value: 12 minutes 5 seconds is 1205. Minutes start
  // again from 0 after 99.
  i32 value = (Mission_Minutes % 100) * 100 + Mission_Seconds_Count;
  i32 x, y;
  if (!instrument_point(INSTRUMENT_CLOCK, &x, &y) || !begin_instrument(INSTRUMENT_CLOCK, value)) return;
  set_hud_font();
  print_at_pixel(x, y, "%02ld.%02ld", static_cast<long>(Mission_Minutes % 100), static_cast<long>(Mission_Seconds_Count));
}

void draw_weapon_status() {
  i32 ship = player_ship();
  if (!ship) return;
  i32 weapon = Object_Weapon[ship];
  // A weapon number past the tables gives a blank name and an empty icon instead of an index out
  // of range.
  bool known = weapon < NOF_WEAPON_TYPES;
  i32 x, y;
  if (instrument_point(INSTRUMENT_WEAPON_NAME, &x, &y) && begin_instrument(INSTRUMENT_WEAPON_NAME, weapon)) {
    set_hud_font();
    const char *name = known ? Game_Message(FIRST_WEAPON_NAME + weapon) : "";
    print_at_pixel(x, y, "%s", fitted(name, x, true).c_str());
  }
  i32 x1, y1, x2, y2;
  if (instrument_rect(INSTRUMENT_WEAPON_ICON, &x1, &y1, &x2, &y2) && begin_instrument(INSTRUMENT_WEAPON_ICON, weapon)) {
    i32 race = Player_Race < static_cast<u32>(NOF_ICON_RACES) ? static_cast<i32>(Player_Race) : 0;
    i32 icon = known ? Weapon_Icon[race][weapon] : -1;
    // The picture is inset by one pixel to leave room for the frame. With no icon, or a box too
    // small, the area is filled with colour 0 so the previous icon does not remain.
    if (icon >= 0 && icon < Nof_Img && x2 - x1 >= 2 && y2 - y1 >= 2) {
      draw_area_with_image(icon, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    } else {
      for (i32 yy = y1; yy <= y2; ++yy) Graphic_Function.Line(0, x1, yy, x2, yy);
    }
    draw_octagon_frame(Foreground_Color, x1, y1, x2, y2);
  }
  i32 slot = Object_Weapon_Slot[ship];
  // A slot number of 4 or more counts as no ammunition.
  i32 ammo = slot < 4 ? Object_Ammo[ship][slot] : 0;
  if (instrument_point(INSTRUMENT_AMMUNITION, &x, &y) && begin_instrument(INSTRUMENT_AMMUNITION, ammo)) {
    set_hud_font();
    print_at_pixel(x, y, "%4ld", static_cast<long>(ammo));
  }
}

void draw_speed() {
  i32 ship = player_ship();
  if (!ship) return;
  const i64 s = Object_Speed[ship], m = Object_Max_Speed[ship];
  // The display shows four times the internal speed: 100 reads as 400. The sign is kept, so
  // reversing redraws the instrument.
  Hud_Speed = saturate(s * 4);
  const i64 shown = magnitude(Hud_Speed);
  const u16 color = s >= 0 ? Palette_Pixel[234] : Palette_Pixel[72];
  // Compares sizes without sign, so going backwards faster than the maximum counts too; without a
  // maximum speed there is no turbo.
  const bool turbo = m > 0 && magnitude(s) > m;
  i32 x, y;
  if (instrument_point(INSTRUMENT_SPEED_TEXT, &x, &y) && begin_instrument(INSTRUMENT_SPEED_TEXT, Hud_Speed)) {
    set_large_hud_font();
    set_background_color(0);
    set_foreground_color(color);
    char text[16];
    if (turbo) {
      snprintf(text, sizeof text, "TUR*");
      // Only an exact match with one of the ship's four speed steps gives a number, TUR1 to TUR4;
      // between steps the text stays TUR*.
      for (i32 k = 0; k < 4; ++k)
        if (magnitude(s) == Object_Speed_Step[ship][k]) snprintf(text, sizeof text, "TUR%ld", static_cast<long>(k + 1));
    } else {
      snprintf(text, sizeof text, "%4ld", static_cast<long>(std::min<i64>(shown, INT32_MAX)));
    }
    print_at_pixel(x, y, "%s", text);
  }
  i32 x1, y1, x2, y2;
  if (instrument_rect(INSTRUMENT_SPEED_BAR, &x1, &y1, &x2, &y2) && begin_instrument(INSTRUMENT_SPEED_BAR, Hud_Speed)) {
    set_hud_font();
    set_background_color(0);
    set_foreground_color(color);
    const i64 w = x2 - x1, h = y2 - y1;
    i64 lit = 0;
    // Turbo fills the whole height. Otherwise the factor 4 cancels out: height 40, speed 50 and
    // maximum 100 give 40 * 200 / 400 = 20.
    if (turbo) lit = h;
    else if (m > 0) lit = std::min<i64>(h * shown / (m * 4), h);
    // Each column is first wiped over its full height, then lit from the bottom up, so a falling
    // speed leaves no old pixels.
    for (i32 i = 0; i < w; ++i) {
      Graphic_Function.Line(0, x1 + i, y1, x1 + i, y2);
      if (lit > 0) Graphic_Function.Line(color, x1 + i, static_cast<i32>(y2 - lit), x1 + i, y2);
    }
  }
}

// ---------------------------------------------------------------- the target window

void draw_target_window() {
  push_graphic_output();
  set_hud_font();
  set_normal_text_colors();
  draw_target_info();
  pop_graphic_output();
}

const char *target_type_name(i32 t) {
  static const struct {
    i32 type, message;
  } names[] = {{16, 1168}, {17, 1168}, {18, 1169}, {19, 1161}, {20, 1162}, {21, 1171}, {22, 1159},
               {23, 1166}, {24, 1160}, {25, 1176}, {26, 1163}, {27, 1170}, {28, 1167}, {29, 1172},
               {30, 1173}, {32, 1165}, {34, 1174}, {35, 1175}, {36, 1162}, {37, 1164}, {38, 1164},
               {135, 1158}, {136, 1158}, {137, 1158}};
  // The fixed list is tried first; types 138 to 155 are named by their unit type. An unknown unit
  // type is reported, and it shares message 1166 with the other unlisted types.
  i32 type = Object_Type_No[t];
  for (const auto &n : names)
    if (n.type == type) return Game_Message(n.message);
  if (type >= 138 && type <= 155) {
    i32 unit = Object_Unit_Type[t];
    if (unit < NOF_UNIT_TYPES) return Game_Message(FIRST_UNIT_NAME + unit);
    status_error_message("Object %ld Unit type = %ld ", static_cast<long>(t), static_cast<long>(unit));
  }
  return Game_Message(1166);
}

void draw_target_info() {
  i32 ship = player_ship();
  i32 t = ship ? Object_Target[ship] : 0;
  // An enemy missing from the radar counts as no target, while other objects are shown whether on
  // the radar or not.
  bool absent = !valid_object(t) || (Object_Radar_Visible[t] == 0 && is_enemy(static_cast<i32>(Player_Fleet), t) == 1);
  if (absent) {
    i32 n = instrument_image(INSTRUMENT_TARGET_VIEW);
    // The cleared mark makes this run once per lost target instead of wiping the window every
    // frame.
    if (n >= 0 && Instrument_Last_Value[INSTRUMENT_TARGET_VIEW] != HUD_TARGET_CLEARED) {
      Instrument_Last_Value[INSTRUMENT_TARGET_VIEW] = HUD_TARGET_CLEARED;
      Instrument_Texture_Valid[INSTRUMENT_TARGET_VIEW] = 0;
      set_graphic_output_to_image(n);
      set_background_color(0);
      Graphic_Function.Clear_Output();
    }
    return;
  }
  if (instrument_image(INSTRUMENT_TARGET_VIEW) >= 0) {
    // Takes away the cleared mark, so the next loss wipes the window again. The view is redrawn on
    // every call, hence its texture is always marked.
    Instrument_Last_Value[INSTRUMENT_TARGET_VIEW] = 0;
    Instrument_Texture_Valid[INSTRUMENT_TARGET_VIEW] = 0;
  }
  draw_target_view();
  set_background_color(0);

  const i32 type = Object_Type_No[t];
  const bool pole = type == 37 || type == 38;
  char name[32];
  snprintf(name, sizeof name, "%8s", target_type_name(t));
  draw_labelled(INSTRUMENT_TARGET_NAME, Game_Message(0), name, true);

  char speed[16];
  const i64 ts = Object_Speed[t], tm = Object_Max_Speed[t];
  // Each variant has the same five characters, so a new text covers the old one without padding.
  // Speed is shown times 4, as on the player's own display.
  if (pole || tm == 0) snprintf(speed, sizeof speed, "     ");
  else if (magnitude(ts) > tm) snprintf(speed, sizeof speed, ts >= 0 ? "  T* " : " -T* ");
  else snprintf(speed, sizeof speed, "%5ld", static_cast<long>(ts * 4));
  draw_labelled(INSTRUMENT_TARGET_SPEED, Game_Message(3), speed, false);

  char damage[16];
  if (pole || Object_Max_Energy[t] == 0) snprintf(damage, sizeof damage, "    ");
  else snprintf(damage, sizeof damage, "%3ld%%", static_cast<long>(energy_percent(t)));
  draw_labelled(INSTRUMENT_TARGET_DAMAGE, Game_Message(2), damage, false);

  char distance[16];
  // Divides by 128, so 12800 reads as 100. The cap keeps the number within five cells.
  snprintf(distance, sizeof distance, "%5ld", static_cast<long>(std::min<i64>(magnitude(Object_Distance[ship]) >> 7, 99999)));
  draw_labelled(INSTRUMENT_TARGET_DISTANCE, Game_Message(1), distance, false);
}

void draw_target_view() {
  i32 ship = player_ship();
  i32 t = ship ? Object_Target[ship] : 0;
  i32 x1, y1, x2, y2;
  if (t < 1 || !valid_object(t) || !instrument_rect(INSTRUMENT_TARGET_VIEW, &x1, &y1, &x2, &y2)) return;
  // Sized by the screen's width, so a target fills most of the window.
  const i32 view_width = Graphic_Width - Graphic_Width / 4;
  // Must follow the computation of view_width: changing the output also changes Graphic_Width to
  // that of the instrument's image.
  set_graphic_output_to_image(Instrument_Image[INSTRUMENT_TARGET_VIEW]);
  set_hud_font();
  set_viewer_on_object(0, t, view_width);
  // Window 11 is borrowed for the view; the caller's window is restored once the viewer has drawn.
  save_current_window();
  set_window_corners(11, Palette_Pixel[50], x1, y1, x2, y2, 1);
  select_window(11);
  set_background_color(0);
  clear_window();
  draw_viewer(0);
  restore_current_window();
  // The viewer's planes are not the scene's: the shots' tests take them anew.
  i64 first = std::max<i64>(Object_First_Face[t], 0);
  // The face range is kept within the table, and a negative count is treated as an empty range.
  i64 end = std::min<i64>(first + std::max(Object_Nof_Face[t], 0), MAX_FACES);
  for (i64 f = first; f < end; ++f) Universe_Face[f].Plane_Stamp = 0;
  // Also dropped because the projection just made belongs to the target viewer.
  Object_Projected[t] = 0;
}

void refresh_instrument_textures() {
  for (i32 i = 0; i < NOF_INSTRUMENTS; ++i) {
    if (Instrument_Texture_Valid[i] != 0) continue;
    i32 n = instrument_image(i);
    // Skipped before the mark is set, so an instrument without an image stays pending until it has
    // one.
    if (n < 0) continue;
    Instrument_Texture_Valid[i] = 1;
    // Releasing drops the texture made from the old pixels, so the image's new content can be
    // taken up.
    release_texture(n);
  }
}
