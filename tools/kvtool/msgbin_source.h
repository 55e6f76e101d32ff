// The numbered message sources (data/text/*.txt) compiled into language
// files (kvtool msgbin). Source lines: "NUMBER TEXT" (one blank or tab after
// the number; the rest of the line is the text, UTF-8, kept as written).
// Blank lines and lines starting with '#' are ignored. Numbers must rise
// from line to line.
#pragma once
#include <cstddef>
#include <string>

// The file's bytes: the messages in number order as zero-terminated strings
// in code page 437, missing numbers as empty strings, within the limits the
// game's loader accepts for a table of max_messages entries and a
// buffer_bytes buffer. False with the faults, one a line ("NAME:LINE: ..."),
// in errors.
bool compile_message_source(const std::string &text, const char *name, long max_messages, long buffer_bytes,
                            std::string *bin, size_t *count, std::string *errors);
