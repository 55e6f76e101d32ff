// Dialog fields: the one table of the screen being shown, the field types,
// the operations that make, draw and change fields, the dialog-wide state
// the event loop works on, the colour pairs of text, and the small blocking
// prompts built on them.
#pragma once
#include "core/types.h"
#include "graphics/library.h"
#include "graphics/messages.h"   // KV_PRINTF
#include "world/neighbours.h"    // create_field_area and the routine types

constexpr i32 MAX_FIELDS = 400;
constexpr i32 MAX_LIVE_FIELDS = 399;   // record 399 is the spare
constexpr i32 FIELD_DESCRIPTION_SIZE = 40;

enum Field_Type : i32 {
  FIELD_NUMERIC = 1,          // Strings[value], "-" and "+" buttons
  FIELD_NUMERIC_SHOWN = 2,    // the same without buttons
  FIELD_DECIMAL = 3,          // the value typed in, "-" and "+" buttons
  FIELD_DECIMAL_SHOWN = 4,
  FIELD_BUTTON = 5,           // a "-" or "+" of the field it belongs to
  FIELD_LABEL_BUTTON = 6,
  FIELD_CUSTOM = 7,           // drawn by its Show_Function
  FIELD_AREA = 8,
  FIELD_HELP_AREA = 9,        // an area whose description is its hover help
  FIELD_CHOICE = 10,          // a toggle: value + 1, wrapping
  FIELD_CHOICE_SHOWN = 11,
  FIELD_SLIDER = 12,
};

// Where a field draws: a copy of the output current when it was made.
struct Field_Record {
  u32 FIELD_TYPE_TYPE;
  i32 First_X, Last_X, First_Y, Last_Y;
  Field_Show_Function Show_Function;
  Field_Function Function;
  Field_In_Area_Function In_Area_Function;
  u32 Stay_In_Dialog_Box;
  u32 Font;
  i32 Button_Of_Field_No;
  i32 Assigned_Dialog_Box_No;
  void *Data_Address;
  u32 Data_Size;             // 1 u8, 2 i16, else i32
  char Description[FIELD_DESCRIPTION_SIZE];
  // Types 1 and 2: a table of texts, one per value; types 5, 6, 10, 11: the
  // label (a plain text).
  const void *Strings;
  u32 String_Size;
  i32 Min, Max;
  u32 Delay_Between_Changes;
  u32 Justification;
  i32 Saved_Value;
  ::Graphic_Output Graphic_Output;
  i32 Object_No, Face_No, Image_No;
  i32 Offset_X, Offset_Y;
};

extern Field_Record Field[MAX_FIELDS];
extern i32 Nof_Field;

// The dialog state.
typedef i32 (*Dialog_Key_Hook_Routine)(i32 key);
typedef void (*Dialog_Idle_Routine)();
extern i32 Current_Field;
extern i32 Exit_Dialog;
extern i32 Dialog_Running;
extern Dialog_Key_Hook_Routine Dialog_Key_Hook;
extern i32 Dialog_Click_Sound;
extern i32 Drawn_Focus_Field;

// ---- colour pairs (foreground, background), 16-bit pixels
struct Text_Color_Pair {
  u16 Foreground, Background;
};
extern Text_Color_Pair Normal_Text_Colors, Dim_Text_Colors, Bright_Text_Colors, Button_Text_Colors,
    Focus_Text_Colors, Field_Text_Colors;
void set_normal_text_colors();
void set_dim_text_colors();
void set_button_text_colors();
void set_focus_text_colors();
void set_field_text_colors();
// Labels and titles, the message lines, the help pages.
void set_label_text_colors();
void set_message_text_colors();
void set_help_text_colors();
// The fixed colours of every pair, then the star field (its colours follow
// the pixel layout); again after every change of pixel layout.
void set_menu_colors();
// The colours computed from the palette at start-up.
void compute_dialog_colors();

// ---- set-up and screen framing
void init_dialog_system();
void end_dialog_system();
void clear_fields();
void begin_dialog(const char *background);
void begin_dialog_box(i32 first_row, i32 first_column, i32 last_row, i32 last_column, const char *image);
void draw_dialog_box_frame(i32 first_row, i32 first_column, i32 last_row, i32 last_column);

