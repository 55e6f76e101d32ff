// kvtool: one subcommand per file kind. Each subcommand's source file
// registers itself with a static KvtoolCommand object.
#pragma once

typedef int (*KvtoolMain)(int argc, char **argv);   // argv[0] is the subcommand

struct KvtoolCommand {
  KvtoolCommand(const char *name, const char *usage, KvtoolMain main);
};
