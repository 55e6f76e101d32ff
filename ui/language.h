// The language message files: "<base><language digit>.BIN", consecutive
// zero-terminated strings, entry k pointing at string k.
#pragma once
#include "core/types.h"

extern i32 Language;   // 0 English, 1 French

// Loads the messages of the current language into buffer; a missing file or
// one over the limits is reported and sets Quit_Flag. The table always
// points at zero-terminated strings inside the buffer.
void load_language_messages(const char *base, char **table, i32 nof_messages, char *buffer,
                            i32 buffer_size);

// The kinds of the values a game message is shown with ("L" a number, "S"
// a text, in order; "" for a text shown alone).
const char *game_message_values(i32 number);
// The game message to use as a format with its values: the text when its
// conversions fit them, else the text made plain (each '%' doubled), so a
// text that does not fit is shown as written and reads no value.
const char *game_message_format(i32 number);
