// kvtool's message-source compiler (kvtool msgbin) within the limits of the
// game's language table: an accepted source fits them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "msgbin_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size), bin, errors;
  size_t count = 0;
  if (!compile_message_source(text, "fuzz", 1750, 75000, &bin, &count, &errors)) {
    if (errors.empty()) abort();
    return 0;
  }
  if (count > 1748 || bin.size() > 74998) abort();
  size_t zeros = 0;
  for (char c : bin) zeros += c == 0;
  if (zeros != count) abort();
  return 0;
}
