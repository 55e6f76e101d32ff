// kvtool splash OUT.bmp: writes the start-up picture, 640 x 480, 24 bits:
// a night-blue sky with fixed stars, a planet lit from the left and its
// ring. Our own design, drawn from formulas only.
#include <cmath>
#include <cstdio>
#include <vector>

#include "kvtool.h"

namespace {

constexpr int W = 640, H = 480;

struct Rgb {
  double r, g, b;
};

void put_le(std::vector<unsigned char> &out, unsigned long v, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back((unsigned char)((v >> (8 * i)) & 0xFF));
}

unsigned char clamp_byte(double v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5)); }

int splash_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool splash OUT.bmp\n");
    return 2;
  }
  std::vector<Rgb> px((size_t)W * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      double t = (double)y / (H - 1);
      px[(size_t)y * W + x] = {4 + 10 * t, 6 + 18 * t, 24 + 50 * t};
    }
  // Fixed stars from a small linear congruential sequence.
  unsigned long seed = 12345;
  auto next = [&seed]() {
    seed = (seed * 1103515245ul + 12345ul) & 0x7FFFFFFFul;
    return seed;
  };
  for (int k = 0; k < 420; k++) {
    int x = (int)(next() % W), y = (int)(next() % H);
    double v = 90 + (double)(next() % 166);
    px[(size_t)y * W + x] = {v, v, v * 0.9 + 25};
  }
  // The planet: a disc shaded by the angle to a light on the upper left.
  const double cx = 400, cy = 300, radius = 150;
  const double lx = -0.6, ly = -0.5, lz = 0.62;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      double dx = (x - cx) / radius, dy = (y - cy) / radius, d2 = dx * dx + dy * dy;
      if (d2 > 1.0) continue;
      double dz = std::sqrt(1.0 - d2);
      double light = dx * lx + dy * ly + dz * lz;
      if (light < 0) light = 0;
      double band = 0.85 + 0.15 * std::sin(dy * 14.0);
      double i = (0.08 + 0.92 * light) * band;
      px[(size_t)y * W + x] = {200 * i, 130 * i, 90 * i};
    }
  // The ring: a thin tilted ellipse, hidden behind the planet on its far half.
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      double ex = (x - cx) / (radius * 1.9), ey = (y - cy) / (radius * 0.42);
      double e = std::sqrt(ex * ex + ey * ey);
      if (e < 0.82 || e > 1.0) continue;
      double dx = (x - cx) / radius, dy = (y - cy) / radius;
      bool behind = y < cy && dx * dx + dy * dy <= 1.0;
      if (behind) continue;
      double shade = 0.55 + 0.45 * std::cos((e - 0.91) * 30.0);
      Rgb &p = px[(size_t)y * W + x];
      p = {p.r * 0.3 + 190 * shade, p.g * 0.3 + 180 * shade, p.b * 0.3 + 160 * shade};
    }

  const unsigned long row = ((unsigned long)W * 3 + 3) & ~3ul;
  const unsigned long image = row * H;
  std::vector<unsigned char> out;
  out.push_back('B');
  out.push_back('M');
  put_le(out, 54 + image, 4);
  put_le(out, 0, 4);
  put_le(out, 54, 4);
  put_le(out, 40, 4);
  put_le(out, W, 4);
  put_le(out, H, 4);
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);
  put_le(out, image, 4);
  put_le(out, 2835, 4);
  put_le(out, 2835, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  for (int y = H - 1; y >= 0; y--) {
    for (int x = 0; x < W; x++) {
      const Rgb &p = px[(size_t)y * W + x];
      out.push_back(clamp_byte(p.b));
      out.push_back(clamp_byte(p.g));
      out.push_back(clamp_byte(p.r));
    }
    for (unsigned long pad = (unsigned long)W * 3; pad < row; pad++) out.push_back(0);
  }
  FILE *f = fopen(argv[1], "wb");
  if (!f) {
    fprintf(stderr, "kvtool splash: cannot write '%s'\n", argv[1]);
    return 1;
  }
  bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "kvtool splash: cannot write '%s'\n", argv[1]);
  return ok ? 0 : 1;
}

}  // namespace

static KvtoolCommand cmd("splash", "OUT.bmp", splash_main);
