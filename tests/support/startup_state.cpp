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
  for (const auto &e : std::filesystem::directory_iterator(KV_BUILD_DATA_DIR)) {
    const std::string file = e.path().filename().string();
    if (file == "error.out" || file == "CMakeFiles") continue;
    const std::string name = (std::filesystem::path(dir) / file).string();
    if (e.is_directory()) {
      if ((all_folders || file == "MAPS") && !std::filesystem::is_symlink(name)) std::filesystem::create_directory_symlink(e.path(), name);
    } else if (e.is_regular_file()) {
      std::filesystem::copy_file(e.path(), name, std::filesystem::copy_options::overwrite_existing);
    }
  }
}
