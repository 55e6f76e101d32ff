// kvtool stars OUT: writes our own star file "stars.3b":
//   u32 9502, i32 n, then n times i32 x, y, z (little-endian).
// The stars lie between 350,000,000 and 950,000,000 units from the origin,
// half of them crowded about a band across the sky. A fixed generator of
// the tool's own makes the same file on every build.
#include <cmath>
#include <cstdio>

#include "core/lefile.h"
#include "kvtool.h"

namespace {

constexpr int Nof_File_Stars = 800;
constexpr unsigned Stars_Magic = 9502;

unsigned long long Seed = 0x5eedf00dULL;

// Uniform in [0, 1).
double next_unit() {
  Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
  return (double)(Seed >> 11) / 9007199254740992.0;
}

void star_position(int i, long *p) {
  const double pi = 3.14159265358979323846;
  double longitude = next_unit() * 2 * pi;
  double latitude;
  if (i % 2 == 0) {
    latitude = std::asin(2 * next_unit() - 1);   // anywhere on the sphere
  } else {
    latitude = (next_unit() + next_unit() + next_unit() - 1.5) * 0.25;   // the band
  }
  double distance = 350000000.0 + next_unit() * 600000000.0;
  // The band is tilted against the world's axes.
  double x = std::cos(latitude) * std::cos(longitude);
  double y = std::sin(latitude);
  double z = std::cos(latitude) * std::sin(longitude);
  const double tilt = 0.5;
  double ty = y * std::cos(tilt) - z * std::sin(tilt);
  double tz = y * std::sin(tilt) + z * std::cos(tilt);
  p[0] = std::lround(x * distance);
  p[1] = std::lround(ty * distance);
  p[2] = std::lround(tz * distance);
}

int stars_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool stars OUT\n");
    return 2;
  }
  FILE *f = fopen(argv[1], "wb");
  if (!f) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  Seed = 0x5eedf00dULL;
  int failed = write_le_u32(f, Stars_Magic) | write_le_i32(f, Nof_File_Stars);
  for (int i = 0; i < Nof_File_Stars && !failed; i++) {
    long p[3];
    star_position(i, p);
    for (int k = 0; k < 3 && !failed; k++) failed = write_le_i32(f, (i32)p[k]);
  }
  if (fclose(f) != 0) failed = 1;
  if (failed) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  printf("%s %d\n", argv[1], Nof_File_Stars);
  return 0;
}

}  // namespace

static KvtoolCommand cmd("stars", "OUT", stars_main);
