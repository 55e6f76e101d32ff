/*
 * Keeps the table of loaded images and hands out their memory from one fixed pixel pool. An image
 * takes space by moving Pixel_Pool_Used upwards, first for its row table and then for its pixels.
 * Space comes back by cutting the pool behind a chosen image, so the images after it go as well.
 * Nof_Img counts the entries in use, and names are matched without folder, extension or case.
 * Around this sit average colours, the refreshing of copies and saving the output as a BMP file.
 */
#include "graphics/images.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/bmp.h"
#include "core/strings.h"
#include "graphics/archive.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/lineedit.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"

Image Image_Table[MAX_IMAGES];
i32 Nof_Img = 0;
u16 Image_Pixel_Pool[IMAGE_POOL_UNITS];
i32 Pixel_Pool_Used = 0;
i32 Nof_Startup_Img = 0;
i32 Weap_Img = 0;

// Row addresses are wider than the two pool units a row accounts for; slot
// s belongs to the pool units 2s - 1 and 2s, so the tables of different
// allocations never overlap and a cut of the pool frees them too.
static u16 *Image_Row_Table[IMAGE_POOL_UNITS / IMAGE_UNITS_PER_ROW + 1];

void clear_image_record(Image *img) {
  memset(img, 0, sizeof *img);
  // Counts the image itself, so 1 means that no copies follow it.
  img->Nof_Copies = 1;
}

void init_images() {
  for (i32 i = 0; i < MAX_IMAGES; i++) {
    memset(&Image_Table[i], 0, sizeof Image_Table[i]);
    Image_Table[i].Bmp = nullptr;
    Image_Table[i].Lines = nullptr;
    Image_Table[i].Name[0] = 0;
  }
  Nof_Startup_Img = 0;
  Weap_Img = 0;
  Face_Sequence_Steps = 0;
  Color_Cycle_Steps = 0;
  free_all_images();
  Texture_Pixels = Image_Table[0].Bmp;
  Texture_Rows = Image_Table[0].Lines;
  Texture_Width = 0;
  Texture_Height = 0;
  Texture_U_Max = 0;
  Texture_V_Max = 0;
  Texel_Reciprocal_U = 0;
  Texel_Reciprocal_V = 0;
  load_exp_table();
  build_polar_tables();
  build_color_tables();
}

void end_images() {}

u16 *alloc_image_pixels(i32 n) {
  if (n < 1) return nullptr;
  // Added in 64 bits so that a large n cannot wrap. A refused request leaves the mark where it
  // was.
  if ((i64)Pixel_Pool_Used + n >= IMAGE_POOL_UNITS - 1) return nullptr;
  u16 *p = &Image_Pixel_Pool[Pixel_Pool_Used];
  Pixel_Pool_Used += n;
  return p;
}

u16 **image_lines_at(i32 unit) {
  if (unit < 0 || unit >= IMAGE_POOL_UNITS) return nullptr;
  return &Image_Row_Table[(unit + 1) / IMAGE_UNITS_PER_ROW];
}

u16 **alloc_image_lines(i32 rows) {
  if (rows < 1 || rows > (IMAGE_POOL_UNITS / IMAGE_UNITS_PER_ROW)) return nullptr;
  i32 first = Pixel_Pool_Used;
  // The pool units only reserve the room; the addresses go into Image_Row_Table. The start is
  // noted before the mark moves: 3 rows at unit 10 take units 10..15 and slots 5..7, and a table
  // from unit 16 starts at slot 8.
  if (!alloc_image_pixels(rows * IMAGE_UNITS_PER_ROW)) return nullptr;
  return image_lines_at(first);
}

static bool valid_image(i32 n) { return n >= 0 && n < Nof_Img; }

