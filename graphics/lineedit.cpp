// The modal line editor, numeric fields and the file-name checks.
#include "graphics/lineedit.h"

#include <cstdarg>
#include <cstring>

#include "core/strings.h"
#include "graphics/dispatch.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/startup.h"

// Positions are in pixels, while Edit_Index is the matching character position in the buffer.
// Every caret move has to change both together.
i32 Edit_Start_X = 0, Edit_Start_Y = 0;
i32 Edit_Left_Margin = 0, Edit_Right_Margin = 0;
i32 Edit_End_X = 0, Edit_End_Y = 0;
i32 Edit_Index = 0;
i32 Edit_Cursor_X = 0, Edit_Cursor_Y = 0;
i32 Edit_Insert_Mode = 1;
i32 Edit_Stay_In_Field = 1;
// Zero-ended key lists; the extra element leaves room for the 0 when all MAX_EXIT_KEYS places are
// taken.
i32 Exit_Keys[MAX_EXIT_KEYS + 1] = {27, 13, 0};
i32 Second_Exit_Keys[MAX_EXIT_KEYS + 1] = {27, 13, 0};

// Borrowed from the caller of edit_string, never allocated or freed here. This shared state means
// only one field can be edited at a time.
static char *Edit_Buffer = nullptr;
static i32 Edit_Size = 0;
static i32 Edit_Done = 0;

static void set_field(i32 x, i32 y, i32 n, i32 left_column, i32 right_column) {
  Edit_Start_X = x;
  Edit_Start_Y = y;
  // Margins arrive as text columns but are kept in pixels, so the current font must be chosen
  // before the field is set.
  Edit_Left_Margin = left_column * Char_Width;
  Edit_Right_Margin = right_column * Char_Width;
  // Pixel position of the last character, not the one after it: x = 80 with 10 characters of width
  // 8 ends at 152.
  Edit_End_X = x + (n - 1) * Char_Width;
  Edit_End_Y = y;
  Edit_Index = 0;
  Edit_Cursor_X = x;
  Edit_Cursor_Y = y;
}

// Length up to the last non-blank of the first n characters. Leading blanks
// count, so a text that starts with blanks keeps its end.
static i32 kept_length(const char *text, i32 n) {
  // Stops at the zero byte or after n characters, so the text need not be terminated within n. "
  // ab   " gives 4, and a text of blanks gives 0.
  i32 m = 0;
  while (m < n && text[m]) m++;
  while (m > 0 && text[m - 1] == ' ') m--;
  return m;
}

static void draw_field(const char *text, i32 shown, i32 caret_follows_wrap) {
  // Draws all Edit_Size cells, with blanks after the shown part, so characters from an earlier
  // longer text are wiped. The position is set only at the start and at each wrap; between them it
  // relies on Draw_Char moving on by itself.
  i32 x = Edit_Start_X, y = Edit_Start_Y;
  if (caret_follows_wrap) place_text_caret_at_pixel(x, y);
  else Graphic_Function.Set_Cursor_Pixel(x, y);
  for (i32 i = 0; i < Edit_Size; i++) {
    Graphic_Function.Draw_Char(i < shown ? (u8)text[i] : ' ');
    x += Char_Width;
    // The cell that starts exactly at the right margin is still drawn. With column 39 and width 8
    // the margin is 312, so the cell at 312 stays in the row and the next one, at 320, wraps.
    if (x > Edit_Right_Margin) {
      x = Edit_Left_Margin;
      y += Char_Height;
      if (caret_follows_wrap) place_text_caret_at_pixel(x, y);
      else Graphic_Function.Set_Cursor_Pixel(x, y);
    }
  }
  // While editing, the caret belongs at the edit position, not behind the last drawn cell, so it
  // is placed after drawing.
  if (!caret_follows_wrap) place_text_caret_at_pixel(Edit_Cursor_X, Edit_Cursor_Y);
}

static void move_forward() {
  if (Edit_Cursor_Y != Edit_End_Y) {
    Edit_Index++;
    if (Edit_Cursor_X >= Edit_Right_Margin) {
      Edit_Cursor_X = Edit_Left_Margin;
      Edit_Cursor_Y += Char_Height;
    } else {
      Edit_Cursor_X += Char_Width;
    }
  } else if (Edit_Cursor_X < Edit_End_X) {
    Edit_Index++;
    Edit_Cursor_X += Char_Width;
  } else if (!Edit_Stay_In_Field) {
    // At the last cell the caret stays put, unless leaving the field is allowed; then one more
    // step forward ends the edit.
    Edit_Done = 1;
  }
}

