// Values read and written least significant byte first. Readers return 0,
// or -1 when the stream ends before the value is complete (the destination
// is then left as it was); writers return 0, or -1 as soon as a byte cannot
// be written.
#pragma once
#include <cstdio>
#include "core/types.h"

i32 read_le_i8(FILE *stream, i8 *destination);
i32 read_le_u8(FILE *stream, u8 *destination);
i32 read_le_i16(FILE *stream, i16 *destination);
i32 read_le_u16(FILE *stream, u16 *destination);
i32 read_le_i32(FILE *stream, i32 *destination);
i32 read_le_u32(FILE *stream, u32 *destination);

i32 write_le_i8(FILE *stream, i8 value);
i32 write_le_u8(FILE *stream, u8 value);
i32 write_le_i16(FILE *stream, i16 value);
i32 write_le_u16(FILE *stream, u16 value);
i32 write_le_i32(FILE *stream, i32 value);
i32 write_le_u32(FILE *stream, u32 value);

// The same over bytes in memory (packed records and packets): p must hold
// the value's bytes.
inline u16 get_le_u16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 get_le_u32(const u8 *p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
inline i16 get_le_i16(const u8 *p) { return static_cast<i16>(get_le_u16(p)); }
inline i32 get_le_i32(const u8 *p) { return static_cast<i32>(get_le_u32(p)); }
inline void put_le_u16(u8 *p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void put_le_u32(u8 *p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}
inline void put_le_i16(u8 *p, i16 v) { put_le_u16(p, static_cast<u16>(v)); }
inline void put_le_i32(u8 *p, i32 v) { put_le_u32(p, static_cast<u32>(v)); }