i32 create_image(i32 width, i32 height) {
  i32 n = Nof_Img;
  Image *img = &Image_Table[n];
  clear_image_record(img);
  img->Width = width;
  img->Height = height;
  img->Lines = height >= 1 ? alloc_image_lines(height) : nullptr;
  if (!img->Lines) {
    report_load_error("create1");
    return -1;
  }
  // The pixel count is formed in 64 bits: a product beyond the pool is
  // refused, never wrapped to a small allocation.
  i64 pixels = (i64)width * height;
  img->Bmp = (width >= 1 && pixels <= IMAGE_POOL_UNITS) ? alloc_image_pixels((i32)pixels) : nullptr;
  if (!img->Bmp) {
    report_load_error("create2");
    return -1;
  }
  // The count has to rise first, as build_image_lines refuses numbers not below it. Both failures
  // return before this, so a half-made entry is not counted.
  if (Nof_Img < MAX_IMAGES - 1) Nof_Img++;
  build_image_lines(n);
  img->Average_Color = Palette_Pixel[18];
  img->Name[0] = 0;
  return n;
}

void build_image_lines(i32 n) {
  if (!valid_image(n)) return;
  Image *img = &Image_Table[n];
  if (!img->Lines || !img->Bmp) return;
  // Rows follow one another without padding: in a 64 wide image row 3 starts 192 pixels in.
  for (i32 r = 0; r < img->Height; r++) img->Lines[r] = img->Bmp + (i64)r * img->Width;
}

// ---------------------------------------------------------------- names

// The name as images are known by: no folder, nothing from the first '.'.
static void short_image_name(const char *name, char *out, size_t size) {
  snprintf(out, size, "%s", name);
  // The folder goes first, so a dot in a folder name cannot cut the image name short.
  strip_path(out);
  cut_extension(out);
}

static i32 find_image_name(const char *name) {
  char short_name[256];
  short_image_name(name, short_name, sizeof short_name);
  for (i32 i = 0; i < Nof_Img; i++)
    if (strcasecmp(Image_Table[i].Name, short_name) == 0) return i;
  return -1;
}

i32 image_name_exists(const char *name) {
  if (Nof_Img < 1 || !name) return 0;
  return find_image_name(name) >= 0 ? 1 : 0;
}

i32 load_bmp_image(const char *name) {
  char file[256];
  snprintf(file, sizeof file, "%s", name ? name : "");
  if (str_is_blank(file) && Program_Is_Game == 0) {
    file[0] = 0;
    ask_in_last_row("Name ?", file, 29);
  }
  if (!strchr(file, '.')) {
    size_t len = strlen(file);
    snprintf(file + len, sizeof file - len, ".bmp");
  }
  if (Nof_Img > 0) {
    i32 found = find_image_name(file);
    // A loaded image of the same short name is reused without reading the file, even if the folder
    // differs.
    if (found >= 0) return found;
  }
  clear_image_record(&Image_Table[Nof_Img]);
  i32 n = read_bmp_as_new_image(file);
  if (n >= 0) compute_average_color(n);
  return n;
}

// ---------------------------------------------------------------- colours

void compute_average_color(i32 n) {
  if (!valid_image(n)) return;
  Image *img = &Image_Table[n];
  if (img->Height >= 65535 || img->Width >= 65535) {
    status_error_message("Error: recode Average image color for > 65535...");
    return;
  }
  if (img->Height < 1 || img->Width < 1 || !img->Bmp) return;
  i64 total[3] = {0, 0, 0};
  const i32 shift[3] = {Red_Shift, Green_Shift, Blue_Shift};
  for (i32 r = 0; r < img->Height; r++) {
    const u16 *row = img->Bmp + (i64)r * img->Width;
    i64 sum[3] = {0, 0, 0};
    i64 count = 0;
    for (i32 x = 0; x < img->Width; x++) {
      u16 p = row[x];
      if (p == 0) continue;
      count++;
      for (i32 c = 0; c < 3; c++) sum[c] += (p >> shift[c]) & 31;
    }
    // Each row is averaged by itself, then the rows over the full height. A row of nothing but
    // zero pixels adds 0 yet still counts: one row with red 20 and one such row give 10.
    if (count > 0)
      for (i32 c = 0; c < 3; c++) total[c] += sum[c] / count;
  }
  long value[3];
  for (i32 c = 0; c < 3; c++) value[c] = (long)(total[c] / img->Height);
  img->Average_Color = (u16)((value[0] << Red_Shift) | (value[1] << Green_Shift) | (value[2] << Blue_Shift));
  if (strstr(img->Name, "dust1")) {
    debug_print("Average color for '%s' = %ld %ld %ld ", img->Name, value[0], value[1], value[2]);
    wait_key();
  }
}

