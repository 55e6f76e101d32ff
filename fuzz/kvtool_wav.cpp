// kvtool's wave lister (kvtool sound wav) over any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wave_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text, error;
  if (!list_wave(data, size, &text, &error) && error.empty()) abort();
  return 0;
}
