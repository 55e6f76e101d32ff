/*
 * Loads image archives into the shared image table and pixel pool, lists archive directories and
 * reads a start-up byte table. An archive load checks the header, records and file length first,
 * then releases the images from the given index on, takes a pool block, fills the table and
 * streams the pixels in. Row tables and format conversions come last because they work on the
 * finished pixels. The loaders report a failure and raise Quit_Flag; the directory reader only
 * returns 0 and leaves the table and pool alone.
 */
#include "graphics/archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/lefile.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/pixfmt.h"
#include "graphics/update.h"
#include "platform/pump.h"
#include "platform/startup.h"

u8 Exp_Table[EXP_TABLE_SIZE];

// Shifts build the value from single bytes, so neither the host's byte order nor the alignment of
// p matters.
static u32 get_u32(const u8 *p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
static u16 get_u16(const u8 *p) { return (u16)(p[0] | p[1] << 8); }
static void put_u32(u8 *p, u32 v) {
  for (i32 i = 0; i < 4; i++) p[i] = (u8)(v >> (8 * i));
}
static void put_u16(u8 *p, u16 v) {
  p[0] = (u8)v;
  p[1] = (u8)(v >> 8);
}

// Fields are picked by offset because the struct is padded to 32 bytes while a record takes 31, so
// an array of records cannot be copied over an array of structs.
void unpack_aim_descriptor(const u8 *r, Aim_Descriptor *d) {
  d->Width = (i32)get_u32(r + 0);
  d->Height = (i32)get_u32(r + 4);
  d->Bmp = get_u32(r + 8);
  d->Lines = get_u32(r + 12);
  d->Average_Color = get_u16(r + 16);
  memcpy(d->Name, r + 18, 9);
  d->Nof_Copies = r[27];
  d->Is_Copy = r[28];
  d->Has_Alpha = r[29];
  d->Alpha_Format = r[30];
}

// The inverse of unpack_aim_descriptor; a change to an offset must be made in both.
void pack_aim_descriptor(const Aim_Descriptor *d, u8 *r) {
  put_u32(r + 0, (u32)d->Width);
  put_u32(r + 4, (u32)d->Height);
  put_u32(r + 8, d->Bmp);
  put_u32(r + 12, d->Lines);
  put_u16(r + 16, d->Average_Color);
  memcpy(r + 18, d->Name, 9);
  r[27] = d->Nof_Copies;
  r[28] = d->Is_Copy;
  r[29] = d->Has_Alpha;
  r[30] = d->Alpha_Format;
}

i32 aim_descriptor_fits(const Aim_Descriptor *d, i64 pool_units) {
  if (d->Width < 1 || d->Height < 1) return 0;
  // Offsets are in bytes but are halved into 16-bit units below, and an odd one would lose its
  // last bit.
  if ((d->Bmp & 1) || (d->Lines & 1)) return 0;
  i64 pixels = (i64)d->Width * d->Height;
  if (pixels > pool_units) return 0;
  if ((i64)(d->Bmp / 2) + pixels > pool_units) return 0;
  // A row table takes two units for each row, so 480 rows need 960 units from Lines / 2 on.
  if ((i64)(d->Lines / 2) + 2 * (i64)d->Height > pool_units) return 0;
  if (!memchr(d->Name, 0, sizeof d->Name)) return 0;
  if (d->Alpha_Format > 2) return 0;
  return 1;
}

// Bytes left in the file from the current position, or -1.
static i64 bytes_left(FILE *f) {
  long here = ftell(f);
  if (here < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
  long end = ftell(f);
  // The old position is restored because the caller goes on to read the pixels from there.
  if (end < 0 || fseek(f, here, SEEK_SET) != 0) return -1;
  return (i64)end - here;
}

// Row tables are rebuilt for every image: two images with one table would
// leave the first one's rows pointing into the other's pixels.
static bool row_tables_apart(const Aim_Descriptor *desc, i32 n) {
  // Once indices are sorted by Lines, comparing neighbours is enough to find any overlap. A 10-row
  // table at unit 100 ends at 120, so the next may start at 120 but not at 118. Heights must
  // already have passed aim_descriptor_fits.
  static i32 order[MAX_IMAGES];
  for (i32 i = 0; i < n; i++) order[i] = i;
  std::sort(order, order + n, [desc](i32 a, i32 b) { return desc[a].Lines < desc[b].Lines; });
  for (i32 k = 0; k + 1 < n; k++) {
    const Aim_Descriptor &a = desc[order[k]], &b = desc[order[k + 1]];
    if ((i64)(a.Lines / 2) + 2 * (i64)a.Height > (i64)(b.Lines / 2)) return false;
  }
  return true;
}

static void fail(const char *path, const char *what) {
  report_damaged_file(path, what);
  Quit_Flag = 1;
}

// Every count, offset and size is checked, and the file is known to hold
// the whole pixel block, before an image is released or the pool touched:
// a damaged archive leaves the table as it was.
void load_aim_archive(const char *name, i32 first) {
  char path[AIM_PATH_SIZE];
  static u8 records[(i32)MAX_IMAGES * (i32)AIM_DESCRIPTOR_SIZE];
  static Aim_Descriptor desc[MAX_IMAGES];
  // snprintf returns the length it wanted, so a result of 32 or more means the path was cut. A
  // 27-character name plus the extension and the NUL just fits.
  if (!name || snprintf(path, sizeof path, "%s.AIM", name) >= (int)sizeof path) {
    report_open_error(name ? name : "");
    Quit_Flag = 1;
    process_windows();
    return;
  }
  FILE *f = open_data_file(path, "rb");
  if (!f) {
    report_open_error(path);
    Quit_Flag = 1;
    process_windows();
    return;
  }

  u8 header[AIM_HEADER_SIZE];
  i64 n = 0, p = 0, end = 0;
  // Holds the first failure. Each later check runs only while it is null and so may rely on the
  // earlier ones: n is known to fit the records array before the records are read.
  const char *why = nullptr;
  if (fread(header, 1, sizeof header, f) != sizeof header) why = "its header is cut short";
  if (!why) {
    // The counts are read as signed, so a value with its top bit set turns negative and fails the
    // range check.
    n = (i32)get_u32(header);
    p = (i32)get_u32(header + 4);
    end = (i64)first + n;
    if (!(first >= 0 && n >= 0 && end >= 0 && end <= MAX_IMAGES - 1 && p >= 0 && p <= AIM_MAX_POOL_UNITS))
      why = "its image or pixel count is out of range";
  }
  if (!why && fread(records, AIM_DESCRIPTOR_SIZE, (size_t)n, f) != (size_t)n) why = "its image records are cut short";
  for (i64 i = 0; !why && i < n; i++) {
    unpack_aim_descriptor(records + i * AIM_DESCRIPTOR_SIZE, &desc[i]);
    if (aim_descriptor_fits(&desc[i], p) == 0) why = "an image record lies outside its pixels";
  }
  if (!why && !row_tables_apart(desc, (i32)n)) why = "two images share their rows";
  // p counts 16-bit units, hence two bytes for each.
  if (!why && bytes_left(f) < 2 * p) why = "its pixels are cut short";
  // The archive continues the table, and the pool must have room for the
  // block once the images from first on are given back.
  if (!why && !(first <= Nof_Img && p >= 1 && (i64)pool_used_after_release(first) + p < IMAGE_POOL_UNITS - 1))
    why = "it does not fit the image memory";
  if (why) {
    fail(path, why);
    fclose(f);
    process_windows();
    return;
  }

  // The pointer shown now may be one of the images about to be released
  // (all of them when the archive starts at 0); it is found again by name
  // once the archive is in.
  char pointer_name[IMAGE_NAME_SIZE] = "";
  bool pointer_released = Mouse_Img >= first && Mouse_Img < Nof_Img;
  if (pointer_released) memcpy(pointer_name, Image_Table[Mouse_Img].Name, sizeof pointer_name);
  pointer_name[IMAGE_NAME_SIZE - 1] = 0;
  bool pointer_was_arrow = pointer_released && Mouse_Img == Arrow_Image;

  // With first at 0 there is no earlier image to keep, and first - 1 would not be a valid index.
  if (first < 1)
    free_all_images();
  else
    free_images_after(first - 1);

  u16 *base = alloc_image_pixels((i32)p);
  if (!base) {
    fail(path, "it does not fit the image memory");
    fclose(f);
    process_windows();
    return;
  }
  // Archive offsets count from the block's own start, while image_lines_at is given a position in
  // the whole pool, so the block's start is added.
  i32 base_unit = (i32)(base - Image_Pixel_Pool);
  for (i64 i = 0; i < n; i++) {
    Image *img = &Image_Table[first + i];
    const Aim_Descriptor *d = &desc[i];
    img->Width = d->Width;
    img->Height = d->Height;
    img->Bmp = base + d->Bmp / 2;
    img->Lines = image_lines_at(base_unit + (i32)(d->Lines / 2));
    img->Average_Color = d->Average_Color;
    memcpy(img->Name, d->Name, sizeof img->Name);
    img->Nof_Copies = d->Nof_Copies;
    img->Is_Copy = d->Is_Copy;
    img->Has_Alpha = d->Has_Alpha;
    img->Alpha_Format = d->Alpha_Format;
    process_windows();
  }

  u8 *dst = (u8 *)base;
  i64 left = 2 * p;
  bool whole = true;
  while (left > 0) {
    size_t piece = left > (i64)AIM_PIECE_BYTES ? (size_t)AIM_PIECE_BYTES : (size_t)left;
    if (fread(dst, 1, piece, f) != piece) {
      whole = false;
      break;
    }
    dst += piece;
    left -= (i64)piece;
    process_windows();
    // If Quit_Flag is up after the windows were served, the read stops. The block counts as whole
    // only when nothing was left, so images are never built from partial pixels.
    if (Quit_Flag) {
      whole = left == 0;
      break;
    }
  }
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  // The file holds little-endian pixels, which a big-endian host must swap before they are used.
  for (i64 i = 0; i < p; i++) base[i] = (u16)(base[i] >> 8 | base[i] << 8);
#endif
  if (whole) {
    // The count is raised only after a complete read. The new row tables lie inside the block just
    // read, so building them any earlier would let the read overwrite them.
    Nof_Img = (i32)end;
    for (i32 i = 0; i < Nof_Img; i++) build_image_lines(i);
    convert_image_pixel_format(first, (i32)end - 1, 10, 5, 0);
    convert_image_alpha_format(first, (i32)end - 1);
    if (pointer_released && pointer_name[0]) {
      i32 m = load_bmp_image(pointer_name);
      if (m >= 0) {
        set_mouse_image(m, Pointer_Hotspot_Mode);
        // Arrow_Image still holds the index of a released image, so it must follow the pointer to
        // its new place.
        if (pointer_was_arrow) Arrow_Image = m;
      }
    }
  } else {
    fail(path, "its pixels are cut short");
  }
  fclose(f);
  process_windows();
}

void load_exp_table() {
  FILE *f = open_data_file("exp.bin", "rb");
  if (!f) {
    report_load_error("exp.bin");
    Quit_Flag = 1;
    return;
  }
  // A short table is as unusable as a missing one.
  if (fread(Exp_Table, 1, sizeof Exp_Table, f) != sizeof Exp_Table) {
    report_damaged_file("exp.bin", "it is cut short");
    Quit_Flag = 1;
  }
  fclose(f);
}

// Descriptors are appended as they are read, even one that then fails its check, so out may be
// used only when the result is 1. A null file gives 0 and an empty list.
i32 read_aim_directory(FILE *f, std::vector<Aim_Descriptor> *out) {
  out->clear();
  u8 header[AIM_HEADER_SIZE];
  bool ok = f && fread(header, 1, sizeof header, f) == sizeof header;
  i64 n = ok ? (i32)get_le_u32(header) : 0;
  i64 p = ok ? (i32)get_le_u32(header + 4) : 0;
  ok = ok && n >= 0 && n <= MAX_IMAGES - 1 && p >= 0 && p <= AIM_MAX_POOL_UNITS;
  for (i64 i = 0; ok && i < n; i++) {
    u8 record[AIM_DESCRIPTOR_SIZE];
    Aim_Descriptor d;
    ok = fread(record, 1, sizeof record, f) == sizeof record;
    if (!ok) break;
    unpack_aim_descriptor(record, &d);
    ok = aim_descriptor_fits(&d, p) != 0;
    out->push_back(d);
  }
  if (ok) {
    long here = ftell(f);
    // Extra bytes after the pixel block are accepted; only a shortage fails. The file position is
    // left at the end.
    ok = here >= 0 && fseek(f, 0, SEEK_END) == 0 && ftell(f) - here >= 2 * p;
  }
  return ok ? 1 : 0;
}
