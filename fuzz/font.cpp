// Fuzz target: a font file of any content and size, loaded as the game
// loads it and drawn into a small memory output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "graphics/library.h"
#include "graphics/text.h"

static char Font_Dir[] = "/tmp/kvfuzzfontXXXXXX";

// The scratch folder goes at the end of the run.
static void remove_font_dir() {
  std::error_code ec;
  std::filesystem::remove_all(Font_Dir, ec);
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
  // The font files live in a scratch folder named by an absolute path, so
  // the fuzzer's own relative corpus paths keep working; no packaging script.
  static std::string names[NOF_FONTS];
  if (names[0].empty()) {
    char *dir = Font_Dir;
    if (!mkdtemp(dir)) abort();
    atexit(remove_font_dir);
    for (i32 i = 0; i < NOF_FONTS; i++) {
      names[i] = std::string(dir) + "/" + Font_Table[i].File_Name;
      Font_Table[i].File_Name = names[i].c_str();
    }
    Data_File_Allow_Outside = 1;
    Packaging_First_Open = 0;
  }
  if (size < 1) return 0;
  i32 n = 1 + data[0] % NOF_FONTS;
  FILE *f = fopen(names[n - 1].c_str(), "wb");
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
