// The two mouse-command play styles: the command screen built from the map
// layout (pages of units and orders, weapon stock, players and upgrades,
// the selection's sliders and icons) and the binocular style over the whole
// screen; the selection's summary, the status line and the readouts.
#include <algorithm>
#include <cstdio>

#include "core/fixed.h"
#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/groups.h"
#include "fleet/icons.h"
#include "fleet/map_layout.h"
#include "fleet/neighbours.h"
#include "fleet/panel_draw.h"
#include "fleet/pointers.h"
#include "fleet/production.h"
#include "fleet/team_orders.h"
#include "fleet/units.h"
#include "game/bounds.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/colors.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/mouse.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/effect_slots.h"
#include "world/objects.h"

// Runs the two mouse-driven ways of playing and draws their screen. Each loop builds a dialog from
// clickable fields, lets read_dialog run the game until a field ends it, then builds it afresh, so
// a changed page or selection shows up on the next pass. The command screen takes its places from
// the map layout, and its buttons and live readouts share the same placement helpers so that they
// stay in line. Callbacks pass the sliders' values on as orders or change the page, then ask for a
// rebuild. Drawing that changes the text state is bracketed by push_text_state and pop_text_state.
i32 Command_Panel_Page = 0;
// Pages are 0 units and orders, 1 weapon stock, 2 players, 3 to 5 upgrades. This remembers the
// last upgrade page, so the single upgrade button leads back to it.
i32 Upgrade_Panel_Page = 3;
// Each value comes from the first usable unit of the selection, and its Same flag drops to 0 once
// another unit differs. With nothing selected the values are -1 and the flags stay 1, so test the
// value as well as the flag.
i32 Sel_Same_Unit_Slot = 1, Sel_Weapon = -1, Sel_Same_Weapon = 1, Sel_Combat_Mode = -1, Sel_Same_Combat_Mode = 1,
    Sel_Damage = -1, Sel_Same_Damage = 1;

// ---------------------------------------------------------------- drawing inside the screen

namespace {
constexpr i32 PANEL_WINDOW = 11;

// The upper bound is kept at 0 or more because std::clamp requires that the low bound does not
// exceed the high one.
i32 clamp_x(i64 v) { return static_cast<i32>(std::clamp<i64>(v, 0, std::max(Graphic_Max_X, 0))); }
i32 clamp_y(i64 v) { return static_cast<i32>(std::clamp<i64>(v, 0, std::max(Graphic_Max_Y, 0))); }

// Must be asked with the uncut corners: clamping first would pull a box that lies wholly outside
// onto the screen's edge. Corners in reverse order count as not on screen.
bool on_screen(i64 x1, i64 y1, i64 x2, i64 y2) {
  return x2 >= 0 && y2 >= 0 && x1 <= Graphic_Max_X && y1 <= Graphic_Max_Y && x1 <= x2 && y1 <= y2;
}
}  // namespace

Panel_Rect panel_corners(i64 x1, i64 y1, i64 x2, i64 y2) {
  Panel_Rect r{clamp_x(x1), clamp_y(y1), clamp_x(x2), clamp_y(y2)};
  // Raises an end that falls before its start, as with a width of 0: x 10 gives an end of 9, which
  // becomes 10, so the field still covers one pixel column.
  r.x2 = std::max(r.x1, r.x2);
  r.y2 = std::max(r.y1, r.y2);
  return r;
}

// The corners are inclusive, hence the minus one: x 10 with width 20 covers 10 to 29.
Panel_Rect panel_rect(i64 x, i64 y, i64 w, i64 h) { return panel_corners(x, y, x + w - 1, y + h - 1); }

i32 panel_coordinate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

void fill_panel_box(u16 color, i64 x1, i64 y1, i64 x2, i64 y2) {
  if (!on_screen(x1, y1, x2, y2)) return;
  fill_box(color, clamp_x(x1), clamp_y(y1), clamp_x(x2), clamp_y(y2));
}

void draw_panel_frame(u16 color, i64 x1, i64 y1, i64 x2, i64 y2) {
  if (!on_screen(x1, y1, x2, y2)) return;
  const i32 l = clamp_x(x1), t = clamp_y(y1), r = clamp_x(x2), b = clamp_y(y2);
  // Each side is drawn only if it really lies on the screen. With x1 at -5 the top line starts at
  // 0, but no left line is drawn, since that would show an edge where the frame only runs off the
  // screen.
  if (y1 >= 0) draw_line(color, l, t, r, t);
  if (y2 <= Graphic_Max_Y) draw_line(color, l, b, r, b);
  if (x1 >= 0) draw_line(color, l, t, l, b);
  if (x2 <= Graphic_Max_X) draw_line(color, r, t, r, b);
}

