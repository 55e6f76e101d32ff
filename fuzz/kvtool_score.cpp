// kvtool's score compiler (kvtool midi build): any text either compiles to
// a MIDI file of whole chunks or is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "midi_score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size), error;
  std::vector<uint8_t> file;
  if (!compile_score(text, &file, &error)) {
    if (error.empty()) abort();
    return 0;
  }
  // A header chunk of 14 bytes, then track chunks whose lengths add up.
  if (file.size() < 14) abort();
  size_t at = 14;
  while (at < file.size()) {
    if (at + 8 > file.size()) abort();
    size_t length = (size_t)file[at + 4] << 24 | (size_t)file[at + 5] << 16 | (size_t)file[at + 6] << 8 | file[at + 7];
    at += 8 + length;
  }
  if (at != file.size()) abort();
  return 0;
}
