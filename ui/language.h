// The language message files: "<base><language digit>.BIN", consecutive
// zero-terminated strings, entry k pointing at string k.
#pragma once
#include "core/types.h"

extern i32 Language;   // 0 English, 1 French

// Loads the messages of the current language into buffer; on a missing or
// damaged file shows the error, sets Quit_Flag and returns 0, else 1. The
// table always points at zero-terminated strings inside the buffer.
i32 load_language_messages(const char *base, char **table, i32 nof_messages, char *buffer,
                           i32 buffer_size);
