// kvtool logo OUT.3do: the start-up logo model "KVLOGO4": a K standing in a
// ring, front and back faces, rim and letter edges, two-sided (about two
// hundred faces).
// kvtool title OUT.bmp: the title picture "KV", 640 x 312: the word KORVANE
// in block letters with a warm gradient and a dark outline; every other
// pixel is colour 0, which the start-up draws as transparent.
// Our own designs, drawn from formulas only.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "kvtool.h"
#include "platform/display.h"
#include "graphics/messages.h"

namespace {

// ---------------------------------------------------------------- the logo model

struct Point {
  double x, y, z;
};
struct Quad {
  int c[4];
  int sides;
  int colour;   // 5-5-5
};

int rgb555(int r, int g, int b) { return (r << 10) | (g << 5) | b; }

struct Model {
  std::vector<Point> points;
  std::vector<Quad> faces;
  int point(double x, double y, double z) {
    points.push_back({x, y, z});
    return (int)points.size() - 1;
  }
  void quad(int a, int b, int c, int d, int colour) { faces.push_back({{a, b, c, d}, 4, colour}); }
  // A flat bar between two points of the letter plane, of the given width
  // and depth: front, back and the four edges.
  void bar(double x1, double y1, double x2, double y2, double width, double depth, int front, int edge) {
    double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    double zf = -depth / 2, zb = depth / 2;
    int f[4] = {point(x1 + nx, y1 + ny, zf), point(x2 + nx, y2 + ny, zf), point(x2 - nx, y2 - ny, zf),
                point(x1 - nx, y1 - ny, zf)};
    int b[4] = {point(x1 + nx, y1 + ny, zb), point(x2 + nx, y2 + ny, zb), point(x2 - nx, y2 - ny, zb),
                point(x1 - nx, y1 - ny, zb)};
    quad(f[0], f[1], f[2], f[3], front);
    quad(b[3], b[2], b[1], b[0], front);
    for (int k = 0; k < 4; k++) quad(f[k], b[k], b[(k + 1) % 4], f[(k + 1) % 4], edge);
  }
};

Model logo_model() {
  Model m;
  const int gold = rgb555(30, 22, 6), gold_edge = rgb555(20, 13, 3);
  const int steel = rgb555(20, 24, 30), steel_edge = rgb555(10, 13, 20);
  const int segments = 32;
  const double inner = 190, outer = 240, depth = 40;
  std::vector<int> fi, fo, bi, bo;
  for (int s = 0; s < segments; s++) {
    double a = 2 * M_PI * s / segments, c = std::cos(a), sn = std::sin(a);
    fi.push_back(m.point(inner * c, inner * sn, -depth / 2));
    fo.push_back(m.point(outer * c, outer * sn, -depth / 2));
    bi.push_back(m.point(inner * c, inner * sn, depth / 2));
    bo.push_back(m.point(outer * c, outer * sn, depth / 2));
  }
  for (int s = 0; s < segments; s++) {
    int t = (s + 1) % segments;
    m.quad(fi[s], fo[s], fo[t], fi[t], gold);      // front
    m.quad(bi[t], bo[t], bo[s], bi[s], gold);      // back
    m.quad(fo[s], bo[s], bo[t], fo[t], gold_edge); // outer rim
    m.quad(fi[t], bi[t], bi[s], fi[s], gold_edge); // inner rim
  }
  // The K: its stem and two arms meeting left of the centre.
  m.bar(-70, -140, -70, 140, 56, 30, steel, steel_edge);
  m.bar(-50, 0, 95, 140, 52, 30, steel, steel_edge);
  m.bar(-50, 0, 95, -140, 52, 30, steel, steel_edge);
  return m;
}

int logo_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool logo OUT.3do\n");
    return 2;
  }
  Model m = logo_model();
  FILE *f = fopen(argv[1], "w");
  if (!f) {
    fprintf(stderr, "kvtool logo: cannot write '%s'\n", argv[1]);
    return 1;
  }
  fprintf(f, "9805\n-- The start-up logo: a K standing in a ring (kvtool logo).\n%zu %zu\n", m.points.size(),
          m.faces.size());
  fprintf(f, "-- vertex light (red green blue)\n");
  for (size_t k = 0; k < m.points.size(); k++) fprintf(f, "0.7 0.7 0.7\n");
  fprintf(f, "-- coordinates\n");
  for (const Point &p : m.points) fprintf(f, "%.0f %.0f %.0f\n", p.x, p.y, p.z);
  fprintf(f, "-- faces: four corners (coordinate u v), sides, type, value, visible sides\n");
  for (const Quad &q : m.faces)
    fprintf(f, "%d 0.00 0.00  %d 0.00 1.00  %d 1.00 1.00  %d 1.00 0.00  %d STANDARD %d 2\n", q.c[0], q.c[1], q.c[2],
            q.c[3], q.sides, q.colour);
  bool ok = !ferror(f);
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "kvtool logo: cannot write '%s'\n", argv[1]);
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------- the title picture