void draw_panel_gauge(u16 background, u16 bar, i64 value, i64 max, i64 x1, i64 y1, i64 x2, i64 y2) {
  if (!on_screen(x1, y1, x2, y2)) return;
  max = std::clamp<i64>(max, 0, INT32_MAX);
  value = std::clamp<i64>(value, 0, INT32_MAX);
  // A gauge without a maximum counts as full, which also avoids a division by zero. The fraction
  // is scaled so that 2^30 means the whole.
  const i32 fraction = max > 0 ? ratio_2_30(static_cast<i32>(value), static_cast<i32>(max)) : FIXED_ONE_2_30;
  const i32 l = clamp_x(x1), r = clamp_x(x2);
  fill_box(background, l, clamp_y(y1), r, clamp_y(y2));
  // The bar's length along the whole gauge, then cut to the screen.
  const i64 end = x1 + ((static_cast<i64>(x2 - x1) * fraction) >> 30);
  // Example: 25 of 100 on a gauge from 200 to 260 gives a fraction of 2^28 and an end at 215. An
  // empty gauge is skipped because the inclusive box would still paint one column, and an end left
  // of the screen has nothing to show.
  if (fraction != 0 && end >= 0) fill_box(bar, l, clamp_y(y1), clamp_x(end), clamp_y(y2));
}

void select_panel_window() {
  set_graphic_output_to_screen();
  set_window(PANEL_WINDOW, 0, 0, 0, Graphic_Width, Graphic_Height, 0);
  select_window(PANEL_WINDOW);
}

// ---------------------------------------------------------------- the selection's summary

i32 summarize_selection() {
  Sel_Weapon = Sel_Combat_Mode = Sel_Damage = -1;
  Sel_Same_Unit_Slot = Sel_Same_Weapon = Sel_Same_Combat_Mode = Sel_Same_Damage = 1;
  i32 slot = -1;
  bool first = true;
  const i32 n = std::clamp(Nof_Selected_Unit, 0, MAX_SELECTED_UNITS);
  for (i32 i = 0; i < n; i++) {
    const u32 u = Selected_Unit[i];
    // Entries outside the object table are passed over, so the first usable unit, not necessarily
    // entry 0, sets the values to compare with.
    if (u >= static_cast<u32>(MAX_OBJECTS)) continue;
    if (first) {
      first = false;
      slot = Object_Unit_No[u];
      Sel_Weapon = Object_Weapon[u];
      Sel_Combat_Mode = Object_Combat_Mode[u];
      Sel_Damage = Object_Acceptable_Damage[u];
      continue;
    }
    // Only the flags change from here on: damage limits of 50, 50 and 80 leave Sel_Damage at 50
    // with Sel_Same_Damage at 0.
    if (Object_Unit_No[u] != slot) Sel_Same_Unit_Slot = 0;
    if (Object_Weapon[u] != Sel_Weapon) Sel_Same_Weapon = 0;
    if (Object_Combat_Mode[u] != Sel_Combat_Mode) Sel_Same_Combat_Mode = 0;
    if (Object_Acceptable_Damage[u] != Sel_Damage) Sel_Same_Damage = 0;
  }
  return slot;
}

// ---------------------------------------------------------------- the status line

namespace {
// The player's fleet, the text state saved and font 2 in the normal
// colours over the whole screen; null (nothing saved) without a fleet.
const Fleet_Record *begin_readouts() {
  // A null result means that no text state was pushed, so the caller must return without popping;
  // after any other result it must pop once.
  if (Player_Fleet >= static_cast<u32>(NOF_FLEETS)) return nullptr;
  push_text_state();
  select_panel_window();
  set_font(2);
  set_normal_text_colors();
  return &Fleet[Player_Fleet];
}
}  // namespace

