// kvtool hudimages DIR: writes the cockpit's instrument pictures and models
// into DIR.
//
// Pictures (24-bit BMP, black; frames and captions only outside the places
// the HUD draws into): HUDTGT 256x256, HUDTXT and HUDPAN 128x64, HUDWPN
// 256x64, HUDRAD 128x128, HUDMSG 256x16, HUDLIT 32x32.
//
// Models (object files), in camera space: at the cockpit's depth one model
// unit is one screen pixel of the 640 x 480 view, x to the right, y up from
// the screen's centre, every face flat at z 0 and none over another:
//   CPR<r>U0F1  race r's dashboard along the bottom with the seven windows
//               and canopy struts (each race its own shape);
//   CPR<r>U0F0  the seven windows alone;
//   CPR<r>U0F2  a binocular mask, no windows;
//   FLECHE      the direction arrow, 40 units along +z.
// Nothing is drawn in the top band (y 5..45) where the play styles' status
// line goes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kvtool.h"
#include "tool_support.h"

namespace {

// ---------------------------------------------------------------- pictures

struct Picture {
  int w, h;
  std::vector<unsigned char> rgb;
  Picture(int width, int height) : w(width), h(height), rgb((size_t)width * height * 3, 0) {}
  void put(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char *p = &rgb[((size_t)y * w + x) * 3];
    p[0] = (unsigned char)r;
    p[1] = (unsigned char)g;
    p[2] = (unsigned char)b;
  }
  void frame(int x1, int y1, int x2, int y2, int r, int g, int b) {
    for (int x = x1; x <= x2; x++) put(x, y1, r, g, b), put(x, y2, r, g, b);
    for (int y = y1; y <= y2; y++) put(x1, y, r, g, b), put(x2, y, r, g, b);
  }
};

constexpr int FR = 60, FG = 110, FB = 130;   // frames
constexpr int CR = 110, CG = 180, CB = 200;  // captions

// A 3 x 5 face for the few capitals the captions use.
const char *glyph(char c) {
  switch (c) {
    case 'A': return "010101111101101";
    case 'E': return "111100110100111";
    case 'G': return "011100101101011";
    case 'I': return "111010010010111";
    case 'M': return "101111111101101";
    case 'N': return "110101101101101";
    case 'O': return "010101101101010";
    case 'R': return "110101110101101";
    case 'T': return "111010010010010";
    case 'Y': return "101101010010010";
    default: return "000000000000000";
  }
}

void caption(Picture &p, int x, int y, const char *text) {
  for (; *text; text++, x += 4) {
    const char *g = glyph(*text);
    for (int row = 0; row < 5; row++)
      for (int col = 0; col < 3; col++)
        if (g[row * 3 + col] == '1') p.put(x + col, y + row, CR, CG, CB);
  }
}

bool write_picture(const std::string &dir, const char *name, const Picture &p) {
  std::string path = dir + "/" + name + ".bmp";
  if (!write_rgb_bmp(path, p.w, p.h, p.rgb.data())) {
    fprintf(stderr, "kvtool hudimages: cannot write %s\n", path.c_str());
    return false;
  }
  printf("%s %d %d\n", name, p.w, p.h);
  return true;
}

bool write_pictures(const std::string &dir) {
  Picture target(256, 256);
  target.frame(0, 0, 255, 255, FR, FG, FB);
  target.frame(26, 26, 229, 229, FR, FG, FB);
  caption(target, 28, 12, "TARGET");
  Picture texts(128, 64);
  texts.frame(0, 0, 127, 63, FR, FG, FB);
  for (int y : {15, 29, 43})
    for (int x = 2; x <= 125; x += 2) texts.put(x, y, FR, FG, FB);
  Picture panel(128, 64);
  panel.frame(0, 0, 127, 63, FR, FG, FB);
  panel.frame(2, 2, 17, 61, FR, FG, FB);
  panel.frame(20, 22, 123, 37, FR, FG, FB);
  caption(panel, 80, 14, "TIME");
  caption(panel, 22, 44, "ENERGY");
  Picture weapon(256, 64);
  weapon.frame(0, 0, 255, 63, FR, FG, FB);
  caption(weapon, 90, 31, "AMMO");
  Picture radar(128, 128);
  radar.frame(0, 0, 127, 127, FR, FG, FB);
  radar.frame(1, 1, 126, 126, FR / 2, FG / 2, FB / 2);
  Picture message(256, 16);
  message.frame(0, 0, 255, 15, FR, FG, FB);
  Picture light(32, 32);
  return write_picture(dir, "HUDTGT", target) && write_picture(dir, "HUDTXT", texts) &&
         write_picture(dir, "HUDPAN", panel) && write_picture(dir, "HUDWPN", weapon) &&
         write_picture(dir, "HUDRAD", radar) && write_picture(dir, "HUDMSG", message) &&
         write_picture(dir, "HUDLIT", light);
}

// ---------------------------------------------------------------- models

// Screen places of the windows: left, top, right, bottom pixels included.
struct Window_Place {
  const char *image;
  int x1, y1, x2, y2;
};
const Window_Place Windows[] = {
    {"HUDTGT", 8, 312, 167, 471},   {"HUDWPN", 176, 336, 431, 399}, {"HUDTXT", 176, 408, 303, 471},
    {"HUDMSG", 192, 312, 447, 327}, {"HUDLIT", 440, 368, 471, 399}, {"HUDPAN", 336, 408, 463, 471},
    {"HUDRAD", 496, 344, 623, 471},
};

constexpr int SCREEN_W = 640, SCREEN_H = 480, TOP_BAND_END = 46;

// A point on the screen (pixel edges, y down).
struct Pt {
  double x, y;
};

// The model x whose widened projection (x + x / 256, as the view widens
// its x) lands on the screen column.
long model_x(double sx) {
  if (sx >= SCREEN_W) return SCREEN_W / 2;
  if (sx <= 0) return -SCREEN_W / 2;
  double want = sx - SCREEN_W / 2;
  long best = 0;
  double err = 1e9;
  for (long x = (long)want - 3; x <= (long)want + 3; x++) {
    long shifted = x >= 0 ? x >> 8 : -((-x + 255) >> 8);
    double e = std::fabs((double)(x + shifted) - want);
    if (e < err) err = e, best = x;
  }
  return best;
}
long model_y(double sy) { return std::lround(SCREEN_H / 2 - sy); }

struct Model {
  std::vector<long> coords;   // x, y, z
  struct Face {
    int corner[4];
    double uv[4][2];
    std::string kind;   // "STANDARD 1234" or "IMAGE NAME.bmp"
  };
  std::vector<Face> faces;

