// The log as the program's lines: "error.out" read back with every
// "last line repeated N times" written in place of repeats turned back into
// the N repeats of the line before it, so a test looks for lines, not for
// the log's way of keeping its size down.
#pragma once
#include <string>
#include <vector>

// The whole log ("error.out" of the working folder unless named), empty
// when it is missing.
std::string read_log_file(const std::string &name = "error.out");
// The same, one line an entry, without the newlines.
std::vector<std::string> read_log_lines(const std::string &name = "error.out");
