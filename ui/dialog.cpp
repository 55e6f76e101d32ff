// The dialog field table: making, drawing and changing fields, and the
// framing of a screen.
#include "ui/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/fixed.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/imagedraw.h"
#include "graphics/colors.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/neighbours.h"
#include "ui/neighbours.h"
#include "world/menu3d.h"
#include "world/objbutton.h"

// Keeps the fields of the screen being shown in one fixed table and makes, draws and changes them.
// A screen starts with begin_dialog or begin_dialog_box, which empty the table; the create
// functions then work out a pixel box and funnel into create_field_area, which fills the next
// record and draws the field. Each record points at the caller's variable, so changing a field
// means writing that variable, redrawing through show_field and then calling the field's own
// function. Drawing after creation uses the output and font saved in the record, not those current
// at the time. The routines that end a dialog just set shared flags, and cancelling first writes
// back the values kept by save_field_values.
Field_Record Field[MAX_FIELDS];
i32 Nof_Field = 0;

// Holds -1 while no field is current.
i32 Current_Field = -1;
// Starts at 1 and goes back to 1 when a dialog is to end; exit_dialog, cancel_dialog and
// close_dialog all work through this flag.
i32 Exit_Dialog = 1;
i32 Dialog_Running = 0;
Dialog_Key_Hook_Routine Dialog_Key_Hook = nullptr;
i32 Dialog_Click_Sound = 0;
i32 Drawn_Focus_Field = 0;

namespace {

// For these types Strings is one plain text; for the numeric types it is a table of pointers.
// Reading a record the wrong way round would treat characters as addresses, so the type is tested
// before Strings is used as a label.
bool has_label(i32 type) {
  return type == FIELD_BUTTON || type == FIELD_LABEL_BUTTON || type == FIELD_CHOICE || type == FIELD_CHOICE_SHOWN;
}

// The label of a label-carrying field, "" when it has none.
const char *field_label(const Field_Record &f) {
  return has_label((i32)f.FIELD_TYPE_TYPE) && f.Strings ? static_cast<const char *>(f.Strings) : "";
}

// Lets a label travel through the strings parameter of create_field; create_field_area and
// field_label cast it back. Only the pointer is kept, so the label must outlive the field.
const char *const *label_as_strings(const char *label) { return reinterpret_cast<const char *const *>(label); }

// Brings 64-bit sums back into i32 by stopping at the limits instead of wrapping round.
i32 clamp_i64(i64 v) { return (i32)std::clamp<i64>(v, INT32_MIN, INT32_MAX); }

// Horizontal and vertical lines kept inside the output, so a field at its
// edge never draws past it.
void axis_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  // With a negative maximum the clamps below would get an upper bound under their lower one, which
  // std::clamp does not allow.
  if (Graphic_Max_X < 0 || Graphic_Max_Y < 0) return;
  if (y1 == y2 && (y1 < 0 || y1 > Graphic_Max_Y)) return;
  if (x1 == x2 && (x1 < 0 || x1 > Graphic_Max_X)) return;
  // A line wholly outside is dropped, because clamping it would paint it along the edge. With
  // Graphic_Max_X at 639, a line from -5 to 700 becomes 0 to 639, while one from 700 to 720 is not
  // drawn.
  if (std::max(x1, x2) < 0 || std::min(x1, x2) > Graphic_Max_X) return;
  if (std::max(y1, y2) < 0 || std::min(y1, y2) > Graphic_Max_Y) return;
  x1 = std::clamp(x1, 0, Graphic_Max_X);
  x2 = std::clamp(x2, 0, Graphic_Max_X);
  y1 = std::clamp(y1, 0, Graphic_Max_Y);
  y2 = std::clamp(y2, 0, Graphic_Max_Y);
  Graphic_Function.Line(color, x1, y1, x2, y2);
}

// A field's edge `inset` inside its box: top and left, then bottom and
// right, in their two colours.
void bevel_ring(i32 x1, i32 y1, i32 x2, i32 y2, i32 inset, u16 top_left, u16 bottom_right) {
  x1 += inset, y1 += inset, x2 -= inset, y2 -= inset;
  axis_line(top_left, x1, y1, x2, y1);
  axis_line(top_left, x1, y1, x1, y2);
  // Drawn after the top and left, so the two corners shared by both colours, bottom left and top
  // right, end up in the bottom right colour.
  axis_line(bottom_right, x1, y2, x2, y2);
  axis_line(bottom_right, x2, y1, x2, y2);
}