  int point(Pt p, long z = 0) {
    coords.push_back(model_x(p.x));
    coords.push_back(model_y(p.y));
    coords.push_back(z);
    return (int)(coords.size() / 3 - 1);
  }
  // A quad given by its screen corners top-left, top-right, bottom-right,
  // bottom-left; written bottom-left first, as our flat models are.
  void quad(Pt tl, Pt tr, Pt br, Pt bl, const std::string &kind) {
    if (std::fabs(tl.x - tr.x) < 0.5 && std::fabs(bl.x - br.x) < 0.5) return;
    if (std::fabs(tl.y - bl.y) < 0.5 && std::fabs(tr.y - br.y) < 0.5) return;
    Face f;
    const Pt order[4] = {bl, tl, tr, br};
    const double uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; k++) {
      f.corner[k] = point(order[k]);
      f.uv[k][0] = uv[k][0];
      f.uv[k][1] = uv[k][1];
    }
    f.kind = kind;
    faces.push_back(f);
  }
  // The loader centres an object on its box: two corners of the screen,
  // on no face, keep the box's centre at the screen's.
  void anchor() {
    point({0, 0});
    point({SCREEN_W, SCREEN_H});
  }
  bool write(const std::string &path, const char *comment) const {
    FILE *out = fopen(path.c_str(), "w");
    if (!out) return false;
    fprintf(out, "9805\n-- %s\n-- Made by kvtool hudimages.\n%zu %zu\n-- vertex light (red green blue)\n", comment,
            coords.size() / 3, faces.size());
    for (size_t i = 0; i < coords.size() / 3; i++) fprintf(out, "0.0 0.0 0.0\n");
    fprintf(out, "-- coordinates\n");
    for (size_t i = 0; i < coords.size(); i += 3) fprintf(out, "%ld %ld %ld\n", coords[i], coords[i + 1], coords[i + 2]);
    fprintf(out, "-- faces: four corners (coordinate u v), sides, type, value, visible sides\n");
    for (const Face &f : faces) {
      for (int k = 0; k < 4; k++) fprintf(out, "%d %.2f %.2f  ", f.corner[k], f.uv[k][0], f.uv[k][1]);
      fprintf(out, "4 %s 2\n", f.kind.c_str());
    }
    fprintf(out, "-- properties\nCONVEX\n");
    return fclose(out) == 0;
  }
};