static void move_back() {
  if (Edit_Cursor_Y != Edit_End_Y) {
    Edit_Index--;
    if (Edit_Cursor_X <= Edit_Left_Margin) {
      Edit_Cursor_X = Edit_Right_Margin;
      Edit_Cursor_Y -= Char_Height;
    } else {
      Edit_Cursor_X -= Char_Width;
    }
  } else if (Edit_Cursor_X > Edit_Start_X) {
    Edit_Index--;
    Edit_Cursor_X -= Char_Width;
  } else if (!Edit_Stay_In_Field) {
    // The mirror case: stepping back from the first cell ends the edit only when staying in the
    // field is off.
    Edit_Done = 1;
  }
}

static void caret_to_start() {
  Edit_Index = 0;
  Edit_Cursor_X = Edit_Start_X;
  Edit_Cursor_Y = Edit_Start_Y;
}

static void remove_at_index() {
  if (Edit_Index < 0 || Edit_Index >= Edit_Size) return;
  // Closes the gap by moving the tail one place left, then blanks the last cell. With 5 cells and
  // index 1, three characters move. The zero byte behind the field is not touched.
  memmove(Edit_Buffer + Edit_Index, Edit_Buffer + Edit_Index + 1, (size_t)(Edit_Size - 1 - Edit_Index));
  Edit_Buffer[Edit_Size - 1] = ' ';
}

static i32 is_terminating_key(i32 key) {
  switch (key) {
    // These keys end the edit whatever the exit list holds; any further ones come from
    // set_exit_keys.
    case EDIT_KEY_ESCAPE: case EDIT_KEY_RETURN: case EDIT_KEY_UP: case EDIT_KEY_DOWN: case EDIT_KEY_F10:
    case EDIT_KEY_CTRL_LEFT: case EDIT_KEY_CTRL_RIGHT:
      return 1;
    default:
      return is_exit_key(key);
  }
}

static void type_char(i32 c, i32 mode) {
  // Capital mode changes only a letter typed into the first cell, wherever the words in the text
  // begin. The case shift of 32 covers ASCII letters only.
  if (mode == EDIT_UPPER || (mode == EDIT_CAPITAL && Edit_Index == 0)) {
    if (c >= 'a' && c <= 'z') c -= 32;
  } else if (mode == EDIT_LOWER) {
    if (c >= 'A' && c <= 'Z') c += 32;
  } else if (mode == EDIT_NUMERIC) {
    // A decimal point can be typed, but read_field_number stops at it, so "12.5" is read back as
    // 12.
    if (!((c >= '0' && c <= '9') || c == '.')) return;
  }
  if (Edit_Index < 0 || Edit_Index >= Edit_Size) return;
  if (Edit_Insert_Mode) {
    // Makes room by moving the tail right, and the last character falls off: typing x at index 1
    // of a full "abcde" gives "axbcd". The count ends the move inside the field, so the terminator
    // survives.
    memmove(Edit_Buffer + Edit_Index + 1, Edit_Buffer + Edit_Index, (size_t)(Edit_Size - 1 - Edit_Index));
    Edit_Buffer[Edit_Index] = ' ';
  }
  Edit_Buffer[Edit_Index] = (char)c;
  move_forward();
}

