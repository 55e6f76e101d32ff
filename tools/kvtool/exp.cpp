// kvtool exp DIR: writes the start-up table "exp.bin" into DIR. The game
// requires the file whole at start-up and reads nothing in it afterwards,
// so the table is all zero.
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/archive.h"
#include "kvtool.h"
#include "tool_support.h"

namespace {

int exp_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool exp DIR\n");
    return 2;
  }
  if (!make_output_folder(argv[1], "kvtool exp")) return 1;
  std::string path = std::string(argv[1]) + "/exp.bin";
  std::vector<unsigned char> table(EXP_TABLE_SIZE, 0);
  FILE *f = fopen(path.c_str(), "wb");
  bool ok = f && fwrite(table.data(), 1, table.size(), f) == table.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok) {
    fprintf(stderr, "kvtool exp: cannot write '%s'\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

static KvtoolCommand cmd("exp", "DIR", exp_main);
