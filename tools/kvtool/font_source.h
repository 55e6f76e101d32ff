// The glyph sources of our fonts (data/fonts): a "size W H" line, then
// "glyph CODE" lines each followed by H rows of W characters, '#' ink and
// '.' paper; '#' lines before the first glyph are comments.
#pragma once
#include <string>
#include <vector>

struct Font_Source {
  int width = 0, height = 0;
  std::vector<std::string> glyph[256];   // empty: not drawn
};

// False with the fault ("NAME:LINE: ...") in error.
bool parse_font_source(const std::string &text, const char *name, Font_Source *src, std::string *error);
