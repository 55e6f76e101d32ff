// kvtool's glyph-source reader (kvtool font): an accepted source has its
// size and every glyph drawn has exactly that many rows of that width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "font_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size), error;
  Font_Source src;
  if (!parse_font_source(text, "fuzz", &src, &error)) return 0;
  if (src.width < 1 || src.width > 16 || src.height < 1 || src.height > 32) abort();
  for (const auto &glyph : src.glyph) {
    if (glyph.empty()) continue;
    if ((int)glyph.size() != src.height) abort();
    for (const std::string &row : glyph)
      if ((int)row.size() != src.width) abort();
  }
  return 0;
}
