// kvtool mapscreen LAYOUT OUT.bmp: the command screen's backdrop (the race
// map "race1map.bmp"), 640 x 480, 24 bits, drawn from the stored block of a
// map layout file read as the game reads it: a dark console, the 3D view
// and the radar black inside bevelled frames, sunken troughs under the
// sliders, a recessed panel under the pages, raised plates under the page,
// help and menu buttons and a strip for the status line. The reader's
// messages go to stderr; a layout that cannot be read whole exits 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fleet/map_layout.h"
#include "graphics/messages.h"
#include "kvtool.h"
#include "tool_support.h"
#include "ui/map_layout.h"

namespace {

constexpr int W = 640, H = 480;

struct Picture {
  std::vector<double> r, g, b;
  Picture() : r((size_t)W * H), g((size_t)W * H), b((size_t)W * H) {}
  void scale(int x, int y, double k) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    const size_t i = (size_t)y * W + x;
    r[i] *= k;
    g[i] *= k;
    b[i] *= k;
  }
  void set(int x, int y, double rr, double gg, double bb) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    const size_t i = (size_t)y * W + x;
    r[i] = rr;
    g[i] = gg;
    b[i] = bb;
  }
};

struct Box {
  long x1, y1, x2, y2;
  bool empty() const { return x2 < x1 || y2 < y1 || (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0); }
};

// A bevel of `width` pixels round the box: lit above and left, shaded
// below and right (raised), or the other way round (sunken).
void bevel(Picture &p, const Box &b, int width, bool raised) {
  if (b.empty()) return;
  for (int k = 1; k <= width; k++) {
    const double lit = raised ? 1.9 : 0.45, shade = raised ? 0.45 : 1.9;
    const long x1 = b.x1 - k, y1 = b.y1 - k, x2 = b.x2 + k, y2 = b.y2 + k;
    for (long x = std::max(x1, 0L); x <= std::min(x2, (long)W - 1); x++) {
      p.scale((int)x, (int)y1, lit);
      p.scale((int)x, (int)y2, shade);
    }
    for (long y = std::max(y1 + 1, 0L); y <= std::min(y2 - 1, (long)H - 1); y++) {
      p.scale((int)x1, (int)y, lit);
      p.scale((int)x2, (int)y, shade);
    }
  }
}

void fill(Picture &p, const Box &b, double r, double g, double bl) {
  if (b.empty()) return;
  for (long y = std::max(b.y1, 0L); y <= std::min(b.y2, (long)H - 1); y++)
    for (long x = std::max(b.x1, 0L); x <= std::min(b.x2, (long)W - 1); x++) p.set((int)x, (int)y, r, g, bl);
}

Box corners(const i32 *v) { return {v[0], v[1], v[2], v[3]}; }
Box sized(long x, long y, long w, long h) { return {x, y, x + w - 1, y + h - 1}; }

unsigned char byte_of(double v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

int mapscreen_main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: kvtool mapscreen LAYOUT OUT.bmp\n");
    return 2;
  }
  setup_reader_tool();
  std::memset(&Map_Layout, 0, sizeof Map_Layout);
  const long mark = log_mark();
  const u32 reports = Nof_Error_Reports;
  const i32 whole = load_map_layout_file(argv[1]) && Nof_Error_Reports == reports;
  print_log_since(mark);
  if (!whole) {
    fprintf(stderr, "kvtool mapscreen: '%s' was not read whole\n", argv[1]);
    return 1;
  }
  const Map_Layout_Record &L = Map_Layout;

  Picture p;
  // The console: a dark slate gradient with faint brushed streaks.
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const double t = (double)y / (H - 1);
      const double streak = 0.93 + 0.07 * std::sin(y * 2.3 + std::sin(x * 0.031) * 3.0);
      p.set(x, y, (22 + 14 * t) * streak, (28 + 16 * t) * streak, (40 + 22 * t) * streak);
    }

  // The panel column under the pages, recessed.
  const Box panel = corners(L.Panel_Area);
  fill(p, panel, 12, 15, 24);
  bevel(p, panel, 2, false);
  // The status line's strip along the top, right of the sliders.
  const Box status{170, 2, W - 4, 45};
  fill(p, status, 14, 18, 30);
  bevel(p, status, 2, false);

  // Troughs under the selection's sliders and their captions.
  for (const i32 *s : {L.Combat_Mode_Slider, L.Damage_Slider}) {
    const Box trough{s[2], s[3], s[4], s[5]};
    fill(p, trough, 8, 10, 16);
    bevel(p, trough, 2, false);
  }
  // The page buttons (two columns, two rows), the help and menu buttons.
  const i32 *pb = L.Page_Buttons;
  for (int i = 0; i < 4; i++) {
    const Box b = sized(pb[0] + (long)(i % 2) * pb[4], pb[1] + (long)(i / 2) * pb[5], pb[2], pb[3]);
    fill(p, b, 40, 46, 66);
    bevel(p, b, 2, true);
  }
  for (int c = 0; c < 2; c++) {
    const Box b = sized(pb[0] + (long)c * pb[4], L.Bottom_Buttons[1], pb[2], pb[3]);
    fill(p, b, 40, 46, 66);
    bevel(p, b, 2, true);
  }
  // The icon row of the selection.
  const Box icons = sized(L.Unit_Grid[0] - 2, L.Icon_Row[1] - 4, 5L * L.Icon_Row[4] + 2, L.Icon_Row[3] + 6);
  fill(p, icons, 14, 17, 26);
  bevel(p, icons, 1, false);

  // The field of view and zoom sliders' troughs.
  for (const i32 *s : {L.Fov_Slider, L.Zoom_Slider}) {
    const Box trough = corners(s);
    fill(p, trough, 8, 10, 16);
    bevel(p, trough, 2, false);
  }
  // The 3D view and the radar: black, in raised frames.
  for (const i32 *a : {L.View_Area, L.Radar_Area}) {
    const Box area = corners(a);
    bevel(p, {area.x1 - 2, area.y1 - 2, area.x2 + 2, area.y2 + 2}, 3, true);
    fill(p, {area.x1 - 2, area.y1 - 2, area.x2 + 2, area.y2 + 2}, 30, 36, 52);
    fill(p, area, 0, 0, 0);
  }

  std::vector<unsigned char> rgb((size_t)W * H * 3);
  for (size_t i = 0; i < (size_t)W * H; i++) {
    rgb[i * 3] = byte_of(p.r[i]);
    rgb[i * 3 + 1] = byte_of(p.g[i]);
    rgb[i * 3 + 2] = byte_of(p.b[i]);
  }
  if (!write_rgb_bmp(argv[2], W, H, rgb.data())) {
    fprintf(stderr, "kvtool mapscreen: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace

static KvtoolCommand cmd("mapscreen", "LAYOUT OUT.bmp", mapscreen_main);
