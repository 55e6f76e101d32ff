// kvtool cockpit FILE: reads a cockpit definition as the game does, over the
// system world "SWEAPON" of the working directory (its pictures and the
// cockpit models' window faces), and prints
//   frame F position X Y Z min R G B color R G B max R G B     (F 0..2)
//   arrow position X Y Z color R G B
//   sets N
//   set K A B C D
//   windows N
//   window W IMAGE ORIENTATION WIDTH HEIGHT face FACE   (set 3's size)
//   instrument I IMAGE X1 Y1 X2 Y2 | instrument I IMAGE X Y   (set 3)
// with "-" for a picture that is not named or not found. A file that does
// not open, or that the reader refused, prints the reader's messages on
// stderr and exits 1.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "kvtool.h"
#include "platform/startup.h"
#include "tool_support.h"
#include "ui/cockpit.h"
#include "world/slots.h"
#include "world/worldload.h"

namespace {

std::string image_name(i32 n) {
  if (n < 0 || n >= Nof_Img || n >= MAX_IMAGES || !Image_Table[n].Name[0]) return "-";
  return std::string(Image_Table[n].Name, strnlen(Image_Table[n].Name, IMAGE_NAME_SIZE));
}

void print_definition() {
  for (i32 f = 0; f < NOF_COCKPIT_FRAMES; ++f) {
    const i32 *p = Cockpit_Model_Position[f], *lo = Cockpit_Light_Min[f], *c = Cockpit_Model_Color[f],
              *hi = Cockpit_Light_Max[f];
    printf("frame %ld position %ld %ld %ld min %ld %ld %ld color %ld %ld %ld max %ld %ld %ld\n", (long)f, (long)p[0],
           (long)p[1], (long)p[2], (long)lo[0], (long)lo[1], (long)lo[2], (long)c[0], (long)c[1], (long)c[2],
           (long)hi[0], (long)hi[1], (long)hi[2]);
  }
  printf("arrow position %ld %ld %ld color %ld %ld %ld\n", (long)Arrow_Position[0], (long)Arrow_Position[1],
         (long)Arrow_Position[2], (long)Arrow_Color[0], (long)Arrow_Color[1], (long)Arrow_Color[2]);
  printf("sets %ld\n", (long)Nof_Cockpit_Resolution);
  for (i32 r = 0; r < Nof_Cockpit_Resolution; ++r) {
    const i32 *d = Resolution_Definition[r];
    printf("set %ld %ld %ld %ld %ld\n", (long)r, (long)d[0], (long)d[1], (long)d[2], (long)d[3]);
  }
  printf("windows %ld\n", (long)Nof_Cockpit_Window);
  for (i32 w = 0; w < Nof_Cockpit_Window; ++w)
    printf("window %ld %s %ld %ld %ld face %ld\n", (long)w, image_name(Window_Image[w]).c_str(),
           (long)Window_Orientation[w], (long)Window_Size[w][Cockpit_Resolution][0],
           (long)Window_Size[w][Cockpit_Resolution][1], (long)Window_Face[w]);
  for (i32 i = 0; i < NOF_INSTRUMENTS; ++i) {
    const i32 *r = Instrument_Rect[Cockpit_Resolution][i];
    if (is_rectangle_instrument(i))
      printf("instrument %ld %s %ld %ld %ld %ld\n", (long)i, image_name(Instrument_Image[i]).c_str(), (long)r[0],
             (long)r[1], (long)r[2], (long)r[3]);
    else
      printf("instrument %ld %s %ld %ld\n", (long)i, image_name(Instrument_Image[i]).c_str(), (long)r[0], (long)r[1]);
  }
}

int cockpit_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool cockpit FILE\n");
    return 2;
  }
  char *full = realpath(argv[1], nullptr);
  if (!full) {
    fprintf(stderr, "kvtool cockpit: cannot open %s\n", argv[1]);
    return 1;
  }
  std::string path = full;
  free(full);
  setup_reader_tool();
  long mark = log_mark();
  if (!file_exists("SWEAPON.WOR")) {
    fprintf(stderr, "kvtool cockpit: no system world 'SWEAPON' here\n");
    return 1;
  }
  load_system_world();
  if (Quit_Flag == 1) {
    print_log_since(mark);
    fprintf(stderr, "kvtool cockpit: the system world 'SWEAPON' does not load\n");
    return 1;
  }
  const u32 reports = Nof_Error_Reports;
  clear_cockpit_definition();
  read_cockpit_definition_file(path.c_str());
  if (Nof_Error_Reports != reports) {
    print_log_since(mark);
    return 1;
  }
  print_definition();
  return 0;
}

KvtoolCommand Command("cockpit", "FILE", cockpit_main);

}  // namespace