void draw_player_status_line() {
  const Fleet_Record *fleet = begin_readouts();
  if (!fleet) return;
  const Fleet_Record &f = *fleet;
  const u16 grey = rgb_pixel(15, 15, 15), bar = Palette_Pixel[162];
  draw_area_with_image(Upgrade_Icon[3][2], 170, 5, 190, 25);
  // The frames stand one pixel outside their gauges, 199 to 261 around 200 to 260, so the gauge
  // never paints over them.
  draw_panel_frame(grey, 199, 9, 261, 21);
  draw_panel_gauge(0, bar, f.Storage[0], f.Storage_Capacity[0], 200, 10, 260, 20);
  draw_area_with_image(Order_Icon[6], 270, 5, 290, 25);
  draw_panel_frame(grey, 299, 9, 361, 21);
  draw_panel_gauge(0, bar, f.Storage[1], f.Storage_Capacity[1], 300, 10, 360, 20);
  // The credits are left out when Pilot_Unlim is 1.
  if (Pilot_Unlim != 1) print_at_pixel(380, 10, "$ %6ld ", static_cast<long>(f.Cdt_Left));
  print_at_pixel(500, 10, "K %3lu (%6lu)", static_cast<unsigned long>(f.Statistics[1]),
                 static_cast<unsigned long>(f.Statistics[2]));
  print_at_pixel(500, 30, "D %3lu (%6lu)", static_cast<unsigned long>(f.Statistics[3]),
                 static_cast<unsigned long>(f.Statistics[4]));
  pop_text_state();
}

// ---------------------------------------------------------------- the screen's layout

