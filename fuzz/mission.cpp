// A mission world over arbitrary bytes, loaded as the mission start loads
// it: behind the system world of the build's data directory, with an
// archive of no images beside it, then the world's fix-ups.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_world.h"
#include "graphics/images.h"
#include "platform/startup.h"
#include "world/worldfile.h"
#include "world/worldload.h"
#include "graphics/messages.h"

namespace {
char Start_Dir[4096];
i32 System_Images = 0;

// The links and the archive go with the folder at the end of the run.
void remove_mission_folder() {
  std::error_code ec;
  std::filesystem::remove_all(Scratch.dir, ec);
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_scratch_init("/tmp/kv-fuzz-mission-XXXXXX", "M", ".WOR");
  if (!getcwd(Start_Dir, sizeof Start_Dir)) abort();
  atexit(remove_mission_folder);
  fuzz_world_init();
  // The system world and what it reads, linked from the data directory.
  DIR *d = opendir(KV_FUZZ_DATA_DIR);
  if (!d) abort();
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == "error.out" || n == "prepkv.dat") continue;
    if (symlink((std::string(KV_FUZZ_DATA_DIR) + "/" + n).c_str(), (std::string(Scratch.dir) + "/" + n).c_str()) != 0)
      abort();
  }
  closedir(d);
  // An archive of no images: one unused pixel unit.
  const uint8_t aim[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  FILE *f = fopen((std::string(Scratch.dir) + "/M.AIM").c_str(), "wb");
  if (!f || fwrite(aim, 1, sizeof aim, f) != sizeof aim) abort();
  fclose(f);
  if (change_working_folder(Scratch.dir) != 0) abort();
  Quit_Flag = 0;
  load_system_world();
  if (Quit_Flag == 1) abort();
  System_Images = Nof_Img;
  if (change_working_folder(Start_Dir) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz_scratch_write(data, size)) return 0;
  if (change_working_folder(Scratch.dir) != 0) return 0;
  Quit_Flag = 0;
  load_mission_world("M");
  free_images_after(System_Images - 1);
  if (change_working_folder(Start_Dir) != 0) abort();
  Quit_Flag = 0;
  return 0;
}
