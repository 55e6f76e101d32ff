// The trigonometric table files over arbitrary bytes, as the start-up reads
// them from its data directory: the first byte picks the file the rest
// becomes ("cos6.bin" or "atan6.bin"); the other file is the one the build
// makes, so the second file's checks are reached too.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "core/angles.h"
#include "core/fixed.h"
#include "graphics/messages.h"

namespace {
char Start_Dir[4096];
std::vector<uint8_t> Cos_File, Atan_File;

void put(std::vector<uint8_t> &out, uint32_t v, int bytes) {
  for (int b = 0; b < bytes; b++) out.push_back((uint8_t)(v >> (8 * b)));
}

bool write(const char *name, const uint8_t *data, size_t size) {
  FILE *f = fopen(name, "wb");
  if (!f) return false;
  fwrite(data, 1, size, f);
  fclose(f);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-trig-XXXXXX", "cos6", ".bin");
  if (!getcwd(Start_Dir, sizeof Start_Dir)) abort();
  const long double turn = 2.0L * 3.14159265358979323846264338327950288L;
  for (int k = 0; k < 4096; k++) put(Cos_File, (uint32_t)std::lround(std::cos(k * turn / 16384.0L) * 1073741824.0L), 4);
  for (int k = 0; k <= 2048; k++) put(Atan_File, (uint32_t)std::lround(std::atan(k / 2048.0L) * 16384.0L / turn), 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  bool cos = data[0] & 1;
  // The reader takes its fixed names from the working directory.
  if (change_working_folder(Scratch.dir) != 0) return 0;
  bool ok = cos ? write("cos6.bin", data + 1, size - 1) && write("atan6.bin", Atan_File.data(), Atan_File.size())
                : write("cos6.bin", Cos_File.data(), Cos_File.size()) && write("atan6.bin", data + 1, size - 1);
  if (ok && read_trig_tables() == 0) {
    // Tables that passed are usable: a turn by any angle stays in 2.30.
    i32 m[9] = {FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30};
    rotate_matrix(m, 1234, -5678, 16383);
    if (angle_of_vector(3, -7) < 0 || angle_of_vector(3, -7) > 16383) __builtin_trap();
  }
  remove("atan6.bin");
  if (change_working_folder(Start_Dir) != 0) abort();
  return 0;
}
