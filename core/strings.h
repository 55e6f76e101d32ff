// Zero-terminated byte-string helpers: file-name surgery, trimming, case,
// substrings, fixed-width numbers. Results that are new strings live in one
// of ten rotating 256-byte scratch buffers (valid until ten more are made;
// at most 255 characters, longer results are cut).
#pragma once
#include <cstddef>
#include "core/types.h"

#define NOF_STRING_BUFFER 10
#define STRING_BUFFER_SIZE 256

extern char String_Buffer[NOF_STRING_BUFFER][STRING_BUFFER_SIZE];
extern i32 String_Buffer_Index;      // the buffer returned last

char *next_string_buffer();
void init_string_buffers();
void end_string_buffers();           // shutdown hook, nothing to release

// In place. Functions that can grow their text take the buffer's size.
void strip_path(char *name);
void cut_extension(char *name);
void set_extension(char *name, size_t size, const char *ext);
void str_trim_right(char *s);
char *str_trim(char *s);             // returns the terminating zero
void str_upper(char *s);
void str_lower(char *s);
// Copies the texts one after the other, up to the first null pointer.
void concat_into(char *destination, size_t size, const char *text, ...);
void int_to_text_into(char *destination, size_t size, i32 value, i32 digits);

// Into a scratch buffer.
char *str_upper_copy(const char *s);
char *str_lower_copy(const char *s);
char *str_trim_copy(const char *s);
char *str_left(const char *s, i32 n);
char *str_right(const char *s, i32 n);
char *str_mid(const char *s, i32 start, i32 count);
char *str_repeat_char(i32 n, char c);
char *str_spaces(i32 n);
char *str_concat(const char *text, ...);   // up to the first null pointer
char *str_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
char *int_to_text(i32 value, i32 digits);

// Tests and searches.
i32 str_equal_trimmed(const char *a, const char *b);
i32 str_prefix_match(const char *a, const char *b);
i32 str_is_blank(const char *s);
i32 str_contains(const char *pattern, const char *text);
i32 str_find(const char *text, const char *pattern);
i32 char_position(char c, const char *s);
i32 char_index(char c, const char *s);
i32 char_upper(i32 c);
i32 char_lower(i32 c);
i32 int_power(i32 a, i32 n);
