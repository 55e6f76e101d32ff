// The program: hands the process's command line to the game's entry point.
#include <string>

#include "host/host.h"
#include "platform/startup.h"

int main(int argc, char **argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  i32 code = WinMain(nullptr, nullptr, line.c_str(), 1);
  host_shutdown();
  return code;
}
