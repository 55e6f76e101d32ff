// Player files are replaced whole: a writer killed mid-write or a failing
// write leaves the old file exactly as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "core/atomic_file.h"
#include "support/scratch_dir.h"

namespace {

struct AtomicFile : ::testing::Test {
  ScratchDir dir;
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(dir.enter("kv_atomic_")); }
  void TearDown() override {
    set_atomic_write_hook(-1, ATOMIC_WRITE_FAIL);
    dir.leave();
  }
  static bool exists(const char *name) {
    struct stat st;
    return stat(name, &st) == 0;
  }
  static i32 write(const char *name, const std::string &bytes) {
    return write_file_atomically(name, bytes.data(), bytes.size());
  }
};

// A pattern that tells every byte's place, so a mix of old and new shows.
std::string pattern(size_t n, char seed) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

TEST_F(AtomicFile, WritesANewFileAndReplacesAnOldOneWithNoTemporaryLeft) {
  ASSERT_EQ(write("P.PIL", pattern(5000, 1)), 1);
  EXPECT_EQ(read_text("P.PIL"), pattern(5000, 1));
  // A shorter file replaces a longer one whole.
  ASSERT_EQ(write("P.PIL", pattern(10, 2)), 1);
  EXPECT_EQ(read_text("P.PIL"), pattern(10, 2));
  EXPECT_FALSE(exists("P.PIL.tmp"));
}

TEST_F(AtomicFile, AWriterKilledHalfWayLeavesTheOldFileAndTheNextWriteSucceeds) {
  const std::string old_bytes = pattern(11835, 3), new_bytes = pattern(11835, 9);
  ASSERT_EQ(write("_LAST_.PIL", old_bytes), 1);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    set_atomic_write_hook(static_cast<i64>(new_bytes.size() / 2), ATOMIC_WRITE_STOP);
    write("_LAST_.PIL", new_bytes);
    _exit(0);   // only reached if the parent let it go on
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  // Stopped with half the new bytes in the temporary file.
  EXPECT_EQ(read_text("_LAST_.PIL.tmp"), new_bytes.substr(0, new_bytes.size() / 2));
  ASSERT_EQ(kill(child, SIGKILL), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_text("_LAST_.PIL"), old_bytes);
  // The leftover is overwritten, not read or appended to.
  ASSERT_TRUE(exists("_LAST_.PIL.tmp"));
  ASSERT_EQ(write("_LAST_.PIL", pattern(100, 5)), 1);
  EXPECT_EQ(read_text("_LAST_.PIL"), pattern(100, 5));
  EXPECT_FALSE(exists("_LAST_.PIL.tmp"));
}

TEST_F(AtomicFile, FailuresKeepTheOldFileAndRemoveTheTemporary) {
  const std::string old_bytes = pattern(300, 4);
  ASSERT_EQ(write("S.DAT", old_bytes), 1);
  // A write that fails half-way, as on a full disk; the hook is spent.
  set_atomic_write_hook(150, ATOMIC_WRITE_FAIL);
  EXPECT_EQ(write("S.DAT", pattern(300, 8)), 0);
  EXPECT_EQ(read_text("S.DAT"), old_bytes);
  EXPECT_FALSE(exists("S.DAT.tmp"));
  EXPECT_EQ(write("S.DAT", pattern(300, 8)), 1);
  EXPECT_EQ(read_text("S.DAT"), pattern(300, 8));

  // The rename fails over a folder of that name.
  ASSERT_EQ(mkdir("D", 0755), 0);
  EXPECT_EQ(write("D", old_bytes), 0);
  EXPECT_FALSE(exists("D.tmp"));
  // The temporary cannot be opened in a missing folder.
  EXPECT_EQ(write("missing/S.DAT", old_bytes), 0);
  EXPECT_EQ(write("", old_bytes), 0);
}

}  // namespace
