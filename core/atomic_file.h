// Files that hold the player's data are replaced whole: the bytes go to
// "FILE.tmp" beside FILE, are flushed to the disk and then renamed over
// FILE, so a crash or a full disk mid-write leaves the old file as it was.
#pragma once
#include "core/types.h"

// 1 when FILE now holds exactly the bytes; 0 on any failure (open, short
// write, fsync, rename), with the temporary file removed and FILE untouched.
// A temporary file left by an earlier run is overwritten, never read.
i32 write_file_atomically(const char *path, const void *bytes, size_t size);

// What the test hook does once n bytes of the next write are in the
// temporary file.
enum Atomic_Write_Action {
  ATOMIC_WRITE_FAIL,   // the write fails there, as on a full disk
  ATOMIC_WRITE_STOP,   // the process stops itself there (SIGSTOP), as if it died mid-write
};
// Arms the hook for the next write only; n < 0 disarms it.
void set_atomic_write_hook(i64 n, Atomic_Write_Action action);
