// A one-key question at a pixel position.
#include <cstdarg>
#include <cstdio>

#include "core/strings.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/neighbours.h"

// The formatted text is cut at 255 characters, and the screen is updated before the key is read so
// the question can be seen first.
i32 print_and_wait_key(i32 x, i32 y, const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  print_text_at_pixel(x, y, text);
  update_screen();
  return char_upper(wait_key());
}
