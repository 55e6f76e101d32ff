#include "support/test_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/fixed.h"
#include "core/report.h"
#include "graphics/library.h"
#include "host/host.h"
#include "graphics/messages.h"
#include "sound/channels.h"
#include "support/random_script.h"

namespace {
std::string Start_Folder;
}

void reset_test_state() {
  char cwd[4096];
  if (Start_Folder.empty()) {
    if (getcwd(cwd, sizeof cwd)) Start_Folder = cwd;
  } else if (!getcwd(cwd, sizeof cwd) || Start_Folder != cwd) {
    // A test that stopped at an assertion inside its scratch folder.
    if (change_working_folder(Start_Folder.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << Start_Folder;
  }
  clear_random_script();
  random_seed(RANDOM_START_SEED);
  Debug_Log_On = 1;           // the log is on by default
  // The log as a run starts it: its usual cap, looked up again in the
  // folder the test starts in.
  flush_log_file();
  set_log_file_cap(0);
  recheck_log_file();
  Service_Report_Hook = nullptr;
  // A test's input thread that was never stopped would keep every wait open.
  host_headless_set_input_pending(0);
  // A view selected by a test sets the range from the setup, which a test
  // program without the setup file has at 0: no sound would be heard.
  Sound_Hearing_Range = START_HEARING_RANGE;
  // The built-in library messages, as before a start-up loads its own: a
  // test that loaded a message file of its own leaves its texts behind.
  for (char *&m : Library_Message) m = nullptr;
}