constexpr int TITLE_W = 640, TITLE_H = 312;

// Block letters, 5 x 7 cells, '#' filled.
const char *const Letters[7][7] = {
    // K       O        R        V        A        N        E
    {"#...#", ".###.", "####.", "#...#", ".###.", "#...#", "#####"},
    {"#..#.", "#...#", "#...#", "#...#", "#...#", "##..#", "#...."},
    {"#.#..", "#...#", "#...#", "#...#", "#...#", "#.#.#", "#...."},
    {"##...", "#...#", "####.", "#...#", "#####", "#..##", "####."},
    {"#.#..", "#...#", "#.#..", ".#.#.", "#...#", "#...#", "#...."},
    {"#..#.", "#...#", "#..#.", ".#.#.", "#...#", "#...#", "#...."},
    {"#...#", ".###.", "#...#", "..#..", "#...#", "#...#", "#####"},
};

bool filled(int letter, int col, int row) {
  if (letter < 0 || letter > 6 || col < 0 || col > 4 || row < 0 || row > 6) return false;
  return Letters[row][letter][col] == '#';
}

int title_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool title OUT.bmp\n");
    return 2;
  }
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  const int cell = 14, gap = 1;   // cells of 14 pixels, one empty column between letters
  const int text_w = (7 * (5 + gap) - gap) * cell, text_h = 7 * cell;
  const int left = (TITLE_W - text_w) / 2, top = (TITLE_H - text_h) / 2;
  auto inside = [&](int x, int y) {
    int cx = x - left, cy = y - top;
    if (cx < 0 || cy < 0) return false;
    int column = cx / cell, row = cy / cell;
    return filled(column / (5 + gap), column % (5 + gap), row);
  };
  std::vector<u16> pixels((size_t)TITLE_W * TITLE_H, 0);
  for (int y = 0; y < TITLE_H; y++)
    for (int x = 0; x < TITLE_W; x++) {
      u16 &p = pixels[(size_t)y * TITLE_W + x];
      if (inside(x, y)) {
        // Gold at the top to ember red at the bottom, brighter at the cells'
        // upper edge.
        double t = (double)(y - top) / text_h;
        double edge = ((y - top) % cell) < 3 ? 1.0 : 0.85;
        int r = (int)(31 * edge), g = (int)((26 - 18 * t) * edge), b = (int)((6 - 4 * t) * edge);
        p = (u16)((r << 10) | (g << 5) | (b < 1 ? 1 : b));
        continue;
      }
      // A dark outline two pixels wide; never colour 0, so it shows.
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; dy++)
        for (int dx = -2; dx <= 2 && !near; dx++) near = inside(x + dx, y + dy);
      if (near) p = (u16)((4 << 10) | (2 << 5) | 1);
    }
  // Written by its bare name in its own folder, as the game writes pictures.
  std::string out = argv[1];
  size_t cut = out.rfind('/');
  std::string dir = cut == std::string::npos ? "." : out.substr(0, cut == 0 ? 1 : cut);
  std::string name = cut == std::string::npos ? out : out.substr(cut + 1);
  char old_dir[4096];
  bool ok = getcwd(old_dir, sizeof old_dir) && change_working_folder(dir.c_str()) == 0;
  if (ok) {
    ok = write_bmp_file(name.c_str(), TITLE_W, TITLE_H, pixels.data()) == 1;
    ok = change_working_folder(old_dir) == 0 && ok;
  }
  if (!ok) fprintf(stderr, "kvtool title: cannot write '%s'\n", argv[1]);
  return ok ? 0 : 1;
}

}  // namespace

static KvtoolCommand logo_cmd("logo", "OUT.3do", logo_main);
static KvtoolCommand title_cmd("title", "OUT.bmp", title_main);
