// Little-endian stream helpers: byte by byte, so the host's byte order and
// structure layout never matter.
#include "core/lefile.h"

namespace {

// Reads n bytes into v (lowest first); -1 when the stream ends first.
i32 read_bytes(FILE *stream, int n, u32 *v) {
  u32 value = 0;
  for (int i = 0; i < n; i++) {
    int c = fgetc(stream);
    // Leaves *v unwritten, so a caller must test the result before using its own u32. Bytes
    // already taken from the stream are not put back.
    if (c == EOF) return -1;
    // Widened to u32 before the shift, so a top byte of 0x80 or more never lands in the sign bit
    // of an int. Bytes 34 12 give 0x34 | 0x1200 = 0x1234.
    value |= static_cast<u32>(c & 0xFF) << (8 * i);
  }
  *v = value;
  return 0;
}

// Stops at the first byte refused; the ones before it stay written.
i32 write_bytes(FILE *stream, int n, u32 v) {
  for (int i = 0; i < n; i++)
    if (fputc(static_cast<int>((v >> (8 * i)) & 0xFF), stream) == EOF) return -1;
  return 0;
}

}  // namespace

i32 read_le_i8(FILE *stream, i8 *destination) {
  u32 v;
  if (read_bytes(stream, 1, &v) != 0) return -1;
  *destination = static_cast<i8>(v);
  return 0;
}

i32 read_le_u8(FILE *stream, u8 *destination) {
  u32 v;
  if (read_bytes(stream, 1, &v) != 0) return -1;
  *destination = static_cast<u8>(v);
  return 0;
}

// The cast reinterprets the low 16 bits as signed: bytes FE FF give 0xFFFE, stored as -2.
i32 read_le_i16(FILE *stream, i16 *destination) {
  u32 v;
  if (read_bytes(stream, 2, &v) != 0) return -1;
  *destination = static_cast<i16>(v);
  return 0;
}

i32 read_le_u16(FILE *stream, u16 *destination) {
  u32 v;
  if (read_bytes(stream, 2, &v) != 0) return -1;
  *destination = static_cast<u16>(v);
  return 0;
}

i32 read_le_i32(FILE *stream, i32 *destination) {
  u32 v;
  if (read_bytes(stream, 4, &v) != 0) return -1;
  *destination = static_cast<i32>(v);
  return 0;
}

i32 read_le_u32(FILE *stream, u32 *destination) {
  u32 v;
  if (read_bytes(stream, 4, &v) != 0) return -1;
  *destination = v;
  return 0;
}

// Signed values pass through the unsigned type of their own width, so -2 as i16 becomes 0xFFFE and
// goes out as FE FF.
i32 write_le_i8(FILE *stream, i8 value) { return write_bytes(stream, 1, static_cast<u8>(value)); }
i32 write_le_u8(FILE *stream, u8 value) { return write_bytes(stream, 1, value); }
i32 write_le_i16(FILE *stream, i16 value) { return write_bytes(stream, 2, static_cast<u16>(value)); }
i32 write_le_u16(FILE *stream, u16 value) { return write_bytes(stream, 2, value); }
i32 write_le_i32(FILE *stream, i32 value) { return write_bytes(stream, 4, static_cast<u32>(value)); }
i32 write_le_u32(FILE *stream, u32 value) { return write_bytes(stream, 4, value); }
