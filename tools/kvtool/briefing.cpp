// kvtool briefing OUT.bmp: writes the briefing screen's backdrop
// "BRIEFING.bmp", 640 x 480, 24 bits: a steel-blue console with a bevelled
// frame round the view window (42, 75)-(598, 372), a title strip above it
// and a button bay below. Our own design, drawn from formulas only.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kvtool.h"
#include "tool_support.h"

namespace {

constexpr int W = 640, H = 480;

struct Box {
  int x1, y1, x2, y2;
  bool inside(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

unsigned char byte_of(double v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

int briefing_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool briefing OUT.bmp\n");
    return 2;
  }
  const Box view{42, 75, 598, 372}, title{42, 30, 598, 62}, bay{60, 410, 580, 472};
  std::vector<unsigned char> rgb((size_t)W * H * 3);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      // Brushed steel: a vertical gradient with faint horizontal streaks.
      double t = (double)y / (H - 1);
      double streak = 0.92 + 0.08 * std::sin(y * 1.7 + std::sin(x * 0.05) * 2.0);
      double r = (28 + 22 * t) * streak, g = (36 + 26 * t) * streak, b = (58 + 40 * t) * streak;
      // Rivets along the edges.
      if ((x % 40 == 20 && (y < 14 || y > H - 15)) || (y % 40 == 20 && (x < 14 || x > W - 15))) {
        r += 60;
        g += 60;
        b += 70;
      }
      for (const Box &box : {view, title, bay}) {
        // A bevel of four pixels: lit above and left, shaded below and right.
        Box outer{box.x1 - 4, box.y1 - 4, box.x2 + 4, box.y2 + 4};
        if (!outer.inside(x, y) || box.inside(x, y)) continue;
        bool lit = x - outer.x1 < outer.x2 - x ? (y - outer.y1 < x - outer.x1 || y - outer.y1 < outer.y2 - y)
                                                : (y - outer.y1 < outer.x2 - x);
        double k = lit ? 1.8 : 0.45;
        r *= k;
        g *= k;
        b *= k;
      }
      if (view.inside(x, y)) r = g = b = 0;
      if (title.inside(x, y) || bay.inside(x, y)) {
        r = 10 + 8 * t;
        g = 16 + 10 * t;
        b = 34 + 14 * t;
      }
      unsigned char *p = &rgb[((size_t)y * W + x) * 3];
      p[0] = byte_of(r);
      p[1] = byte_of(g);
      p[2] = byte_of(b);
    }
  if (!write_rgb_bmp(argv[1], W, H, rgb.data())) {
    fprintf(stderr, "kvtool briefing: cannot write '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace

static KvtoolCommand cmd("briefing", "OUT.bmp", briefing_main);