// Draws into the field's own output and font; put back afterwards.
struct Field_Drawing {
  // The state is pushed before the field's output and font are set, and the destructor pops in the
  // reverse order. Code that draws inside a block relies on this scope ending to get the caller's
  // state back.
  explicit Field_Drawing(const Field_Record &f) {
    push_graphic_output();
    push_text_state();
    set_saved_graphic_output(&f.Graphic_Output);
    set_font_solid((i32)f.Font);
  }
  ~Field_Drawing() {
    pop_text_state();
    pop_graphic_output();
  }
  // A copy would pop the saved state a second time when destroyed.
  Field_Drawing(const Field_Drawing &) = delete;
  Field_Drawing &operator=(const Field_Drawing &) = delete;
};

// Writes n spaces and the closing zero, with n held to size - 1 so that the zero still fits; a
// negative n gives an empty text.
void blanks(char *out, i32 n, i32 size) {
  n = std::clamp(n, 0, size - 1);
  memset(out, ' ', (size_t)n);
  out[n] = 0;
}

// The "-" and "+" buttons after a field of types 1, 3 and 7.
void add_change_buttons(i32 n) {
  if (n < 0 || n >= MAX_FIELDS) return;
  // The position comes from the finished record, so the field must exist first. With Last_X at 82
  // and Char_Width 8, "-" goes to x 90 and "+" to 106. Both buttons carry n as their owner, since
  // it is the owner's variable that decrement_field and increment_field change.
  i32 x = Field[n].Last_X, y = Field[n].First_Y;
  create_button(x + Char_Width, y, n, "-", decrement_field);
  create_button(x + 3 * Char_Width, y, n, "+", increment_field);
}

