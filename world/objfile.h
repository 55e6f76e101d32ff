// Object files (.3do): the entry point and version dispatch, the readers of
// the token versions 9805, 9712 and 9610, the face writer, and the reader
// of keyword values that every definition reader shares.
#pragma once
#include <cstdio>
#include "core/types.h"

struct Face;

// Name buffers of the readers: a name as passed has at most 31 characters,
// its part before the first '.' at most 27, so that ".3do" fits.
constexpr i32 OBJECT_FILE_NAME_SIZE = 32;
constexpr i32 MAX_FILE_COORDINATES = 48999;
constexpr i32 MAX_FILE_FACES = 40999;

// Game_Time of the readers' last look at the clock: they pump messages
// once 91 ticks have passed since then.
extern u32 Object_Load_Check_Time;

// 1 when the model was read into the slot (its runs start at the pool
// counters, which only the set-up advances), 0 otherwise.
i32 read_object_file(i32 object, const char *file_name);
i32 load_object(i32 object, const char *file_name);       // 9805
i32 load_old_object(i32 object, const char *file_name);   // 9712, 9610

// Reads count integers from the current definition file (after an optional
// "=") into consecutive elements of element_size bytes (1, 2 or 4), each
// value truncated to the element. A token that is not an integer is consumed
// and stores nothing.
void read_numeric_list(void *destination, i32 count, i32 element_size);

// The keyword of face types 0..9; any other type is reported and gives
// "STANDARD".
const char *type_to_string(i32 type);
// One face in the 9805 face syntax, corners relative to its owner's run.
void write_face(FILE *file, const Face *face);

// Shared by the readers of every version.
// The file name with ".3do" in place of any extension, or 0 when it does
// not fit the readers' buffer.
i32 object_file_name(const char *file_name, char *out);
// The readers' look at the clock; 0 when the program is quitting.
i32 object_load_keep_alive();
// Object_Name from the file name when it is short enough.
void set_object_name_from_file(i32 object, const char *file_name);
// Whether runs of that many coordinates and faces fit the pools behind
// their counters, with the colour-average entries.
i32 object_runs_fit(i64 coordinates, i64 faces);
// A file colour (5-5-5, red high) as a display pixel.
u16 file_color_to_pixel(u32 color);
