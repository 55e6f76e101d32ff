// ".bmp" files. The game's own reader takes plain 24-bit pictures into
// 16-bit pixels; the general reader takes every depth, icons, pointers and
// bitmap arrays into 24-bit pixels and masks. Every size read from a file is
// checked in 64 bits before it is used.
#include "core/bmp.h"

#include <cstdlib>
#include <cstring>

#include "core/datafile.h"
#include "core/lefile.h"
#include "core/strings.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "platform/display.h"

namespace {

// Room for 2048 pixels of 3 bytes. As a multiple of 3 it also lets the writer fill the buffer
// exactly at the end of a pixel.
constexpr i32 ROW_BUFFER_SIZE = 6144;
constexpr size_t READ_NAME_SIZE = 256;    // 255 characters with the extension
constexpr size_t WRITE_NAME_SIZE = 52;    // 51 characters with the extension
// Shared by read_rows and write_bmp_file. Neither keeps anything in it between calls, but two of
// them must not run at the same time.
u8 Row_Buffer[ROW_BUFFER_SIZE];

// Copies name into out with its extension set to ".bmp"; 0 when the result
// would not fit.
i32 bmp_file_name(const char *name, char *out, size_t size) {
  // The name is cut at its first dot; trailing spaces are dropped only when it has no dot. For a
  // size of 256 the stem may have 251 characters, as the extension and the closing zero take the
  // other 5.
  size_t stem = strcspn(name, ".");
  if (name[stem] == 0)
    while (stem > 0 && name[stem - 1] == ' ') stem--;
  if (stem + 4 >= size) return 0;
  memcpy(out, name, stem);
  memcpy(out + stem, ".bmp", 5);
  return 1;
}

inline u16 pack_pixel(u8 blue, u8 green, u8 red) {
  return static_cast<u16>(((red >> 3) << Red_Shift) | ((green >> 3) << Green_Shift) | ((blue >> 3) << Blue_Shift));
}

// Spreads 0 to 31 over 0 to 255, so 31 gives 255 and 16 gives 131. The top 5 bits of the result
// are the old value again, so a picture written and read back with the same shifts keeps its
// colours.
inline u8 widen(u16 pixel, i32 shift) { return static_cast<u8>(((pixel >> shift) & 31) * 255 / 31); }

// Bytes of one stored row of width pixels at bits a pixel (multiple of 4).
inline i64 row_bytes(i64 width, i64 bits) { return (width * bits + 31) / 32 * 4; }

inline i64 magnitude(i32 v) { return v < 0 ? -static_cast<i64>(v) : v; }

// The image's name: the file name without path and extension.
void name_image(Image *img, const char *file) {
  char short_name[READ_NAME_SIZE];
  snprintf(short_name, sizeof short_name, "%s", file);
  strip_path(short_name);
  cut_extension(short_name);
  // A name that does not fit with its closing zero leaves the image nameless. The caller gets no
  // result from here, so the load itself still succeeds.
  if (strlen(short_name) >= sizeof img->Name) {
    img->Name[0] = 0;
    status_line_message("Image name too long '%s'", short_name);
    return;
  }
  memcpy(img->Name, short_name, strlen(short_name) + 1);
}

// Reads height rows of width 24-bit pixels into dest, top row first.
i32 read_rows(FILE *f, u16 *dest, i32 width, i64 height, bool top_first) {
  // 3 x width plus width is a multiple of 4, so the padding is width % 4: 5 pixels take 15 + 1 =
  // 16 bytes. The stride must not exceed the row buffer, or rows_per_read would be 0 and the loop
  // would never advance.
  i32 stride = width * 3 + width % 4;
  i64 rows_per_read = ROW_BUFFER_SIZE / stride;
  i64 row = 0;
  while (row < height) {
    // At 100 pixels a row, 20 rows of 300 bytes fit in one read, so a height of 50 is read as 20,
    // 20 and 10 rows.
    i64 n = height - row < rows_per_read ? height - row : rows_per_read;
    size_t want = static_cast<size_t>(n * stride);
    size_t got = fread(Row_Buffer, 1, want, f);
    // The last row must have its padding too. Rows converted by earlier reads stay in dest when
    // this fails.
    if (got != want) {
      status_error_message("BMP %ld", static_cast<long>(got));
      return -1;
    }
    for (i64 k = 0; k < n; k++, row++) {
      // Without top_first the file begins with the bottom row: at a height of 50, stored row 0
      // goes to y = 49.
      i64 y = top_first ? row : height - 1 - row;
      const u8 *src = Row_Buffer + k * stride;
      u16 *out = dest + y * width;
      for (i32 x = 0; x < width; x++, src += 3) out[x] = pack_pixel(src[0], src[1], src[2]);
    }
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------------ headers

i32 bmp_read_file_header(FILE *stream, Bmp_File_Header *record) {
  // The fields go into a copy that replaces the record only after the last one was read, so a
  // short file leaves the caller's record as it was.
  Bmp_File_Header h = *record;
  i32 r;
  if ((r = read_le_u16(stream, &h.Type)) != 0) return r;
  if ((r = read_le_u32(stream, &h.File_Size)) != 0) return r;
  if ((r = read_le_u16(stream, &h.Hotspot_X)) != 0) return r;
  if ((r = read_le_u16(stream, &h.Hotspot_Y)) != 0) return r;
  if ((r = read_le_u32(stream, &h.Pixel_Offset)) != 0) return r;
  *record = h;
  return 0;
}

i32 bmp_read_array_header(FILE *stream, Bmp_Array_Header *record) {
  // Filled through a copy, as in bmp_read_file_header. The stream ends up 14 bytes further on,
  // where bmp_read_bitmap_array expects the type of the picture itself.
  Bmp_Array_Header h = *record;
  i32 r;
  if ((r = read_le_u16(stream, &h.Type)) != 0) return r;
  if ((r = read_le_u32(stream, &h.Size)) != 0) return r;
  if ((r = read_le_u32(stream, &h.Next_Offset)) != 0) return r;
  if ((r = read_le_u16(stream, &h.Screen_Width)) != 0) return r;
  if ((r = read_le_u16(stream, &h.Screen_Height)) != 0) return r;
  *record = h;
  return 0;
}

i32 bmp_read_info_header(FILE *stream, Bmp_Info_Header *record) {
  // This record is filled in place, so a failed read leaves it partly set. Clearing it first gives
  // 0 to the fields that the declared size does not reach, and the readers' checks on compression,
  // recording and colour encoding accept 0.
  memset(record, 0, sizeof *record);
  Bmp_Info_Header &h = *record;
  i32 r;
  if ((r = read_le_u32(stream, &h.Size)) != 0) return r;
  u32 done = 4;
  // Short headers hold unsigned 16-bit sizes, so their height cannot be negative and their rows
  // always count as bottom first. Longer ones hold signed 32-bit sizes.
  if (h.Size <= 12) {
    u16 w = 0, ht = 0;
    if ((r = read_le_u16(stream, &w)) != 0) return r;
    if ((r = read_le_u16(stream, &ht)) != 0) return r;
    h.Width = w;
    h.Height = ht;
    done += 4;
  } else {
    if ((r = read_le_i32(stream, &h.Width)) != 0) return r;
    if ((r = read_le_i32(stream, &h.Height)) != 0) return r;
    done += 8;
  }
  // The remaining fields only as far as the declared size reaches.
#define FIELD(reader, field, bytes)                                 \
  if (done < h.Size) {                                              \
    if ((r = reader(stream, &h.field)) != 0) return r;              \
    done += bytes;                                                  \
  }
  // done counts the header bytes used so far, the size field included. A size of 12 ends after
  // Bits, 40 after Colors_Important and 64 after Identifier. What a longer header holds beyond
  // that is skipped, which puts the stream behind the header, where the colour table is read.
  FIELD(read_le_u16, Planes, 2)
  FIELD(read_le_u16, Bits, 2)
  FIELD(read_le_u32, Compression, 4)
  FIELD(read_le_u32, Image_Size, 4)
  FIELD(read_le_i32, X_Resolution, 4)
  FIELD(read_le_i32, Y_Resolution, 4)
  FIELD(read_le_u32, Colors_Used, 4)
  FIELD(read_le_u32, Colors_Important, 4)
  FIELD(read_le_u16, Units, 2)
  FIELD(read_le_u16, Reserved, 2)
  FIELD(read_le_u16, Recording, 2)
  FIELD(read_le_u16, Rendering, 2)
  FIELD(read_le_u32, Size1, 4)
  FIELD(read_le_u32, Size2, 4)
  FIELD(read_le_u32, Color_Encoding, 4)
  FIELD(read_le_u32, Identifier, 4)
#undef FIELD
  if (h.Size > done && fseek(stream, static_cast<long>(h.Size - done), SEEK_CUR) != 0) return -1;
  return 0;
}

i32 bmp_write_file_header(FILE *stream, const Bmp_File_Header *record) {
  i32 r;
  if ((r = write_le_u16(stream, record->Type)) != 0) return r;
  if ((r = write_le_u32(stream, record->File_Size)) != 0) return r;
  if ((r = write_le_u16(stream, record->Hotspot_X)) != 0) return r;
  if ((r = write_le_u16(stream, record->Hotspot_Y)) != 0) return r;
  return write_le_u32(stream, record->Pixel_Offset);
}

// Mirrors bmp_read_info_header: Size decides which fields go out, so it must be set before the
// call. A field is written whole if it begins inside that size.
i32 bmp_write_info_header(FILE *stream, const Bmp_Info_Header *record) {
  const Bmp_Info_Header &h = *record;
  i32 r;
  if ((r = write_le_u32(stream, h.Size)) != 0) return r;
  u32 done = 4;
  if (h.Size <= 12) {
    // The reader takes width and height whatever the size, but here each is written only if it
    // begins inside it: a size of 6 gives the width alone.
    if (done < h.Size) {
      if ((r = write_le_u16(stream, static_cast<u16>(h.Width))) != 0) return r;
      done += 2;
    }
    if (done < h.Size) {
      if ((r = write_le_u16(stream, static_cast<u16>(h.Height))) != 0) return r;
      done += 2;
    }
  } else {
    if ((r = write_le_i32(stream, h.Width)) != 0) return r;
    if ((r = write_le_i32(stream, h.Height)) != 0) return r;
    done += 8;
  }
#define FIELD(writer, field, bytes)                                 \
  if (done < h.Size) {                                              \
    if ((r = writer(stream, h.field)) != 0) return r;               \
    done += bytes;                                                  \
  }
  FIELD(write_le_u16, Planes, 2)
  FIELD(write_le_u16, Bits, 2)
  FIELD(write_le_u32, Compression, 4)
  FIELD(write_le_u32, Image_Size, 4)
  FIELD(write_le_i32, X_Resolution, 4)
  FIELD(write_le_i32, Y_Resolution, 4)
  FIELD(write_le_u32, Colors_Used, 4)
  FIELD(write_le_u32, Colors_Important, 4)
  FIELD(write_le_u16, Units, 2)
  FIELD(write_le_u16, Reserved, 2)
  FIELD(write_le_u16, Recording, 2)
  FIELD(write_le_u16, Rendering, 2)
  FIELD(write_le_u32, Size1, 4)
  FIELD(write_le_u32, Size2, 4)
  FIELD(write_le_u32, Color_Encoding, 4)
  FIELD(write_le_u32, Identifier, 4)
#undef FIELD
  if (h.Size > done && fseek(stream, static_cast<long>(h.Size - done), SEEK_CUR) != 0) return -1;
  return 0;
}

// ------------------------------------------------------------ game reader

const char *Bmp_Refusal = nullptr;

// Mode 0 adds a new image and returns its index, mode 1 overwrites the pixels of an existing image
// and returns that index, and mode 2 fills the caller's buffer and returns 0. Every failure
// returns -1. Bmp_Refusal is then set for some causes and stays null for others, such as a file
// that cannot be opened, so callers must expect null.
i32 read_bmp_file(const char *name, i32 mode, i32 image, u16 *buffer, i64 buffer_pixels) {
  Bmp_Refusal = nullptr;
  char file[READ_NAME_SIZE];
  if (!bmp_file_name(name, file, sizeof file)) {
    debug_log("ERR cant load '%s'", name);
    return -1;
  }
  FILE *f = open_data_file(file, "rb");
  if (!f) {
    debug_log("ERR cant load '%s'", file);
    return -1;
  }
  // The variables used across the jumps are declared before the first goto, because C++ forbids
  // jumping past an initialisation into its scope. result stays -1 until the picture is complete.
  i32 result = -1;
  u16 type = 0;
  Bmp_File_Header fh{};
  Bmp_Info_Header ih{};
  i32 r;
  i32 width = 0;
  i64 height = 0;
  bool top_first = false;
  u16 *dest = nullptr;
  // The pool level to go back to if a new image fails after its first allocation.
  i32 pool_before = Pixel_Pool_Used;
  bool took_pool = false;

  if (read_le_u16(f, &type) != 0) {
    Bmp_Refusal = "the file is empty";
    status_error_message("Error getting file type '%s'", file);
    goto done;
  }
  // The type is tested before the rest of the header is read, so a short file of another kind is
  // refused for its type and not for its length. The rewind lets bmp_read_file_header read the
  // type once more.
  if (type != BMP_TYPE_BM) {
    Bmp_Refusal = "it is not a BMP picture";
    status_error_message("BMP type %ld not supported...", static_cast<long>(type));
    goto done;
  }
  rewind(f);
  if ((r = bmp_read_file_header(f, &fh)) != 0) {
    Bmp_Refusal = "the file ends inside its file header";
    status_error_message("BMP %ld", static_cast<long>(r));
    goto done;
  }
  if (fh.Type != BMP_TYPE_BM) {
    Bmp_Refusal = "it is not a BMP picture";
    status_error_message("BMP not right type %ld", static_cast<long>(fh.Type));
    goto done;
  }
  if ((r = bmp_read_info_header(f, &ih)) != 0) {
    Bmp_Refusal = "the file ends inside its picture header";
    status_error_message("BMP %ld", static_cast<long>(r));
    goto done;
  }
  // The width limit is what lets read_rows fit a stored row into Row_Buffer. A negative height
  // passes, since its sign only tells the row order.
  if (ih.Planes > 1 || ih.Bits != 24 || ih.Compression != 0 || ih.Recording != 0 || ih.Color_Encoding != 0 ||
      ih.Width < 1 || ih.Width > BMP_MAX_WIDTH || ih.Height == 0) {
    Bmp_Refusal = "it is not an uncompressed 24-bit picture 1 to 2048 pixels wide";
    status_error_message("'%s' BMP 1002: %ld %ld %ld %ld %ld %ld %ld", file, static_cast<long>(ih.Planes),
                         static_cast<long>(ih.Bits), static_cast<long>(ih.Compression),
                         static_cast<long>(ih.Recording), static_cast<long>(ih.Color_Encoding),
                         static_cast<long>(ih.Width), static_cast<long>(ih.Height));
    goto done;
  }
  width = ih.Width;
  top_first = ih.Height < 0;
  height = magnitude(ih.Height);   // 2^31 for a height of -2^31: kept in 64 bits
  if ((r = fseek(f, static_cast<long>(fh.Pixel_Offset), SEEK_SET)) != 0) {
    Bmp_Refusal = "its pixels start outside the file";
    status_error_message("BMP %ld", static_cast<long>(r));
    goto done;
  }

  // The new pixels go into the memory the image already has, so the slot must be in use and both
  // sizes must match. All this is settled before the first pixel is overwritten.
  if (mode == 1) {
    if (image < 0 || image >= Nof_Img || !Image_Table[image].Bmp) {
      debug_log("ERR cant load '%s'", file);
      goto done;
    }
    if (Image_Table[image].Width != width || Image_Table[image].Height != height) {
      Bmp_Refusal = "its size differs from the image it replaces";
      status_error_message("Trying to reload a bmp of different size '%s'", file);
      goto done;
    }
  } else if (mode != 0 && mode != 2) {
    goto done;
  }
  // With both sides limited, width x height stays small enough for the casts to i32 below. Mode 2
  // has no height limit of its own, as buffer_pixels bounds it.
  if (mode == 0 || mode == 1) {
    if (height > BMP_MAX_WIDTH) {
      Bmp_Refusal = "it is more than 2048 pixels high";
      debug_log("ERR file too big '%s'", file);
      goto done;
    }
  }
  if (mode == 0) {
    // This slot lies just past the counted images. The count goes up only after the last row was
    // read, so a failed load does not change the number of images.
    Image *img = &Image_Table[Nof_Img];
    img->Width = width;
    img->Height = static_cast<i32>(height);
    took_pool = true;
    img->Lines = alloc_image_lines(static_cast<i32>(height));
    img->Bmp = img->Lines ? alloc_image_pixels(static_cast<i32>(width * height)) : nullptr;
    if (!img->Lines || !img->Bmp) {
      Bmp_Refusal = "the image memory is full";
      debug_log("ERR not enough memory '%s'", file);
      goto done;
    }
    dest = img->Bmp;
  } else if (mode == 1) {
    dest = Image_Table[image].Bmp;
  } else {
    // height is 64 bits wide, so the product cannot wrap round and pass the test by accident.
    if (!buffer || width * height > buffer_pixels) {
      debug_log("ERR file too big '%s'", file);
      goto done;
    }
    dest = buffer;
  }

  if (read_rows(f, dest, width, height, top_first) != 0) {
    Bmp_Refusal = "the file ends before its last row of pixels";
    goto done;
  }

  if (mode == 0) {
    // The index is kept because the count may move on before build_image_lines needs it. The count
    // stops at MAX_IMAGES - 1, and from then on each new image goes into that same slot.
    i32 n = Nof_Img;
    name_image(&Image_Table[n], file);
    if (Nof_Img < MAX_IMAGES - 1) Nof_Img++;
    build_image_lines(n);
    result = n;
  } else if (mode == 1) {
    name_image(&Image_Table[image], file);
    result = image;
  } else {
    result = 0;
  }

done:
  // A failed new image gives its pool space back.
  if (result < 0 && took_pool) Pixel_Pool_Used = pool_before;
  fclose(f);
  return result;
}

i32 read_bmp_as_new_image(const char *name) { return read_bmp_file(name, 0, 0, nullptr, 0); }
i32 reread_bmp_image(i32 image, const char *name) { return read_bmp_file(name, 1, image, nullptr, 0); }
// Pixels arrive top row first with no gap between rows. The size of the picture is not handed
// back, so the caller must know the width to find a row.
i32 read_bmp_into_buffer(u16 *buffer, i64 buffer_pixels, const char *name) {
  return read_bmp_file(name, 2, 0, buffer, buffer_pixels);
}

// ------------------------------------------------------------ game writer

i32 write_bmp_file(const char *name, i32 width, i32 height, const u16 *pixels) {
  // Returns 1 for success and 0 for failure, unlike the readers, where a negative result is the
  // failure. pixels must hold width x height values, top row first and without gaps.
  char file[WRITE_NAME_SIZE];
  if (!bmp_file_name(name, file, sizeof file) || width < 1 || height < 1 || !pixels) {
    status_error_message("error 1 writing file '%s'...", name);
    return 0;
  }
  // The two headers take 54 bytes, which is also where the pixels start. A picture of 5 x 2 pixels
  // makes 54 + 2 x 16 = 86 bytes. The sum is made in 64 bits because the header field has only 32.
  i64 stride = static_cast<i64>(width) * 3 + width % 4;
  i64 file_size = 54 + stride * height;
  if (file_size > 0xFFFFFFFFLL) {
    status_error_message("error 1 writing file '%s'...", file);
    return 0;
  }
  FILE *f = open_data_file(file, "wb");
  if (!f) {
    status_error_message("error 1 writing file '%s'...", file);
    return 0;
  }
  Bmp_File_Header fh{BMP_TYPE_BM, static_cast<u32>(file_size), 0, 0, 54};
  Bmp_Info_Header ih{};
  ih.Size = BMP_INFO_HEADER_SIZE;
  ih.Width = width;
  ih.Height = height;
  ih.Planes = 1;
  ih.Bits = 24;
  ih.X_Resolution = 10076;
  ih.Y_Resolution = 10076;
  i32 r;
  if ((r = bmp_write_file_header(f, &fh)) != 0) {
    status_error_message("error 2 [%ld] writing file '%s'", static_cast<long>(r), file);
    fclose(f);
    return 0;
  }
  if ((r = bmp_write_info_header(f, &ih)) != 0) {
    status_error_message("error 3 [%ld] writing file '%s'", static_cast<long>(r), file);
    fclose(f);
    return 0;
  }
  // The height in the header is positive, which means bottom row first, so the rows go out from
  // the last to the first.
  for (i64 y = height - 1; y >= 0; y--) {
    const u16 *row = pixels + y * width;
    i32 bad = 0;
    // Pixels go out through the row buffer in whole chunks of 3 bytes.
    i32 used = 0;
    // The test for a full buffer comes once per 3 bytes, which is enough because the buffer size
    // is a multiple of 3. A row of 3000 pixels goes out as 2048 and then 952, so the buffer does
    // not limit the width.
    for (i32 x = 0; x < width; x++) {
      Row_Buffer[used++] = widen(row[x], Blue_Shift);
      Row_Buffer[used++] = widen(row[x], Green_Shift);
      Row_Buffer[used++] = widen(row[x], Red_Shift);
      if (used == ROW_BUFFER_SIZE || x == width - 1) {
        if (fwrite(Row_Buffer, 1, used, f) != static_cast<size_t>(used)) bad = -1;
        used = 0;
      }
    }
    // Pads the row to a multiple of 4 bytes: 5 pixels make 15 bytes and need one more. Failures
    // anywhere in the row are gathered in bad and reported once.
    for (i32 k = 0; k < width % 4; k++)
      if (fputc(0, f) == EOF) bad = -1;
    if (bad) {
      status_error_message("error 4 [%ld] writing file '%s'", static_cast<long>(bad), file);
      fclose(f);
      return 0;
    }
  }
  // The last bytes reach the disk only when the file is closed.
  if (fclose(f) != 0) {
    status_error_message("error 4 [%ld] writing file '%s'", -1L, file);
    return 0;
  }
  return 1;
}

// --------------------------------------------------------- general reader

i32 bmp_read_rgb(FILE *stream, u8 *entry, i32 entry_size) {
  // At most three bytes are kept. An entry of 4 bytes has its last one skipped, so the stream
  // stands at the next entry either way.
  for (i32 k = 0; k < entry_size && k < 3; k++) {
    i32 r = read_le_u8(stream, &entry[k]);
    if (r != 0) return r;
  }
  if (entry_size > 3 && fseek(stream, entry_size - 3, SEEK_CUR) != 0) return -1;
  return 0;
}

i32 bmp_read_color_table(FILE *stream, u8 *table, i32 count, i32 entry_size) {
  for (i32 k = 0; k < count; k++) {
    // Entries are packed at 3 bytes in memory whatever they take in the file, so table needs 3 x
    // count bytes.
    i32 r = bmp_read_rgb(stream, table + 3 * k, entry_size);
    if (r != 0) return r;
  }
  return 0;
}

// Rows come out in the order they are stored; turning them over is left to the caller. color_table
// needs 1 << bits entries of 3 bytes, because each index those bits can form is looked up
// directly. At 24 bits it is not used and may be null. Other depths and empty sizes return 0 and
// leave pixels untouched.
i32 bmp_read_bits(FILE *stream, u8 *pixels, i32 width, i32 height, i32 bits, const u8 *color_table) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24) return 0;
  if (width < 1 || height < 1) return 0;
  size_t stride = static_cast<size_t>(row_bytes(width, bits));
  u8 *row = static_cast<u8 *>(malloc(stride));
  if (!row) return BMP_ERR_PIXELS;
  for (i32 y = 0; y < height; y++) {
    // The padding is read along with the row, so the next read starts at the next row.
    if (fread(row, 1, stride, stream) != stride) {
      free(row);
      return -1;
    }
    u8 *out = pixels + static_cast<size_t>(y) * width * 3;
    for (i32 x = 0; x < width; x++, out += 3) {
      const u8 *src;
      // The leftmost pixel sits in the highest bits. At 1 bit, pixel 10 is in byte 1, shifted
      // right by 7 - 2 = 5. At 4 bits, pixel 2 is the high half of byte 1 and pixel 3 the low
      // half.
      switch (bits) {
        case 1: src = color_table + 3 * ((row[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: src = color_table + 3 * ((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4); break;
        case 8: src = color_table + 3 * row[x]; break;
        case 16: src = color_table + 3 * ((row[2 * x] << 8) | row[2 * x + 1]); break;
        default: src = row + 3 * x; break;
      }
      out[0] = src[0];
      out[1] = src[1];
      out[2] = src[2];
    }
  }
  free(row);
  return 0;
}

// Gives one byte a pixel, 0 or 1, in stored row order. The stream is left right behind the last
// row, so bmp_read_icon_mask can call this twice to get two masks that follow each other.
i32 bmp_read_mask_bits(FILE *stream, u8 *mask, i32 width, i32 height) {
  if (width < 1 || height < 1) return 0;
  size_t stride = static_cast<size_t>(row_bytes(width, 1));
  u8 *row = static_cast<u8 *>(malloc(stride));
  if (!row) return BMP_ERR_PIXELS;
  for (i32 y = 0; y < height; y++) {
    if (fread(row, 1, stride, stream) != stride) {
      free(row);
      return -1;
    }
    u8 *out = mask + static_cast<size_t>(y) * width;
    for (i32 x = 0; x < width; x++) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  free(row);
  return 0;
}

namespace {

// Swaps rows in place from both ends towards the middle. Of 5 rows, 0 and 4 change places, then 1
// and 3, and row 2 stays. Heights of 0 and 1 change nothing.
void flip_rows(u8 *data, size_t row, i32 height) {
  for (i32 y = 0; y < height / 2; y++) {
    u8 *a = data + static_cast<size_t>(y) * row;
    u8 *b = data + static_cast<size_t>(height - 1 - y) * row;
    for (size_t k = 0; k < row; k++) {
      u8 t = a[k];
      a[k] = b[k];
      b[k] = t;
    }
  }
}

// Pictures the general reader accepts: the byte counts stay far below the
// ranges of size_t and i32.
inline bool size_acceptable(i64 width, i64 height) {
  return width >= 1 && height >= 1 && width * height <= BMP_GENERAL_MAX_PIXELS;
}

// Whether the stream holds bytes up to offset + bytes; the position is kept.
// Rows that cannot be there are refused before any memory is taken for them.
bool stream_holds(FILE *stream, i64 offset, i64 bytes) {
  long here = ftell(stream);
  if (here < 0 || fseek(stream, 0, SEEK_END) != 0) return false;
  long end = ftell(stream);
  if (fseek(stream, here, SEEK_SET) != 0) return false;
  // A range that ends exactly with the file passes: 64 bytes at offset 54 need a file of 118
  // bytes.
  return end >= 0 && offset + bytes <= end;
}

}  // namespace

void bmp_flip_rgb_rows(u8 *pixels, i32 width, i32 height) { flip_rows(pixels, static_cast<size_t>(width) * 3, height); }
void bmp_flip_mask_rows(u8 *mask, i32 width, i32 height) { flip_rows(mask, static_cast<size_t>(width), height); }

// On success the caller owns the pixels, 3 bytes each and top row first, and releases them with
// free. On failure the outputs are not touched. The stream is left behind the headers and colour
// table, not behind the pixels.
i32 bmp_read_single_image(FILE *stream, u8 **pixels, i32 *width, i32 *height) {
  Bmp_File_Header fh{};
  Bmp_Info_Header ih{};
  i32 r;
  if ((r = bmp_read_file_header(stream, &fh)) != 0) return r;
  if (fh.Type != BMP_TYPE_BM && fh.Type != BMP_TYPE_CI && fh.Type != BMP_TYPE_CP) return BMP_ERR_TYPE;
  if ((r = bmp_read_info_header(stream, &ih)) != 0) return r;
  // Two kinds of refusal follow: values outside the accepted header ranges give BMP_ERR_HEADER,
  // while a picture within them that this reader does not decode gives BMP_ERR_FORMAT. Four planes
  // of 4 bits make a depth of 16, pass the first test and fail the second.
  u32 depth = static_cast<u32>(ih.Planes) * ih.Bits;
  if (depth > 32 || ih.Compression > 4 || ih.Recording != 0 || ih.Color_Encoding != 0 || ih.Width < 1 ||
      ih.Height == 0)
    return BMP_ERR_HEADER;
  bool top_first = ih.Height < 0;
  i64 h = magnitude(ih.Height);
  if (ih.Planes > 1 || (ih.Bits != 1 && ih.Bits != 4 && ih.Bits != 8 && ih.Bits != 16 && ih.Bits != 24) ||
      ih.Compression != 0)
    return BMP_ERR_FORMAT;
  if (!size_acceptable(ih.Width, h)) return BMP_ERR_HEADER;
  // Stays null at 24 bits, where pixels carry their own colours; free accepts null on the ways
  // out.
  u8 *table = nullptr;
  if (depth < 24) {
    i32 count = 1 << depth;
    table = static_cast<u8 *>(calloc(static_cast<size_t>(count), 3));
    if (!table) return BMP_ERR_COLOR_TABLE;
    // Headers of 12 bytes or less go with 3-byte entries, longer ones with 4-byte entries. At 8
    // bits that is 256 entries, so 768 or 1024 bytes of the file.
    if ((r = bmp_read_color_table(stream, table, count, ih.Size <= 12 ? 3 : 4)) != 0) {
      free(table);
      return r;
    }
  }
  // The position behind the colour table, restored once the pixels have been read from their own
  // offset.
  long back = ftell(stream);
  if (!stream_holds(stream, fh.Pixel_Offset, row_bytes(ih.Width, depth) * h)) {
    free(table);
    return -1;
  }
  u8 *out = static_cast<u8 *>(calloc(static_cast<size_t>(ih.Width * h), 3));
  if (!out) {
    free(table);
    return BMP_ERR_PIXELS;
  }
  r = back < 0 ? -1 : fseek(stream, static_cast<long>(fh.Pixel_Offset), SEEK_SET);
  if (r == 0) r = bmp_read_bits(stream, out, ih.Width, static_cast<i32>(h), static_cast<i32>(depth), table);
  // Decoding keeps the stored order, so only pictures stored bottom row first are turned over
  // here.
  if (r == 0 && !top_first) bmp_flip_rgb_rows(out, ih.Width, static_cast<i32>(h));
  if (r == 0) r = fseek(stream, back, SEEK_SET);
  free(table);
  if (r != 0) {
    free(out);
    return r;
  }
  *pixels = out;
  *width = ih.Width;
  *height = static_cast<i32>(h);
  return 0;
}

// Reads two masks stored one after the other as a single 1-bit picture of double height. On
// success the caller owns both and frees them; height is that of one mask. The stream is left
// behind the mask's colour table, where bmp_read_icon goes on to read the headers of the colour
// picture.
i32 bmp_read_icon_mask(FILE *stream, u8 **first_mask, u8 **second_mask, i32 *width, i32 *height) {
  Bmp_File_Header fh{};
  Bmp_Info_Header ih{};
  i32 r;
  if ((r = bmp_read_file_header(stream, &fh)) != 0) return r;
  if (fh.Type != BMP_TYPE_IC && fh.Type != BMP_TYPE_PT && fh.Type != BMP_TYPE_CI && fh.Type != BMP_TYPE_CP)
    return BMP_ERR_TYPE;
  if ((r = bmp_read_info_header(stream, &ih)) != 0) return r;
  if (ih.Planes != 1 || ih.Bits != 1 || ih.Compression > 4 || ih.Recording != 0 || ih.Color_Encoding != 0 ||
      ih.Width < 1 || ih.Height < 1)
    return BMP_ERR_HEADER;
  if (ih.Compression != 0) return BMP_ERR_FORMAT;
  if (!size_acceptable(ih.Width, ih.Height)) return BMP_ERR_HEADER;
  // The two-entry colour table of the mask is not used.
  if ((r = fseek(stream, ih.Size <= 12 ? 6 : 8, SEEK_CUR)) != 0) return r;
  long back = ftell(stream);
  // A stored size of 32 x 64 gives two masks of 32 x 32, each taking 32 rows of 4 bytes. An odd
  // height rounds down.
  i32 half = ih.Height / 2;
  if (!stream_holds(stream, fh.Pixel_Offset, row_bytes(ih.Width, 1) * 2 * half)) return -1;
  size_t bytes = static_cast<size_t>(ih.Width) * half;
  // A height of 1 leaves masks of no rows. Asking for at least one byte makes a null result mean
  // only that memory ran out.
  u8 *m1 = static_cast<u8 *>(calloc(bytes ? bytes : 1, 1));
  u8 *m2 = static_cast<u8 *>(calloc(bytes ? bytes : 1, 1));
  if (!m1 || !m2) {
    free(m1);
    free(m2);
    return BMP_ERR_PIXELS;
  }
  r = back < 0 ? -1 : fseek(stream, static_cast<long>(fh.Pixel_Offset), SEEK_SET);
  // The order of these two calls decides which half becomes which mask: the first rows in the file
  // go to first_mask.
  if (r == 0) r = bmp_read_mask_bits(stream, m1, ih.Width, half);
  if (r == 0) r = bmp_read_mask_bits(stream, m2, ih.Width, half);
  if (r == 0) {
    // Each mask is turned over by itself; turning the double picture as a whole would swap the
    // two.
    bmp_flip_mask_rows(m1, ih.Width, half);
    bmp_flip_mask_rows(m2, ih.Width, half);
    r = fseek(stream, back, SEEK_SET);
  }
  if (r != 0) {
    free(m1);
    free(m2);
    return r;
  }
  *first_mask = m1;
  *second_mask = m2;
  *width = ih.Width;
  *height = half;
  return 0;
}

// The two calls must run in this order, because the colour picture's headers are read from where
// the mask reader leaves the stream. On success the caller owns all three blocks; on failure none
// is handed over.
i32 bmp_read_icon(FILE *stream, u8 **pixels, u8 **first_mask, u8 **second_mask, i32 *width, i32 *height) {
  u8 *m1 = nullptr, *m2 = nullptr, *px = nullptr;
  i32 mw = 0, mh = 0, w = 0, h = 0;
  i32 r = bmp_read_icon_mask(stream, &m1, &m2, &mw, &mh);
  if (r != 0) return r;
  r = bmp_read_single_image(stream, &px, &w, &h);
  // Here the colour picture was read in full, so it has to be freed. After a failed read px is
  // still null and only the masks remain to be released.
  if (r == 0 && (w != mw || h != mh)) {
    free(px);
    r = BMP_ERR_HEADER;
  }
  if (r != 0) {
    free(m1);
    free(m2);
    return r;
  }
  *pixels = px;
  *first_mask = m1;
  *second_mask = m2;
  *width = w;
  *height = h;
  return 0;
}

// Walks the chain twice, first to count and check the headers, then to read the pictures into five
// parallel arrays. Plain pictures leave both mask entries null, and mask-only ones leave the pixel
// entry null. On success the caller owns the arrays and every block in them.
i32 bmp_read_bitmap_array(FILE *stream, u8 ***pixels, u8 ***first_masks, u8 ***second_masks, i32 **widths,
                          i32 **heights, i32 *count) {
  long start = ftell(stream);
  if (start < 0) return -1;
  // Count the array headers. Each must lie beyond the one before, so a
  // damaged chain cannot loop.
  i32 n = 0;
  long pos = start;
  i32 r;
  for (;;) {
    Bmp_Array_Header ah{};
    if ((r = fseek(stream, pos, SEEK_SET)) != 0) return r;
    if ((r = bmp_read_array_header(stream, &ah)) != 0) return r;
    if (ah.Type != BMP_TYPE_BA) return BMP_ERR_TYPE;
    n++;
    if (ah.Next_Offset == 0) break;
    // Offsets count from the start of the file and must rise strictly; 0 marks the last header,
    // which is counted too.
    if (static_cast<long>(ah.Next_Offset) <= pos) return BMP_ERR_HEADER;
    pos = static_cast<long>(ah.Next_Offset);
  }
  if ((r = fseek(stream, start, SEEK_SET)) != 0) return r;
  // calloc matters here: entries not yet filled stay null, so the clean-up below can free all n of
  // them wherever the loop stopped.
  size_t k = static_cast<size_t>(n);
  u8 **px = static_cast<u8 **>(calloc(k, sizeof *px));
  u8 **m1 = static_cast<u8 **>(calloc(k, sizeof *m1));
  u8 **m2 = static_cast<u8 **>(calloc(k, sizeof *m2));
  i32 *ws = static_cast<i32 *>(calloc(k, sizeof *ws));
  i32 *hs = static_cast<i32 *>(calloc(k, sizeof *hs));
  r = (px && m1 && m2 && ws && hs) ? 0 : BMP_ERR_ARRAY;
  pos = start;
  for (i32 i = 0; i < n && r == 0; i++) {
    Bmp_Array_Header ah{};
    u16 type = 0;
    if ((r = fseek(stream, pos, SEEK_SET)) != 0) break;
    if ((r = bmp_read_array_header(stream, &ah)) != 0) break;
    // The type is only looked at to choose a reader. The stream goes back because each reader
    // begins with the file header, type included.
    long image_at = ftell(stream);
    if ((r = read_le_u16(stream, &type)) != 0) break;
    if ((r = fseek(stream, image_at, SEEK_SET)) != 0) break;
    if (type == BMP_TYPE_BM) r = bmp_read_single_image(stream, &px[i], &ws[i], &hs[i]);
    else if (type == BMP_TYPE_CI || type == BMP_TYPE_CP) r = bmp_read_icon(stream, &px[i], &m1[i], &m2[i], &ws[i], &hs[i]);
    else if (type == BMP_TYPE_IC || type == BMP_TYPE_PT) r = bmp_read_icon_mask(stream, &m1[i], &m2[i], &ws[i], &hs[i]);
    else r = BMP_ERR_ARRAY_TYPE;
    pos = static_cast<long>(ah.Next_Offset);
  }
  // One picture that fails discards the whole array. The readers set their outputs only on
  // success, so the entry that failed is still null here.
  if (r != 0) {
    for (i32 i = 0; i < n; i++) {
      if (px) free(px[i]);
      if (m1) free(m1[i]);
      if (m2) free(m2[i]);
    }
    free(px);
    free(m1);
    free(m2);
    free(ws);
    free(hs);
    return r;
  }
  *pixels = px;
  *first_masks = m1;
  *second_masks = m2;
  *widths = ws;
  *heights = hs;
  *count = n;
  return 0;
}
