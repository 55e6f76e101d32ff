// The dialog event loop: keys and the pointer over the field table until a
// field ends the dialog.
#include <algorithm>

#include "core/fixed.h"
#include "game/neighbours.h"
#include "graphics/images.h"
#include "graphics/lineedit.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/dialog.h"
#include "ui/neighbours.h"
#include "world/menu3d.h"

namespace {

constexpr i32 KEY_TAB = 9, KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_SPACE = 32, KEY_PLUS = 43, KEY_MINUS = 45;
constexpr i32 KEY_CTRL_N = 14, KEY_ALT_J = 521, KEY_ALT_L = 523, KEY_SHIFT_TAB = 573;
// The arrows do the work of Tab and Shift-Tab, while Page Up and Page Down do that of plus and
// minus.
constexpr i32 KEY_UP = 328, KEY_PGUP = 329, KEY_LEFT = 331, KEY_RIGHT = 333, KEY_DOWN = 336, KEY_PGDN = 337;
// A recorded press this many ticks old or more is no click any more.
constexpr u32 CLICK_LIFETIME = 455;
// Ticks a step button must be held before it repeats. From then on the field's own
// Delay_Between_Changes spaces the steps.
constexpr u32 REPEAT_START = 91;

// What read_dialog saves of the menu scene and puts back at its end.
struct Menu_Scene_State {
  // save_menu_scene fills this struct by position, so a member added or moved here must be added
  // or moved there too.
  u32 Active;
  i32 First_Object, First_Light, Last_Object;
  i32 Nof_Object, Nof_Coordinate, Nof_Face, Nof_Img;
  u32 Library, Lighting, Textures;
};

Menu_Scene_State save_menu_scene() {
  return {Menu3d_Active,          Menu3d_First_Object,         Menu3d_First_Light,    Menu3d_Last_Object,
          Menu3d_Saved_Nof_Object, Menu3d_Saved_Nof_Coordinate, Menu3d_Saved_Nof_Face, Menu3d_Saved_Nof_Img,
          Menu3d_Saved_Library,   Menu3d_Saved_Lighting,       Menu3d_Saved_Textures};
}

// Only puts the variables back. Closing the scene they describe is left to the caller.
void restore_menu_scene(const Menu_Scene_State &s) {
  Menu3d_Active = s.Active;
  Menu3d_First_Object = s.First_Object;
  Menu3d_First_Light = s.First_Light;
  Menu3d_Last_Object = s.Last_Object;
  Menu3d_Saved_Nof_Object = s.Nof_Object;
  Menu3d_Saved_Nof_Coordinate = s.Nof_Coordinate;
  Menu3d_Saved_Nof_Face = s.Nof_Face;
  Menu3d_Saved_Nof_Img = s.Nof_Img;
  Menu3d_Saved_Library = s.Library;
  Menu3d_Saved_Lighting = s.Lighting;
  Menu3d_Saved_Textures = s.Textures;
}

// The corners are relative to the field's offset and both ends count: with Offset_X 100, First_X
// 10 and Last_X 20, the field holds x from 110 to 120.
bool holds(const Field_Record &f, i32 x, i32 y) {
  return x >= f.Offset_X + f.First_X && x <= f.Offset_X + f.Last_X && y >= f.Offset_Y + f.First_Y &&
         y <= f.Offset_Y + f.Last_Y;
}

// A type 5 button stands for the field it belongs to.
i32 owner_of(i32 n) {
  // The result is -1 both for a dead number and for a button whose owner is gone, so a caller may
  // index Field with anything else it gets.
  if (!is_live_field(n)) return -1;
  if (Field[n].FIELD_TYPE_TYPE == FIELD_BUTTON) return is_live_field(Field[n].Button_Of_Field_No) ? Field[n].Button_Of_Field_No : -1;
  return n;
}

// Where fields overlap, the lowest number wins. The click search in read_dialog takes the highest
// instead.
i32 first_field_at(i32 x, i32 y) {
  for (i32 n = 0; n < Nof_Field; n++)
    if (holds(Field[n], x, y)) return n;
  return -1;
}

void play_click() { play_sound(Dialog_Click_Sound, 2000, 127, 0, 0, 0); }

// Sliders are left out because they take their value from the pointer's place, not from steps.
bool changes_by_step(i32 n) {
  if (!is_live_field(n)) return false;
  u32 t = Field[n].FIELD_TYPE_TYPE;
  return t == FIELD_NUMERIC || t == FIELD_DECIMAL || t == FIELD_CUSTOM;
}

// The next (step 1) or previous (-1) field, wrapping, that is not a "-" or
// "+" button.
i32 step_focus(i32 from, i32 step) {
  // At most Nof_Field steps are tried, so a table of nothing but step buttons ends the search and
  // leaves the focus where it was. With 3 fields, a step forward from 2 gives 3, which wraps to 0.
  if (Nof_Field <= 0) return from;
  i32 n = from;
  for (i32 k = 0; k < Nof_Field; k++) {
    n += step;
    if (n >= Nof_Field) n = 0;
    if (n < 0) n = Nof_Field - 1;
    if (Field[n].FIELD_TYPE_TYPE != FIELD_BUTTON) return n;
  }
  return from;
}

// The caller's colours are pushed first and come back afterwards, so a field can be redrawn in the
// middle of other text output.
void draw_in(i32 n, void (*colors)()) {
  if (!is_live_field(n)) return;
  push_colors();
  colors();
  show_field(n);
  pop_colors();
}

// The longer side gives the slider's direction, and a square one counts as horizontal. The caller
// must have checked that n is live.
void set_slider_from_pointer(i32 n) {
  const Field_Record &f = Field[n];
  bool vertical = f.Last_Y - f.First_Y > f.Last_X - f.First_X;
  i32 distance = vertical ? Mouse_State.Y - (f.Offset_Y + f.First_Y) : Mouse_State.X - (f.Offset_X + f.First_X);
  i32 size = vertical ? f.Last_Y - f.First_Y : f.Last_X - f.First_X;
  // The ratio is a fraction scaled by 2^30. A pointer before the start gives 0, as does a field
  // without length, so both yield Min.
  i32 r = size > 0 ? ratio_2_30(std::max(distance, 0), size) : 0;
  // With Min 0, Max 9 and the pointer halfway, r is 2^29 and 10 * r >> 30 gives 5. The product
  // needs 64 bits, since even a range of 4 times 2^30 overflows 32.
  i64 value = (i64)f.Min + ((((i64)f.Max - f.Min + 1) * r) >> 30);
  set_field_value(n, (i32)std::clamp<i64>(value, INT32_MIN, INT32_MAX));
  if (f.Function) f.Function(f.Assigned_Dialog_Box_No);
  draw_in(n, set_focus_text_colors);
}

bool button_down() { return Mouse_State.Left || Mouse_State.Right; }

}  // namespace

