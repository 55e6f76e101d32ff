// kvtool font: compiles a glyph source (rows of '#' ink and '.' paper) into
// a raw ".fon" file: glyphs from code 32 on, each row MSB first in 1 or 2
// bytes. The base design may be doubled and is centred in the output cell.
#include "kvtool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Source {
  int width = 0, height = 0;
  std::vector<std::string> glyph[256];   // empty: not drawn
};

bool read_source(const char *name, Source *src) {
  FILE *f = fopen(name, "r");
  if (!f) {
    fprintf(stderr, "font: cannot open %s\n", name);
    return false;
  }
  char line[512];
  int line_no = 0, current = -1;
  bool ok = true;
  while (ok && fgets(line, sizeof line, f)) {
    line_no++;
    size_t n = strcspn(line, "\r\n");
    line[n] = 0;
    if (line[0] == '#' && current < 0) continue;               // comment before any glyph
    if (n == 0) continue;
    int a, b;
    if (sscanf(line, "size %d %d", &a, &b) == 2) {
      if (a < 1 || a > 16 || b < 1 || b > 32) {
        fprintf(stderr, "font: %s:%d: bad size\n", name, line_no);
        ok = false;
      }
      src->width = a;
      src->height = b;
      continue;
    }
    if (strncmp(line, "glyph ", 6) == 0) {
      if (current >= 0 && (int)src->glyph[current].size() != src->height) {
        fprintf(stderr, "font: %s:%d: glyph %d has %zu rows, not %d\n", name, line_no, current,
                src->glyph[current].size(), src->height);
        ok = false;
        break;
      }
      char *end;
      long code = strtol(line + 6, &end, 10);
      if (end == line + 6 || code < 32 || code > 255 || !src->glyph[code].empty()) {
        fprintf(stderr, "font: %s:%d: bad or repeated glyph code\n", name, line_no);
        ok = false;
        break;
      }
      if (src->width == 0) {
        fprintf(stderr, "font: %s:%d: glyph before size\n", name, line_no);
        ok = false;
        break;
      }
      current = (int)code;
      continue;
    }
    if (current < 0 || (int)n != src->width || strspn(line, "#.") != n ||
        (int)src->glyph[current].size() >= src->height) {
      fprintf(stderr, "font: %s:%d: bad glyph row\n", name, line_no);
      ok = false;
      break;
    }
    src->glyph[current].push_back(line);
  }
  fclose(f);
  if (ok && current >= 0 && (int)src->glyph[current].size() != src->height) {
    fprintf(stderr, "font: %s: last glyph is short\n", name);
    ok = false;
  }
  if (ok && src->width == 0) {
    fprintf(stderr, "font: %s: no size line\n", name);
    ok = false;
  }
  return ok;
}

int font_main(int argc, char **argv) {
  if (argc != 7 && argc != 8) {
    fprintf(stderr, "usage: kvtool font SOURCE OUT WIDTH HEIGHT GLYPHS BYTES [SCALE]\n");
    return 2;
  }
  const char *source_name = argv[1], *out_name = argv[2];
  int width = atoi(argv[3]), height = atoi(argv[4]), glyphs = atoi(argv[5]), bytes = atoi(argv[6]);
  int scale = argc == 8 ? atoi(argv[7]) : 1;
  if (width < 1 || width > 16 || height < 1 || height > 32 || glyphs < 1 || glyphs > 224 ||
      scale < 1 || scale > 4) {
    fprintf(stderr, "font: bad cell, glyph count or scale\n");
    return 2;
  }
  int row_bytes = (width - 1) / 8 + 1;
  if (glyphs * height * row_bytes != bytes) {
    fprintf(stderr, "font: %d glyphs of %d x %d make %d bytes, not %d\n", glyphs, width, height,
            glyphs * height * row_bytes, bytes);
    return 1;
  }
  Source src;
  if (!read_source(source_name, &src)) return 1;
  int sw = src.width * scale, sh = src.height * scale;
  if (sw > width || sh > height) {
    fprintf(stderr, "font: a %d x %d design does not fit a %d x %d cell\n", sw, sh, width, height);
    return 1;
  }
  int left = (width - sw) / 2, top = (height - sh) / 2;
  std::vector<unsigned char> data((size_t)bytes, 0);
  int drawn = 0;
  for (int i = 0; i < glyphs; i++) {
    const std::vector<std::string> &rows = src.glyph[32 + i];
    if (rows.empty()) continue;
    drawn++;
    unsigned char *glyph = &data[(size_t)i * height * row_bytes];
    for (int y = 0; y < sh; y++) {
      for (int x = 0; x < sw; x++) {
        if (rows[y / scale][x / scale] != '#') continue;
        int px = left + x, py = top + y;
        glyph[py * row_bytes + px / 8] |= (unsigned char)(0x80 >> (px % 8));
      }
    }
  }
  FILE *out = fopen(out_name, "wb");
  if (!out || fwrite(data.data(), 1, data.size(), out) != data.size()) {
    fprintf(stderr, "font: cannot write %s\n", out_name);
    if (out) fclose(out);
    return 1;
  }
  if (fclose(out) != 0) {
    fprintf(stderr, "font: cannot write %s\n", out_name);
    return 1;
  }
  printf("%s %d glyphs %d drawn %d bytes\n", out_name, glyphs, drawn, bytes);
  return 0;
}

KvtoolCommand cmd("font", "SOURCE OUT WIDTH HEIGHT GLYPHS BYTES [SCALE]", font_main);

}  // namespace
