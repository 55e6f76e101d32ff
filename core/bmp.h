// ".bmp" files: the 24-bit reader and writer of the game's pictures, the
// header readers and writers, and a general reader for every depth, colour
// icons, pointers and bitmap arrays.
#pragma once
#include <cstdio>
#include "core/types.h"

// File header, 14 bytes in the file.
struct Bmp_File_Header {
  u16 Type;            // "BM" = 0x4D42
  u32 File_Size;
  u16 Hotspot_X;
  u16 Hotspot_Y;
  u32 Pixel_Offset;    // where the rows start, from the file's start
};

// Info header, up to 64 bytes in the file (a size of 12 or less is the old
// core header, with 16-bit width and height).
struct Bmp_Info_Header {
  u32 Size;
  i32 Width;
  i32 Height;          // negative: rows stored top row first
  u16 Planes;
  u16 Bits;
  u32 Compression;
  u32 Image_Size;
  i32 X_Resolution;
  i32 Y_Resolution;
  u32 Colors_Used;
  u32 Colors_Important;
  u16 Units;
  u16 Reserved;
  u16 Recording;
  u16 Rendering;
  u32 Size1;
  u32 Size2;
  u32 Color_Encoding;
  u32 Identifier;
};

// Bitmap-array header, 14 bytes in the file.
struct Bmp_Array_Header {
  u16 Type;            // "BA"
  u32 Size;
  u32 Next_Offset;     // of the next array header, 0 for the last
  u16 Screen_Width;
  u16 Screen_Height;
};

enum {
  BMP_TYPE_BM = 0x4D42,
  BMP_TYPE_BA = 0x4142,
  BMP_TYPE_CI = 0x4943,
  BMP_TYPE_CP = 0x5043,
  BMP_TYPE_IC = 0x4349,
  BMP_TYPE_PT = 0x5450,
  BMP_MAX_WIDTH = 2048,         // one row fills the 6,144-byte row buffer
  BMP_FILE_HEADER_SIZE = 14,
  BMP_INFO_HEADER_SIZE = 40,
};

// Results of the general reader besides 0, -1 and a failed seek's result.
enum {
  BMP_ERR_TYPE = 1000,          // wrong type in a file or array header
  BMP_ERR_HEADER = 1001,        // header values refused, or image and mask sizes differ
  BMP_ERR_FORMAT = 1002,        // planes, bits per pixel or compression not supported
  BMP_ERR_COLOR_TABLE = 1003,   // no memory for the colour table
  BMP_ERR_PIXELS = 1004,        // no memory for pixels or masks
  BMP_ERR_ARRAY = 1005,         // no memory for the tables of a bitmap array
  BMP_ERR_ARRAY_TYPE = 1006,    // an image of an unknown type in a bitmap array
};
// The general reader refuses (1001) pictures of more pixels than this.
constexpr i64 BMP_GENERAL_MAX_PIXELS = 4096 * 4096;

// Reads name (its extension replaced by ".bmp") as a 24-bit picture. Mode 0:
// a new image, result its number; mode 1: over image `image`, of the same
// size, result `image`; mode 2: into buffer, which has room for
// buffer_pixels pixels (a larger picture is refused), result 0. -1 on any
// failure, after the message.
i32 read_bmp_file(const char *name, i32 mode, i32 image, u16 *buffer, i64 buffer_pixels);
// Why the last read_bmp_file refused a file it opened, in words; null when
// it did not refuse one (read, or not opened).
extern const char *Bmp_Refusal;
i32 read_bmp_as_new_image(const char *name);
i32 reread_bmp_image(i32 image, const char *name);
i32 read_bmp_into_buffer(u16 *buffer, i64 buffer_pixels, const char *name);
// Writes height rows of width pixels (top row first) as a 24-bit ".bmp";
// 1 when the whole file was written, else 0.
i32 write_bmp_file(const char *name, i32 width, i32 height, const u16 *pixels);

i32 bmp_read_file_header(FILE *stream, Bmp_File_Header *record);
i32 bmp_read_array_header(FILE *stream, Bmp_Array_Header *record);
i32 bmp_read_info_header(FILE *stream, Bmp_Info_Header *record);
i32 bmp_write_file_header(FILE *stream, const Bmp_File_Header *record);
i32 bmp_write_info_header(FILE *stream, const Bmp_Info_Header *record);

// The general reader. Pixels are 3 bytes (blue, green, red), masks 1 byte
// (0 or 1) a pixel, rows top first, in memory from malloc that the caller
// frees with free().
i32 bmp_read_rgb(FILE *stream, u8 *entry, i32 entry_size);
i32 bmp_read_color_table(FILE *stream, u8 *table, i32 count, i32 entry_size);
// color_table holds 2^bits entries of 3 bytes for bits 1, 4, 8 and 16.
i32 bmp_read_bits(FILE *stream, u8 *pixels, i32 width, i32 height, i32 bits, const u8 *color_table);
i32 bmp_read_mask_bits(FILE *stream, u8 *mask, i32 width, i32 height);
void bmp_flip_rgb_rows(u8 *pixels, i32 width, i32 height);
void bmp_flip_mask_rows(u8 *mask, i32 width, i32 height);
i32 bmp_read_single_image(FILE *stream, u8 **pixels, i32 *width, i32 *height);
i32 bmp_read_icon_mask(FILE *stream, u8 **first_mask, u8 **second_mask, i32 *width, i32 *height);
i32 bmp_read_icon(FILE *stream, u8 **pixels, u8 **first_mask, u8 **second_mask, i32 *width, i32 *height);
// Entries of an image without colour part have null pixels, entries of a
// plain bitmap null masks.
i32 bmp_read_bitmap_array(FILE *stream, u8 ***pixels, u8 ***first_masks, u8 ***second_masks, i32 **widths,
                          i32 **heights, i32 *count);
