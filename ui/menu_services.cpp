// What every menu screen shares: the interface colours, the fleet colours,
// the menu font, the chat button and its entry line, the overlays and the
// menus' idle routine.
#include <cstring>

#include "fleet/fleetdef.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "graphics/colors.h"
#include "graphics/lineedit.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/keys.h"
#include "ui/dialog.h"
#include "ui/neighbours.h"
#include "ui/pilot.h"
#include "ui/presentation.h"

namespace {

// The fleets' colours before they are lightened, merged and dimmed.
constexpr i32 FLEET_BASE_COLORS[NOF_FLEET_COLORS][3] = {
    {5, 31, 1},   {31, 3, 1},   {1, 4, 31},    {31, 31, 6},   {2, 31, 31},   {31, 4, 31},
    {31, 31, 31}, {15, 15, 31}, {15, 31, 15},  {15, 31, 31},  {31, 15, 15},  {31, 15, 31},
    {31, 31, 15}, {31, 15, 3},  {15, 3, 31},   {3, 31, 15}};

constexpr i32 CHAT_X = 10, CHAT_Y = 457, CHAT_ROOM = 40;

void chat_key_sound() { play_sound(Button_Sound, 2000, 63, 0, 0, 0); }

void chat_field(i32) { chat_entry_line(); }

}  // namespace

void init_interface_colors() {
  reset_menu_presentation();
  set_menu_colors();
  build_fleet_colors();
}

void build_fleet_colors() {
  u16 lighter = rgb_pixel(7, 7, 7), grey = rgb_pixel(25, 25, 25);
  for (i32 i = 0; i < NOF_FLEET_COLORS; i++) {
    const i32 *t = FLEET_BASE_COLORS[i];
    u16 c = add_colors(rgb_pixel(t[0], t[1], t[2]), lighter);
    // Each step works on the result of the one before, so their order matters: scaling last also
    // darkens the grey that is merged in here.
    c = merge_pixel(7, c, grey);
    Fleet_Color_Table[i] = scale_color(c, 65);
  }
}

void set_menu_font() {
  set_font(3);
  set_text_mode(2);
  set_dim_text_colors();
}

void add_chat_button() {
  // Set before the network test, so the menu font is in force after this call even when no button
  // is made.
  set_menu_font();
  if (Network_Mode == 0) return;
  set_label_text_colors();
  create_area_field(451, 454, 607, 473, 1, Game_Message(19), chat_field, nullptr, 1, 1, 1);
}

void chat_entry_line() {
  char line[256] = "";
  // Font, text mode and colours change below; the matching pop at the end gives the caller its
  // text state back, so an early return between them would lose it.
  push_text_state();
  set_font_mode1(5);
  set_message_text_colors();
  clear_status_line();
  const char *name = Local_Player < (u32)NOF_PLAYERS ? Player[Local_Player].Name : "";
  // The length is bounded by the field's size and passed on to the print, so a name that fills its
  // array without a terminator is not read past its end.
  i32 length = (i32)strnlen(name, PLAYER_NAME_SIZE);
  print_at_pixel(CHAT_X, CHAT_Y, "%.*s:", (int)length, name);
  set_key_hook(chat_key_sound);
  // Typing starts after the name, its colon and one blank. With a name of 5 characters and a
  // Char_Width of 8 that is 10 + 7 * 8 = 66, so the font must be set before this sum is made.
  edit_string(CHAT_X + (length + 2) * Char_Width, CHAT_Y, line, chat_entry_room(length), EDIT_AS_TYPED, 0, (i32)Max_Text_Column);
  // The key sound belongs to this entry line alone. The hook is cleared, not restored, so a hook
  // set by a caller is gone afterwards.
  set_key_hook(nullptr);
  clear_status_line();
  prepare_chat_message(line, 1);
  pop_text_state();
}

// A long name leaves no room rather than a negative one.
i32 chat_entry_room(i32 name_length) { return name_length < CHAT_ROOM ? CHAT_ROOM - name_length : 0; }

void draw_screen_overlays() {
  draw_message_lines();
  draw_network_status();
}

void menu_idle() {
  // The backdrop goes first so that the message lines and network status end up on top of it.
  draw_menu_backdrop();
  draw_screen_overlays();
}

void print_fleet_credits(i32 tag) {
  for (i32 f = 0; f < NOF_FLEETS; f++)
    debug_print("[%ld] Fleet %ld Unlim. %ld Cdt_Left %ld Cdt %ld ", (long)tag, (long)f, (long)Pilot.Unlim,
                (long)Fleet[f].Cdt_Left, (long)Fleet[f].Cdt);
}
