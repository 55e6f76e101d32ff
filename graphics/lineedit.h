// Modal editor for one text field, numeric fields and a few name checks.
#pragma once
#include "core/types.h"

// One shared set of globals holds the editing state (position, margins, insert mode, exit keys),
// so there is no object per field. Several calls come in two forms, one by x and y and one by
// cell, and the cell form takes the row first, the reverse of x before y. MAX_EXIT_KEYS bounds
// both key lists; their arrays are one longer, so 24 keys still leave room for the closing 0.
enum { MAX_EXIT_KEYS = 24 };
// Backspace, Return and Escape have their ASCII codes. The other keys lie above 255, so no
// one-byte character can be mistaken for them.
enum {
  EDIT_KEY_HOME = 327, EDIT_KEY_END = 335, EDIT_KEY_LEFT = 331, EDIT_KEY_RIGHT = 333, EDIT_KEY_UP = 328,
  EDIT_KEY_DOWN = 336, EDIT_KEY_F10 = 324, EDIT_KEY_CTRL_LEFT = 371, EDIT_KEY_CTRL_RIGHT = 372,
  EDIT_KEY_INSERT = 538, EDIT_KEY_DELETE = 539, EDIT_KEY_BACKSPACE = 8, EDIT_KEY_RETURN = 13, EDIT_KEY_ESCAPE = 27,
};
// Modes of edit_string.
enum { EDIT_AS_TYPED = 0, EDIT_UPPER = 1, EDIT_CAPITAL = 2, EDIT_LOWER = 3, EDIT_NUMERIC = 4 };

extern i32 Edit_Start_X, Edit_Start_Y;
extern i32 Edit_Left_Margin, Edit_Right_Margin;
extern i32 Edit_End_X, Edit_End_Y;
extern i32 Edit_Index;
extern i32 Edit_Cursor_X, Edit_Cursor_Y;
extern i32 Edit_Insert_Mode;
extern i32 Edit_Stay_In_Field;
extern i32 Exit_Keys[MAX_EXIT_KEYS + 1];          // ended by 0
extern i32 Second_Exit_Keys[MAX_EXIT_KEYS + 1];

// buffer holds n + 1 bytes.
void edit_string(i32 x, i32 y, char *buffer, i32 n, i32 mode, i32 left_column, i32 right_column);
void edit_string_at_cell(i32 row, i32 column, char *buffer, i32 n, i32 mode, i32 left_column, i32 right_column);
void draw_edit_field(i32 x, i32 y, const char *text, i32 n, i32 unused, i32 left_column, i32 right_column);
void draw_edit_field_at_cell(i32 row, i32 column, const char *text, i32 n, i32 unused, i32 left_column, i32 right_column);
// variable is untyped, so the compiler cannot check that it matches size.
void edit_number(i32 x, i32 y, void *variable, i32 width, i32 size, i32 min, i32 max);
void edit_number_at_cell(i32 row, i32 column, void *variable, i32 width, i32 size, i32 min, i32 max);
void edit_int_field(i32 x, i32 y, i32 *variable, i32 width);
void edit_int_field_at_cell(i32 row, i32 column, i32 *variable, i32 width);
void show_number_field(i32 x, i32 y, i32 value, i32 width);
void show_number_field_at_cell(i32 row, i32 column, i32 value, i32 width);
// buffer holds width + 1 bytes.
void number_to_field(i32 value, i32 width, char *buffer);
void ask_in_last_row(const char *prompt, char *buffer, i32 n);

// The arguments are variadic: the compiler accepts a call that lacks the closing 0.
void set_exit_keys(i32 key, ...);           // ended by 0, at most 24 keys
void set_second_exit_keys(i32 key, ...);
i32 is_exit_key(i32 key);
i32 is_second_exit_key(i32 key);
void set_insert_mode(i32 flag);
void toggle_insert_mode();
void set_stay_in_field(i32 flag);
void number_field_move_right();
void number_field_move_left();
i32 lineedit_int_power(i32 a, i32 n);

i32 is_file_name_char(i32 c);
i32 is_valid_file_name(const char *name);
i32 picture_char_accepts(i32 c, i32 p);
