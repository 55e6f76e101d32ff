// kvtool msgbin SOURCE OUT.BIN MAX_MESSAGES BUFFER_BYTES
// Compiles a numbered message source (UTF-8) into a language file: the
// messages in number order as zero-terminated strings in code page 437,
// missing numbers as empty strings. The limits are those the game's loader
// accepts for a table of MAX_MESSAGES entries and a BUFFER_BYTES buffer.
//
// Source lines: "NUMBER TEXT" (one blank or tab after the number; the rest
// of the line is the text, kept as written). Blank lines and lines starting
// with '#' are ignored. Numbers must rise from line to line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvtool.h"

namespace {

// Code page 437 positions 128..175 of the characters our texts use.
const unsigned Cp437_High[48] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20A7, 0x192,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x2310, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
};

int to_cp437(unsigned cp) {
  if (cp >= 32 && cp < 127) return (int)cp;
  for (int i = 0; i < 48; i++)
    if (Cp437_High[i] == cp) return 128 + i;
  if (cp == 0xDF) return 225;
  if (cp == 0xB0) return 248;
  return -1;
}

// Decodes one UTF-8 character at s; returns its length, 0 when malformed.
int decode_utf8(const unsigned char *s, unsigned *cp) {
  if (s[0] < 0x80) { *cp = s[0]; return 1; }
  if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    *cp = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    return *cp >= 0x80 ? 2 : 0;
  }
  if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
    *cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    return *cp >= 0x800 ? 3 : 0;
  }
  return 0;
}

int msgbin_main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: kvtool msgbin SOURCE OUT.BIN MAX_MESSAGES BUFFER_BYTES\n");
    return 2;
  }
  const char *source = argv[1], *out_name = argv[2];
  long max_messages = strtol(argv[3], nullptr, 10), buffer_bytes = strtol(argv[4], nullptr, 10);
  if (max_messages < 2 || buffer_bytes < 2) {
    fprintf(stderr, "msgbin: bad limits\n");
    return 2;
  }
  FILE *in = fopen(source, "rb");
  if (!in) {
    fprintf(stderr, "msgbin: cannot open %s\n", source);
    return 1;
  }
  std::vector<std::string> messages;
  char line[4096];
  long line_no = 0, last = -1;
  int errors = 0;
  while (fgets(line, sizeof line, in)) {
    line_no++;
    size_t len = strlen(line);
    if (len == sizeof line - 1 && line[len - 1] != '\n') {
      fprintf(stderr, "%s:%ld: line too long\n", source, line_no);
      errors++;
      break;
    }
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
    if (len == 0 || line[0] == '#') continue;
    char *end = nullptr;
    long number = strtol(line, &end, 10);
    if (end == line || number < 0 || (*end != ' ' && *end != '\t' && *end != 0)) {
      fprintf(stderr, "%s:%ld: expected a message number\n", source, line_no);
      errors++;
      continue;
    }
    if (number <= last) {
      fprintf(stderr, "%s:%ld: message %ld does not follow %ld\n", source, line_no, number, last);
      errors++;
      continue;
    }
    last = number;
    const unsigned char *t = (const unsigned char *)(*end ? end + 1 : end);
    std::string text;
    while (*t) {
      unsigned cp;
      int n = decode_utf8(t, &cp);
      int c = n ? to_cp437(cp) : -1;
      if (c < 0) {
        fprintf(stderr, "%s:%ld: character not in the font's code page\n", source, line_no);
        errors++;
        break;
      }
      text.push_back((char)c);
      t += n;
    }
    if ((long)messages.size() <= number) messages.resize((size_t)number + 1);
    messages[(size_t)number] = text;
  }
  fclose(in);
  // The loader counts one more (empty) message after a final zero byte, and
  // keeps the last byte of its buffer zero.
  long total = 0;
  for (const std::string &m : messages) total += (long)m.size() + 1;
  if ((long)messages.size() > max_messages - 2) {
    fprintf(stderr, "msgbin: %zu messages, at most %ld fit\n", messages.size(), max_messages - 2);
    errors++;
  }
  if (total > buffer_bytes - 2) {
    fprintf(stderr, "msgbin: %ld bytes, at most %ld fit\n", total, buffer_bytes - 2);
    errors++;
  }
  if (errors) return 1;
  FILE *out = fopen(out_name, "wb");
  if (!out) {
    fprintf(stderr, "msgbin: cannot write %s\n", out_name);
    return 1;
  }
  for (const std::string &m : messages) fwrite(m.c_str(), 1, m.size() + 1, out);
  if (fclose(out) != 0) {
    fprintf(stderr, "msgbin: cannot write %s\n", out_name);
    return 1;
  }
  printf("messages %zu\nbytes %ld\n", messages.size(), total);
  return 0;
}

KvtoolCommand cmd("msgbin", "SOURCE OUT.BIN MAX_MESSAGES BUFFER_BYTES", msgbin_main);

}  // namespace
