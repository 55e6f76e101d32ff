// kvtool trig OUTDIR: writes the game's trigonometric tables.
//   "cos6.bin":  4,096 little-endian i32, entry k = cos(k * 2 pi / 16384)
//                in 2.30 (1.0 = 2^30), k = 0..4095: the first quadrant of
//                the 16,384-unit turn; the game mirrors the other three.
//   "atan6.bin": 2,049 little-endian i16, entry k = atan(k / 2048) in angle
//                units (16,384 a turn), k = 0..2048, so entry 2048 is 2048.
// Every entry is the exact value rounded to the nearest integer.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/angles.h"
#include "core/lefile.h"
#include "kvtool.h"
#include "tool_support.h"

namespace {

int write_table(const std::string &path, int entries, int bytes, long (*value)(int)) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  int failed = 0;
  for (int k = 0; k < entries && !failed; k++) {
    long v = value(k);
    failed = bytes == 4 ? write_le_i32(f, static_cast<i32>(v)) : write_le_i16(f, static_cast<i16>(v));
  }
  if (fclose(f) != 0) failed = 1;
  if (failed) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  printf("%s %d\n", path.c_str(), entries);
  return 0;
}

const long double Turn = 2.0L * 3.14159265358979323846264338327950288L;

long cos_entry(int k) { return std::lround(std::cos(k * Turn / 16384.0L) * 1073741824.0L); }
long atan_entry(int k) { return std::lround(std::atan(k / 2048.0L) * 16384.0L / Turn); }

int trig_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool trig OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!make_output_folder(dir, "kvtool trig")) return 1;
  if (write_table(dir + "/cos6.bin", 4096, 4, cos_entry) != 0) return 1;
  if (write_table(dir + "/atan6.bin", 2049, 2, atan_entry) != 0) return 1;
  return 0;
}

}  // namespace

void build_turn_tables() {
  static i32 cosines[4096];
  static i16 arctangents[2049];
  for (i32 k = 0; k < 4096; ++k) cosines[k] = (i32)cos_entry(k);
  for (i32 k = 0; k <= 2048; ++k) arctangents[k] = (i16)atan_entry(k);
  build_trig_tables(cosines, arctangents);
}

static KvtoolCommand cmd("trig", "OUTDIR", trig_main);
