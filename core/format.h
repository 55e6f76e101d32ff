// printf-style formatting into a caller's fixed buffer: one place decides
// how a text that does not fit, or cannot be formatted, is kept.
#pragma once
#include <cstdarg>
#include <cstddef>

#define KV_PRINTF(a, b) __attribute__((format(printf, a, b)))

// The text left in the buffer: its length, and whether it is less than the
// whole text asked for (cut at the buffer's end, or a format vsnprintf
// refused: then the buffer holds "").
struct Format_Result {
  size_t length;
  bool cut;
};

// Formats into out[size]: always terminated when size > 0 (size 0 writes
// nothing); a null format formats "".
Format_Result format_args_into(char *out, size_t size, const char *format, va_list args);
Format_Result format_into(char *out, size_t size, const char *format, ...) KV_PRINTF(3, 4);

template <size_t N>
constexpr size_t format_buffer_size(char (&)[N]) {
  return N;
}

// In a function ending (..., const char *format, ...): formats its own
// arguments into the char array buffer (an array: its size is the limit).
#define FORMAT_ARGS_INTO(buffer, format)                                            \
  do {                                                                              \
    va_list kv_format_args_;                                                        \
    va_start(kv_format_args_, format);                                              \
    format_args_into(buffer, format_buffer_size(buffer), format, kv_format_args_); \
    va_end(kv_format_args_);                                                        \
  } while (0)