// Counts the divisions by ten, so 99 gives 1 and 100 gives 2; anything below 10 gives 0.
i32 digits_below(i64 v) {
  // floor(log10(v)) for v >= 1
  i32 d = 0;
  while (v >= 10) {
    v /= 10;
    d++;
  }
  return d;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void init_dialog_system() {
  // Wipes the spare record too, unlike clear_fields, which leaves old contents in place.
  for (Field_Record &f : Field) f = Field_Record{};
  Nof_Field = 0;
  Dialog_Key_Hook = nullptr;
  Exit_Dialog = 1;
  Current_Field = -1;
  Dialog_Running = 0;
  Drawn_Focus_Field = 0;
  compute_dialog_colors();
  clear_screen();
  set_normal_font();
}

void end_dialog_system() {}

// Resetting the count is enough, since create_field_area blanks a record before filling it. The
// key hook goes as well, so a screen that wants one must set it after begin_dialog or
// begin_dialog_box.
void clear_fields() {
  Nof_Field = 0;
  Dialog_Key_Hook = nullptr;
}

// An active 3D menu is ended before the background is drawn and the table emptied. A null or empty
// background leaves the picture as it is. The click sound returns to the menu's default here, so a
// different one has to be chosen afterwards.
void begin_dialog(const char *background) {
  if (Menu3d_Active) end_menu3d();
  Menu3d_Active = 0;
  if (background && background[0]) show_background_image(background);
  clear_fields();
  set_dim_text_colors();
  Dialog_Click_Sound = Menu_Select_Sound;
}

void begin_dialog_box(i32 first_row, i32 first_column, i32 last_row, i32 last_column, const char *image) {
  if (Menu3d_Active) end_menu3d();
  Menu3d_Active = 0;
  if (image && image[0]) {
    show_background_image(image);
    if (strcmp(image, "boximg4.img") != 0) status_error_message("Not implemented...");
  }
  clear_fields();
  draw_dialog_box_frame(first_row, first_column, last_row, last_column);
  update_screen();
  Dialog_Click_Sound = Menu_Select_Sound;
}

void draw_dialog_box_frame(i32 first_row, i32 first_column, i32 last_row, i32 last_column) {
  set_dim_text_colors();
  // In the game the frame is drawn in text mode 0 and mode 2 is set afterwards, whatever mode was
  // in force before the call.
  if (Program_Is_Game == 1) set_text_mode(0);
  draw_bevelled_text_box(first_row, first_column, last_row, last_column);
  if (Program_Is_Game == 1) set_text_mode(2);
}

// ---------------------------------------------------------------- creation

i32 create_field_area(i32 first_x, i32 first_y, i32 last_x, i32 last_y, const char *description, i32 type,
                      i32 value, void *data_address, i32 data_size, i32 min, i32 max, const char *const *strings,
                      i32 string_size, Field_Show_Function show_function, Field_Function function,
                      Field_In_Area_Function in_area_function, i32 stay_in_dialog_box) {
  push_text_state();
  i32 n = Nof_Field;
  // Once 399 fields are live, further ones all land in record 399, each overwriting the last, and
  // the count stays at 399. The caller still gets a usable record number, but is_live_field
  // answers 0 for it.
  if (n < 0 || n > MAX_LIVE_FIELDS) n = Nof_Field = MAX_LIVE_FIELDS;
  if (Nof_Field < MAX_LIVE_FIELDS) Nof_Field++;

  // Corners outside the output are logged and pulled to its edge, so a misplaced field still gets
  // a record and a number.
  if (first_x < 0 || first_x > Graphic_Max_X || last_x < 0 || last_x > Graphic_Max_X || first_y < 0 ||
      first_y > Graphic_Max_Y || last_y < 0 || last_y > Graphic_Max_Y) {
    log_message("create_field_area at (%ld, %ld, %ld, %ld) ? ", (long)first_x, (long)first_y, (long)last_x,
                (long)last_y);
    i32 mx = std::max(Graphic_Max_X, 0), my = std::max(Graphic_Max_Y, 0);
    first_x = std::clamp(first_x, 0, mx);
    last_x = std::clamp(last_x, 0, mx);
    first_y = std::clamp(first_y, 0, my);
    last_y = std::clamp(last_y, 0, my);
  }
  const char *label = has_label(type) && strings ? reinterpret_cast<const char *>(strings) : "";
  // Makes room for the two bevel rings around the text. This comes after the clamp, so a labelled
  // box at the edge may reach a pixel or two outside; axis_line cuts that off when the edges are
  // drawn.
  if (label[0]) {
    first_x--;
    first_y--;
    last_x += 2;
    last_y += 2;
  }

  Field_Record &f = Field[n];
  f = Field_Record{};
  // Output and font are captured now because later redraws, through Field_Drawing, may happen
  // while others are current.
  get_graphic_output(&f.Graphic_Output);
  f.FIELD_TYPE_TYPE = (u32)type;
  f.Font = (u32)Current_Font;
  f.Object_No = Object_Image_Object_No;
  f.Face_No = Object_Image_Face_No;
  f.Image_No = Object_Image_No;
  if (Menu3d_Active && !Graphic_Buffer_Is_Video) {
    f.Offset_X = Object_Image_Offset_X;
    f.Offset_Y = Object_Image_Offset_Y;
  }
  f.First_X = first_x;
  f.First_Y = first_y;
  f.Last_X = last_x;
  f.Last_Y = last_y;
  f.Show_Function = show_function;
  f.Function = function;
  f.In_Area_Function = in_area_function;
  f.Stay_In_Dialog_Box = (u32)stay_in_dialog_box;
  // One argument fills both members: for a "-" or "+" button it is the number of the owning field,
  // for other fields the value the caller gave.
  f.Button_Of_Field_No = f.Assigned_Dialog_Box_No = value;
  f.Data_Address = data_address;
  f.Data_Size = (u32)data_size;
  f.Strings = strings;
  f.String_Size = (u32)std::max(string_size, 0);
  f.Min = min;
  f.Max = max;
  // A description of 40 characters or more is left out entirely, not shortened, and an area field
  // then shows no text.
  if (description && strlen(description) < (size_t)FIELD_DESCRIPTION_SIZE) strcpy(f.Description, description);
  // An empty or reversed range changes at the slowest pace.
  i64 range = (i64)max - min;
  // The wider the range, the shorter the delay: a range of 1 gives 91, a range of 10 gives 9, and
  // above 91 the division gives 0.
  f.Delay_Between_Changes = range > 0 ? (u32)(91 / range) : 91u;
  f.Justification = 0;

  // Brings the caller's variable into range before the first drawing. This writes to the variable,
  // so merely creating a field can change it; a FIELD_CHOICE goes to the opposite bound instead of
  // the nearest.
  if (data_address) {
    i32 v = get_field_value(n);
    if (v < min || v > max) set_field_value(n, v);
  }
  if (type == FIELD_AREA && f.Description[0]) {
    set_text_mode(2);
    i32 len = (i32)strlen(f.Description);
    // Centres the text between the two sides: for a box from 100 to 200 and 5 characters of width
    // 8, (300 - 40) / 2 puts it at 130. The sum is 64-bit so that it cannot overflow.
    i32 x = (i32)(((i64)first_x + last_x - (i64)len * Char_Width) / 2);
    i32 y = (first_y + last_y - Char_Height) / 2 + Char_Height / 8;
    print_at_pixel(x, y, "%s", f.Description);
  }
  if ((type == FIELD_BUTTON || type == FIELD_LABEL_BUTTON) && label[0])
    draw_button_field(f.First_X, f.First_Y, f.Last_X, f.Last_Y, n, label, 1);
  // Buttons were drawn just above and areas have no value to show; the other types draw their
  // value here, provided they have a variable.
  if (type != FIELD_BUTTON && type != FIELD_LABEL_BUTTON && type != FIELD_AREA && type != FIELD_HELP_AREA) {
    set_field_text_colors();
    show_field(n);
  }
  pop_text_state();
  return n;
}

// Prints the description in dim colours at x, then places the value box one blank cell after it. A
// null or empty description puts the box at x itself.
i32 create_field(i32 x, i32 y, const char *description, i32 type, i32 value, void *data, i32 data_size, i32 min,
                 i32 max, const char *const *strings, i32 string_size, Field_Show_Function show_function,
                 Field_Function function, i32 stay) {
  i32 length = description ? (i32)strlen(description) : 0;
  if (length > 0) {
    push_colors();
    set_dim_text_colors();
    print_at_pixel(x, y, "%s", description);
    pop_colors();
    // Counts the blank between description and value. With x 10, five characters and Char_Width 8,
    // length becomes 6 and first_x is 10 + 48 - 1 = 57.
    length++;
  }
  i32 first_x = x + length * Char_Width - 1, first_y = y - 1;
  // Numeric fields count one cell less than string_size, matching the String_Size - 1 blanks
  // show_field uses to clear them. With string_size 4 and first_x 57, last_x is 57 + 24 + 1 = 82.
  i32 k = (type == FIELD_NUMERIC || type == FIELD_NUMERIC_SHOWN) ? string_size - 1 : string_size;
  i32 last_x = first_x + k * Char_Width + 1, last_y = first_y + Char_Height + 1;
  return create_field_area(first_x, first_y, last_x, last_y, description, type, value, data, data_size, min, max,
                           strings, string_size, show_function, function, nullptr, stay);
}

// The button has no variable of its own; owner tells which field it changes. The label's length
// sets its width, and a null label gives zero width.
i32 create_button(i32 x, i32 y, i32 owner, const char *label, Field_Function function) {
  push_colors();
  set_button_text_colors();
  i32 n = create_field(x, y, nullptr, FIELD_BUTTON, owner, nullptr, 0, 0, 0, label_as_strings(label),
                       label ? (i32)strlen(label) : 0, nullptr, function, 1);
  pop_colors();
  return n;
}

i32 create_label_button(i32 x, i32 y, i32 value, const char *label, Field_Function function, i32 stay) {
  return create_field(x, y, nullptr, FIELD_LABEL_BUTTON, value, nullptr, 0, 0, 0, label_as_strings(label),
                      label ? (i32)strlen(label) : 0, nullptr, function, stay);
}

// Carries the value -2, where the cancel button carries -3, so the two can be told apart by value.
// Its function leaves the variables as edited.
i32 create_ok_button(i32 row, i32 column) {
  return create_label_button(column * Char_Width, row * Char_Height, -2, library_message(13), exit_dialog, 0);
}

// Calls cancel_dialog, which writes the saved values back, so save_field_values must have run
// after the fields were made.
i32 create_cancel_button(i32 row, i32 column) {
  return create_label_button(column * Char_Width, row * Char_Height, -3, library_message(14), cancel_dialog,
                             0);
}

i32 create_numeric_field(i32 x, i32 y, const char *description, void *data, i32 data_size, i32 min, i32 max,
                         const char *const *strings, i32 string_size, Field_Function function, i32 with_buttons) {
  i32 type = with_buttons == 1 ? FIELD_NUMERIC : FIELD_NUMERIC_SHOWN;
  i32 n = create_field(x, y, description, type, 0, data, data_size, min, max, strings, string_size, nullptr,
                       function, 1);
  if (type == FIELD_NUMERIC) add_change_buttons(n);
  return n;
}

// A numeric field over 0 and 1 whose text table starts inside Library_Message: value 0 shows
// message 11 and value 1 shows message 12.
i32 create_switch_field(i32 x, i32 y, const char *description, void *data, i32 data_size, Field_Function function,
                        i32 with_buttons) {
  return create_numeric_field(x, y, description, data, data_size, 0, 1,
                              const_cast<const char *const *>(&Library_Message[11]), 4, function, with_buttons);
}

// Measures both bounds and keeps the wider. For 0 to 99, 0 counts as 1 and 99 as 2, because 99 + 1
// = 100 has two divisions by ten; the extra cell makes the result 3.
i32 decimal_field_width(i32 min, i32 max) {
  auto width = [](i32 v, i32 *w) {
    if (v == 0) {
      *w = 1;
      return true;
    }
    // Adding one in 64 bits keeps the largest i32 from overflowing.
    i64 m = (i64)v + 1;
    if (m < 0) m = -m;
    if (m == 0) return false;   // v = -1: the logarithm has no value
    *w = digits_below(m) + (v < 0 ? 1 : 0);
    return true;
  };
  i32 best = 0, w;
  if (width(min, &w)) best = std::max(best, w);
  if (width(max, &w)) best = std::max(best, w);
  return std::max(best + 1, 1);
}

i32 create_decimal_field(i32 x, i32 y, const char *description, void *data, i32 data_size, i32 min, i32 max,
                         Field_Function function, i32 with_buttons) {
  i32 type = with_buttons == 1 ? FIELD_DECIMAL : FIELD_DECIMAL_SHOWN;
  i32 n = create_field(x, y, description, type, 0, data, data_size, min, max, nullptr, decimal_field_width(min, max),
                       nullptr, function, 1);
  if (type == FIELD_DECIMAL) add_change_buttons(n);
  return n;
}

// With wrap 1 a step up from 1 returns to 0; otherwise the value stops at 1. The label is visible
// while the value is not 0 and blanked while it is.
i32 create_choice_field(i32 x, i32 y, const char *label, void *data, i32 data_size, Field_Function function,
                        i32 wrap) {
  return create_field(x, y, nullptr, wrap == 1 ? FIELD_CHOICE : FIELD_CHOICE_SHOWN, 0, data, data_size, 0, 1,
                      label_as_strings(label), label ? (i32)strlen(label) : 0, nullptr, function, 1);
}

// show_function draws the value, and show_field calls it only when data is given. The "-" and "+"
// buttons are added in every case.
i32 create_custom_field(i32 x, i32 y, const char *const *strings, void *data, i32 data_size, i32 min, i32 max,
                        Field_Show_Function show_function, i32 string_size, Field_Function function) {
  i32 n = create_field(x, y, nullptr, FIELD_CUSTOM, 0, data, data_size, min, max, strings, string_size, show_function,
                       function, 1);
  add_change_buttons(n);
  return n;
}

// Has no variable, so the value functions do nothing with it. With kind 1 the description is
// written in the middle of the area; otherwise it is only stored in the record.
i32 create_area_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, i32 value, const char *description,
                      Field_Function function, Field_In_Area_Function in_area_function, i32 stay, i32 kind,
                      i32 fill) {
  if (fill == 1) {
    fill_box(Background_Color, first_x + 1, first_y + 1, last_x - 1, last_y - 1);
    draw_octagon_frame(Foreground_Color, first_x, first_y, last_x, last_y);
  }
  return create_field_area(first_x, first_y, last_x, last_y, description, kind == 1 ? FIELD_AREA : FIELD_HELP_AREA,
                           value, nullptr, 0, 0, 0, nullptr, 0, nullptr, function, in_area_function, stay);
}

