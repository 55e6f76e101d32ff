// The one way data files are opened. Names may use '\' or '/' and any letter
// case: a name that does not exist as written is looked up component by
// component without regard to case. Names are relative to the working
// directory (the data directory); an absolute name or one that climbs out
// with ".." is refused (null), and the caller reports its open error.
// Every call also appends a copy line to the packaging script "prepkv.dat".
#pragma once
#include <cstdio>
#include <cstddef>
#include "core/types.h"

extern i32 Packaging_First_Open;     // 1 until the first open_data_file of the run
extern FILE *Packaging_Script;       // "prepkv.dat", null until created or when that failed
// 1 lets names that are absolute or hold ".." through (tools and tests that
// open a file named on their command line); 0 in the game.
extern i32 Data_File_Allow_Outside;

FILE *open_data_file(const char *name, const char *mode);
i32 file_exists(const char *name);

// The name mapping alone, for the one file opened without the opener: writes
// the path to open into out and returns 1, or 0 when the name is refused or
// does not fit. for_reading 1 looks the last component up regardless of case.
i32 map_data_file_name(const char *name, i32 for_reading, char *out, size_t size);
