// Early object files (.3do), versions 9404, 4000 and 3000: plain words read
// with formatted input, lines as faces of their own, orientation codes.
#pragma once
#include <cstdio>
#include "core/types.h"

// The rest of an early file after its version number; 1 when the model was
// read into the slot.
i32 read_early_object_file(FILE *file, i32 object, i32 version, const char *file_name);

// Helpers kept with the early format.
i32 is_dotted_name_char(i32 c);
// Reads one name word into buffer (256 bytes); returns the position of its
// terminating zero.
i32 read_name_word(FILE *file, char *buffer);