i32 create_image_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, i32 image, i32 value,
                       const char *description, Field_Function function, Field_In_Area_Function in_area_function,
                       i32 stay, i32 kind, i32 frame) {
  // The image stays one pixel inside the box, leaving the border for the frame. It is drawn before
  // the area is made, so a description of kind 1 lands on top, and fill is passed as 0 to keep the
  // image from being painted over.
  draw_area_with_image(image, first_x + 1, first_y + 1, last_x - 1, last_y - 1);
  if (frame == 1) draw_octagon_frame(Foreground_Color, first_x, first_y, last_x, last_y);
  return create_area_field(first_x, first_y, last_x, last_y, value, description, function, in_area_function, stay,
                           kind, 0);
}

i32 create_slider_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, const char *description, void *data,
                        i32 data_size, i32 min, i32 max, Field_Function function,
                        Field_In_Area_Function in_area_function, i32 stay) {
  return create_field_area(first_x, first_y, last_x, last_y, description, FIELD_SLIDER, 0, data, data_size, min, max,
                           nullptr, 0, nullptr, function, in_area_function, stay);
}

i32 create_numeric_field_at_cell(i32 row, i32 column, const char *description, void *data, i32 data_size, i32 min,
                                 i32 max, const char *const *strings, i32 string_size, Field_Function function,
                                 i32 with_buttons) {
  return create_numeric_field(column * Char_Width, row * Char_Height, description, data, data_size, min, max, strings,
                              string_size, function, with_buttons);
}

