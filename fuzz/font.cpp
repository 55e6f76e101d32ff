// Fuzz target: a font file of any content and size, loaded as the game
// loads it and drawn into a small memory output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/library.h"
#include "graphics/text.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  static bool ready = false;
  if (!ready) {
    char dir[] = "/tmp/kvfuzzfontXXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    ready = true;
  }
  if (size < 1) return 0;
  i32 n = 1 + data[0] % NOF_FONTS;
  FILE *f = fopen(Font_Table[n - 1].File_Name, "wb");
  if (!f) return 0;
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  load_font(n);
  static u16 pixels[40 * 20];
  set_graphic_output((u8 *)pixels, 40, 20, 80);
  set_font(n);
  for (i32 mode = 0; mode < 4; mode++) {
    set_text_mode(mode);
    for (i32 c = 0; c < 256; c += 7) draw_char(c);
  }
  return 0;
}