std::string color(int r, int g, int b) { return "STANDARD " + std::to_string((r << 10) | (g << 5) | b); }

void add_windows(Model &m) {
  for (const Window_Place &w : Windows)
    m.quad({(double)w.x1, (double)w.y1}, {(double)w.x2 + 1, (double)w.y1}, {(double)w.x2 + 1, (double)w.y2 + 1},
           {(double)w.x1, (double)w.y2 + 1}, std::string("IMAGE ") + w.image + ".bmp");
}

// The dashboard's top edge, a polyline over the whole width.
double edge_at(const std::vector<Pt> &edge, double x) {
  for (size_t k = 1; k < edge.size(); k++)
    if (x <= edge[k].x) {
      const Pt &a = edge[k - 1], &b = edge[k];
      return b.x == a.x ? b.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
  return edge.back().y;
}

// The dashboard from its top edge down to the screen's bottom, cut around
// the windows: above the windows a lighter rim and the body under it, one
// piece for each segment of the edge; below, bands between the windows'
// top and bottom rows, each cut at the windows it crosses, so that its
// pieces are wide and few.
void add_dashboard(Model &m, const std::vector<Pt> &edge, const std::string &body, const std::string &rim) {
  double top = SCREEN_H;
  for (const Window_Place &w : Windows) top = std::min(top, (double)w.y1);
  const double rim_depth = 4;
  for (size_t k = 1; k < edge.size(); k++) {
    const Pt &a = edge[k - 1], &b = edge[k];
    if (b.x - a.x < 0.5) continue;
    m.quad(a, b, {b.x, b.y + rim_depth}, {a.x, a.y + rim_depth}, rim);
    m.quad({a.x, a.y + rim_depth}, {b.x, b.y + rim_depth}, {b.x, top}, {a.x, top}, body);
  }
  std::vector<double> ys = {top, SCREEN_H};
  for (const Window_Place &w : Windows) ys.push_back(w.y1), ys.push_back(w.y2 + 1);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (size_t k = 1; k < ys.size(); k++) {
    const double y1 = ys[k - 1], y2 = ys[k];
    if (y1 < top || y2 - y1 < 0.5) continue;
    std::vector<const Window_Place *> here;
    for (const Window_Place &w : Windows)
      if (w.y1 <= y1 && w.y2 + 1 >= y2) here.push_back(&w);
    std::sort(here.begin(), here.end(), [](const Window_Place *p, const Window_Place *q) { return p->x1 < q->x1; });
    double x = 0;
    for (const Window_Place *w : here) {
      if (w->x1 > x) m.quad({x, y1}, {(double)w->x1, y1}, {(double)w->x1, y2}, {x, y2}, body);
      x = w->x2 + 1;
    }
    if (x < SCREEN_W) m.quad({x, y1}, {SCREEN_W, y1}, {SCREEN_W, y2}, {x, y2}, body);
  }
}

// A strut from two points of the dashboard's edge up to a top width.
void add_strut(Model &m, Pt bl, Pt br, Pt tl, Pt tr, const std::string &kind) { m.quad(tl, tr, br, bl, kind); }

struct Race_Style {
  const char *name;
  std::vector<Pt> edge;
  int body[3], rim[3], strut[3];
  bool top_bar;
};

std::vector<Race_Style> race_styles() {
  std::vector<Race_Style> styles(4);
  // Race 0: a flat dashboard with raised wings, straight struts and a bar.
  styles[0] = {"blue-grey", {{0, 284}, {48, 300}, {592, 300}, {640, 284}}, {17, 18, 20}, {24, 25, 28}, {14, 15, 17},
               true};
  // Race 1: a dashboard that rises to the sides, struts out to the corners.
  styles[1] = {"red-brown", {{0, 272}, {160, 300}, {480, 300}, {640, 272}}, {19, 15, 13}, {26, 21, 18},
               {15, 12, 10}, false};
  // Race 2: an arched dashboard and bent struts.
  std::vector<Pt> arch;
  for (int x = 0; x <= SCREEN_W; x += 40) arch.push_back({(double)x, std::round(306 - 0.0002 * (x - 320) * (x - 320))});
  styles[2] = {"green", arch, {14, 19, 15}, {20, 27, 21}, {11, 16, 12}, true};
  // Race 3: a stepped dashboard, broad struts and a heavy bar.
  styles[3] = {"gold", {{0, 288}, {168, 288}, {172, 302}, {468, 302}, {472, 288}, {640, 288}}, {20, 18, 12},
               {28, 25, 16}, {17, 15, 10}, true};
  return styles;
}

void add_canopy(Model &m, int race, const Race_Style &s) {
  const std::string kind = color(s.strut[0], s.strut[1], s.strut[2]);
  auto on_edge = [&](double x) { return Pt{x, edge_at(s.edge, x)}; };
  const double bar_top = 48, bar_bottom = race == 3 ? 62 : 58;
  auto mirror = [](Pt p) { return Pt{SCREEN_W - p.x, p.y}; };
  // Left strut pieces as (bottom-left, bottom-right, top-left, top-right); the
  // right strut is their mirror.
  std::vector<std::array<Pt, 4>> left;
  switch (race) {
    case 0: left.push_back({on_edge(0), on_edge(48), Pt{86, bar_bottom}, Pt{118, bar_bottom}}); break;
    case 1: left.push_back({on_edge(40), on_edge(100), Pt{0, 90}, Pt{26, 90}}); break;
    case 2:
      left.push_back({on_edge(0), on_edge(40), Pt{34, 170}, Pt{70, 170}});
      left.push_back({Pt{34, 170}, Pt{70, 170}, Pt{92, bar_bottom}, Pt{122, bar_bottom}});
      break;
    default:
      left.push_back({on_edge(0), on_edge(60), Pt{70, bar_bottom}, Pt{120, bar_bottom}});
      break;
  }
  for (const auto &p : left) {
    add_strut(m, p[0], p[1], p[2], p[3], kind);
    add_strut(m, mirror(p[1]), mirror(p[0]), mirror(p[3]), mirror(p[2]), kind);
  }
  // In pieces, each meeting at most one side of the screen.
  if (s.top_bar)
    for (int k = 0; k < 4; k++) {
      double a = SCREEN_W * k / 4.0, b = SCREEN_W * (k + 1) / 4.0;
      m.quad({a, bar_top}, {b, bar_top}, {b, bar_bottom}, {a, bar_bottom}, kind);
    }
}

// The binocular mask: dark from the top band down, but for two round
// lenses side by side.
void add_binocular_mask(Model &m) {
  const std::string dark = color(2, 2, 3);
  const double cy = 262, radius = 196, left_x = 220, right_x = 420;
  auto hole = [&](double x, double *top, double *bottom) {
    double half = 0;
    for (double cx : {left_x, right_x}) {
      double d = x - cx;
      if (std::fabs(d) <= radius) half = std::max(half, std::sqrt(radius * radius - d * d));
    }
    *top = cy - half;
    *bottom = cy + half;
  };
  const double first = left_x - radius, last = right_x + radius;
  m.quad({0, TOP_BAND_END}, {first, TOP_BAND_END}, {first, SCREEN_H}, {0, SCREEN_H}, dark);
  m.quad({last, TOP_BAND_END}, {SCREEN_W, TOP_BAND_END}, {SCREEN_W, SCREEN_H}, {last, SCREEN_H}, dark);
  const int strips = 74;
  for (int k = 0; k < strips; k++) {
    double a = first + (last - first) * k / strips, b = first + (last - first) * (k + 1) / strips;
    double ta, ba, tb, bb;
    hole(a, &ta, &ba);
    hole(b, &tb, &bb);
    m.quad({a, TOP_BAND_END}, {b, TOP_BAND_END}, {b, tb}, {a, ta}, dark);
    m.quad({a, ba}, {b, bb}, {b, SCREEN_H}, {a, SCREEN_H}, dark);
  }
}

// The arrow: a flat shaft and head in the x-z plane with a fin in the y-z
// plane, pointing along +z.
bool write_arrow(const std::string &dir) {
  FILE *out = fopen((dir + "/FLECHE.3do").c_str(), "w");
  if (!out) return false;
  const long c[][3] = {{-2, 0, -20}, {2, 0, -20}, {2, 0, 8},  {-2, 0, 8},  {-6, 0, 8},  {6, 0, 8},  {0, 0, 20},
                       {0, -2, -20}, {0, 2, -20}, {0, 2, 8},  {0, -2, 8},  {0, -6, 8},  {0, 6, 8}};
  const int n = sizeof c / sizeof c[0];
  fprintf(out, "9805\n-- The direction arrow, 40 units along +z. Made by kvtool hudimages.\n%d 4\n", n);
  fprintf(out, "-- vertex light (red green blue)\n");
  for (int i = 0; i < n; i++) fprintf(out, "0.0 0.0 0.0\n");
  fprintf(out, "-- coordinates\n");
  for (int i = 0; i < n; i++) fprintf(out, "%ld %ld %ld\n", c[i][0], c[i][1], c[i][2]);
  fprintf(out, "-- faces: four corners (coordinate u v), sides, type, value, visible sides\n");
  const int pale = (30 << 10) | (30 << 5) | 22, shade = (24 << 10) | (24 << 5) | 16;
  fprintf(out, "0 0.00 0.00  3 0.00 0.00  2 0.00 0.00  1 0.00 0.00  4 STANDARD %d 2\n", pale);
  fprintf(out, "4 0.00 0.00  6 0.00 0.00  5 0.00 0.00  5 0.00 0.00  3 STANDARD %d 2\n", pale);
  fprintf(out, "7 0.00 0.00  10 0.00 0.00  9 0.00 0.00  8 0.00 0.00  4 STANDARD %d 2\n", shade);
  fprintf(out, "11 0.00 0.00  6 0.00 0.00  12 0.00 0.00  12 0.00 0.00  3 STANDARD %d 2\n", shade);
  fprintf(out, "-- properties\nCONVEX\n");
  return fclose(out) == 0;
}

// Race r's model of one view frame, written as CPR<r>U0F<frame>.
bool write_model(const std::string &dir, int race, int frame, const Model &m, const std::string &comment) {
  const std::string name = "CPR" + std::to_string(race) + "U0F" + std::to_string(frame);
  if (!m.write(dir + "/" + name + ".3do", comment.c_str())) return false;
  printf("%s %zu\n", name.c_str(), m.faces.size());
  return true;
}

bool write_models(const std::string &dir) {
  std::vector<Race_Style> styles = race_styles();
  for (int race = 0; race < 4; race++) {
    const Race_Style &s = styles[race];
    const std::string who = "Race " + std::to_string(race) + "'s ";
    Model windows, cockpit, mask;
    for (Model *m : {&windows, &cockpit, &mask}) m->anchor();
    add_windows(windows);
    add_windows(cockpit);
    add_dashboard(cockpit, s.edge, color(s.body[0], s.body[1], s.body[2]), color(s.rim[0], s.rim[1], s.rim[2]));
    add_canopy(cockpit, race, s);
    add_binocular_mask(mask);
    if (!write_model(dir, race, 0, windows, who + "cockpit seen from outside: the windows alone.") ||
        !write_model(dir, race, 1, cockpit, who + "cockpit (" + s.name + "): dashboard, windows and canopy struts.") ||
        !write_model(dir, race, 2, mask, who + "binocular mask."))
      return false;
  }
  if (!write_arrow(dir)) return false;
  printf("FLECHE 4\n");
  return true;
}

int hudimages_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool hudimages DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!make_output_folder(dir, "kvtool hudimages")) return 1;
  if (!write_pictures(dir) || !write_models(dir)) {
    fprintf(stderr, "kvtool hudimages: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

KvtoolCommand Command("hudimages", "DIR", hudimages_main);

}  // namespace
