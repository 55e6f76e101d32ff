// kvtool's sound-set list as kvtool sound synth reads it: the input split
// into lines, each parsed; a short sound is rendered too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sound_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    Sound_Def d;
    std::string error;
    if (!parse_sound_line(line, &d, &error)) continue;
    // Rendering every accepted length would make each run slow; the short
    // ones take the same paths.
    if (d.seconds <= 0.05 && d.layers.size() <= 8) render_sound(d);
  }
  return 0;
}