i32 create_decimal_field_at_cell(i32 row, i32 column, const char *description, void *data, i32 data_size, i32 min,
                                 i32 max, Field_Function function, i32 with_buttons) {
  return create_decimal_field(column * Char_Width, row * Char_Height, description, data, data_size, min, max, function,
                              with_buttons);
}

i32 create_switch_field_at_cell(i32 row, i32 column, const char *description, void *data, i32 data_size,
                                Field_Function function, i32 with_buttons) {
  return create_switch_field(column * Char_Width, row * Char_Height, description, data, data_size, function,
                             with_buttons);
}

i32 create_choice_field_at_cell(i32 row, i32 column, const char *label, void *data, i32 data_size,
                                Field_Function function, i32 wrap) {
  return create_choice_field(column * Char_Width, row * Char_Height, label, data, data_size, function, wrap);
}

i32 create_label_button_at_cell(i32 row, i32 column, i32 value, const char *label, Field_Function function,
                                i32 stay) {
  return create_label_button(column * Char_Width, row * Char_Height, value, label, function, stay);
}

// ---------------------------------------------------------------- values

i32 is_live_field(i32 n) { return n >= 0 && n < Nof_Field && n < MAX_LIVE_FIELDS ? 1 : 0; }

// Admits the spare record 399 as well, so a field made after the table filled up can still be
// drawn and changed.
static bool valid_record(i32 n) { return n >= 0 && n < MAX_FIELDS; }

