/*
 * Turns numbered UTF-8 lines into one block of zero-terminated code page 437 strings. Each line is
 * split into number and text, the text is decoded and mapped a character at a time, and the result
 * is stored at its number's index. Faults are gathered as text so that one run can report several,
 * and the output is written only when there are none.
 */
#include "msgbin_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Code page 437 positions 128..175 of the characters our texts use.
const unsigned Cp437_High[48] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20A7, 0x192,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x2310, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
};

// Printable ASCII keeps its value and the table's characters take 128 plus their index: 0xE9 is at
// index 2, so it becomes 130. The rest give -1, control characters and tabs included.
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
  // The string's final zero is no continuation byte, so a sequence cut short fails here before
  // anything past the end is read.
  if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    *cp = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    // Overlong forms are malformed: C1 81 would decode to 0x41, which fits in one byte.
    return *cp >= 0x80 ? 2 : 0;
  }
  if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
    *cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    return *cp >= 0x800 ? 3 : 0;
  }
  return 0;
}

void fault(std::string *errors, const char *name, long line, const std::string &what) {
  char head[96];
  // The name is cut to 60 characters so that the line number always fits in head.
  snprintf(head, sizeof head, "%.60s:%ld: ", name, line);
  *errors += head + what + "\n";
}

}  // namespace

bool compile_message_source(const std::string &source, const char *name, long max_messages, long buffer_bytes,
                            std::string *bin, size_t *count, std::string *errors) {
  std::vector<std::string> messages;
  long line_no = 0, last = -1;
  int faults = 0;
  // Reading stops at the twentieth faulty line.
  for (size_t at = 0; at < source.size() && faults < 20;) {
    size_t end_of_line = source.find('\n', at);
    if (end_of_line == std::string::npos) end_of_line = source.size();
    std::string line = source.substr(at, end_of_line - at);
    at = end_of_line + 1;
    line_no++;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The parsing below works on a C string and would silently drop whatever follows a NUL.
    if (line.find('\0') != std::string::npos) {
      fault(errors, name, line_no, "a NUL byte in the line");
      faults++;
      continue;
    }
    const char *text = line.c_str();
    char *end = nullptr;
    long number = strtol(text, &end, 10);
    if (end == text || number < 0 || (*end != ' ' && *end != '\t' && *end != 0)) {
      fault(errors, name, line_no, "expected a message number");
      faults++;
      continue;
    }
    // Starting from -1 lets message 0 come first; a repeated number is refused too.
    if (number <= last) {
      fault(errors, name, line_no, "message " + std::to_string(number) + " does not follow " + std::to_string(last));
      faults++;
      continue;
    }
    // The table holds max_messages - 2 entries at most: a larger number is
    // refused before it makes room for itself.
    if (number >= max_messages - 2) {
      fault(errors, name, line_no, "message " + std::to_string(number) + " is beyond the table's " +
                                       std::to_string(max_messages - 2) + " entries");
      faults++;
      continue;
    }
    // Set before the text is checked, so a bad character does not upset the order check of later
    // lines.
    last = number;
    // Skips just one separator, so further blanks belong to the text. A number alone gives an
    // empty message.
    const unsigned char *t = (const unsigned char *)(*end ? end + 1 : end);
    std::string converted;
    while (*t) {
      unsigned cp;
      int n = decode_utf8(t, &cp);
      int c = n ? to_cp437(cp) : -1;
      if (c < 0) {
        fault(errors, name, line_no, "character not in the font's code page");
        faults++;
        break;
      }
      converted.push_back((char)c);
      t += n;
    }
    // Growing the table fills skipped numbers with empty strings.
    if ((long)messages.size() <= number) messages.resize((size_t)number + 1);
    messages[(size_t)number] = converted;
  }
  // The loader counts one more (empty) message after a final zero byte, and
  // keeps the last byte of its buffer zero.
  long total = 0;
  // Each message costs its length plus a zero: "AB" as 1 and "C" as 3 make 1 + 3 + 1 + 2 = 7
  // bytes.
  for (const std::string &m : messages) total += (long)m.size() + 1;
  if ((long)messages.size() > max_messages - 2) {
    *errors += "msgbin: " + std::to_string(messages.size()) + " messages, at most " + std::to_string(max_messages - 2) +
               " fit\n";
    faults++;
  }
  if (total > buffer_bytes - 2) {
    *errors += "msgbin: " + std::to_string(total) + " bytes, at most " + std::to_string(buffer_bytes - 2) + " fit\n";
    faults++;
  }
  if (faults) return false;
  bin->clear();
  // The extra byte is the string's own terminator.
  for (const std::string &m : messages) bin->append(m.c_str(), m.size() + 1);
  *count = messages.size();
  return true;
}
