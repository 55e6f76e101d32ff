/*
 * Both functions end in one vsnprintf call, whose result, the length the whole text needs, decides
 * the reported length and cut flag.
 */
#include "core/format.h"

#include <cstdio>

Format_Result format_args_into(char *out, size_t size, const char *format, va_list args) {
  const int n = vsnprintf(size ? out : nullptr, size, format ? format : "", args);
  if (n < 0) {
    if (size) out[0] = 0;
    return {0, true};
  }
  const size_t whole = (size_t)n;
  // Handled first, as size - 1 below would wrap around.
  if (size == 0) return {0, whole > 0};
  // The terminator needs a byte too: 8 characters in a buffer of 8 leave 7 and count as cut.
  return whole < size ? Format_Result{whole, false} : Format_Result{size - 1, true};
}

Format_Result format_into(char *out, size_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const Format_Result result = format_args_into(out, size, format, args);
  va_end(args);
  return result;
}
