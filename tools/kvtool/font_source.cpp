/*
 * Parses a glyph source in one pass over its lines, with the glyph being filled as the only state;
 * -1 means none has started. A glyph's row count is checked when the next one begins, and once
 * more at the end for the last. The first fault stops the pass with a message, and src may then be
 * partly filled.
 */
#include "font_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The name is cut to 80 characters so that a long path cannot crowd out the line number.
std::string at_line(const char *name, int line, const char *what) {
  char text[160];
  snprintf(text, sizeof text, "%.80s:%d: %s", name, line, what);
  return text;
}
}  // namespace

bool parse_font_source(const std::string &source, const char *name, Font_Source *src, std::string *error) {
  int line_no = 0, current = -1;
  for (size_t at = 0; at < source.size();) {
    size_t end_of_line = source.find('\n', at);
    if (end_of_line == std::string::npos) end_of_line = source.size();
    std::string text = source.substr(at, end_of_line - at);
    // For a last line without a newline this goes one past the size, which ends the loop.
    at = end_of_line + 1;
    line_no++;
    // Must come before the C string calls below, which would stop at the NUL and miss the rest of
    // the line.
    if (text.find('\0') != std::string::npos) {
      *error = at_line(name, line_no, "a NUL byte in the line");
      return false;
    }
    if (text.size() > 511) {
      *error = at_line(name, line_no, "line too long");
      return false;
    }
    const char *line = text.c_str();
    // Cutting at a carriage return lets files with CR LF line ends parse the same.
    size_t n = strcspn(line, "\r\n");
    text.resize(n);
    line = text.c_str();
    if (line[0] == '#' && current < 0) continue;               // comment before any glyph
    if (n == 0) continue;
    int a, b;
    if (sscanf(line, "size %d %d", &a, &b) == 2) {
      if (a < 1 || a > 16 || b < 1 || b > 32) {
        *error = at_line(name, line_no, "bad size");
        return false;
      }
      // The size comes before the glyphs: their rows are counted by it.
      if (current >= 0) {
        *error = at_line(name, line_no, "size after a glyph");
        return false;
      }
      src->width = a;
      src->height = b;
      continue;
    }
    if (strncmp(line, "glyph ", 6) == 0) {
      if (current >= 0 && (int)src->glyph[current].size() != src->height) {
        char what[96];
        snprintf(what, sizeof what, "glyph %d has %zu rows, not %d", current, src->glyph[current].size(), src->height);
        *error = at_line(name, line_no, what);
        return false;
      }
      char *end;
      long code = strtol(line + 6, &end, 10);
      // The range test comes first because it guards the index. A finished glyph has at least one
      // row, so a non-empty entry means the code was already used.
      if (end == line + 6 || code < 32 || code > 255 || !src->glyph[code].empty()) {
        *error = at_line(name, line_no, "bad or repeated glyph code");
        return false;
      }
      if (src->width == 0) {
        *error = at_line(name, line_no, "glyph before size");
        return false;
      }
      current = (int)code;
      continue;
    }
    // Testing current first keeps -1 from being used as an index. Rows of exact width and a capped
    // count let the caller index them by the declared size.
    if (current < 0 || (int)n != src->width || strspn(line, "#.") != n ||
        (int)src->glyph[current].size() >= src->height) {
      *error = at_line(name, line_no, "bad glyph row");
      return false;
    }
    src->glyph[current].push_back(line);
  }
  if (current >= 0 && (int)src->glyph[current].size() != src->height) {
    *error = std::string(name) + ": last glyph is short";
    return false;
  }
  if (src->width == 0) {
    *error = std::string(name) + ": no size line";
    return false;
  }
  return true;
}
