// KORVANE_NET over arbitrary bytes: read as the link reads it, and the link
// opened with it on the in-memory back end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/link.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.c_str();   // up to the first zero, as the environment holds it
  Link_Config config;
  char error[128];
  if (parse_net_config(text.c_str(), &config, error, sizeof error)) {
    if (config.Local < 0 || config.Local >= config.Nof_Entry || config.Nof_Entry > MAX_LINK_ENTRIES) abort();
  } else if (error[0] == 0 || strlen(error) >= sizeof error) {
    abort();
  }
  use_memory_link(1);
  open_link_from(text.c_str());
  if (Link_Open) close_link();
  use_memory_link(0);
  reset_protocol_state();
  return 0;
}