// ---------------------------------------------------------------- copies

i32 reload_image(i32 n, const char *name) {
  if (reread_bmp_image(n, name) != n) return 0;
  compute_average_color(n);
  return 1;
}

void reload_image_and_copies(i32 n) {
  if (!valid_image(n)) return;
  char name[IMAGE_NAME_SIZE];
  // Copied out so that the name passed on does not point into the record being reloaded.
  memcpy(name, Image_Table[n].Name, sizeof name);
  name[IMAGE_NAME_SIZE - 1] = 0;
  reload_image(n, name);
  // Copies sit directly behind their original and Nof_Copies includes it, so a count of 4 means n
  // + 1 to n + 3.
  for (i32 k = 1; k < Image_Table[n].Nof_Copies; k++) refresh_image_copy(n, n + k);
}

void refresh_image_copy(i32 src, i32 dst) {
  if (!valid_image(src) || !valid_image(dst)) return;
  push_graphic_output();
  // The copy becomes the output, so the size read below is its own and the source is stretched to
  // fit it. Push and pop must stay paired, which is why bad numbers return before the push.
  set_graphic_output_to_image(dst);
  draw_area_with_image(src, 0, 0, Graphic_Width - 1, Graphic_Height - 1);
  pop_graphic_output();
  Image_Table[dst].Average_Color = Image_Table[src].Average_Color;
}

void copy_image(i32 src, i32 dst) {
  if (!valid_image(src) || !valid_image(dst)) return;
  const Image *s = &Image_Table[src];
  Image *d = &Image_Table[dst];
  if (s->Width != d->Width || s->Height != d->Height) {
    status_error_message("ERROR: Images not same size in copy...");
    return;
  }
  // Two bytes per pixel. The name and average colour of dst stay as they were.
  if (s->Bmp && d->Bmp && s->Bmp != d->Bmp) memmove(d->Bmp, s->Bmp, (size_t)((i64)s->Width * s->Height * 2));
}

// ---------------------------------------------------------------- release

// The end of image n's pool space in units. The pixels end it for images
// made here and by the BMP reader; an archive may put a row table behind
// the pixels, and that table is kept too.
static i64 image_pool_end(const Image *img) {
  i64 end = 0;
  if (img->Bmp) end = (img->Bmp - Image_Pixel_Pool) + (i64)img->Width * img->Height;
  if (img->Lines) {
    // The inverse of image_lines_at: the last slot s ends with unit 2s, so the next free unit is
    // 2s + 1. A table in slots 5..7 ends at 2 * 8 - 1 = 15, and unit 15 maps to slot 8.
    i64 lines_end = 2 * ((img->Lines - Image_Row_Table) + (i64)img->Height) - 1;
    if (lines_end > end) end = lines_end;
  }
  return end;
}

void free_images_after(i32 n) {
  // Image n is the last one kept. A cut that would reach into the start-up images is ignored.
  if (n >= 0 && n >= Nof_Startup_Img - 1 && n < Nof_Img) {
    Pixel_Pool_Used = (i32)image_pool_end(&Image_Table[n]);
    // Done while Nof_Img still holds the old count, which gives the end of the range. If n is the
    // last image there is nothing to release.
    if (n + 1 <= Nof_Img - 1) release_texture_range(n + 1, Nof_Img - 1);
    Nof_Img = n + 1;
  }
  if (Pixel_Pool_Used < 0 || Pixel_Pool_Used > IMAGE_POOL_UNITS - 1) Pixel_Pool_Used = 0;
}

i32 pool_used_after_release(i32 first) {
  if (first < 1) return 0;
  i32 n = first - 1;
  // Works out the mark that free_images_after(first - 1) would leave, without releasing anything.
  i64 used = Pixel_Pool_Used;
  if (n >= Nof_Startup_Img - 1 && n < Nof_Img) used = image_pool_end(&Image_Table[n]);
  if (used < 0 || used > IMAGE_POOL_UNITS - 1) used = 0;
  return (i32)used;
}

