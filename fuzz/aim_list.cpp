// The archive directory that "kvtool aim list" reads, over arbitrary bytes:
// header, descriptors and the size of the pixel block, read as they stand.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = size ? fmemopen((void *)data, size, "rb") : nullptr;
  std::vector<Aim_Descriptor> desc;
  if (read_aim_directory(f, &desc) == 1) {
    // What was accepted lies inside the block the header gave.
    for (const Aim_Descriptor &d : desc)
      if (d.Width < 1 || d.Height < 1 || (int64_t)d.Width * d.Height > AIM_MAX_POOL_UNITS) __builtin_trap();
  }
  if (f) fclose(f);
  return 0;
}
