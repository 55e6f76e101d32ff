// kvtool maplayout FILE: reads a map layout file as the game does and
// prints "blocks N" (0 when the count was refused), then one line per
// entry, its name and the numbers the game keeps of it:
//   NAME V1 .. Vn
// The reader's messages go to stderr; a file that cannot be read whole
// exits 1 (what was read before the fault is printed).
#include <cstdio>
#include <cstring>

#include "fleet/map_layout.h"
#include "graphics/messages.h"
#include "kvtool.h"
#include "tool_support.h"
#include "ui/map_layout.h"

namespace {

int maplayout_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool maplayout FILE\n");
    return 2;
  }
  setup_reader_tool();
  std::memset(&Map_Layout, 0, sizeof Map_Layout);
  const long mark = log_mark();
  const u32 reports = Nof_Error_Reports;
  const i32 whole = load_map_layout_file(argv[1]) && Nof_Error_Reports == reports;
  print_log_since(mark);
  printf("blocks %ld\n", (long)Nof_Map_Layout);
  for (i32 k = 0; k < NOF_MAP_LAYOUT_ENTRIES; k++) {
    const Map_Layout_Entry e = map_layout_entry(k);
    printf("%s", e.Name);
    for (i32 v = 0; v < e.Stored; v++) printf(" %ld", (long)e.Values[v]);
    printf("\n");
  }
  return whole ? 0 : 1;
}

}  // namespace

static KvtoolCommand cmd("maplayout", "FILE", maplayout_main);