namespace {

const Map_Layout_Record &L = Map_Layout;

// Returns 0 when nothing usable is selected, and callers test for 0 before they use the unit as an
// index.
i32 first_selected() {
  return Nof_Selected_Unit > 0 && is_valid_object(static_cast<i32>(Selected_Unit[0])) ? static_cast<i32>(Selected_Unit[0])
                                                                                      : 0;
}

// Falls back to race 0 so that the icon tables are never indexed out of range.
u32 player_race() { return Player_Race < static_cast<u32>(NOF_ICON_RACES) ? Player_Race : 0; }

// Where a unit slot's button stands: column slot mod 2, row slot / 2.
Panel_Rect unit_button(i32 slot) {
  // Slot 5, for instance, stands in column 1 of row 2. The sums are made in 64 bits so that large
  // layout numbers cannot overflow before the cut to the screen.
  const i32 *g = L.Unit_Grid;
  return panel_rect(static_cast<i64>(g[0]) + static_cast<i64>(slot % 2) * g[4],
                    static_cast<i64>(g[1]) + static_cast<i64>(slot / 2) * g[5], g[2], g[3]);
}

// The n-th icon of the selection's row.
Panel_Rect icon_place(i32 n) {
  // The row starts at the unit grid's left edge but takes its height, size and step from Icon_Row.
  return panel_rect(static_cast<i64>(L.Unit_Grid[0]) + static_cast<i64>(n) * L.Icon_Row[4], L.Icon_Row[1],
                    L.Icon_Row[2], L.Icon_Row[3]);
}

// The icons of the selection's row: up to two effects, then weapons, five
// in all. Each icon's kind (0 effect, 1 weapon) and slot.
struct Row_Icon {
  i32 kind, slot, weapon;
};
// The caller's array must hold five entries. Effects come first and take at most two places;
// weapons fill what is left, so two effects leave room for three weapons.
i32 selection_icons(i32 unit, Row_Icon *icons) {
  const u32 t = Object_Unit_Type[unit];
  if (t >= static_cast<u32>(NOF_UNIT_TYPES)) return 0;
  i32 n = 0, effects = 0;
  for (i32 k = 0; k < NOF_EFFECT_ICONS && effects < 2; k++) {
    const u32 a = Unit_Definition.Unit_Effect_Available[t][k];
    if (a != 1 && a != 2) continue;
    icons[n++] = {0, k, 0};
    effects++;
  }
  for (i32 w = 0; w < MAX_UNIT_WEAPONS && n < 5; w++) {
    const i32 q = Unit_Definition.Weapon_List[t][w];
    // Entries outside 1 to 24 are skipped, but the icon keeps its real weapon slot w, so gaps in
    // the list do not shift the slots.
    if (q >= 1 && q <= 24) icons[n++] = {1, w, q};
  }
  return n;
}

// The weapon kinds the stock page shows, at most eight.
i32 stock_kinds(i32 *kinds) {
  const Fleet_Record &f = Fleet[Player_Fleet];
  i32 n = 0;
  for (i32 q = 1; q <= 24 && n < 8; q++)
    if (q != 11 && f.Weapon_Available[q] == 1 && f.Weapon_Supply_Max[q] > 0) kinds[n++] = q;
  return n;
}

// The upgrade rows of pages 3, 4 and 5.
struct Upgrade_Page {
  const i32 *upgrades;
  i32 count;
};
constexpr i32 Page3_Upgrades[] = {2, 10, 5, 9, 6, 3};
constexpr i32 Page4_Upgrades[] = {11, 12, 13, 14};
constexpr i32 Page5_Upgrades[] = {15, 16, 17, 18, 19, 20};
Upgrade_Page upgrade_page(i32 page) {
  if (page == 4) return {Page4_Upgrades, 4};
  if (page == 5) return {Page5_Upgrades, 6};
  // Any page other than 4 or 5 gets the rows of page 3.
  return {Page3_Upgrades, 6};
}

// Calls row once per upgrade with its place and size. The buttons and their progress readouts both
// go through here, which keeps them aligned.
template <typename F>
void for_upgrade_rows(i32 page, F row) {
  const Upgrade_Page p = upgrade_page(page);
  const i32 *u = L.Upgrade_Rows;
  for (i32 r = 0; r < p.count; r++)
    row(p.upgrades[r], panel_coordinate(u[0]), panel_coordinate(static_cast<i64>(u[1]) + static_cast<i64>(r) * u[5]),
        u[2], u[3], u[4], 0);
}

void print_combat_caption() {
  push_text_state();
  set_font(2);
  // 4 selects the caption for a selection without one common mode; out-of-range values use it too.
  const i32 m = Order_Combat_Mode >= 0 && Order_Combat_Mode <= 4 ? Order_Combat_Mode : 4;
  print_at_pixel(L.Combat_Mode_Slider[0], L.Combat_Mode_Slider[1], "%s%s", Game_Message(1605), Game_Message(1606 + m));
  pop_text_state();
}

void print_damage_caption() {
  push_text_state();
  set_font(2);
  const i32 *d = L.Damage_Slider;
  if (Order_Acceptable_Damage >= 0 && Order_Acceptable_Damage <= 100)
    print_at_pixel(d[0], d[1], "%s%3ld%%", Game_Message(1611), static_cast<long>(Order_Acceptable_Damage));
  else
    print_at_pixel(d[0], d[1], "%s    ", Game_Message(1611));
  pop_text_state();
}

// A type 8 button with its label centred, or a type 9 image icon whose
// text is its hover help (both end the dialog unless stay).
i32 label_button(const Panel_Rect &r, i32 value, const char *text, void (*action)(i32), i32 stay, i32 fill) {
  return create_area_field(r.x1, r.y1, r.x2, r.y2, value, text, action, nullptr, stay, 1, fill);
}
i32 icon_button(const Panel_Rect &r, i32 image, i32 value, const char *text, void (*action)(i32), i32 stay,
                i32 kind) {
  return create_image_field(r.x1, r.y1, r.x2, r.y2, image, value, text, action, nullptr, stay, kind, 1);
}

void stay_order(i32) { order_team_stay(); }
void help_button(i32) { help_dialog(); }

void selection_controls() {
  // The summary must come first, as it sets the Sel_ values read below; its result, the unit slot,
  // is used again for the weapon icons.
  const i32 s = summarize_selection();
  if (Nof_Selected_Unit <= 0) return;
  const i32 *c = L.Combat_Mode_Slider, *d = L.Damage_Slider;
  Order_Combat_Mode = Sel_Same_Combat_Mode == 1 && Sel_Combat_Mode >= 0 && Sel_Combat_Mode <= 3 ? Sel_Combat_Mode : 4;
  print_combat_caption();
  // 4 was only for the caption. The slider runs from 1 to 3, so it starts in the middle when the
  // units disagree.
  if (Order_Combat_Mode == 4) Order_Combat_Mode = 2;
  const Panel_Rect cr = panel_corners(c[2], c[3], c[4], c[5]);
  create_slider_field(cr.x1, cr.y1, cr.x2, cr.y2, nullptr, &Order_Combat_Mode, 4, 1, 3, combat_mode_changed, nullptr, 0);
  Order_Acceptable_Damage = Sel_Same_Damage == 1 ? Sel_Damage : -1;
  print_damage_caption();
  // Likewise -1 leaves the caption's number blank, and the slider then starts at 50.
  if (Order_Acceptable_Damage < 0 || Order_Acceptable_Damage > 100) Order_Acceptable_Damage = 50;
  const Panel_Rect dr = panel_corners(d[2], d[3], d[4], d[5]);
  create_slider_field(dr.x1, dr.y1, dr.x2, dr.y2, nullptr, &Order_Acceptable_Damage, 4, 0, 100, damage_changed, nullptr,
                      0);

  const i32 unit = first_selected();
  // Effect and weapon icons depend on the unit type, so they appear only when the whole selection
  // comes from one unit slot; the first unit then stands for all.
  if (s == -1 || Sel_Same_Unit_Slot != 1 || unit == 0) return;
  Row_Icon icons[5];
  const i32 n = selection_icons(unit, icons);
  for (i32 k = 0; k < n; k++) {
    push_text_state();
    if (icons[k].kind == 0) {
      // The lit state is read from the first selected unit only. Switching on and engaged both
      // count as lit.
      const u8 state = Effect_State[unit][icons[k].slot];
      if (state == EFFECT_SWITCHING_ON_OWN || state == EFFECT_SWITCHING_ON_BOTH || state == EFFECT_ENGAGED_OWN ||
          state == EFFECT_ENGAGED_BOTH)
        set_focus_text_colors();
      else
        set_menu_font();
      icon_button(icon_place(k), Effect_Icon[icons[k].slot], icons[k].slot, Game_Message(1625 + icons[k].slot),
                  effect_icon_click, 0, 9);
    } else {
      const i32 q = icons[k].weapon;
      // A weapon is highlighted only when every selected unit has it chosen.
      if (Sel_Same_Weapon == 1 && Sel_Weapon == q) set_focus_text_colors();
      // One number carries both slots: unit slot 5 with weapon slot 2 gives 22.
      icon_button(icon_place(k), Weapon_Icon[player_race()][q], s * 4 + icons[k].slot, Game_Message(1548 + q),
                  weapon_icon_click, 0, 9);
    }
    pop_text_state();
  }
}

void page_buttons() {
  const i32 *p = L.Page_Buttons;
  auto place = [p](i64 column, i64 y) { return panel_rect(p[0] + column * p[4], y, p[2], p[3]); };
  for (i32 i = 0; i < 4; i++) {
    push_text_state();
    // The fourth button stands for all three upgrade pages, so it is lit on any of 3 to 5.
    const bool current = i < 3 ? Command_Panel_Page == i : Command_Panel_Page >= 3 && Command_Panel_Page <= 5;
    if (current) {
      set_focus_text_colors();
    } else {
      set_menu_font();
      set_label_text_colors();
    }
    // Four buttons in two columns: 0 and 1 on the first row, 2 and 3 on the second.
    const i64 y = static_cast<i64>(p[1]) + static_cast<i64>(i / 2) * p[5];
    label_button(place(i % 2, y), i < 3 ? i : Upgrade_Panel_Page, Game_Message(1574 + i), set_command_panel_page, 0, 0);
    pop_text_state();
  }
  push_text_state();
  set_menu_font();
  set_label_text_colors();
  // The bottom buttons reuse the columns of the page buttons with a height of their own.
  label_button(place(0, L.Bottom_Buttons[1]), 0, Game_Message(1578), help_button, 0, 0);
  label_button(place(1, L.Bottom_Buttons[1]), 0, Game_Message(1579), command_menu_button, 0, 0);
  pop_text_state();
}

void unit_and_order_page() {
  const i32 fleet = static_cast<i32>(Player_Fleet);
  for (i32 i = 0; i < NOF_FLEET_SLOTS; i++) {
    if (!unit_slot_available(fleet, i)) continue;
    char text[40];
    const u32 o = Fleet[fleet].Unit_Object_No[i];
    // A slot without a valid object gets the type NOF_UNIT_TYPES, which the next statement turns
    // into an empty name; the cost is still shown.
    const u32 t = o < static_cast<u32>(MAX_OBJECTS) ? Object_Unit_Type[o] : NOF_UNIT_TYPES;
    snprintf(text, sizeof text, "%s (%lu)", t < static_cast<u32>(NOF_UNIT_TYPES) ? Game_Message(45 + static_cast<i32>(t)) : "",
             static_cast<unsigned long>(slot_unit_cost(fleet, i)));
    icon_button(unit_button(i), Unit_Icon[player_race()][i], i, text, buy_or_refund_unit, 0, 9);
  }
  const i32 *b = L.Order_Buttons;
  for (i32 i = 0; i < NOF_ORDER_ICONS; i++) {
    push_text_state();
    if (i == Command_Mode) {
      set_focus_text_colors();
    } else {
      set_foreground_color(0);
      set_background_color(0);
    }
    // Order 1 takes effect at once through stay_order. The other icons only set the command mode.
    icon_button(panel_rect(b[0], static_cast<i64>(b[1]) + static_cast<i64>(i) * b[5], b[2], b[3]), Order_Icon[i], i,
                Game_Message(1248 + i), i == 1 ? stay_order : set_command_mode, 0, 1);
    pop_text_state();
  }
  set_dim_text_colors();
}

void stock_page() {
  i32 kinds[8];
  const i32 n = stock_kinds(kinds);
  const i32 *w = L.Weapon_Stock;
  for (i32 k = 0; k < n; k++)
    icon_button(panel_rect(w[0], static_cast<i64>(w[1]) + static_cast<i64>(k) * w[3], L.Icon_Row[2], L.Icon_Row[3]),
                Weapon_Icon[player_race()][kinds[k]], kinds[k], Game_Message(1548 + kinds[k]), nullptr, 1, 9);
}

void upgrade_pages() {
  const i32 *p = L.Upgrade_Page_Buttons;
  for (i32 j = 0; j < 3; j++) {
    push_text_state();
    if (Command_Panel_Page == 3 + j) set_focus_text_colors();
    char text[8];
    snprintf(text, sizeof text, "%ld", static_cast<long>(j) + 1);
    // Both coordinates step with j, so the layout numbers alone decide whether the three buttons
    // form a row or a column.
    label_button(panel_rect(static_cast<i64>(p[0]) + static_cast<i64>(j) * p[4], static_cast<i64>(p[1]) + static_cast<i64>(j) * p[5],
                            p[2], p[3]),
                 3 + j, text, set_command_panel_page, 0, 1);
    pop_text_state();
  }
  push_text_state();
  set_menu_font();
  set_label_text_colors();
  for_upgrade_rows(Command_Panel_Page, create_upgrade_buttons);
  pop_text_state();
}

void draw_background() {
  const i32 image = Race_Map_Image;
  if (image < 0 || image >= Nof_Img) return;
  const Image &img = Image_Table[image];
  // An image no larger than the screen is drawn at the top left corner; one that is larger in
  // either direction is drawn into the screen's area instead. A width of 640 still fits when
  // Graphic_Max_X is 639.
  if (img.Width - 1 <= Graphic_Max_X && img.Height - 1 <= Graphic_Max_Y)
    draw_image(image, 0, 0, 0, 0);
  else
    draw_area_with_image(image, 0, 0, Graphic_Max_X, Graphic_Max_Y);
}

void build_command_screen() {
  // Set on every build because command_menu_button clears it while the options menu is open.
  Command_Style_Active = 1;
  begin_dialog(nullptr);
  set_dialog_click_sound(Button_Sound);
  select_panel_window();
  draw_background();
  const i32 *a = L.Panel_Area;
  // The background image stays visible under page 0; the other pages get a plain black panel
  // first. This must come before the fields, or it would paint over them.
  if (Command_Panel_Page >= 1 && Command_Panel_Page <= 5) fill_panel_box(0, a[0], a[1], a[2], a[3]);
  set_normal_text_colors();
  set_font_additive(3);
  set_menu_font();
  set_dialog_key_hook(handle_map_key);

  const Panel_Rect view = panel_corners(L.View_Area[0], L.View_Area[1], L.View_Area[2], L.View_Area[3]);
  // The view and the radar stay in the dialog after a click, so orders can be given one after
  // another without a rebuild.
  create_area_field(view.x1, view.y1, view.x2, view.y2, 0, nullptr, command_view_click, nullptr, 1, 9, 0);
  const Panel_Rect radar = panel_corners(L.Radar_Area[0], L.Radar_Area[1], L.Radar_Area[2], L.Radar_Area[3]);
  create_area_field(radar.x1, radar.y1, radar.x2, radar.y2, 0, nullptr, radar_area_click, nullptr, 1, 9, 0);
  const Panel_Rect fov = panel_corners(L.Fov_Slider[0], L.Fov_Slider[1], L.Fov_Slider[2], L.Fov_Slider[3]);
  create_slider_field(fov.x1, fov.y1, fov.x2, fov.y2, nullptr, &Map_View_Fov, 4, 0, 600, fov_slider_changed, nullptr, 1);
  const Panel_Rect zoom = panel_corners(L.Zoom_Slider[0], L.Zoom_Slider[1], L.Zoom_Slider[2], L.Zoom_Slider[3]);
  create_slider_field(zoom.x1, zoom.y1, zoom.x2, zoom.y2, nullptr, &Map_Zoom_Index, 4, 0, 998, zoom_slider_changed,
                      nullptr, 1);

  selection_controls();
  set_menu_font();
  page_buttons();
  switch (Command_Panel_Page) {
    case 0: unit_and_order_page(); break;
    case 1: stock_page(); break;
    case 2: build_player_table_panel(1); break;
    case 3: case 4: case 5: upgrade_pages(); break;
    default: break;
  }
  // Each build settles one outstanding rebuild, and the count never goes below 0.
  if (Command_Menu_Rebuilds > 0) Command_Menu_Rebuilds--;
}

// Only while the game is in play (state 28): a network game that starts
// again leaves it for its waiting screen.
bool style_goes_on(i32 view) {
  // Asked before each pass and again while waiting for the buttons. The view number tells the
  // styles apart, 10 for the command screen and 2 for the binoculars, so a change of view ends the
  // loop.
  return MisLogicStg != 8 && MisLogicStg != 10 && Current_View == view && Quit_Flag != 1 &&
         Background_Loop_State.load() == 28;
}

// The press that ended the last pass is let go of while the game runs on,
// so that the new screen does not take the same press again.
void run_until_released(i32 view) {
  while ((Mouse_State.Left || Mouse_State.Right || Mouse_State.Middle) && style_goes_on(view)) {
    // The game's frame and the screen update go on during the wait, so holding a button does not
    // freeze play.
    command_pointer_frame();
    update_screen();
  }
}

}  // namespace

