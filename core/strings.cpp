/*
 * Edits byte strings in place or builds new ones in a ring of scratch buffers. Functions that
 * return new text take a slot from next_string_buffer, fill it and hand back its address, so
 * callers free nothing. Lengths given by callers are clamped to what a slot holds, negative ones
 * to zero. The ring and its index are shared without locking. Case change, joining and number
 * conversion are each written once, for both the in-place and the scratch versions.
 * init_string_buffers resets the ring and also sets the line editors' exit keys.
 */
#include "core/strings.h"

#include "core/format.h"
#include "graphics/lineedit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

char String_Buffer[NOF_STRING_BUFFER][STRING_BUFFER_SIZE];
// Starting on the last slot makes the first request wrap round to slot 0.
i32 String_Buffer_Index = NOF_STRING_BUFFER - 1;

static const i32 Max_Result = STRING_BUFFER_SIZE - 1;

char *next_string_buffer() {
  String_Buffer_Index++;
  if (String_Buffer_Index >= NOF_STRING_BUFFER || String_Buffer_Index < 0) String_Buffer_Index = 0;
  return String_Buffer[String_Buffer_Index];
}

void end_string_buffers() {}

static i32 clamp_length(i32 n) {
  if (n < 0) return 0;
  return n > Max_Result ? Max_Result : n;
}

static i32 text_length(const char *s) {
  size_t n = strlen(s);
  // The cap keeps the length positive as an i32 and leaves room for the sums done with it.
  return n > 0x7FFFFFF ? 0x7FFFFFF : (i32)n;
}

// ---------------------------------------------------------------- in place

void strip_path(char *name) {
  char *start = name;
  // '/' is a separator on this system as much as '\'.
  for (char *p = name; *p; p++)
    if (*p == ':' || *p == '\\' || *p == '/') start = p + 1;
  // The regions overlap, hence memmove; the extra byte carries the terminating zero. A name ending
  // in a separator becomes empty.
  if (start != name) memmove(name, start, strlen(start) + 1);
}

void cut_extension(char *name) {
  // The first dot counts, so "a.b.c" becomes "a". A dot in a directory name would cut there too,
  // unless strip_path has run before.
  char *dot = strchr(name, '.');
  if (dot) *dot = 0;
}

void set_extension(char *name, size_t size, const char *ext) {
  if (size == 0) return;
  size_t at;
  char *dot = strchr(name, '.');
  if (dot) {
    at = (size_t)(dot - name);
  } else {
    // Blanks are dropped only when there is no dot: "map  " with "txt" gives "map.txt".
    at = strlen(name);
    while (at > 0 && name[at - 1] == ' ') at--;
  }
  if (at >= size) at = size - 1;
  name[at] = 0;
  // The extension may come with or without its dot; an empty one leaves a bare dot after the name.
  if (ext[0] != '.') {
    if (at + 1 >= size) return;
    name[at++] = '.';
    name[at] = 0;
  }
  size_t n = strlen(ext);
  if (at + n >= size) n = size - 1 - at;
  memcpy(name + at, ext, n);
  name[at + n] = 0;
}

// Stops at one character, so a text of blanks only keeps a single blank, whereas str_trim empties
// it.
void str_trim_right(char *s) {
  size_t n = strlen(s);
  while (n > 1 && s[n - 1] == ' ') n--;
  s[n] = 0;
}

char *str_trim(char *s) {
  size_t start = 0;
  while (s[start] == ' ') start++;
  size_t n = strlen(s + start);
  while (n > 0 && s[start + n - 1] == ' ') n--;
  memmove(s, s + start, n);
  s[n] = 0;
  return s + n;
}

void str_upper(char *s) {
  for (; *s; s++) *s = (char)char_upper((u8)*s);
}

void str_lower(char *s) {
  for (; *s; s++) *s = (char)char_lower((u8)*s);
}

static void concat_list(char *destination, size_t size, const char *text, va_list args) {
  if (size == 0) return;
  size_t at = 0;
  // Emptied before any text is read, so the destination cannot also be the first text in order to
  // append to itself.
  destination[0] = 0;
  for (const char *t = text; t; t = va_arg(args, const char *)) {
    size_t n = strlen(t);
    if (at + n >= size) n = size - 1 - at;
    memmove(destination + at, t, n);
    at += n;
    destination[at] = 0;
  }
}

void concat_into(char *destination, size_t size, const char *text, ...) {
  va_list args;
  va_start(args, text);
  concat_list(destination, size, text, args);
  va_end(args);
}

// Right-aligns the value in exactly digits characters: 42 in 5 gives three blanks and "42", and 0
// still shows one '0'. In 2 digits, 123 gives "<3", the first place holding 12. A negative value
// never reaches a power, so it shows as 0.
void int_to_text_into(char *destination, size_t size, i32 value, i32 digits) {
  if (size == 0) return;
  digits = clamp_length(digits);
  if ((size_t)digits >= size) digits = (i32)size - 1;
  i64 rest = value;
  int begun = 0;
  for (i32 position = digits - 1; position >= 0; position--) {
    i64 power = 1;
    // Stopping once the power exceeds any i32 keeps wide fields from overflowing the i64.
    for (i32 k = 0; k < position && power <= 0x7FFFFFFF; k++) power *= 10;
    char c;
    if (power <= 0x7FFFFFFF && rest >= power) {
      i64 digit = rest / power;
      rest -= digit * power;
      c = (char)(u8)('0' + digit);   // a value too wide for the field shows above '9'
      begun = 1;
    } else if (begun || position == 0) {
      c = '0';
    } else {
      c = ' ';
    }
    destination[digits - 1 - position] = c;
  }
  destination[digits] = 0;
}

// ---------------------------------------------------------------- into scratch

