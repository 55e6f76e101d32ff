// Scripted-input lines: any bytes parse to an event, nothing, or an error.
#include "host/host_util.h"

#include <cstdint>
#include <cstring>
#include <string>

// Splits the input at newlines, parses each piece as one script line, and traps when an accepted
// event carries an empty or unterminated text or a key outside 1 to 254.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  size_t start = 0;
  // The <= gives empty input one empty line; "a\n" yields "a", then "".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    HostScriptEvent ev;
    char error[64];
    int r = host_script_parse_line(line.c_str(), &ev, error, sizeof error);
    if (r == 1 && (ev.kind == HOST_SCRIPT_TEXT || ev.kind == HOST_SCRIPT_SHOT || ev.kind == HOST_SCRIPT_WAIT) &&
        (std::strlen(ev.text) >= sizeof ev.text || !ev.text[0]))
      __builtin_trap();
    if (r == 1 && (ev.kind == HOST_SCRIPT_KEY_DOWN || ev.kind == HOST_SCRIPT_KEY_UP) && (ev.a < 1 || ev.a > 254))
      __builtin_trap();
    start = end + 1;
  }
  return 0;
}
