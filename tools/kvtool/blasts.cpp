// kvtool blasts DIR: draws the explosion frames of the four races
// (DIR/EXPA01.BMP .. EXPD06.BMP) as 24-bit BMP files, and lists each file
// written, one a line: a fireball that swells and fades, in the race's
// colour on black (see-through).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kvtool.h"
#include "tool_support.h"

namespace {

constexpr int SIZE = 32;
constexpr int FRAMES = 6;

// Frame k of a race: a hot core inside a ragged ring of the race colour.
std::vector<unsigned char> draw(int race, int k) {
  static const int colour[4][3] = {{255, 140, 30}, {60, 200, 255}, {200, 90, 255}, {170, 255, 60}};
  std::vector<unsigned char> rgb(SIZE * SIZE * 3, 0);
  const double radius = 5.0 + 2.2 * k;
  const double fade = 1.0 - 0.13 * k;
  for (int y = 0; y < SIZE; y++)
    for (int x = 0; x < SIZE; x++) {
      double dx = x + 0.5 - SIZE / 2.0, dy = y + 0.5 - SIZE / 2.0;
      double d = std::sqrt(dx * dx + dy * dy);
      double a = std::atan2(dy, dx);
      double edge = radius * (0.85 + 0.15 * std::sin(5 * a + k + race));
      if (d > edge) continue;
      double t = d / edge;                  // 0 at the centre, 1 at the edge
      double core = t < 0.35 ? 1.0 - t / 0.35 : 0.0;
      for (int c = 0; c < 3; c++) {
        double v = (colour[race][c] * (1.0 - 0.5 * t) + 255.0 * core * (1.0 - 0.15 * k)) * fade;
        rgb[(y * SIZE + x) * 3 + c] = (unsigned char)std::lround(v < 0 ? 0 : v > 255 ? 255 : v);
      }
      // Never pure black inside, which would show through.
      unsigned char *p = &rgb[(y * SIZE + x) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) p[0] = 8;
    }
  return rgb;
}

int blasts_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool blasts DIR\n");
    return 2;
  }
  if (!make_output_folder(argv[1], "kvtool blasts")) return 1;
  bool ok = true;
  for (int race = 0; race < 4; race++)
    for (int k = 0; k < FRAMES; k++) {
      char name[16];
      snprintf(name, sizeof name, "EXP%c%02d.BMP", 'A' + race, k + 1);
      if (write_rgb_bmp(std::string(argv[1]) + "/" + name, SIZE, SIZE, draw(race, k).data())) {
        printf("%s\n", name);
      } else {
        fprintf(stderr, "kvtool blasts: cannot write %s\n", name);
        ok = false;
      }
    }
  return ok ? 0 : 1;
}

}  // namespace

static KvtoolCommand cmd("blasts", "DIR", blasts_main);
