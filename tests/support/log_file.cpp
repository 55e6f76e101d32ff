#include "support/log_file.h"

#include <cstdio>
#include <sstream>

#include "graphics/messages.h"
#include "support/scratch_dir.h"

namespace {
// N when the line is the log's note of N repeats of the line before it.
long repeats_of(const std::string &line) {
  long n = 0;
  int used = 0;
  if (std::sscanf(line.c_str(), "last line repeated %ld times%n", &n, &used) == 1 &&
      used == static_cast<int>(line.size()) && n > 0)
    return n;
  return 0;
}
}  // namespace

std::vector<std::string> read_log_lines(const std::string &name) {
  // This program's repeats not yet counted in the file.
  flush_log_file();
  std::vector<std::string> lines;
  std::istringstream in(read_text(name));
  for (std::string line; std::getline(in, line);) {
    long n = lines.empty() ? 0 : repeats_of(line);
    if (n == 0) {
      lines.push_back(line);
      continue;
    }
    const std::string last = lines.back();
    for (long k = 0; k < n; k++) lines.push_back(last);
  }
  return lines;
}

std::string read_log_file(const std::string &name) {
  const std::vector<std::string> lines = read_log_lines(name);
  const std::string raw = read_text(name);
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  // A last line still being written has no newline yet.
  if (!raw.empty() && raw.back() != '\n' && !text.empty()) text.pop_back();
  return text;
}
