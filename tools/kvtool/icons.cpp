// kvtool icons DIR: draws the order pointers (DIR/cursors) and the race,
// unit, upgrade, weapon and effect icons (DIR/icons) as 24-bit BMP files,
// and lists each file written, one a line. Simple shapes on black, which
// the pointer drawing takes as see-through.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fleet/icons.h"
#include "kvtool.h"
#include "tool_support.h"

namespace {

constexpr int SIZE = 32;

struct Rgb {
  int r, g, b;
};

struct Canvas {
  std::vector<Rgb> pixel = std::vector<Rgb>(SIZE * SIZE, Rgb{0, 0, 0});
  void set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < SIZE && y < SIZE) pixel[y * SIZE + x] = c;
  }
  void line(int x0, int y0, int x1, int y1, Rgb c) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; i++) {
      double t = steps ? (double)i / steps : 0.0;
      set((int)std::lround(x0 + (x1 - x0) * t), (int)std::lround(y0 + (y1 - y0) * t), c);
    }
  }
  void thick_line(int x0, int y0, int x1, int y1, Rgb c) {
    line(x0, y0, x1, y1, c);
    line(x0 + 1, y0, x1 + 1, y1, c);
    line(x0, y0 + 1, x1, y1 + 1, c);
  }
  void ring(int cx, int cy, int radius, Rgb c) {
    for (int a = 0; a < 360; a += 2) {
      double r = a * M_PI / 180.0;
      set((int)std::lround(cx + radius * std::cos(r)), (int)std::lround(cy + radius * std::sin(r)), c);
    }
  }
  void disc(int cx, int cy, int radius, Rgb c) {
    for (int y = -radius; y <= radius; y++)
      for (int x = -radius; x <= radius; x++)
        if (x * x + y * y <= radius * radius) set(cx + x, cy + y, c);
  }
  void box(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) set(x, y, c);
  }
  void frame(int x0, int y0, int x1, int y1, Rgb c) {
    line(x0, y0, x1, y0, c);
    line(x1, y0, x1, y1, c);
    line(x1, y1, x0, y1, c);
    line(x0, y1, x0, y0, c);
  }
  // A filled triangle by its three corners.
  void triangle(int ax, int ay, int bx, int by, int cx, int cy, Rgb c) {
    for (int y = 0; y < SIZE; y++)
      for (int x = 0; x < SIZE; x++) {
        auto side = [&](int px, int py, int qx, int qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
        int d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) set(x, y, c);
      }
  }
};

Rgb scaled(Rgb c, int percent) { return Rgb{c.r * percent / 100, c.g * percent / 100, c.b * percent / 100}; }

bool write_bmp(const std::string &path, const Canvas &canvas) {
  std::vector<unsigned char> rgb;
  rgb.reserve(canvas.pixel.size() * 3);
  for (const Rgb &p : canvas.pixel) {
    rgb.push_back((unsigned char)p.r);
    rgb.push_back((unsigned char)p.g);
    rgb.push_back((unsigned char)p.b);
  }
  return write_rgb_bmp(path, SIZE, SIZE, rgb.data());
}

// The game's name ("cursors\ATTAC000") as a file under dir.
std::string file_for(const std::string &dir, const char *name) {
  std::string path = dir + "/";
  for (const char *c = name; *c; c++) path += *c == '\\' ? '/' : *c;
  return path + ".bmp";
}

// Each pointer: a glyph; its frames pulse in brightness.
void draw_pointer(Canvas &c, int n, Rgb col) {
  const int m = SIZE / 2;
  switch (n) {
    case 0:   // attack: cross hairs
      c.ring(m, m, 10, col);
      c.line(m, 2, m, 12, col);
      c.line(m, 20, m, 29, col);
      c.line(2, m, 12, m, col);
      c.line(20, m, 29, m, col);
      break;
    case 1:   // stop: a square
      c.box(8, 8, 23, 23, col);
      break;
    case 2:   // take control: a wheel
      c.ring(m, m, 11, col);
      c.ring(m, m, 3, col);
      c.line(m, 5, m, 27, col);
      c.line(5, m, 27, m, col);
      break;
    case 3:   // protect: a shield
      c.triangle(6, 8, 26, 8, m, 28, col);
      c.box(6, 4, 26, 8, col);
      break;
    case 4:   // follow: two chevrons
      c.thick_line(6, 6, 14, m, col);
      c.thick_line(14, m, 6, 26, col);
      c.thick_line(16, 6, 24, m, col);
      c.thick_line(24, m, 16, 26, col);
      break;
    case 5:   // patrol: a loop with an arrow head
      c.ring(m, m, 10, col);
      c.triangle(22, 10, 30, 10, 26, 17, col);
      break;
    case 6:   // repair: a plus
      c.box(13, 5, 18, 26, col);
      c.box(5, 13, 26, 18, col);
      break;
    case 7:   // recycle: a coin
      c.disc(m, m, 10, col);
      c.box(14, 9, 17, 22, Rgb{0, 0, 0});
      break;
    case 8:   // go there: an arrow down to a bar
      c.box(14, 4, 17, 18, col);
      c.triangle(8, 18, 24, 18, m, 26, col);
      c.box(6, 28, 25, 29, col);
      break;
    case 9:   // waypoint: a flag
      c.box(8, 4, 9, 28, col);
      c.triangle(10, 4, 26, 9, 10, 14, col);
      break;
    case 10:   // help: a ring with a dot
      c.ring(m, 12, 7, col);
      c.box(15, 19, 16, 22, col);
      c.disc(m, 26, 2, col);
      break;
    case 11:   // zoom: a lens and handle
      c.ring(13, 13, 8, col);
      c.thick_line(19, 19, 28, 28, col);
      break;
    case 12:   // not possible: a barred ring
      c.ring(m, m, 11, col);
      c.ring(m, m, 10, col);
      c.thick_line(8, 8, 24, 24, col);
      break;
    case 13:   // scroll up
      c.triangle(m, 3, 4, 20, 27, 20, col);
      break;
    case 14:   // scroll down
      c.triangle(m, 28, 4, 11, 27, 11, col);
      break;
    case 15:   // scroll left
      c.triangle(3, m, 20, 4, 20, 27, col);
      break;
    case 16:   // scroll right
      c.triangle(28, m, 11, 4, 11, 27, col);
      break;
    default:   // the plain arrow
      c.triangle(1, 1, 1, 22, 16, 16, col);
      c.thick_line(8, 16, 14, 28, col);
      break;
  }
}