static void handle_key(i32 key, i32 mode) {
  // A key of 0 means nothing was pressed, which is normal because the edit loop polls.
  if (key == 0) return;
  if (key == EDIT_KEY_HOME) {
    caret_to_start();
  } else if (key == EDIT_KEY_LEFT) {
    move_back();
  } else if (key == EDIT_KEY_RIGHT) {
    move_forward();
  } else if (key == EDIT_KEY_END) {
    while (Edit_Index < Edit_Size - 1 && Edit_Cursor_X < Edit_End_X) move_forward();
    while (Edit_Index > 0 && Edit_Buffer[Edit_Index] == ' ') move_back();
    // The caret has run to the last cell and back over the blanks to the last character; this step
    // puts it just behind the text. For "ab" in 5 cells the index goes to 4, back to 1, then to 2.
    // An empty field leaves it at 0.
    if (Edit_Buffer[Edit_Index] != ' ') move_forward();
  } else if (key == EDIT_KEY_INSERT) {
    toggle_insert_mode();
  } else if (key == EDIT_KEY_DELETE) {
    remove_at_index();
  } else if (key == EDIT_KEY_BACKSPACE) {
    // At the first cell backspace does nothing; without this test move_back could end the edit.
    if (Edit_Cursor_X > Edit_Start_X) {
      move_back();
      remove_at_index();
    }
  } else if (is_terminating_key(key)) {
    // Tested after the editing keys and before typing: a listed printable character ends the edit
    // instead of being entered, while Home or Delete keep their editing meaning even when listed.
    Edit_Done = 1;
  } else if ((key >= 32 && key <= 125) || (key >= 128 && key <= 254)) {
    type_char(key, mode);
  }
}

// Edits buffer in place, and it must hold n + 1 bytes. Escape ends the edit just as Return does
// and keeps the changes, so a caller that wants to cancel needs its own copy.
void edit_string(i32 x, i32 y, char *buffer, i32 n, i32 mode, i32 left_column, i32 right_column) {
  if (!buffer || n < 1) return;
  push_colors();
  set_focus_text_colors();
  Edit_Buffer = buffer;
  Edit_Size = n;
  set_field(x, y, n, left_column, right_column);
  i32 m = kept_length(buffer, n);
  // Padding to the full width makes each cell a valid place for the caret and for the moves in
  // remove_at_index and type_char. The old length has to be measured first, as bytes behind the
  // terminator are undefined.
  for (i32 i = m; i < n; i++) buffer[i] = ' ';
  buffer[n] = 0;
  caret_to_start();
  draw_field(buffer, n, 0);
  set_text_caret(1);
  // Caret style 3 marks insert mode and 2 marks overwriting, as in set_insert_mode.
  set_text_caret(Edit_Insert_Mode ? 3 : 2);
  Edit_Done = 0;
  while (!Edit_Done) {
    // The loop is modal, so window messages have to be handled on each pass; a quit request leaves
    // at once, with the buffer still padded.
    process_windows();
    if (Quit_Flag) {
      pop_colors();   // keep the colour stack balanced
      return;
    }
    handle_key(get_key(), mode);
    draw_field(buffer, n, 0);
    update_screen();
  }
  // Removes the padding before the caller sees the text. The final redraw measures the length
  // again so that nothing behind the new terminator is shown.
  str_trim_right(buffer);
  set_text_caret(0);
  caret_to_start();
  draw_field(buffer, kept_length(buffer, n), 0);
  update_screen();
  pop_colors();
}

void edit_string_at_cell(i32 row, i32 column, char *buffer, i32 n, i32 mode, i32 left_column,
                         i32 right_column) {
  // Only the position is converted to pixels here; the margins stay in columns because set_field
  // converts them.
  edit_string(column * Char_Width, row * Char_Height, buffer, n, mode, left_column, right_column);
}

void draw_edit_field(i32 x, i32 y, const char *text, i32 n, i32, i32 left_column, i32 right_column) {
  if (!text || n < 1) return;
  set_field(x, y, n, left_column, right_column);
  Edit_Size = n;
  // Draws without changing the text, so the trailing part is blanked on screen only.
  draw_field(text, kept_length(text, n), 1);
}

void draw_edit_field_at_cell(i32 row, i32 column, const char *text, i32 n, i32 unused,
                             i32 left_column, i32 right_column) {
  draw_edit_field(column * Char_Width, row * Char_Height, text, n, unused, left_column, right_column);
}

void number_to_field(i32 value, i32 width, char *buffer) {
  if (!buffer) return;
  if (width < 0) width = 0;
  char digits[16];
  snprintf(digits, sizeof digits, "%ld", (long)value);
  i32 length = (i32)strlen(digits);
  // Left-aligned and padded with blanks; buffer needs width + 1 bytes. Digits beyond the width are
  // cut, so the width must suit the value.
  for (i32 i = 0; i < width; i++) buffer[i] = i < length ? digits[i] : ' ';
  buffer[width] = 0;
}