// ---------------------------------------------------------------- the readouts

void draw_command_panels() {
  const Fleet_Record *fleet = begin_readouts();
  if (!fleet) return;
  const Fleet_Record &f = *fleet;
  const u16 bar = Palette_Pixel[162];
  const u32 now = Game_Time.load(std::memory_order_relaxed);
  const i32 unit = first_selected();
  // Charge and reload are values of one unit, so these gauges are left out for a larger selection.
  if (Nof_Selected_Unit == 1 && unit != 0) {
    Row_Icon icons[5];
    const i32 n = selection_icons(unit, icons);
    for (i32 k = 0; k < n; k++) {
      const Panel_Rect r = icon_place(k);
      const i64 x = static_cast<i64>(L.Unit_Grid[0]) + static_cast<i64>(k) * L.Icon_Row[4], y = L.Icon_Row[1];
      (void)r;
      if (icons[k].kind == 0) {
        // The gauge is a two-pixel strip just above the icon, with the effect's charge measured
        // against 100.
        draw_panel_gauge(0, bar, Effect_Charge[unit][icons[k].slot], 100, x, y - 2, x + L.Icon_Row[2], y - 1);
        continue;
      }
      const i64 delay = Object_Weapon_Delay[unit][icons[k].slot];
      // Weapons with a delay of 455 or less get no reload gauge.
      if (delay <= 455) continue;
      // The unsigned subtraction stays right when the clock wraps: a shot at 0xFFFFFFFB seen at
      // time 5 is 10 ticks old. Once the delay has passed, the gauge simply stays full.
      const i64 since = static_cast<i64>(static_cast<u32>(now - static_cast<u32>(Object_Last_Fire_Time[unit][icons[k].slot])));
      draw_panel_gauge(0, bar, since, delay, x, y - 2, x + L.Icon_Row[2], y - 1);
    }
  }
  switch (Command_Panel_Page) {
    case 0:
      for (i32 i = 0; i < NOF_FLEET_SLOTS; i++) {
        if (!unit_slot_available(static_cast<i32>(Player_Fleet), i)) continue;
        const i32 *g = L.Unit_Grid;
        const i64 x = static_cast<i64>(g[0]) + static_cast<i64>(i % 2) * g[4];
        const i64 y = static_cast<i64>(g[1]) + static_cast<i64>(i / 2) * g[5];
        // Progress is a fraction in which 2^30 means finished, so FIXED_ONE_2_30 is the gauge's
        // maximum.
        draw_panel_gauge(0, bar, production_progress(static_cast<i32>(Player_Fleet), i), FIXED_ONE_2_30, x + 1, y - 2,
                         x + g[2] - 1, y - 1);
        if (f.Production_Count[i] > 0)
          print_at_pixel(panel_coordinate(x + g[6]), panel_coordinate(y + g[7]), "%lu",
                         static_cast<unsigned long>(f.Production_Count[i]));
        if (f.Production_Max[i] > 0)
          print_at_pixel(panel_coordinate(x + g[8]), panel_coordinate(y + g[7]), "%lu",
                         static_cast<unsigned long>(f.Production_Max[i]));
      }
      break;
    case 1: {
      i32 kinds[8];
      const i32 n = stock_kinds(kinds);
      const i32 *w = L.Weapon_Stock;
      const u16 grey = rgb_pixel(8, 8, 8), stock = Palette_Pixel[158];
      for (i32 k = 0; k < n; k++) {
        const i64 y = static_cast<i64>(w[1]) + static_cast<i64>(k) * w[3] + w[5];
        const i64 x0 = static_cast<i64>(w[0]) + w[4];
        // Capping both values at the 32-bit maximum keeps the product for the bar's length within
        // 64 bits.
        const i64 supply = std::min<i64>(f.Weapon_Supply[kinds[k]], INT32_MAX);
        const i64 capacity = std::min<i64>(f.Weapon_Supply_Max[kinds[k]], INT32_MAX);
        // The stock's bar never runs past its length.
        const i64 length = capacity > 0 ? static_cast<i64>(w[2]) * std::min(supply, capacity) / capacity : 0;
        for (i32 line = 0; line < 6; line++) {
          // The grey line goes first so that the stock colour covers its left part; drawn the
          // other way round, the grey would hide the stock.
          fill_panel_box(grey, x0, y + line, x0 + w[2], y + line);
          if (length > 0) fill_panel_box(stock, x0, y + line, x0 + length, y + line);
        }
        print_at_pixel(panel_coordinate(x0 + w[2] + 2 + Char_Width / 2), panel_coordinate(y), "%3lu/%3lu",
                       static_cast<unsigned long>(supply), static_cast<unsigned long>(capacity));
      }
      break;
    }
    case 3: case 4: case 5:
      for_upgrade_rows(Command_Panel_Page, draw_upgrade_progress);
      break;
    default:
      break;
  }
  // Matches the push made in begin_readouts, so every page case must break and reach this line
  // instead of returning.
  pop_text_state();
}