// The field's variable written in its own width.
static void write_variable(const Field_Record &f, i32 value) {
  // Only the low bits are stored, so 300 in a one-byte variable would become 44; the bounds of a
  // field must fit its Data_Size. The wider sizes use memcpy, which does not need an aligned
  // address.
  if (f.Data_Size == 1) {
    *static_cast<u8 *>(f.Data_Address) = (u8)value;
  } else if (f.Data_Size == 2) {
    i16 v = (i16)value;
    memcpy(f.Data_Address, &v, sizeof v);
  } else {
    memcpy(f.Data_Address, &value, sizeof value);
  }
}

// One byte is read as unsigned, 0 to 255, while two bytes keep their sign. A bad number or a field
// without a variable gives 0, which cannot be told from a stored 0.
i32 get_field_value(i32 n) {
  if (!valid_record(n) || !Field[n].Data_Address) return 0;
  const Field_Record &f = Field[n];
  if (f.Data_Size == 1) return *static_cast<const u8 *>(f.Data_Address);
  if (f.Data_Size == 2) {
    i16 v;
    memcpy(&v, f.Data_Address, sizeof v);
    return v;
  }
  i32 v;
  memcpy(&v, f.Data_Address, sizeof v);
  return v;
}

void set_field_value(i32 n, i32 value) {
  if (!valid_record(n) || !Field[n].Data_Address) return;
  const Field_Record &f = Field[n];
  bool wraps = f.FIELD_TYPE_TYPE == FIELD_CHOICE;
  // A toggle at 1 stepped up asks for 2, which is above Max, and so gets Min, 0; the other types
  // stop at the bound they passed.
  if (value < f.Min) value = wraps ? f.Max : f.Min;
  else if (value > f.Max) value = wraps ? f.Min : f.Max;
  write_variable(f, value);
}

