// The definition reader and tokenizer over arbitrary bytes, read as the
// game reads a file: through a stream, token by token to the end, with
// steps back and a numeric list in between.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/iolib.h"
#include "core/tokens.h"
#include "graphics/messages.h"
#include "world/objfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int ready = 0;
  if (!ready) {
    Debug_Log_On = 0;
    reset_iolib();
    register_definition_keywords();
    ready = 1;
  }
  // An empty input is an empty file: no stream to read at all.
  FILE *f = size ? fmemopen((void *)data, size, "rb") : nullptr;
  open_definition_file(f);
  rewind_definition_file();
  i32 values[4];
  while (true) {
    next_token();
    if (Token_Type == TOKEN_END_OF_FILE) break;
    if (Token_Type == KW_SCALE) read_numeric_list(values, 3, 4);
    if (Token_Type == KW_COLOR) read_numeric_list(values, 2, 2);
  }
  // The character-level searches over the same file.
  rewind_definition_file();
  find_text("END");
  rewind_definition_file();
  find_first_of("OBJECT", "--");
  if (f) fclose(f);
  return 0;
}