// ---------------------------------------------------------------- the loops

void play_game_command_style() {
  // The screen is built once per pass and only its readouts are redrawn:
  // one back buffer copied to the front keeps it, where flipped pages
  // would show it every other frame.
  const i32 buffering = Screen_Buffering_Mode;
  set_screen_buffering(1);
  // A mission that opens on the map has not read the layout yet.
  if (Nof_Map_Layout == 0) init_map_layout();
  while (style_goes_on(10)) {
    run_until_released(10);
    // The wait may have ended because the style is over and not because the buttons were released,
    // so the test is repeated before a new screen is built.
    if (!style_goes_on(10)) break;
    build_command_screen();
    read_dialog(command_pointer_frame, 0);
  }
  // The buffering mode and the active flag are reset before the question about leaving, which
  // therefore runs outside this style.
  set_screen_buffering(buffering);
  Command_Style_Active = 0;
  // Nobody is asked when the program is quitting.
  if (MisLogicStg == 8 && Quit_Flag != 1) confirm_leave_mission();
}

void play_game_binocular_style() {
  while (style_goes_on(2)) {
    run_until_released(2);
    if (!style_goes_on(2)) break;
    // Set again on each pass and cleared once, after the loop.
    Binocular_Style_Active = 1;
    log_message("play_game_binocular_style() before read_dialog");
    set_normal_text_colors();
    set_font_additive(3);
    set_menu_font();
    begin_dialog(nullptr);
    set_dialog_key_hook(handle_map_key);
    // One field covers the whole screen and stays after a click, so every press goes to the same
    // handler as the command screen's view.
    create_area_field(0, 0, std::max(Graphic_Max_X, 0), std::max(Graphic_Max_Y, 0), 0, nullptr, command_view_click,
                      nullptr, 1, 9, 0);
    const i32 choice = read_dialog(command_pointer_frame, 0);
    log_message("play_game_binocular_style() after read_dialog choice = %ld ", static_cast<long>(choice));
  }
  Binocular_Style_Active = 0;
}