// ---- creating fields: each returns the field's number and draws it
i32 create_field(i32 x, i32 y, const char *description, i32 type, i32 value, void *data, i32 data_size, i32 min,
                 i32 max, const char *const *strings, i32 string_size, Field_Show_Function show_function,
                 Field_Function function, i32 stay);
i32 create_button(i32 x, i32 y, i32 owner, const char *label, Field_Function function);
i32 create_label_button(i32 x, i32 y, i32 value, const char *label, Field_Function function, i32 stay);
i32 create_ok_button(i32 row, i32 column);
i32 create_cancel_button(i32 row, i32 column);
i32 create_numeric_field(i32 x, i32 y, const char *description, void *data, i32 data_size, i32 min, i32 max,
                         const char *const *strings, i32 string_size, Field_Function function, i32 with_buttons);
i32 create_switch_field(i32 x, i32 y, const char *description, void *data, i32 data_size, Field_Function function,
                        i32 with_buttons);
i32 create_decimal_field(i32 x, i32 y, const char *description, void *data, i32 data_size, i32 min, i32 max,
                         Field_Function function, i32 with_buttons);
i32 create_choice_field(i32 x, i32 y, const char *label, void *data, i32 data_size, Field_Function function, i32 wrap);
i32 create_custom_field(i32 x, i32 y, const char *const *strings, void *data, i32 data_size, i32 min, i32 max,
                        Field_Show_Function show_function, i32 string_size, Field_Function function);
i32 create_area_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, i32 value, const char *description,
                      Field_Function function, Field_In_Area_Function in_area_function, i32 stay, i32 kind, i32 fill);
i32 create_image_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, i32 image, i32 value,
                       const char *description, Field_Function function, Field_In_Area_Function in_area_function,
                       i32 stay, i32 kind, i32 frame);
i32 create_slider_field(i32 first_x, i32 first_y, i32 last_x, i32 last_y, const char *description, void *data,
                        i32 data_size, i32 min, i32 max, Field_Function function,
                        Field_In_Area_Function in_area_function, i32 stay);
i32 create_numeric_field_at_cell(i32 row, i32 column, const char *description, void *data, i32 data_size, i32 min,
                                 i32 max, const char *const *strings, i32 string_size, Field_Function function,
                                 i32 with_buttons);
i32 create_decimal_field_at_cell(i32 row, i32 column, const char *description, void *data, i32 data_size, i32 min,
                                 i32 max, Field_Function function, i32 with_buttons);
i32 create_switch_field_at_cell(i32 row, i32 column, const char *description, void *data, i32 data_size,
                                Field_Function function, i32 with_buttons);
i32 create_choice_field_at_cell(i32 row, i32 column, const char *label, void *data, i32 data_size,
                                Field_Function function, i32 wrap);
i32 create_label_button_at_cell(i32 row, i32 column, i32 value, const char *label, Field_Function function,
                                i32 stay);
// The width decimal_field gives a value range: the widest bound's digits
// and sign, plus one.
i32 decimal_field_width(i32 min, i32 max);

// ---- values and drawing
// 1 for a live field's number.
i32 is_live_field(i32 n);
i32 get_field_value(i32 n);
void set_field_value(i32 n, i32 value);
void increment_field(i32 n);
void decrement_field(i32 n);
void show_field(i32 n);
void show_all_fields();
void save_field_values();
void restore_field_values();
void draw_button_field(i32 x1, i32 y1, i32 x2, i32 y2, i32 n, const char *label, i32 show);
void draw_slider_field(i32 x1, i32 y1, i32 x2, i32 y2, i32 n, i32 value);

// ---- ending a dialog (each usable as a field's function)
void exit_dialog(i32 value = 0);
void cancel_dialog(i32 value = 0);
void close_dialog();

// ---- the event loop
i32 read_dialog(Dialog_Idle_Routine idle, i32 wait_release);
i32 run_dialog(Dialog_Idle_Routine idle);
void set_dialog_key_hook(Dialog_Key_Hook_Routine hook);
void set_dialog_click_sound(i32 slot);
i32 is_dialog_running();

// ---- prompts and the field inspector
void show_centerd_message(const char *format, ...) KV_PRINTF(1, 2);
i32 message_and_wait_key(const char *format, ...) KV_PRINTF(1, 2);
i32 print_and_wait_key(i32 x, i32 y, const char *format, ...) KV_PRINTF(3, 4);
void wait_any_input();
void field_inspector();