// A click is first turned into a key on the field it hit, so mouse and keyboard share the same
// handling below. Returns 0 for an empty table or a quit, -1 after Escape, and otherwise the
// Assigned_Dialog_Box_No of the field with the focus. A normal end empties the field table, so the
// fields must be built again before the next run.
i32 read_dialog(Dialog_Idle_Routine idle, i32 wait_release) {
  if (Nof_Field <= 0 || Quit_Flag == 1) return 0;
  Menu_Scene_State scene = save_menu_scene();
  Dialog_Running = 1;
  save_field_values();
  Exit_Dialog = 0;
  Current_Field = 0;
  Drawn_Focus_Field = 0;
  bool repeating = false, repeat_held = false, dragging = false;
  i32 repeat_step = 0;
  u32 repeat_start = 0, repeat_last = 0;
  i32 last_hover = -1;
  // A button still down from the click that opened this dialog would count as a click on the first
  // pass.
  if (Mouse_Present && wait_release == 1) wait_mouse_release();
  // The focus follows the pointer only when it has moved from here, so a resting pointer does not
  // take the focus back from the keys.
  i32 pointer_x = Mouse_State.X, pointer_y = Mouse_State.Y;

  for (;;) {
    process_windows();
    if (Quit_Flag == 1) {
      Dialog_Running = 0;
      return 0;
    }
    i32 key = get_key();
    if (key < 0) key = 0;

    // Every dialog's own keys.
    if (key == 'I' || key == 'i') {
      // These keys are taken before the hook sees them, and clearing the key also keeps them from
      // the focused field.
      capture_screen_to_bmp();
      key = 0;
    } else if (key == KEY_CTRL_N) {
      Show_Network_Status = Show_Network_Status ? 0 : 1;
      key = 0;
    } else if (key == KEY_ALT_J) {
      field_inspector();
      key = 0;
    } else if (key == KEY_ALT_L) {
      Debug_Log_On = Debug_Log_On ? 0 : 1;
      key = 0;
    }
    // The hook comes before the fields, and its answer 1 means that it used the key up. It may
    // also have ended the dialog, which is why Exit_Dialog is tested at once.
    if (key && Dialog_Key_Hook && Dialog_Key_Hook(key) == 1) {
      key = 0;
      if (Exit_Dialog == 1) break;
    }

    // The pointer over the fields.
    i32 under = first_field_at(Mouse_State.X, Mouse_State.Y);
    // Over a step button this is the field the button belongs to, so the tooltip and the pointer
    // routines deal with the whole field.
    i32 hover = owner_of(under);
    if (under != -1) {
      show_tooltip(0);
      if (hover != -1 && Field[hover].FIELD_TYPE_TYPE == FIELD_HELP_AREA && Field[hover].Description[0]) {
        const Field_Record &h = Field[hover];
        push_font();
        set_font_solid(6);
        set_tooltip(h.Offset_X + h.First_X, h.Offset_Y + (h.First_Y + h.Last_Y) / 2, h.Description);
        pop_font();
        show_tooltip(1);
      }
    }

    bool mouse_pass = false;
    if (Mouse_Present) {
      // With the left button up a drag is over and the focus may follow the pointer. While it is
      // down the focus stays, which keeps a dragged slider chosen.
      if (!Mouse_State.Left) {
        dragging = false;
        if (Mouse_State.X != pointer_x || Mouse_State.Y != pointer_y) {
          i32 n = owner_of(first_field_at(Mouse_State.X, Mouse_State.Y));
          if (n != -1) Current_Field = n;
        }
      }
      // The cursor is kept inside the dragged slider, because the click search below looks for the
      // field under the pointer and would lose the slider outside it.
      if (button_down() && dragging && is_live_field(Current_Field)) {
        const Field_Record &s = Field[Current_Field];
        i32 x = std::clamp(Mouse_State.X, s.Offset_X + s.First_X, s.Offset_X + s.Last_X);
        i32 y = std::clamp(Mouse_State.Y, s.Offset_Y + s.First_Y, s.Offset_Y + s.Last_Y);
        if (x != Mouse_State.X || y != Mouse_State.Y) set_cursor_position(x, y);
      }
      bool click = false;
      i32 cx = 0, cy = 0;
      u32 now = Game_Time.load(std::memory_order_relaxed);
      // A button that is down counts as a click on every pass, which is what moves a dragged
      // slider and keeps a step button going. The recorded press catches a click that began and
      // ended between two passes.
      if (button_down()) {
        click = true;
        cx = Mouse_State.X;
        cy = Mouse_State.Y;
      } else if (Mouse_State.Press_Time != 0 && (Mouse_State.Press_Button == 0 || Mouse_State.Press_Button == 1) &&
                 now - (u32)Mouse_State.Press_Time < CLICK_LIFETIME) {
        click = true;
        cx = Mouse_State.Press_X;
        cy = Mouse_State.Press_Y;
      }
      if (click) {
        // The recorded press is used up here, otherwise it would count again until it grew too
        // old.
        clear_mouse_clicks();
        // The last field that holds the point wins, so a button created after its field and lying
        // on it gets the click.
        i32 hit = -1;
        for (i32 n = 0; n < Nof_Field; n++)
          if (holds(Field[n], cx, cy)) hit = n;
        if (hit != -1) {
          if (Field[hit].FIELD_TYPE_TYPE == FIELD_BUTTON) {
            // A step button acts as a key on its owner, and one with a function other than
            // increment_field counts as minus.
            key = Field[hit].Function == increment_field ? KEY_PLUS : KEY_MINUS;
            i32 owner = owner_of(hit);
            if (owner != -1) Current_Field = owner;
          } else {
            Current_Field = hit;
            key = KEY_ENTER;
            if (Field[hit].FIELD_TYPE_TYPE == FIELD_SLIDER) dragging = true;
          }
          // Tells the stepping code below that the key came from the pointer and may repeat while
          // the button is held.
          mouse_pass = true;
        }
      }
    }
    // Taken after clicks have become keys, so that a click also redraws the focus further down.
    // Mere pointer movement does not.
    bool had_key = key != 0;

    // The key acts on the field with the focus.
    i32 n = Current_Field;
    if (key == KEY_ENTER && is_live_field(n)) {
      // Both values are copied before the field's function is called, since that function may
      // rebuild the table and put another field at n.
      u32 stay = Field[n].Stay_In_Dialog_Box;
      u32 type = Field[n].FIELD_TYPE_TYPE;
      if (type == FIELD_LABEL_BUTTON || type == FIELD_AREA || type == FIELD_HELP_AREA || type == FIELD_CHOICE) {
        play_click();
        if (type == FIELD_CHOICE) {
          increment_field(n);
          // Without the wait, a button still held would step the choice again on the next pass.
          if (Mouse_Present) wait_mouse_release();
        } else if (Field[n].Function) {
          show_tooltip(0);
          Field[n].Function(Field[n].Assigned_Dialog_Box_No);
          if (Mouse_Present) wait_mouse_release();
          // The function built another screen.
          if (Current_Field >= Nof_Field) {
            Current_Field = 0;
            pointer_x = pointer_y = 0;
          }
        }
      } else if (type == FIELD_DECIMAL) {
        if (!Menu3d_Active) {
          const Field_Record &f = Field[n];
          // The pointer is hidden while the number is edited and then returned to the state it
          // had, shown or not.
          u8 shown = Pointer_Visible[Current_Page];
          show_mouse_pointer(0);
          push_colors();
          set_focus_text_colors();
          edit_number(f.Offset_X + f.First_X, f.Offset_Y + f.First_Y, f.Data_Address, (i32)f.String_Size,
                      (i32)f.Data_Size, f.Min, f.Max);
          pop_colors();
          show_mouse_pointer(shown);
          if (is_live_field(n) && Field[n].Function) Field[n].Function(Field[n].Assigned_Dialog_Box_No);
        }
      } else if (type == FIELD_SLIDER) {
        set_slider_from_pointer(n);
      }
      // This holds for whatever type of field Enter acted on, so a numeric field with
      // Stay_In_Dialog_Box 0 ends the dialog as well.
      if (stay == 0) {
        show_tooltip(0);
        Exit_Dialog = 1;
      }
    } else if (key == KEY_TAB || key == KEY_SPACE || key == KEY_RIGHT || key == KEY_DOWN || key == KEY_UP ||
               key == KEY_LEFT || key == KEY_SHIFT_TAB) {
      bool forward = key == KEY_TAB || key == KEY_SPACE || key == KEY_RIGHT || key == KEY_DOWN;
      Current_Field = step_focus(is_live_field(Current_Field) ? Current_Field : 0, forward ? 1 : -1);
      // The pointer is moved to the field's last corner, which still counts as inside, so that
      // hovering and the focus agree.
      if (Mouse_Present && is_live_field(Current_Field)) {
        const Field_Record &f = Field[Current_Field];
        set_cursor_position(f.Offset_X + f.Last_X, f.Offset_Y + f.Last_Y);
      }
    } else if (key == KEY_PLUS || key == KEY_PGUP || key == KEY_MINUS || key == KEY_PGDN) {
      i32 step = key == KEY_PLUS || key == KEY_PGUP ? 1 : -1;
      if (changes_by_step(n)) {
        // A key steps once for each press. A pointer click steps once here, and later steps come
        // from the repeat code below as long as the button stays down.
        if (!mouse_pass) {
          play_click();
          step > 0 ? increment_field(n) : decrement_field(n);
        } else {
          if (!repeating) {
            play_click();
            step > 0 ? increment_field(n) : decrement_field(n);
            repeating = true;
            repeat_start = repeat_last = Game_Time.load(std::memory_order_relaxed);
          }
          repeat_step = step;
          repeat_held = true;
        }
      }
    } else if (key == KEY_ESCAPE) {
      cancel_dialog();
      // Without a focus the drawing part below is skipped and the result stays -1.
      Current_Field = -1;
    }

    // The pointer routines: leaving the field of the last pass, being over
    // this one.
    if (hover != last_hover && is_live_field(last_hover) && Field[last_hover].In_Area_Function)
      Field[last_hover].In_Area_Function(last_hover, 0);
    // Called with 1 on each pass while the pointer is over the field, not just on entry, and with
    // 0 once on leaving. The number is checked again because the key handling may have rebuilt the
    // table.
    if (is_live_field(hover) && Field[hover].In_Area_Function) Field[hover].In_Area_Function(hover, 1);
    last_hover = hover;
    pointer_x = Mouse_State.X;
    pointer_y = Mouse_State.Y;

    if (Current_Field != -1) {
      if (repeating) {
        if (button_down() && repeat_held) {
          u32 now = Game_Time.load(std::memory_order_relaxed);
          i32 f = Current_Field;
          // A step begun at tick 1000 first repeats at tick 1092 or later, and then whenever more
          // than Delay_Between_Changes ticks have passed since the last one.
          if (is_live_field(f) && now - repeat_start > REPEAT_START && now - repeat_last > Field[f].Delay_Between_Changes) {
            play_click();
            repeat_step > 0 ? increment_field(f) : decrement_field(f);
            repeat_last = now;
          }
        } else {
          repeating = repeat_held = false;
        }
      }
      if (Current_Field != Drawn_Focus_Field && had_key) {
        draw_in(Drawn_Focus_Field, set_field_text_colors);
        draw_in(Current_Field, set_focus_text_colors);
        Drawn_Focus_Field = Current_Field;
      }
      // Leaving here spares a finished dialog one more idle call and screen update.
      if (Exit_Dialog == 1) break;
      if (idle) idle();
      update_screen();
    }
    if (Exit_Dialog != 0) break;
  }

  // Keeps the click that ended this dialog from reaching the next one.
  if (Mouse_Present && wait_release == 1) wait_mouse_release();
  i32 result = -1;
  // Must come before the table is emptied, since the result is read from the focused field.
  if (Current_Field != -1 && is_live_field(Current_Field)) result = Field[Current_Field].Assigned_Dialog_Box_No;
  Nof_Field = 0;
  // A scene opened during the run goes first; then the one the run began
  // with is put back and closed.
  if (Menu3d_Active) end_menu3d();
  // Done after the inner scene is closed, because these values would overwrite the ones that scene
  // is closed with.
  restore_menu_scene(scene);
  if (Menu3d_Active) end_menu3d();
  Dialog_Running = 0;
  return result;
}

i32 run_dialog(Dialog_Idle_Routine idle) { return read_dialog(idle, 1); }

// The hook outlives the dialog it was set for, and a null one turns it off.
void set_dialog_key_hook(Dialog_Key_Hook_Routine hook) { Dialog_Key_Hook = hook; }

void set_dialog_click_sound(i32 slot) { Dialog_Click_Sound = slot; }

i32 is_dialog_running() { return Dialog_Running; }