static void change_field(i32 n, i32 step) {
  if (!valid_record(n)) return;
  // The sum is formed in 64 bits and clamped, so a step at the i32 limit cannot wrap to the far
  // end before the range is applied.
  if (Field[n].Data_Address) set_field_value(n, clamp_i64((i64)get_field_value(n) + step));
  push_colors();
  set_focus_text_colors();
  show_field(n);
  pop_colors();
  // Runs last, so the function finds the new value already stored and drawn. It is called even
  // when the value was at its bound and did not change.
  if (Field[n].Function) Field[n].Function(n);
}

void increment_field(i32 n) { change_field(n, 1); }
void decrement_field(i32 n) { change_field(n, -1); }

void save_field_values() {
  for (i32 n = 0; n < Nof_Field && n < MAX_FIELDS; n++)
    if (Field[n].Data_Address) Field[n].Saved_Value = get_field_value(n);
}

// Writes the saved values as they were, without applying the range, and redraws nothing.
// Saved_Value is 0 in a new record, so restoring without an earlier save would set the variables
// to 0.
void restore_field_values() {
  for (i32 n = 0; n < Nof_Field && n < MAX_FIELDS; n++) {
    const Field_Record &f = Field[n];
    if (f.Data_Address) write_variable(f, f.Saved_Value);
  }
}

// ---------------------------------------------------------------- drawing

void show_field(i32 n) {
  if (!valid_record(n)) return;
  const Field_Record &f = Field[n];
  i32 type = (i32)f.FIELD_TYPE_TYPE;
  if (type == FIELD_BUTTON || type == FIELD_LABEL_BUTTON || type == FIELD_AREA || type == FIELD_HELP_AREA) return;
  // Custom fields stop here too, so their Show_Function is never handed a null address.
  if (!f.Data_Address) return;
  i32 value = get_field_value(n);
  switch (type) {
    case FIELD_CUSTOM:
      if (f.Show_Function) {
        Field_Drawing d(f);
        f.Show_Function(f.First_X, f.First_Y, f.Data_Address, n);
      }
      break;
    case FIELD_CHOICE:
    case FIELD_CHOICE_SHOWN:
      draw_button_field(f.First_X, f.First_Y, f.Last_X, f.Last_Y, n, field_label(f), value != 0);
      break;
    case FIELD_SLIDER:
      draw_slider_field(f.First_X, f.First_Y, f.Last_X, f.Last_Y, n, value);
      break;
    case FIELD_NUMERIC:
    case FIELD_NUMERIC_SHOWN: {
      Field_Drawing d(f);
      const char *const *table = static_cast<const char *const *>(f.Strings);
      // The table holds a text for each value of the range only.
      const char *text = table && value >= f.Min && value <= f.Max ? table[value] : nullptr;
      if (text) {
        print_at_pixel(f.First_X, f.First_Y, "%s", text);
      } else {
        char pad[256];
        // Covers the text shown before, when the new value has none.
        blanks(pad, (i32)f.String_Size - 1, sizeof pad);
        print_at_pixel(f.First_X, f.First_Y, "%s", pad);
      }
      break;
    }
    default: {
      Field_Drawing d(f);
      // Right-aligned to the field's width, so leading blanks wipe out old digits: in width 4,
      // going from 100 to 99 prints two blanks and 99.
      print_at_pixel(f.First_X, f.First_Y, "%*ld", (int)std::min<u32>(f.String_Size, 64), (long)value);
      break;
    }
  }
}

// Draws every value in the plain field colours, which also replaces the focus colours change_field
// leaves behind.
void show_all_fields() {
  push_colors();
  set_field_text_colors();
  for (i32 n = 0; n < Nof_Field && n < MAX_FIELDS; n++) {
    i32 type = (i32)Field[n].FIELD_TYPE_TYPE;
    if (type == FIELD_BUTTON || type == FIELD_LABEL_BUTTON || type == FIELD_AREA || type == FIELD_HELP_AREA) continue;
    show_field(n);
  }
  pop_colors();
}

