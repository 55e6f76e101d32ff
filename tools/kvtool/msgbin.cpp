// kvtool msgbin SOURCE OUT.BIN MAX_MESSAGES BUFFER_BYTES
// Compiles a numbered message source (UTF-8) into a language file (the
// format is in msgbin_source.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvtool.h"
#include "msgbin_source.h"
#include "tool_support.h"

namespace {

// Four mebibytes, 4,194,304 bytes, is the size limit handed to read_source.
constexpr size_t Max_Source_Bytes = 4u << 20;

// A whole decimal number from 2 to max, or -1.
long limit_of(const char *text, long max) {
  // errno is cleared first because strtol reports overflow only by setting it. The end pointer
  // refuses empty text and trailing characters, so "12x" gives -1.
  char *end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  return end != text && *end == 0 && errno == 0 && v >= 2 && v <= max ? v : -1;
}

// Exit status 2 means a bad command line or bad limits, 1 a failure while reading, compiling or
// writing.
int msgbin_main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: kvtool msgbin SOURCE OUT.BIN MAX_MESSAGES BUFFER_BYTES\n");
    return 2;
  }
  const char *source = argv[1], *out_name = argv[2];
  long max_messages = limit_of(argv[3], 100000), buffer_bytes = limit_of(argv[4], 16L << 20);
  if (max_messages < 0 || buffer_bytes < 0) {
    fprintf(stderr, "msgbin: bad limits %s %s (2 to 100000 messages, 2 to 16777216 bytes)\n", argv[3], argv[4]);
    return 2;
  }
  std::string text, bin, errors;
  if (!read_source(source, "msgbin", Max_Source_Bytes, &text)) return 1;
  size_t count = 0;
  // Compiling comes before the output is opened, so a refused source leaves an existing OUT.BIN as
  // it was.
  if (!compile_message_source(text, source, max_messages, buffer_bytes, &bin, &count, &errors)) {
    fputs(errors.c_str(), stderr);
    return 1;
  }
  FILE *out = fopen(out_name, "wb");
  if (!out || fwrite(bin.data(), 1, bin.size(), out) != bin.size()) {
    fprintf(stderr, "msgbin: cannot write %s\n", out_name);
    if (out) fclose(out);
    return 1;
  }
  // Buffered bytes may reach the disk only at the close, so a full disk can first show here.
  if (fclose(out) != 0) {
    fprintf(stderr, "msgbin: cannot write %s\n", out_name);
    return 1;
  }
  printf("messages %zu\nbytes %zu\n", count, bin.size());
  return 0;
}

KvtoolCommand cmd("msgbin", "SOURCE OUT.BIN MAX_MESSAGES BUFFER_BYTES", msgbin_main);

}  // namespace
