// The program: hands the process's command line to the game's entry point.
#include <string>

#include "host/host.h"
#include "platform/startup.h"
#include "ui/pilot.h"

int main(int argc, char **argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  // The game keeps its pilot in the working folder; tools and tests do not.
  Pilot_Files_On = 1;
  i32 code = WinMain(nullptr, nullptr, line.c_str(), 1);
  host_shutdown();
  return code;
}
