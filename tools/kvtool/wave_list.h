// The listing of kvtool sound wav: a wave's chunks, format and levels, one
// item a line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Appends the listing of the file's bytes to out; false with the reason in
// error when the bytes are no wave that can be listed (what was listed
// before the fault stays in out).
bool list_wave(const uint8_t *bytes, size_t size, std::string *out, std::string *error);
