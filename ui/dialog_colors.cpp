// The colour pairs of text that dialogs, the HUD and the message lines use;
// the selectors only choose a pair.
#include "core/fixed.h"
#include "graphics/colors.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "ui/dialog.h"
#include "world/stars.h"

Text_Color_Pair Normal_Text_Colors, Dim_Text_Colors, Bright_Text_Colors, Button_Text_Colors, Focus_Text_Colors,
    Field_Text_Colors;

static void select_pair(const Text_Color_Pair &p) {
  set_foreground_color(p.Foreground);
  set_background_color(p.Background);
}

void set_normal_text_colors() { select_pair(Normal_Text_Colors); }
void set_dim_text_colors() { select_pair(Dim_Text_Colors); }
void set_button_text_colors() { select_pair(Button_Text_Colors); }
void set_focus_text_colors() { select_pair(Focus_Text_Colors); }
void set_field_text_colors() { select_pair(Field_Text_Colors); }

void set_label_text_colors() {
  set_foreground_color(Button_Text_Colors.Background);
  set_background_color(0);
}

void set_message_text_colors() {
  set_foreground_color(Palette_Pixel[68]);
  set_background_color(0);
}

void set_help_text_colors() { set_dim_text_colors(); }

// The starting values, from the palette's pixels (the subtractions are on
// the 16-bit pixel value).
void compute_dialog_colors() {
  u16 text = Palette_Pixel[234];
  Normal_Text_Colors = {text, 0};
  Dim_Text_Colors = {(u16)(text - 4), 0};
  Bright_Text_Colors = {text, 0};
  Button_Text_Colors = {text, (u16)(Palette_Pixel[194] - 9)};
  Focus_Text_Colors = {Palette_Pixel[180], (u16)(Palette_Pixel[14] - 11)};
  Field_Text_Colors = {text, (u16)(Palette_Pixel[14] - 11)};
}

void set_menu_colors() {
  u16 red = rgb_pixel(31, 0, 0), green = rgb_pixel(0, 31, 0);
  Normal_Text_Colors = {red, 0};
  Dim_Text_Colors = {rgb_pixel(20, 0, 0), 0};
  Bright_Text_Colors = {red, 0};
  Button_Text_Colors = {red, rgb_pixel(12, 10, 10)};
  Focus_Text_Colors = {green, 0};
  Field_Text_Colors = {green, 0};
  // The stars are made again for the new layout's colours; the game's
  // random sequence goes on as if they had not been.
  u32 state = Random_State, carry = Random_Carry;
  create_stars();
  Random_State = state;
  Random_Carry = carry;
}
