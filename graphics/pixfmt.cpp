/*
 * Rewrites 16-bit pixels in place, either from another layout of 5-bit components to the display's
 * shifts or between plain pixels and two alpha encodings. Plain pixels follow Red_Shift,
 * Green_Shift and Blue_Shift, while encoded ones have fixed bit positions, so Alpha_Format must
 * match what Bmp holds at every step. The range functions walk the image table or the faces, and
 * recolouring decodes, merges and encodes again.
 */
#include "graphics/pixfmt.h"

#include <cstring>

#include "core/angles.h"
#include "core/strings.h"
#include "graphics/colors.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "platform/neighbours.h"

static bool valid_image(i32 n) { return n >= 0 && n < Nof_Img; }

static bool display_shifts(i32 rs, i32 gs, i32 bs) { return rs == Red_Shift && gs == Green_Shift && bs == Blue_Shift; }

// Each component is cut out at its old shift and put back at the display's; bits outside the three
// fields are dropped. From shifts 10, 5, 0 to 11, 6, 0, pure red 0x7C00 becomes 31 << 11 = 0xF800.
static u16 convert_pixel(u16 p, i32 rs, i32 gs, i32 bs) {
  u32 r = (p >> rs) & 31, g = (p >> gs) & 31, b = (p >> bs) & 31;
  return (u16)(r << Red_Shift | g << Green_Shift | b << Blue_Shift);
}

void convert_image_pixel_format(i32 first, i32 last, i32 red_shift, i32 green_shift, i32 blue_shift) {
  if (!display_shifts(red_shift, green_shift, blue_shift)) {
    if (first < 0) first = 0;
    if (last > Nof_Img - 1) last = Nof_Img - 1;
    for (i32 i = first; i <= last; i++) {
      release_texture_range(i, i);
      Image *img = &Image_Table[i];
      // Encoded pixels don't depend on the display's shifts, so moving their bits here would
      // corrupt them.
      if (img->Has_Alpha && img->Alpha_Format) continue;
      img->Average_Color = convert_pixel(img->Average_Color, red_shift, green_shift, blue_shift);
      if (!img->Bmp) continue;
      i64 pixels = (i64)img->Width * img->Height;
      for (i64 k = 0; k < pixels; k++) img->Bmp[k] = convert_pixel(img->Bmp[k], red_shift, green_shift, blue_shift);
    }
  }
  // Reached even when the layouts already agree, so the colour tables and menu colours are rebuilt
  // on each call.
  debug_log("   Gouraud...");
  build_color_tables();
  set_menu_colors();
  debug_log("   end Gouraud...");
}

void convert_face_pixel_format(i32 first, i32 last, i32 red_shift, i32 green_shift, i32 blue_shift) {
  if (display_shifts(red_shift, green_shift, blue_shift)) return;
  if (first < 0) first = 0;
  for (i32 i = first; i <= last; i++) {
    Face *face = universe_face(i);
    // The first index without a face ends the walk, so last may lie beyond the final face.
    if (!face) break;
    u16 *color = face_color_field(face);
    u16 *base = face_base_color_field(face);
    *color = convert_pixel(*color, red_shift, green_shift, blue_shift);
    *base = convert_pixel(*base, red_shift, green_shift, blue_shift);
  }
}

static u16 decode_pixel(u16 p, i32 format) {
  u32 r, g, b;
  if (format == 1) {
    // Doubling brings 4 bits back to the 5-bit scale: 15 gives 30, never 31. The alpha bits are
    // discarded.
    r = ((p >> 8) & 15) * 2;
    g = ((p >> 4) & 15) * 2;
    b = (p & 15) * 2;
  } else {
    r = (p >> 10) & 31;
    g = (p >> 5) & 31;
    b = p & 31;
  }
  return (u16)(r << Red_Shift | g << Green_Shift | b << Blue_Shift);
}

static u16 encode_pixel(u16 p, i32 format) {
  u32 r = (p >> Red_Shift) & 31, g = (p >> Green_Shift) & 31, b = (p >> Blue_Shift) & 31;
  if (format == 1) {
    r >>= 1;
    g >>= 1;
    b >>= 1;
    // Alpha is the mean of the three 4-bit components, so black gets 0, white 15 and pure red 15 /
    // 3 = 5.
    return (u16)(((r + g + b) / 3) << 12 | r << 8 | g << 4 | b);
  }
  return (u16)((u32)random_between(0, 1) << 15 | r << 10 | g << 5 | b);
}

void set_image_alpha_format(i32 n, i32 format) {
  if (!valid_image(n)) return;
  Image *img = &Image_Table[n];
  i64 pixels = img->Bmp ? (i64)img->Width * img->Height : 0;
  // An encoded image is only decoded here, so going from one encoding to the other takes two
  // calls.
  if (img->Alpha_Format != 0) {
    if (img->Alpha_Format != 1 && img->Alpha_Format != 2) return;
    for (i64 k = 0; k < pixels; k++) img->Bmp[k] = decode_pixel(img->Bmp[k], img->Alpha_Format);
    img->Alpha_Format = 0;
    return;
  }
  if (format != 1 && format != 2) return;
  for (i64 k = 0; k < pixels; k++) img->Bmp[k] = encode_pixel(img->Bmp[k], format);
  img->Alpha_Format = (u8)format;
}

void convert_image_alpha_format(i32 first, i32 last) {
  debug_log("   Changing %ld Alpha format to %ld...", (long)Nof_Img, (long)Alpha_Blend_Format);
  if (first < 0) first = 0;
  if (last > Nof_Img - 1) last = Nof_Img - 1;
  for (i32 i = first; i <= last; i++) {
    Image *img = &Image_Table[i];
    if (img->Has_Alpha != 1 || img->Alpha_Format == Alpha_Blend_Format) continue;
    char name[IMAGE_NAME_SIZE];
    // Upper-casing works on a terminated copy, leaving the name in the table as it was.
    memcpy(name, img->Name, sizeof name);
    name[IMAGE_NAME_SIZE - 1] = 0;
    str_upper(name);
    if (str_prefix_match(name, "KOSMOSP")) continue;
    release_texture_range(i, i);
    if (img->Alpha_Format != 0) set_image_alpha_format(i, 0);
    if (Alpha_Blend_Format != 0) set_image_alpha_format(i, Alpha_Blend_Format);
    compute_average_color(i);
  }
}

void change_image_color(i32 dst, i32 src, u16 color, i32 operation) {
  if (!valid_image(dst) || !valid_image(src)) {
    debug_log("Err: Invalid image in change_image_color(%ld, %ld) max = %ld ", (long)src, (long)dst,
              (long)(Nof_Img - 1));
    return;
  }
  Image *d = &Image_Table[dst];
  Image *s = &Image_Table[src];
  if (d->Width != s->Width || d->Height != s->Height || !d->Bmp || !s->Bmp) return;
  release_texture_range(dst, dst);
  release_texture_range(src, src);
  i32 a = s->Alpha_Format;
  if (a != 0) set_image_alpha_format(src, 0);
  i64 pixels = (i64)d->Width * d->Height;
  for (i64 k = 0; k < pixels; k++) d->Bmp[k] = merge_pixel(operation, s->Bmp[k], color);
  // The merged pixels are plain whatever the destination held before, so a
  // later encoding starts from plain pixels instead of decoding them.
  if (dst != src) d->Alpha_Format = 0;
  if (a != 0) {
    set_image_alpha_format(src, a);
    // For dst equal to src the call above has already encoded the image; a second one would decode
    // it again.
    if (dst != src) set_image_alpha_format(dst, a);
  }
}
