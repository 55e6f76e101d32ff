// kvtool font: compiles a glyph source (rows of '#' ink and '.' paper) into
// a raw ".fon" file: glyphs from code 32 on, each row MSB first in 1 or 2
// bytes. The base design may be doubled and is centred in the output cell.
#include "kvtool.h"
#include "font_source.h"
#include "tool_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Caps how much source text read_source may load: 4 << 20 is 4194304 bytes.
constexpr size_t Max_Source_Bytes = 4u << 20;

int font_main(int argc, char **argv) {
  if (argc != 7 && argc != 8) {
    fprintf(stderr, "usage: kvtool font SOURCE OUT WIDTH HEIGHT GLYPHS BYTES [SCALE]\n");
    return 2;
  }
  const char *source_name = argv[1], *out_name = argv[2];
  // Whole numbers only ("abc" and "8x" are no sizes).
  auto whole = [](const char *text) {
    // Gives -1 for empty text, trailing characters or a value outside 0 to 1000000, and the range
    // checks below turn that -1 into an error.
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    return end != text && *end == 0 && v >= 0 && v <= 1000000 ? (int)v : -1;
  };
  int width = whole(argv[3]), height = whole(argv[4]), glyphs = whole(argv[5]), bytes = whole(argv[6]);
  int scale = argc == 8 ? whole(argv[7]) : 1;
  // A width of at most 16 keeps a row within two bytes, and 224 glyphs from code 32 end at 255,
  // the last index of src.glyph. These limits also hold the size product below to 224 * 32 * 2 =
  // 14336, far from overflow.
  if (width < 1 || width > 16 || height < 1 || height > 32 || glyphs < 1 || glyphs > 224 ||
      scale < 1 || scale > 4 || bytes < 0) {
    fprintf(stderr, "font: bad cell, glyph count, bytes or scale: %s %s %s %s%s%s\n", argv[3], argv[4], argv[5],
            argv[6], argc == 8 ? " " : "", argc == 8 ? argv[7] : "");
    return 2;
  }
  // Rounds up to whole bytes: width 8 gives 1, width 9 gives 2.
  int row_bytes = (width - 1) / 8 + 1;
  // BYTES is a cross-check on the other sizes: 224 glyphs of 12 x 16 take 224 * 16 * 2 = 7168.
  if (glyphs * height * row_bytes != bytes) {
    fprintf(stderr, "font: %d glyphs of %d x %d make %d bytes, not %d\n", glyphs, width, height,
            glyphs * height * row_bytes, bytes);
    return 1;
  }
  Font_Source src;
  std::string text, error;
  if (!read_source(source_name, "font", Max_Source_Bytes, &text)) return 1;
  if (!parse_font_source(text, source_name, &src, &error)) {
    fprintf(stderr, "font: %s\n", error.c_str());
    return 1;
  }
  int sw = src.width * scale, sh = src.height * scale;
  if (sw > width || sh > height) {
    fprintf(stderr, "font: a %d x %d design does not fit a %d x %d cell\n", sw, sh, width, height);
    return 1;
  }
  // An odd spare pixel falls to the right or bottom: a design 5 wide in a cell of 8 gets left = 1
  // and two blank columns after it.
  int left = (width - sw) / 2, top = (height - sh) / 2;
  std::vector<unsigned char> data((size_t)bytes, 0);
  int drawn = 0;
  for (int i = 0; i < glyphs; i++) {
    const std::vector<std::string> &rows = src.glyph[32 + i];
    // A code without a drawing keeps its zeroed cell, so the glyphs after it stay at their fixed
    // offsets.
    if (rows.empty()) continue;
    drawn++;
    unsigned char *glyph = &data[(size_t)i * height * row_bytes];
    for (int y = 0; y < sh; y++) {
      for (int x = 0; x < sw; x++) {
        // Dividing by the scale maps an output pixel back to the design: at scale 2, x = 0 and x =
        // 1 both read column 0.
        if (rows[y / scale][x / scale] != '#') continue;
        int px = left + x, py = top + y;
        // Pixel 9 lands in byte 1 with mask 0x40. The fit check above keeps px and py inside the
        // cell.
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
  // Buffered bytes may only reach the disk here, so a failed close counts as a failed write.
  if (fclose(out) != 0) {
    fprintf(stderr, "font: cannot write %s\n", out_name);
    return 1;
  }
  printf("%s %d glyphs %d drawn %d bytes\n", out_name, glyphs, drawn, bytes);
  return 0;
}

KvtoolCommand cmd("font", "SOURCE OUT WIDTH HEIGHT GLYPHS BYTES [SCALE]", font_main);

}  // namespace