// Leading blanks skipped, digits up to the first other character; a number
// beyond the 32-bit range saturates.
static i32 read_field_number(const char *text) {
  while (*text == ' ') text++;
  i64 value = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    value = value * 10 + (*text - '0');
    // Clamping at every digit keeps value small enough that the next multiplication by ten fits in
    // 64 bits, however many digits follow. A field without digits gives 0.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return (i32)value;
}

// Includes the terminator, so a number field is at most 255 characters wide.
enum { FIELD_SIZE = 256 };

void edit_int_field(i32 x, i32 y, i32 *variable, i32 width) {
  if (!variable) return;
  if (width > FIELD_SIZE - 1) width = FIELD_SIZE - 1;
  if (width < 1) return;
  char field[FIELD_SIZE];
  number_to_field(*variable, width, field);
  edit_string(x, y, field, width, EDIT_NUMERIC, 0, (i32)Max_Text_Column);
  *variable = read_field_number(field);
  // Shows the number as it was understood: "007" is redrawn as 7.
  show_number_field(x, y, *variable, width);
  set_text_caret(0);
}

void edit_int_field_at_cell(i32 row, i32 column, i32 *variable, i32 width) {
  edit_int_field(column * Char_Width, row * Char_Height, variable, width);
}

void edit_number(i32 x, i32 y, void *variable, i32 width, i32 size, i32 min, i32 max) {
  if (!variable) return;
  i32 value;
  if (size == 1) {
    value = *(u8 *)variable;
  } else if (size == 2) {
    u16 v;
    // Copied bytewise, so variable need not be aligned. One- and two-byte values are read as
    // unsigned.
    memcpy(&v, variable, 2);
    value = v;
  } else if (size == 4) {
    memcpy(&value, variable, 4);
  } else {
    status_error_message(library_message(26), (long)size);
    return;
  }
  edit_int_field(x, y, &value, width);
  // The limits apply only after the edit, so any number can be typed. They must fit the stored
  // size: a max of 300 with size 1 would let 300 through and store 44.
  if (value < min) value = min;
  if (value > max) value = max;
  if (size == 1) {
    *(u8 *)variable = (u8)value;
  } else if (size == 2) {
    u16 v = (u16)value;
    memcpy(variable, &v, 2);
  } else {
    memcpy(variable, &value, 4);
  }
}

void edit_number_at_cell(i32 row, i32 column, void *variable, i32 width, i32 size, i32 min, i32 max) {
  edit_number(column * Char_Width, row * Char_Height, variable, width, size, min, max);
}

void show_number_field(i32 x, i32 y, i32 value, i32 width) {
  if (width > FIELD_SIZE - 1) width = FIELD_SIZE - 1;
  if (width < 1) return;
  char field[FIELD_SIZE];
  // In fields of one to four characters a number that does not fit is shown as stars: at width 3,
  // 999 is printed and 1000 becomes "***".
  if (width < 5 && value >= lineedit_int_power(10, width)) {
    memset(field, '*', (size_t)width);
    field[width] = 0;
  } else {
    number_to_field(value, width, field);
  }
  // One row: the margin lies beyond the field's end.
  set_field(x, y, width, 0, 0);
  // Must follow set_field, which set both margins to 0; with those, draw_field would wrap after
  // each cell.
  Edit_Left_Margin = x;
  Edit_Right_Margin = x + width * Char_Width;
  Edit_Size = width;
  draw_field(field, width, 0);
}

void show_number_field_at_cell(i32 row, i32 column, i32 value, i32 width) {
  show_number_field(column * Char_Width, row * Char_Height, value, width);
}

void ask_in_last_row(const char *prompt, char *buffer, i32 n) {
  if (!prompt) prompt = "";
  clear_text_row((i32)Max_Text_Row);
  print_text_at_cell((i32)Max_Text_Row, 0, prompt);
  // Input starts right behind the prompt, counting one cell for each byte of it.
  edit_string_at_cell((i32)Max_Text_Row, (i32)strlen(prompt), buffer, n, EDIT_AS_TYPED, 0,
                      (i32)Max_Text_Column);
}

