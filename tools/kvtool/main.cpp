/*
 * Keeps the table that the static KvtoolCommand objects fill before main starts, and hands control
 * to the first command whose name matches argv[1].
 */
#include "kvtool.h"

#include <cstdio>
#include <cstring>

namespace {
struct Entry { const char *name; const char *usage; KvtoolMain main; };
Entry Commands[64];
// Constant-initialised, so it is 0 before constructors in other files run.
int Nof_Commands = 0;
}

KvtoolCommand::KvtoolCommand(const char *name, const char *usage, KvtoolMain main) {
  if (Nof_Commands < 64) Commands[Nof_Commands++] = {name, usage, main};
}

int main(int argc, char **argv) {
  if (argc >= 2) {
    for (int i = 0; i < Nof_Commands; i++)
      if (strcmp(argv[1], Commands[i].name) == 0) return Commands[i].main(argc - 1, argv + 1);
  }
  fprintf(stderr, "usage: kvtool COMMAND ...\n");
  for (int i = 0; i < Nof_Commands; i++) fprintf(stderr, "  kvtool %s %s\n", Commands[i].name, Commands[i].usage);
  return 2;
}
