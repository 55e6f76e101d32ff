/*
 * Each step runs only while ok still holds, so the first failure skips the rest and reaches the
 * one clean-up that removes the temporary file. The order is write, fsync, close, rename, then a
 * sync of the folder, whose failure does not change the result. The hook lives in two file-wide
 * values and can cut a single write short after a set number of bytes.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
i64 Hook_Bytes = -1;
Atomic_Write_Action Hook_Action = ATOMIC_WRITE_FAIL;

// Writes all of [p, p + n) or fails; an interrupted call goes on.
bool write_all(int fd, const u8 *p, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// The rename reaches the disk with the folder's entry.
void sync_folder_of(const std::string &path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
}  // namespace

void set_atomic_write_hook(i64 n, Atomic_Write_Action action) {
  Hook_Bytes = n;
  Hook_Action = action;
}

i32 write_file_atomically(const char *path, const void *bytes, size_t size) {
  i64 hook = Hook_Bytes;
  Atomic_Write_Action action = Hook_Action;
  // Disarmed before the arguments are checked, so even a refused call uses it up.
  Hook_Bytes = -1;
  if (!path || !*path || (size > 0 && !bytes)) return 0;
  std::string target = path, temporary = target + ".tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  const u8 *p = static_cast<const u8 *>(bytes);
  bool ok;
  // For 10 bytes, a hook of 9 cuts the write; 10 has no effect.
  if (hook >= 0 && static_cast<u64>(hook) < size) {
    ok = write_all(fd, p, static_cast<size_t>(hook));
    if (ok && action == ATOMIC_WRITE_STOP) {
      fsync(fd);
      raise(SIGSTOP);
    }
    ok = ok && action == ATOMIC_WRITE_STOP && write_all(fd, p + hook, size - static_cast<size_t>(hook));
  } else {
    ok = write_all(fd, p, size);
  }
  ok = ok && fsync(fd) == 0;
  // close comes first in the test, so it runs after a failure too.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return 0;
  }
  sync_folder_of(target);
  return 1;
}
