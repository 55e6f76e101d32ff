#include "support/startup_state.h"

#include <filesystem>
#include <string>

#include "graphics/library.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "platform/timer.h"

void clear_startup_flags() {
  Quit_Flag = 0;
  Exit_Code = 0;
  Window_Ready = 0;
  Startup_Failure = 0;
  Library_Ready = 0;
  // An earlier run in this process may have left its tick handler on.
  disable_timer_handler();
  forget_logged_placeholders();
}

void end_startup_run() {
  stop_timer();
  release_direct_draw();
  Screen_Locked = 0;
  Quit_Flag = 0;
  Window_Ready = 0;
  Startup_Failure = 0;
  Library_Ready = 0;
  host_headless_reset();
}

void copy_game_data_here() { copy_game_data_to(".", true); }

void copy_game_data_to(const std::string &dir, bool all_folders) {
  // Tests running at the same time may write and remove scratch files of
  // their own in the data folder: one that is gone when its turn comes is
  // passed over.
  std::error_code ec;
  for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR, ec)) {
    const std::string file = e.path().filename().string();
    if (file == "error.out" || file == "CMakeFiles") continue;
    const std::string name = (std::filesystem::path(dir) / file).string();
    if (e.is_directory(ec)) {
      if ((all_folders || file == "MAPS") && !std::filesystem::is_symlink(name, ec))
        std::filesystem::create_directory_symlink(e.path(), name, ec);
    } else if (e.is_regular_file(ec)) {
      std::filesystem::copy_file(e.path(), name, std::filesystem::copy_options::overwrite_existing, ec);
    }
  }
}