void draw_button_field(i32 x1, i32 y1, i32 x2, i32 y2, i32 n, const char *label, i32 show) {
  if (!valid_record(n)) return;
  Field_Drawing d(Field[n]);
  set_button_text_colors();
  // The edge colours are derived from the button background, so it has to be set first.
  u16 base = Background_Color, light = scale_color(base, 120), dark = scale_color(base, 80);
  if (!label) label = "";
  if (show) {
    print_at_pixel(x1 + 3, y1 + 3, "%s", label);
  } else {
    char pad[256];
    // As many blanks as the label has characters, so an off toggle keeps its box and loses only
    // its text.
    blanks(pad, (i32)strlen(label), sizeof pad);
    print_at_pixel(x1 + 3, y1 + 3, "%s", pad);
  }
  // Fills the line between the two bevel rings, at 0 and 1 pixels, and the text, which starts at
  // 3.
  axis_line(base, x1 + 2, y1 + 2, x2 - 2, y1 + 2);
  axis_line(base, x1 + 2, y1 + 2, x1 + 2, y2 - 2);
  bevel_ring(x1, y1, x2, y2, 1, light, dark);
  bevel_ring(x1, y1, x2, y2, 0, light, dark);
}

void draw_slider_field(i32 x1, i32 y1, i32 x2, i32 y2, i32 n, i32 value) {
  if (!valid_record(n)) return;
  const Field_Record &f = Field[n];
  Field_Drawing d(f);
  set_button_text_colors();
  u16 base = Background_Color, light = scale_color(base, 120), dark = scale_color(base, 80);
  fill_box(0, x1, y1, x2, y2);
  // Sunken: dark above and left, light below and right.
  bevel_ring(x1, y1, x2, y2, 1, dark, light);
  bevel_ring(x1, y1, x2, y2, 0, dark, light);

  u16 fg = Foreground_Color, hi = scale_color(fg, 120), lo = scale_color(fg, 80);
  // Taken in 64 bits because the distance between two i32 bounds may not fit in 32.
  i64 span = (i64)f.Max - f.Min, off = (i64)value - f.Min;
  i32 r = span > 0 ? ratio_2_30(clamp_i64(off), clamp_i64(span)) : 0;
  // At or beyond Max the marker gets exactly the full ratio; below Min it is held at 0.
  if (off >= span && span > 0) r = FIXED_ONE_2_30;
  if (r < 0) r = 0;
  // A box taller than wide slides vertically, with Min at the top; any other slides sideways, with
  // Min at the left.
  if (y2 - y1 > x2 - x1) {
    i32 p = y1 + (i32)(((i64)(y2 - y1) * r) >> 30);
    // The marker is three pixels thick, p to p + 2, so it stops two short of the end. The inner
    // max keeps the bounds in order when the box is smaller than that.
    p = std::clamp(p, y1, std::max(y1, y2 - 2));
    axis_line(hi, x1, p, x2, p);
    axis_line(fg, x1, p + 1, x2, p + 1);
    axis_line(hi, x1, p + 1, x1, p + 1);
    axis_line(lo, x2, p + 1, x2, p + 1);
    axis_line(lo, x1, p + 2, x2, p + 2);
  } else {
    // At half the range r is 2^29, so in a box 100 pixels across the marker starts 50 from the
    // left.
    i32 p = x1 + (i32)(((i64)(x2 - x1) * r) >> 30);
    p = std::clamp(p, x1, std::max(x1, x2 - 2));
    axis_line(hi, p, y1, p, y2);
    axis_line(fg, p + 1, y1, p + 1, y2);
    axis_line(hi, p + 1, y1, p + 1, y1);
    axis_line(lo, p + 1, y2, p + 1, y2);
    axis_line(lo, p + 2, y1, p + 2, y2);
  }
}

// ---------------------------------------------------------------- ending

void exit_dialog(i32) { Exit_Dialog = 1; }

// The values go back before the flag is set, so the caller's variables are already restored when
// the dialog is seen to have ended.
void cancel_dialog(i32) {
  restore_field_values();
  Exit_Dialog = 1;
}

// Ends the dialog without restoring values and also leaves no field current.
void close_dialog() {
  Current_Field = -1;
  Exit_Dialog = 1;
}
