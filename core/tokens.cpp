#include "core/tokens.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "graphics/library.h"

u32 Token_Type = 0;
i32 Token_Integer = 0;
f32 Token_Float = 0;
char Token_Text[TOKEN_TEXT_SIZE];
char *Token_String = Token_Text;
u32 Token_Line = 0;

Language_Definition_Row Language_Definition[MAX_LANGUAGE_DEFINITION];
i32 Nof_Language_Definition = 0;

#define WINDOW_SIZE 41
#define MAX_NUMBER_TEXT 69
#define MAX_IDENTIFIER_TEXT 70
#define MAX_STRING_TEXT 254

static Definition_File_State &F = Definition_File;

static const char *message_format(i32 n, const char *fallback) {
  const char *text = library_message(n);
  return (text && text[0]) ? text : fallback;
}

// ---------------------------------------------------------------- character classes

i32 upper_char(i32 c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

void upper_string(char *text) {
  for (; *text; text++) *text = (char)upper_char((u8)*text);
}

i32 is_end_of_line(i32 c) { return c == 13 || c == 10 || c == 26; }

i32 is_number_start(i32 c) { return c != 0 && strchr("+-0123456789", c) != nullptr; }

static i32 is_number_char(i32 c) { return is_number_start(c) || c == '.'; }

i32 is_separator(i32 c) {
  if (is_end_of_line(c)) return 1;
  return c != 0 && strchr(" ,.();+-*/=&\"#<>:'", c) != nullptr;
}

i32 is_identifier_char(i32 c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

i32 is_name_char(i32 c) { return is_identifier_char(c); }

i32 is_token_char(i32 c) { return !(c == ' ' || c == 9 || is_end_of_line(c)); }

i32 is_white_space(i32 c) { return c == ' ' || c == 9 || is_end_of_line(c); }

i32 is_printable_char(i32 c) { return c >= 32 && c <= 239; }

i32 has_extension(const char *file_name, const char *extension) {
  const char *dot = strchr(file_name, '.');
  if (!dot || dot[1] == 0) return 0;
  return strcasecmp(dot + 1, extension) == 0;
}

// ---------------------------------------------------------------- language definitions

void add_language_definition(const char *name, u32 kind, u32 value, u16 flag) {
  if (Nof_Language_Definition >= MAX_LANGUAGE_DEFINITION) {
    iolib_error("Too many language definitions...");
    return;
  }
  if (strlen(name) >= KEYWORD_SIZE) iolib_error("language definitions too long... '%s'", name);
  Language_Definition_Row &row = Language_Definition[Nof_Language_Definition++];
  snprintf(row.Name, sizeof row.Name, "%s", name);   // an over-long word is kept cut to 39
  row.Kind = kind;
  row.Value = value;
  row.Flag = flag;
}

void register_definition_keywords() {
  add_language_definition(Keyword_Table[0], 0, 0, 0);
  add_language_definition(Keyword_Table[1], 1, 5, 0);
  for (u32 row = TOKEN_FIRST_KEYWORD; row < NOF_KEYWORD; row++)
    add_language_definition(Keyword_Table[row], row, 0, 1);
}

void report_no_language() { iolib_error("No language definitions..."); }

i16 token_kind() { return (i16)Token_Type; }

// ---------------------------------------------------------------- next_token

// Reads one character; 0 when the file has ended (no byte, or a byte 26).
static int advance() {
  next_char();
  return !Token_End_Of_File;
}

// Makes the character at file position target current: reading goes on
// up to a target ahead (one past the last byte of the file leaves the
// reader at the end), and a target behind is stepped back to.
static void return_to(i32 target) {
  if (target >= F.Size) {
    while (advance()) {
    }
    return;
  }
  if (target > F.Position - 1) {
    while (F.Position - 1 < target && advance()) {
    }
    return;
  }
  seek_definition_position(target);
}

static void skip_white_space_and_comments() {
  skip_white_space();
  while (!Token_End_Of_File && at_comment()) {
    skip_line();
    skip_white_space();
  }
}

static i32 saturated_integer(const char *text, i32 *value) {
  const char *p = text;
  int negative = 0;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  i64 v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    if (v > 0x80000000LL) v = 0x80000000LL;   // enough to saturate either way
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  *value = (i32)v;
  return 1;
}

static void read_number(i32 start) {
  return_to(start);
  i32 n = 0;
  while (n < MAX_NUMBER_TEXT && is_number_char(F.Raw_Char)) {
    // "--" begins a comment, even right after a number.
    if (F.Raw_Char == '-' && F.Position < F.Size && F.Buffer[F.Position] == '-') break;
    Token_Text[n++] = (char)F.Raw_Char;
    if (!advance()) break;
  }
  Token_Text[n] = 0;
  if (strchr(Token_Text, '.')) {
    Token_Type = TOKEN_FLOAT;
    char *end = nullptr;
    double v = strtod(Token_Text, &end);
    if (end != Token_Text) {
      if (v > FLT_MAX) v = FLT_MAX;
      if (v < -FLT_MAX) v = -FLT_MAX;
      Token_Float = (f32)v;
    }
  } else {
    Token_Type = TOKEN_INTEGER;
    saturated_integer(Token_Text, &Token_Integer);
  }
}

static void read_string(i32 start) {
  Token_Type = TOKEN_STRING;
  Token_Text[0] = '"';
  Token_String = Token_Text + 1;
  i32 n = 0;
  // Past the opening quote; a quote that ends the file leaves the reader at
  // its end.
  return_to(start + 1);
  if (start + 1 >= F.Size) {
    Token_String[0] = 0;
    return;
  }
  int cut = 0;
  while (!Token_End_Of_File) {
    u8 c = F.Raw_Char;
    if (c == '"') {
      advance();
      break;
    }
    if (!cut) {
      Token_String[n++] = (char)c;
      if (n >= MAX_STRING_TEXT) {
        Token_String[n] = 0;
        cut = 1;
        iolib_error(message_format(3, "Line %ld, position %ld: string too long \"%s\""), (long)F.Line,
                    (long)io_ftell(F.File), Token_String);
      }
    }
    // The rest of an over-long string is passed over up to its closing quote.
    advance();
  }
  Token_String[n] = 0;
}

static void read_identifier(i32 start) {
  Token_Type = TOKEN_IDENTIFIER;
  return_to(start);
  i32 n = 0;
  int too_long = 0;
  auto store = [&](char c) {
    if (n < MAX_IDENTIFIER_TEXT) Token_Text[n++] = c;
    else too_long = 1;
  };
  i32 trailing_dots = 0;
  while (true) {
    // One word.
    while (!Token_End_Of_File && is_identifier_char(F.Raw_Char)) {
      store((char)F.Raw_Char);
      advance();
    }
    trailing_dots = 0;
    // White space and comment lines may stand before a joining dot.
    skip_white_space_and_comments();
    if (Token_End_Of_File || F.Raw_Char != '.') break;
    if (!advance()) {
      store('.');
      trailing_dots = 1;
      break;
    }
    if (F.Raw_Char == '.') {
      // Two dots in a row end the identifier before the first of them.
      move_definition_position(-1);
      break;
    }
    store('.');
    trailing_dots = 1;
    skip_white_space_and_comments();
    if (Token_End_Of_File || !is_identifier_char(F.Raw_Char)) break;
  }
  if (n >= MAX_IDENTIFIER_TEXT) too_long = 1;
  Token_Text[n] = 0;
  while (trailing_dots > 0 && n > 0 && Token_Text[n - 1] == '.') {
    Token_Text[--n] = 0;
    trailing_dots--;
    if (Token_End_Of_File && F.Position >= F.Size) seek_definition_position(F.Size - 1);
    else move_definition_position(-1);
  }
  if (too_long)
    iolib_error(message_format(4, "Line %ld, position %ld: identifier too long '%s'"), (long)F.Line,
                (long)io_ftell(F.File), Token_Text);
}

void next_token() {
  if (!Token_End_Of_File) {
    F.Expand_Tabs = 0;
    skip_white_space_and_comments();
  }
  if (Token_End_Of_File) {
    Token_Type = TOKEN_END_OF_FILE;
    Token_Line = F.Line;
    F.Expand_Tabs = 1;
    return;
  }

  // The window: the token's first 41 characters, upper-cased, with a "--"
  // and what follows it, and whatever lies past the end, as blanks.
  i32 start = F.Position - 1;
  u8 raw_first = F.Raw_Char;
  u8 window[WINDOW_SIZE + 1];
  i32 n = 0;
  window[n++] = F.Current_Char;
  // Looked at in the file's bytes as reading would deliver them (a tab as
  // one blank, nothing from a byte 26 on), not read: reading then moves on
  // only over what the token takes, so no character is read twice.
  for (i32 p = F.Position; n < WINDOW_SIZE && p < F.Size && F.Buffer[p - 1] != 26 && F.Buffer[p] != 26; p++)
    window[n++] = (u8)upper_char(F.Buffer[p] == 9 ? ' ' : F.Buffer[p]);
  for (i32 i = n; i < WINDOW_SIZE; i++) window[i] = ' ';
  for (i32 i = 0; i + 1 < WINDOW_SIZE; i++)
    if (window[i] == '-' && window[i + 1] == '-') {
      for (i32 j = i; j < WINDOW_SIZE; j++) window[j] = ' ';
      break;
    }
  window[WINDOW_SIZE] = 0;

  if (!is_number_start(raw_first)) {
    i32 best = -1;
    i32 best_length = 0;
    for (i32 r = 0; r < Nof_Language_Definition; r++) {
      const Language_Definition_Row &row = Language_Definition[r];
      if ((u8)row.Name[0] != window[0]) continue;
      i32 length = (i32)strlen(row.Name);
      if (length == 0 || length <= best_length) continue;
      if (memcmp(row.Name, window, (size_t)length) != 0) continue;
      if (row.Flag == 1 && !is_separator(window[length])) continue;
      best = r;
      best_length = length;
    }
    if (best >= 0) {
      Token_Type = Language_Definition[best].Kind;
      if (Token_Type == TOKEN_QUOTE) {
        read_string(start);
      } else {
        Token_Text[0] = 0;
        return_to(start + best_length);
      }
      Token_Line = F.Line;
      F.Expand_Tabs = 1;
      return;
    }
  }

  if (is_number_start(raw_first)) {
    read_number(start);
  } else if (is_identifier_char(raw_first)) {
    read_identifier(start);
  } else {
    // No token: the previous one stays; reading goes on after the character.
    return_to(start + 1);
    if (raw_first < 32)
      iolib_error(message_format(6, "Unexpected control character %ld at position %ld"), (long)raw_first,
                  (long)start);
    else
      iolib_error(message_format(7, "Unexpected character '%c' (%ld) at position %ld"), raw_first,
                  (long)raw_first, (long)start);
  }
  Token_Line = F.Line;
  F.Expand_Tabs = 1;
}

// ---------------------------------------------------------------- token searches

i32 skip_identifiers() {
  do {
    next_token();
  } while (Token_Type == TOKEN_IDENTIFIER && !Token_End_Of_File);
  return Token_Type != TOKEN_END_OF_FILE;
}

i32 find_next_identifier() {
  while (true) {
    next_token();
    if (Token_Type == TOKEN_IDENTIFIER) return 1;
    if (Token_Type == TOKEN_END_OF_FILE) return 0;
  }
}

i32 find_identifier(const char *name) {
  while (true) {
    next_token();
    if (Token_Type == TOKEN_IDENTIFIER && strcasecmp(Token_Text, name) == 0) return 1;
    if (Token_Type == TOKEN_END_OF_FILE) return 0;
  }
}

i32 find_token_kind(u32 kind) {
  while (true) {
    next_token();
    if (Token_Type == kind) return 1;
    if (Token_Type == TOKEN_END_OF_FILE) return 0;
  }
}

i32 token_text_is(const char *text) { return strcasecmp(Token_Text, text) == 0; }

void read_identifier_chars(char *buffer) {
  i32 n = 0;
  do {
    if (n < TOKEN_TEXT_SIZE - 1) buffer[n++] = (char)F.Raw_Char;
    next_char();
  } while (!Token_End_Of_File && is_identifier_char(F.Current_Char));
  buffer[n] = 0;
}

i32 next_word_is(const char *text) {
  if (skip_blanks()) read_identifier_chars(Token_Text);
  else Token_Text[0] = 0;
  return token_text_is(text);
}