static void set_key_list(i32 *list, i32 key, va_list args) {
  i32 count = 0;
  // The next argument is fetched before the count is tested, so callers must end the list with 0
  // even when they pass MAX_EXIT_KEYS keys. Keys beyond that number are ignored.
  while (key != 0 && count < MAX_EXIT_KEYS) {
    list[count++] = key;
    key = va_arg(args, i32);
  }
  list[count] = 0;
}

void set_exit_keys(i32 key, ...) {
  va_list args;
  va_start(args, key);
  // Replaces the whole list; a single 0 empties it, though the fixed keys in is_terminating_key
  // still end an edit.
  set_key_list(Exit_Keys, key, args);
  va_end(args);
}

void set_second_exit_keys(i32 key, ...) {
  va_list args;
  va_start(args, key);
  set_key_list(Second_Exit_Keys, key, args);
  va_end(args);
}

static i32 in_key_list(const i32 *list, i32 key) {
  for (i32 i = 0; i < MAX_EXIT_KEYS && list[i]; i++)
    if (list[i] == key) return 1;
  return 0;
}

i32 is_exit_key(i32 key) { return in_key_list(Exit_Keys, key); }
// Escape counts here even when the second list does not contain it.
i32 is_second_exit_key(i32 key) { return key == EDIT_KEY_ESCAPE || in_key_list(Second_Exit_Keys, key); }

void set_insert_mode(i32 flag) {
  // Reduced to 0 or 1 so that toggle_insert_mode can simply negate it.
  Edit_Insert_Mode = flag ? 1 : 0;
  set_text_caret(Edit_Insert_Mode ? 3 : 2);
}

void toggle_insert_mode() { set_insert_mode(!Edit_Insert_Mode); }
void set_stay_in_field(i32 flag) { Edit_Stay_In_Field = flag; }

void number_field_move_right() {
  // Moves within one row only, without the row change that move_forward handles.
  if (Edit_Cursor_X < Edit_End_X) {
    Edit_Index++;
    Edit_Cursor_X += Char_Width;
  } else if (!Edit_Stay_In_Field) {
    Edit_Done = 1;
  }
}

void number_field_move_left() {
  if (Edit_Cursor_X > Edit_Start_X) {
    Edit_Index--;
    Edit_Cursor_X -= Char_Width;
  } else if (!Edit_Stay_In_Field) {
    Edit_Done = 1;
  }
}

i32 lineedit_int_power(i32 a, i32 n) {
  i64 r = 1;
  for (i32 i = 0; i < n; i++) {
    r *= a;
    // Saturates instead of overflowing: 10 to the 3rd gives 1000, 10 to the 10th gives 0x7FFFFFFF.
    // Since r is held within 32 bits, the next product fits in 64. An n of 0 or less gives 1.
    if (r > 0x7FFFFFFF || r < -0x7FFFFFFF) return r > 0 ? 0x7FFFFFFF : -0x7FFFFFFF;
  }
  return (i32)r;
}

i32 is_file_name_char(i32 c) {
  // Path separators, drive colons, blanks and accented letters are all left out, so a name that
  // passes stays a plain file name.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_';
}

i32 is_valid_file_name(const char *name) {
  if (!name) return 0;
  // Blanks at either end are ignored for the test only; the caller's text is not trimmed. Blanks
  // inside the name fail the character test.
  const char *start = name;
  while (*start == ' ') start++;
  const char *end = start + strlen(start);
  while (end > start && end[-1] == ' ') end--;
  if (end == start) return 0;
  // Starts at the end, so a name without any dot counts as having no extension and passes, while
  // ".bmp" has its last dot at the start and is refused.
  const char *dot = end;
  for (const char *p = start; p < end; p++)
    if (*p == '.') dot = p;
  if (dot == start) return 0;   // nothing before the extension
  for (const char *p = start; p < end; p++)
    if (!is_file_name_char((u8)*p)) return 0;
  return 1;
}

i32 picture_char_accepts(i32 c, i32 p) {
  // Separators in the picture are fixed and accept no input. The test of p comes first because
  // strchr would also find the terminating zero of its list.
  if (p && strchr("(),-./X", p)) return 0;
  // A '9' takes a digit or a blank; any other picture character accepts everything.
  if (p == '9') return c == ' ' || (c >= '0' && c <= '9');
  return 1;
}