// ---------------------------------------------------------------- the callbacks

void set_command_panel_page(i32 page) {
  log_message("command page %ld", static_cast<long>(page));
  Command_Panel_Page = page;
  // Recorded for upgrade pages only, so a visit to another page does not lose the last one.
  if (page >= 3 && page <= 5) Upgrade_Panel_Page = page;
  refresh_command_panels();
}

void combat_mode_changed(i32) {
  // The slider field was given this variable's address and has stored the new mode in it, so the
  // callback's argument is not needed.
  order_team_combat_mode(Order_Combat_Mode);
  print_combat_caption();
  request_command_menu_rebuild();
}

void damage_changed(i32) {
  // An order goes out only for 0 to 100; the caption is refreshed either way and shows blanks for
  // anything else.
  if (Order_Acceptable_Damage >= 0 && Order_Acceptable_Damage <= 100) order_team_acceptable_damage(Order_Acceptable_Damage);
  print_damage_caption();
  request_command_menu_rebuild();
}

void fov_slider_changed(i32) { set_field_of_view(Map_View_Fov); }

void zoom_slider_changed(i32) {
  // The overview camera is switched off before the view is updated, so the new zoom applies to the
  // normal map view.
  if (Overview_Camera_On == 1) set_overview_camera(0);
  change_view_coord(0, 0, 0);
}

void command_menu_button(i32) {
  // Cleared for as long as the menu is open; build_command_screen sets it again. The game is
  // resumed only after options_menu returns, and the rebuild is asked for last.
  Command_Style_Active = 0;
  enter_menu_screen();
  options_menu();
  resume_game();
  rebuild_command_menu();
}
