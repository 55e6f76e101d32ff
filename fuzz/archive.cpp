// The image-archive reader over arbitrary bytes, as the game calls it: the
// system archive into an empty table, then a mission's archive above the
// weapon-image mark, on a 5-6-5 display that blends 4-4-4-4.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "core/datafile.h"
#include "graphics/archive.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/startup.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kvaimXXXXXX", "f", ".AIM");
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  Red_Shift = 11;
  Green_Shift = 6;
  Blue_Shift = 0;
  Alpha_Blend_Format = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  Quit_Flag = 0;
  free_all_images();
  Weap_Img = 0;
  load_aim_archive(Scratch.name, 0);
  if (Quit_Flag == 0) {
    Weap_Img = Nof_Img;
    load_aim_archive(Scratch.name, Weap_Img);
  }
  // What the game does with loaded images: every one reads back whole.
  unsigned sum = 0;
  for (i32 i = 0; i < Nof_Img; i++) {
    const Image &img = Image_Table[i];
    for (i32 r = 0; r < img.Height; r++) sum += img.Lines[r][img.Width - 1];
    compute_average_color(i);
  }
  free_all_images();
  Quit_Flag = 0;
  return sum == 0xFFFFFFFFu;
}
