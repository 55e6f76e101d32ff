// kvtool obj FILE: loads FILE with the game's object loader and set-up and
// prints
//   name NAME
//   version N
//   coordinates N
//   faces N
//   radius R
//   box XMIN YMIN ZMIN XMAX YMAX ZMAX
//   face I sides N type T image NAME      (NAME "-" for none)
//   light I R G B                         (the vertex light of coordinate I)
// A file the loader refuses prints the loader's messages and exits 1.
//
// The loader resolves names (the model and its pictures) in the working
// directory and logs there, so the tool runs it in a scratch directory that
// links every file of FILE's directory under its own name.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/tokens.h"
#include "graphics/images.h"
#include "kvtool.h"
#include "tool_support.h"
#include "platform/display.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/slots.h"
#include "graphics/messages.h"

namespace {

const char *type_name(i32 type) {
  return type >= 0 && type <= FACE_TRANSPARENT_IMAGE_SEQUENCE ? Keyword_Table[KW_STANDARD + type] : "?";
}

bool shows_image(const Face &f) { return f.Type >= FACE_IMAGE && f.Type != FACE_GRADIENT && f.Type != FACE_GLASS_GRADIENT && f.Type != FACE_TRANSPARENT_GRADIENT; }

void print_object(i32 o, long version) {
  printf("name %s\n", Object_Name[o][0] ? Object_Name[o] : "-");
  printf("version %ld\n", version);
  printf("coordinates %ld\n", (long)Object_Nof_Coord[o]);
  printf("faces %ld\n", (long)Object_Nof_Face[o]);
  printf("radius %ld\n", (long)Object_Rayon[o]);
  printf("box %ld %ld %ld %ld %ld %ld\n", (long)Object_Box_Min_X[o], (long)Object_Box_Min_Y[o],
         (long)Object_Box_Min_Z[o], (long)Object_Box_Max_X[o], (long)Object_Box_Max_Y[o], (long)Object_Box_Max_Z[o]);
  for (i32 i = 0; i < Object_Nof_Face[o]; ++i) {
    const Face &f = Universe_Face[Object_First_Face[o] + i];
    const char *image = "-";
    if (shows_image(f) && f.Image >= 0 && f.Image < Nof_Img && Image_Table[f.Image].Name[0]) image = Image_Table[f.Image].Name;
    printf("face %ld sides %d type %s image %s\n", (long)i, (int)f.Nof_Sides, type_name(f.Type), image);
  }
  for (i32 i = 0; i < Object_Nof_Coord[o]; ++i) {
    const u16 *l = Coordinate_Light[Object_First_Coord[o] + i];
    printf("light %ld %d %d %d\n", (long)i, (int)l[0], (int)l[1], (int)l[2]);
  }
}

int obj_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool obj FILE.3do\n");
    return 2;
  }
  char *full = realpath(argv[1], nullptr);
  if (!full) {
    fprintf(stderr, "file '%s' not found\n", argv[1]);
    return 1;
  }
  std::string path = full;
  free(full);
  char old_dir[PATH_MAX];
  Scratch_Folder scratch;
  if (!getcwd(old_dir, sizeof old_dir) || !make_scratch_folder(path, "obj", &scratch)) {
    fprintf(stderr, "kvtool obj: no scratch directory\n");
    return 1;
  }
  const std::string &base = scratch.base, &dir = scratch.dir;
  int status = 1;
  if (change_working_folder(dir.c_str()) == 0) {
    Packaging_First_Open = 0;   // no packaging script for a tool run
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    if (Nof_Language_Definition == 0) register_definition_keywords();
    empty_world();
    long version = 0;
    if (FILE *f = fopen(base.c_str(), "r")) {
      if (fscanf(f, "%ld", &version) != 1) version = 0;
      fclose(f);
    }
    if (read_object_file(2, base.c_str()) == 1) {
      setup_object_geometry(2, base.c_str());
      print_object(2, version);
      status = 0;
    } else {
      print_log(dir);
    }
    if (change_working_folder(old_dir) != 0) status = 1;
  } else {
    fprintf(stderr, "kvtool obj: cannot read '%s'\n", argv[1]);
  }
  remove_scratch_folder(dir, scratch.links);
  return status;
}

}  // namespace

static KvtoolCommand cmd("obj", "FILE.3do", obj_main);
