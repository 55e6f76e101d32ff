// Colour arithmetic on screen pixels and pixel merging.
#include "graphics/colors.h"

#include "core/fixed.h"
#include "graphics/messages.h"
#include "platform/display.h"

// Indexed by the operation number that merge_pixel switches on, so the order here and the case
// numbers there must change together.
const char *const Merge_Operation_Name[NOF_MERGE_OPERATIONS] = {
  "AVG", "ADD", "SUB", "MSK", "MIN", "MAX", "MUL", "CL1", "CL2", "VA1", "VA2", "IN1", "IN2",
};

struct Rgb { i32 r, g, b; };

static Rgb unpack(u16 c) {
  return {(c >> Red_Shift) & 31, (c >> Green_Shift) & 31, (c >> Blue_Shift) & 31};
}

// Takes 64 bits so that a large scaled product is clamped before it is narrowed.
static i32 clamp31(i64 v) { return v < 0 ? 0 : v > 31 ? 31 : (i32)v; }

// Components outside 0..31 would spill into their neighbours: clamp them.
static u16 pack(i64 r, i64 g, i64 b) {
  return (u16)(((u32)clamp31(r) << Red_Shift) | ((u32)clamp31(g) << Green_Shift) |
               ((u32)clamp31(b) << Blue_Shift));
}

u16 rgb_pixel(i32 r, i32 g, i32 b) { return pack(r, g, b); }

i32 color_intensity(u16 c) {
  Rgb k = unpack(c);
  // The factor stretches the vector length to 0..100: white is about 53 long, and 53 * 190 / 100
  // gives 100. A single full component gives 31 * 190 / 100 = 58.
  i64 v = (i64)length3(k.r, k.g, k.b) * 190 / 100;
  return v < 0 ? 0 : v > 100 ? 100 : (i32)v;
}

u16 normalize_color(u16 c) {
  Rgb k = unpack(c);
  // The largest component is raised to 31 and the others in proportion, so 10, 5, 0 becomes 31,
  // 15, 0. Black would divide by zero and is returned first.
  i32 m = k.r > k.g ? k.r : k.g;
  if (k.b > m) m = k.b;
  if (m == 0) return pack(0, 0, 0);
  return pack(k.r * 31 / m, k.g * 31 / m, k.b * 31 / m);
}

// Above 100 percent each component clamps on its own, which can change the hue: at 120, 20 becomes
// 24 but 30 stops at 31.
u16 scale_color(u16 c, i32 percent) {
  Rgb k = unpack(c);
  return pack((i64)k.r * percent / 100, (i64)k.g * percent / 100, (i64)k.b * percent / 100);
}

u16 set_color_intensity(u16 c, i32 v) {
  i32 intensity = color_intensity(c);
  // Avoids dividing by zero for black, which stays black whatever v is. Otherwise, going from 50
  // to 25 gives f = 50 and halves each component.
  if (intensity == 0) intensity = 1;
  i64 f = (i64)v * 100 / intensity;
  Rgb k = unpack(c);
  return pack(k.r * f / 100, k.g * f / 100, k.b * f / 100);
}

u16 average_colors(u16 a, u16 b) {
  Rgb x = unpack(a), y = unpack(b);
  return pack((x.r + y.r) / 2, (x.g + y.g) / 2, (x.b + y.b) / 2);
}

u16 add_colors(u16 a, u16 b) {
  Rgb x = unpack(a), y = unpack(b);
  return pack(x.r + y.r, x.g + y.g, x.b + y.b);
}

u16 subtract_colors(u16 a, u16 b) {
  Rgb x = unpack(a), y = unpack(b);
  return pack(x.r - y.r, x.g - y.g, x.b - y.b);
}

// Dividing by 31 makes a full component neutral: 31 * 20 / 31 is 20.
u16 multiply_colors(u16 a, u16 b) {
  Rgb x = unpack(a), y = unpack(b);
  return pack(x.r * y.r / 31, x.g * y.g / 31, x.b * y.b / 31);
}

// On equal intensity this returns a, while brighter_color returns b.
u16 darker_color(u16 a, u16 b) { return color_intensity(a) > color_intensity(b) ? b : a; }
u16 brighter_color(u16 a, u16 b) { return color_intensity(a) <= color_intensity(b) ? b : a; }

// A merged pixel must not become 0, which images treat as transparent.
static u16 never_zero(u16 result) { return result ? result : pack(1, 1, 1); }

u16 merge_pixel(i32 operation, u16 pixel, u16 color) {
  switch ((u32)operation) {
    // A color of 0 counts as transparent here and in case 3, leaving the pixel as it was.
    case 0: return color == 0 ? pixel : average_colors(pixel, color);
    case 1: return add_colors(pixel, color);
    case 2: return never_zero(subtract_colors(pixel, color));
    case 3: return color == 0 ? pixel : color;
    case 4: return darker_color(pixel, color);
    case 5: return brighter_color(pixel, color);
    case 6: return never_zero(multiply_colors(pixel, color));
    case 7: return set_color_intensity(normalize_color(pixel), color_intensity(color));
    case 8: return set_color_intensity(normalize_color(color), color_intensity(pixel));
    case 9: return set_color_intensity(multiply_colors(pixel, color), color_intensity(pixel));
    case 10: return set_color_intensity(multiply_colors(pixel, color), color_intensity(color));
    // Dividing by 50 makes a color of intensity 50 neutral: a pixel at 60 keeps 60 as its target,
    // and with a color at 100 the target is 120, where components may clamp at 31.
    case 11:
      return set_color_intensity(normalize_color(pixel),
                                 color_intensity(pixel) * color_intensity(color) / 50);
    case 12:
      return set_color_intensity(normalize_color(color),
                                 color_intensity(pixel) * color_intensity(color) / 50);
    default:
      status_error_message("Unknown merging function %ld ", (long)operation);
      return pixel;
  }
}

// ---------------------------------------------------------------- PCX

void decode_pcx_line(u16 *row, i32 width, FILE *file) {
  if (!row || !file) return;
  i32 x = 0;
  // A byte with both top bits set holds a run length in its low six bits and the value follows: C5
  // 07 writes five 7s. Values from C0 up therefore need a run of their own, such as C1 C8. At end
  // of file the rest of the row keeps its old contents.
  while (x < width) {
    i32 byte = fgetc(file);
    if (byte == EOF) return;
    i32 count = 1;
    if ((byte & 0xC0) == 0xC0) {
      count = byte & 0x3F;
      byte = fgetc(file);
      if (byte == EOF) return;
    }
    // A run that passes the end of the row is cut there.
    for (; count > 0 && x < width; count--) row[x++] = (u16)byte;
  }
}

void decode_pcx_image(FILE *file, u16 *buffer, i32 width, i32 height) {
  if (!buffer || width <= 0) return;
  for (i32 y = 0; y < height; y++) decode_pcx_line(buffer + (size_t)y * width, width, file);
}

void load_pcx_image(const char *) { status_line_message("load_pcx_image... not implemented..."); }
