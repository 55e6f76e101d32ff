// Writing image archives (".AIM") from the image table, the inverse of the
// game's archive reader.
#pragma once
#include "core/types.h"

// Writes images first..last as an archive at path: each image's row-table
// space and then its pixels, in 5-5-5 (alpha-encoded images as they are).
// 1 on success; 0 after a message on stderr.
i32 write_aim_file(const char *path, i32 first, i32 last);
