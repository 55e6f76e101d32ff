// The general bitmap reader over arbitrary bytes: a bitmap array, a colour
// icon, an icon mask and a single image, each from the start of the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (!f) return 0;
  u8 **px = nullptr, **m1 = nullptr, **m2 = nullptr;
  i32 *ws = nullptr, *hs = nullptr, n = 0;
  if (bmp_read_bitmap_array(f, &px, &m1, &m2, &ws, &hs, &n) == 0) {
    for (i32 i = 0; i < n; i++) {
      free(px[i]);
      free(m1[i]);
      free(m2[i]);
    }
    free(px);
    free(m1);
    free(m2);
    free(ws);
    free(hs);
  }
  u8 *pixels = nullptr, *a = nullptr, *b = nullptr;
  i32 w = 0, h = 0;
  rewind(f);
  if (bmp_read_icon(f, &pixels, &a, &b, &w, &h) == 0) {
    free(pixels);
    free(a);
    free(b);
  }
  rewind(f);
  if (bmp_read_icon_mask(f, &a, &b, &w, &h) == 0) {
    free(a);
    free(b);
  }
  rewind(f);
  if (bmp_read_single_image(f, &pixels, &w, &h) == 0) free(pixels);
  fclose(f);
  return 0;
}