const Rgb Race_Color[4] = {{80, 150, 255}, {255, 90, 70}, {90, 230, 110}, {240, 200, 60}};

// A unit of slot s: a hull whose shape grows with the slot.
void draw_unit(Canvas &c, int race, int slot) {
  Rgb col = Race_Color[race];
  c.frame(0, 0, SIZE - 1, SIZE - 1, scaled(col, 50));
  int w = 4 + slot;
  c.triangle(16, 4, 16 - w, 26, 16 + w, 26, col);
  for (int i = 0; i <= slot % 4; i++) c.box(6 + i * 6, 28, 9 + i * 6, 29, scaled(col, 70));
}

// An upgrade step: a bar per level in the upgrade's colour.
void draw_upgrade(Canvas &c, int upgrade, int level) {
  Rgb col{60 + (upgrade * 37) % 190, 60 + (upgrade * 71) % 190, 60 + (upgrade * 113) % 190};
  c.frame(0, 0, SIZE - 1, SIZE - 1, col);
  c.disc(9, 9, 5, col);
  for (int i = 0; i <= level + 1 && i < 7; i++) c.box(4 + i * 4, 26 - i * 2, 6 + i * 4, 28, col);
}

// A weapon kind: as many shots as its kind's units digit, in the race's
// colour, over a band that tells the tens.
void draw_weapon(Canvas &c, int race, int kind) {
  Rgb col = Race_Color[race];
  c.frame(0, 0, SIZE - 1, SIZE - 1, scaled(col, 60));
  c.box(3, 3, 3 + 8 * (kind / 10), 5, scaled(col, 80));
  int shots = kind % 10 == 0 ? 10 : kind % 10;
  for (int i = 0; i < shots; i++) c.disc(6 + (i % 5) * 5, 14 + (i / 5) * 8, 2, col);
}

// A field effect: rings around a core.
void draw_effect(Canvas &c, int slot) {
  Rgb col{120 + slot * 16, 200 - slot * 12, 255 - slot * 20};
  c.disc(16, 16, 3, col);
  for (int i = 0; i <= slot % 3 + 1; i++) c.ring(16, 16, 6 + i * 4, col);
}

int icons_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool icons DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!make_output_folder(dir + "/cursors", "kvtool icons") || !make_output_folder(dir + "/icons", "kvtool icons"))
    return 1;
  bool ok = true;
  auto emit = [&](const char *name, const Canvas &canvas) {
    std::string path = file_for(dir, name);
    if (!write_bmp(path, canvas)) {
      fprintf(stderr, "kvtool icons: cannot write '%s'\n", path.c_str());
      ok = false;
      return;
    }
    printf("%s\n", path.c_str());
  };
  char name[ICON_NAME_SIZE];
  const int pulse[NOF_POINTER_FRAMES] = {100, 85, 70, 85};
  for (int p = 0; p < NOF_POINTERS; p++)
    for (int f = 0; f < NOF_POINTER_FRAMES; f++) {
      Canvas c;
      draw_pointer(c, p, scaled(Rgb{255, 255, 255}, pulse[f]));
      pointer_image_name(p, f, name);
      emit(name, c);
    }
  for (int r = 0; r < NOF_ICON_RACES; r++)
    for (int s = 0; s < 10; s++) {
      Canvas c;
      draw_unit(c, r, s);
      unit_icon_name(r, s, name);
      emit(name, c);
    }
  // Upgrades 1..20, every level 0..6 (upgrade 0 shows unit icons).
  for (int u = 1; u < 21; u++)
    for (int l = 0; l < 7; l++) {
      Canvas c;
      draw_upgrade(c, u, l);
      upgrade_icon_name(0, u, l, name);
      emit(name, c);
    }
  for (int r = 0; r < NOF_ICON_RACES; r++)
    for (int k = 1; k < 25; k++) {
      Canvas c;
      draw_weapon(c, r, k);
      weapon_icon_name(r, k, name);
      emit(name, c);
    }
  for (int s = 0; s < NOF_EFFECT_ICONS; s++) {
    Canvas c;
    draw_effect(c, s);
    effect_icon_name(s, name);
    emit(name, c);
  }
  return ok ? 0 : 1;
}

}  // namespace

static KvtoolCommand cmd("icons", "DIR", icons_main);