void free_images_to_startup_mark() {
  if (Nof_Startup_Img < 1)
    free_all_images();
  else
    free_images_after(Nof_Startup_Img - 1);
}

void free_images_to_weap_mark() {
  if (Weap_Img == Nof_Img) return;
  // The mark is a count of images to keep, hence the - 1. One that lies below the start-up images
  // falls back to theirs.
  if (Weap_Img >= 1 && Weap_Img >= Nof_Startup_Img)
    free_images_after(Weap_Img - 1);
  else
    free_images_to_startup_mark();
}

void free_all_images() {
  // Must come before the count is cleared, since the range is taken from it. The table entries
  // keep their old contents.
  if (Nof_Img > 0) release_texture_range(0, Nof_Img - 1);
  Nof_Img = 0;
  Nof_Startup_Img = 0;
  Pixel_Pool_Used = 0;
}

// ---------------------------------------------------------------- capture

// A capture name keeps only the characters a file name may hold, so what
// is typed can never name a folder or climb out of the working directory.
static void keep_file_name_chars(char *name) {
  // Filters in place: out never overtakes p, so no character is overwritten before it is read.
  char *out = name;
  for (const char *p = name; *p; p++)
    if (*p != '/' && *p != '\\' && *p != ':' && is_file_name_char((u8)*p)) *out++ = *p;
  *out = 0;
}

static bool file_present(const char *name) {
  FILE *f = fopen(name, "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

void capture_screen_to_bmp() {
  i32 w = Graphic_Width, h = Graphic_Height;
  // The copy goes into the static screen buffer, which holds any screen; a
  // larger output (an image) is not captured.
  if (w < 1 || h < 1 || (i64)w * h > STATIC_SCREEN_PIXELS || !Graphic_Buffer) return;
  // Taken before the prompts are drawn, so they do not show in the file. Rows are packed to w
  // pixels, whatever the output's line offset in bytes.
  u16 *dst = Static_Screen_Buffer;
  for (i32 r = 0; r < h; r++)
    memmove(dst + (i64)r * w, Graphic_Buffer + (i64)r * Graphic_Line_Offset, (size_t)w * 2);

  push_auto_update();
  set_auto_update(1);
  // Eight typed characters, the extension and the end mark need 13 bytes.
  char file[16];
  bool write = false;
  for (;;) {
    print_at_cell((i32)Max_Text_Row, 5, "Capture to file: ");
    char name[9] = "";
    edit_string_at_cell((i32)Max_Text_Row, 28, name, 8, EDIT_AS_TYPED, 0, (i32)Max_Text_Column);
    cut_extension(name);
    keep_file_name_chars(name);
    // A blank name cancels the capture. It is tested after the filter, so a name made up of
    // refused characters cancels too.
    if (str_is_blank(name)) break;
    snprintf(file, sizeof file, "%s.bmp", name);
    if (!file_present(file)) {
      write = true;
      break;
    }
    i32 key = print_and_wait_key(10, 457, "File already exist, Overwrite ? (Y/N) ");
    if (key == 'Y' || key == 'y') {
      write = true;
      break;
    }
    // Leaving on a quit overwrites nothing that was not agreed to.
    if (Quit_Flag) break;
  }
  // Reached from each way out of the loop, so the auto update setting pushed above is restored
  // even when nothing is written.
  if (write) write_bmp_file(file, w, h, Static_Screen_Buffer);
  pop_auto_update();
}

void dump_image_table() {
  debug_print("Nof_Img %3ld Weap %ld Mouse %ld ", (long)Nof_Img, (long)Weap_Img, (long)Mouse_Img);
  for (i32 i = 0; i < Nof_Img; i++) {
    const Image *img = &Image_Table[i];
    debug_print("Img %2ld (%ld x %ld) Lines %08lX Bmp %08lX ", (long)i, (long)img->Width, (long)img->Height,
                (unsigned long)(uintptr_t)img->Lines, (unsigned long)(uintptr_t)img->Bmp);
    if (wait_key() == 27) break;
  }
}