char *str_upper_copy(const char *s) {
  char *out = next_string_buffer();
  snprintf(out, STRING_BUFFER_SIZE, "%s", s);
  str_upper(out);
  return out;
}

char *str_lower_copy(const char *s) {
  char *out = next_string_buffer();
  snprintf(out, STRING_BUFFER_SIZE, "%s", s);
  str_lower(out);
  return out;
}

char *str_trim_copy(const char *s) {
  while (*s == ' ') s++;
  i32 n = text_length(s);
  while (n > 0 && s[n - 1] == ' ') n--;
  // Cut only after trimming, so outer blanks do not use up the limit.
  n = clamp_length(n);
  char *out = next_string_buffer();
  memcpy(out, s, (size_t)n);
  out[n] = 0;
  return out;
}

char *str_left(const char *s, i32 n) {
  n = clamp_length(n);
  i32 length = text_length(s);
  if (n > length) n = length;
  char *out = next_string_buffer();
  memcpy(out, s, (size_t)n);
  out[n] = 0;
  return out;
}

char *str_right(const char *s, i32 n) {
  n = clamp_length(n);
  i32 length = text_length(s);
  char *out = next_string_buffer();
  // A text shorter than n is padded on the left: "7" with n 3 gives two blanks and "7".
  i32 pad = n > length ? n - length : 0;
  memset(out, ' ', (size_t)pad);
  memcpy(out + pad, s + length - (n - pad), (size_t)(n - pad));
  out[n] = 0;
  return out;
}

char *str_mid(const char *s, i32 start, i32 count) {
  i32 length = text_length(s);
  // start counts from 0, and one outside the text falls back to the beginning: "abcdef" from 9 for
  // 2 gives "ab".
  if (start <= 0 || start >= length) start = 0;
  count = clamp_length(count);
  if (count > length - start) count = length - start;
  char *out = next_string_buffer();
  memcpy(out, s + start, (size_t)count);
  out[count] = 0;
  return out;
}

char *str_repeat_char(i32 n, char c) {
  n = clamp_length(n);
  char *out = next_string_buffer();
  memset(out, c, (size_t)n);
  out[n] = 0;
  return out;
}

char *str_spaces(i32 n) { return str_repeat_char(n, ' '); }

char *str_concat(const char *text, ...) {
  char *out = next_string_buffer();
  va_list args;
  va_start(args, text);
  concat_list(out, STRING_BUFFER_SIZE, text, args);
  va_end(args);
  return out;
}

char *str_printf(const char *format, ...) {
  char *out = next_string_buffer();
  va_list args;
  va_start(args, format);
  format_args_into(out, STRING_BUFFER_SIZE, format, args);
  va_end(args);
  return out;
}

char *int_to_text(i32 value, i32 digits) {
  char *out = next_string_buffer();
  int_to_text_into(out, STRING_BUFFER_SIZE, value, digits);
  return out;
}

// ---------------------------------------------------------------- tests

i32 str_equal_trimmed(const char *a, const char *b) {
  // After the common part only blanks may remain on either side. Leading blanks still count: " a"
  // differs from "a".
  while (*a && *a == *b) {
    a++;
    b++;
  }
  while (*a == ' ') a++;
  while (*b == ' ') b++;
  return *a == 0 && *b == 0;
}

// Either text may be the prefix of the other; an empty one matches only another empty one.
i32 str_prefix_match(const char *a, const char *b) {
  if (*a == 0 || *b == 0) return *a == 0 && *b == 0;
  while (*a && *b) {
    if (*a != *b) return 0;
    a++;
    b++;
  }
  return 1;
}

i32 str_is_blank(const char *s) {
  for (; *s; s++)
    if (*s != ' ') return 0;
  return 1;
}

// One pass: a mismatch starts the pattern again with the next character.
i32 str_contains(const char *pattern, const char *text) {
  const char *p = pattern;
  if (*p == 0) return 1;
  for (; *text; text++) {
    if (*text == *p) {
      p++;
      if (*p == 0) return 1;
    } else {
      p = pattern;
    }
  }
  return 0;
}

// One pass: a failed partial match tries the failing character again as the
// start of a new match.
i32 str_find(const char *text, const char *pattern) {
  const char *p = pattern;
  if (*p == 0) return 1;
  for (; *text; text++) {
    // In "aab" the pattern "ab" is found here but not by str_contains, which also takes its
    // arguments the other way round.
    if (*text != *p && p != pattern) p = pattern;
    if (*text == *p) {
      p++;
      if (*p == 0) return 1;
    }
  }
  return 0;
}

// Counts from 1 so that 0 can mean absent; char_index counts from 0 and gives the length when
// absent.
i32 char_position(char c, const char *s) {
  for (i32 i = 0; s[i]; i++)
    if (s[i] == c) return i + 1;
  return 0;
}

i32 char_index(char c, const char *s) {
  i32 i = 0;
  while (s[i] && s[i] != c) i++;
  return i;
}

// Only the unaccented letters change; callers pass bytes as u8 so that codes above 127 stay
// positive.
i32 char_upper(i32 c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

i32 char_lower(i32 c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

i32 int_power(i32 a, i32 n) {
  u32 result = 1;
  // An exponent of zero or less skips the loop and gives 1.
  for (i32 i = 0; i < n; i++) result *= (u32)a;   // 32-bit wrap, as the arithmetic it models
  return (i32)result;
}

void init_string_buffers() {
  for (i32 i = 0; i < NOF_STRING_BUFFER; i++) strcpy(String_Buffer[i], " ");
  String_Buffer_Index = NOF_STRING_BUFFER - 1;
  // Both line editors' lists: Escape and Return end the editing.
  set_exit_keys(27, 13, 0);
  set_second_exit_keys(27, 13, 0);
}
