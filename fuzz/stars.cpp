// The star file reader over arbitrary bytes, as the game reads "stars.3b"
// from its data directory, then the stars it read drawn into a small output.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/neighbours.h"
#include "world/stars.h"
#include "world/trees.h"
#include "graphics/messages.h"

namespace {
constexpr i32 W = 32, H = 24;
u16 Output[W * H];
char Start_Dir[4096];
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-stars-XXXXXX", "stars", ".3b");
  if (!getcwd(Start_Dir, sizeof Start_Dir)) abort();
  Program_Is_Game = 1;
  for (i32 k = 0; k < 9; k++) Camera_Matrix[k] = k % 4 == 0 ? FIXED_ONE_2_30 : 0;
  for (i32 i = 0; i < MAX_STARS; i++) Star_Kind[i] = (u8)(i % 3);
  Projection_Scale = 200;
  Selected_Window.Left = -10;
  Selected_Window.Top = -10;
  Selected_Window.Right = W + 10;
  Selected_Window.Bottom = H + 10;
  Selected_Window.Center_X = W / 2;
  Selected_Window.Center_Y = H / 2;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  // The reader takes its fixed name from the working directory; libFuzzer's
  // own directory is back in place as soon as it returns.
  if (change_working_folder(Scratch.dir) != 0) return 0;
  Nof_Stars = 0;
  read_stars();
  if (change_working_folder(Start_Dir) != 0) abort();
  set_graphic_output((u8 *)Output, W, H, W * 2);
  draw_stars(0);
  draw_stars(1);
  return 0;
}
