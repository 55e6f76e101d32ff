// kvtool world build SCENE.3d OUT: compiles a scene into OUT.WOR and
// OUT.AIM. Models and pictures are found in the working directory (the
// data directory), as the game finds them. When OUT is not the system world
// and "SWEAPON.WOR" is there, the system world and its archive are loaded
// first, as the game does, with the unit definitions and the pointer and
// icon images: the world then holds objects 2 .. First_System_Object - 1 of
// the system part, and its archive only the images loaded after those
// (face image numbers count on from Weap_Img). The system world's archive
// holds every image from 0.
//
// kvtool world FILE.WOR: loads the world (a mission world behind the
// system world "SWEAPON" of the working directory, as a mission start
// does) and prints
//   time_limit T
//   coordinates N
//   faces N
//   objects N
//   waypoints N
//   first_system_object N
// then one line per object 2 .. N-1:
//   INDEX NAME TYPE CLASS PARENT COORDINATES FACES      (NAME "-" when empty)
// and one line per object with a waypoint route:
//   route INDEX FIRST LAST COUNT CURRENT
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/objtypes.h"
#include "core/strings.h"
#include "core/tokens.h"
#include "graphics/archive.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "kvtool.h"
#include "tool_support.h"
#include "aim.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/scene.h"
#include "world/slots.h"
#include "world/neighbours.h"
#include "world/worldfile.h"
#include "world/worldload.h"

namespace {

bool is_system_world(const std::string &out) {
  size_t slash = out.rfind('/');
  std::string base = out.substr(slash == std::string::npos ? 0 : slash + 1);
  return strcasecmp(base.c_str(), "SWEAPON") == 0;
}

int build_world(const char *scene, const char *scene_path, const std::string &out);

int build_main(const char *scene_path, const std::string &out) {
  Input_Link input;
  if (!input_has_extension(scene_path, "kvtool world", ".3d", "scene") || !link_input(scene_path, "world", &input))
    return 1;
  int status = build_world(input.stem.c_str(), scene_path, out);
  remove_input_link(input);
  return status;
}

int build_world(const char *scene, const char *scene_path, const std::string &out) {
  setup_reader_tool();
  long mark = log_mark();
  i32 first_image = 0;
  if (!is_system_world(out) && file_exists("SWEAPON.WOR")) {
    load_aim_archive("SWEAPON", 0);
    if (Quit_Flag == 1 || load_world("SWEAPON", 1) != 1 || Quit_Flag == 1) {
      print_log_since(mark);
      fprintf(stderr, "kvtool world: the system world 'SWEAPON' does not load\n");
      return 1;
    }
    // The images the game loads after the system archive, so the mission's
    // images are numbered from the game's own Weap_Img. The unit scales are
    // not applied: the game applies them to the loaded mission world.
    const u32 before = Nof_Error_Reports;
    load_unit_definitions(0);
    load_pointer_and_icon_images();
    if (Nof_Error_Reports != before || Quit_Flag == 1) {
      print_log_since(mark);
      fprintf(stderr, "kvtool world: the units file or the pointers and icons do not load\n");
      return 1;
    }
    first_image = Nof_Img;
  }
  Weap_Img = first_image;
  // Orbit planes and waypoint rings are turned by the scene's angles.
  build_turn_tables();
  u32 reports = Nof_Error_Reports;
  load_scene(scene, 1);
  if (Nof_Error_Reports != reports) print_log_since(mark);
  // A scene that was not read makes no world: nothing is written.
  if (Quit_Flag == 1 || Scene_Entries_Read == 0) {
    fprintf(stderr, "kvtool world: '%s' was not read\n", scene_path);
    return 1;
  }
  if (Nof_Universe_Object <= First_System_Object) {
    fprintf(stderr, "kvtool world: '%s' holds no object\n", scene_path);
    return 1;
  }
  if (!write_aim_file((out + ".AIM").c_str(), first_image, Nof_Img - 1)) return 1;
  if (!write_world((out + ".WOR").c_str())) {
    fprintf(stderr, "kvtool world: cannot write '%s.WOR'\n", out.c_str());
    return 1;
  }
  return 0;
}

int print_world(const char *file, const Input_Link &input) {
  setup_reader_tool();
  long mark = log_mark();
  // A mission world loads as the mission start loads it: behind the system
  // world of the working directory, with its archive and fix-ups.
  bool loaded;
  if (!is_system_world(input.stem) && file_exists("SWEAPON.WOR")) {
    load_system_world();
    if (Quit_Flag == 1) {
      print_log_since(mark);
      fprintf(stderr, "kvtool world: the system world 'SWEAPON' does not load\n");
      return 1;
    }
    load_mission_world(input.stem.c_str());
    loaded = World_Loaded == 1;
  } else {
    loaded = load_world(input.stem.c_str(), 1) == 1;
  }
  if (!loaded || Quit_Flag == 1) {
    print_log_since(mark);
    fprintf(stderr, "kvtool world: '%s' does not load\n", file);
    return 1;
  }
  printf("time_limit %ld\n", (long)Time_Limit);
  printf("coordinates %lu\n", (unsigned long)Nof_Universe_Coordinate);
  printf("faces %lu\n", (unsigned long)Nof_Universe_Face);
  printf("objects %lu\n", (unsigned long)Nof_Universe_Object);
  printf("waypoints %lu\n", (unsigned long)Nof_Waypoint);
  printf("first_system_object %lu\n", (unsigned long)First_System_Object);
  for (i32 o = 2; o < (i32)Nof_Universe_Object; o++)
    printf("%ld %s %ld %ld %ld %ld %ld\n", (long)o, Object_Name[o][0] ? Object_Name[o] : "-",
           (long)Object_Type_No[o], (long)Object_Class[o], (long)Object_Parent[o], (long)Object_Nof_Coord[o],
           (long)Object_Nof_Face[o]);
  for (i32 o = 2; o < (i32)Nof_Universe_Object; o++)
    if (Object_Nof_Waypoint[o] > 0)
      printf("route %ld %ld %ld %ld %ld\n", (long)o, (long)Object_First_Waypoint[o], (long)Object_Last_Waypoint[o],
             (long)Object_Nof_Waypoint[o], (long)Object_Current_Waypoint[o]);
  return 0;
}

int print_main(const char *file) {
  Input_Link input;
  if (!input_has_extension(file, "kvtool world", ".WOR", "world") || !link_input(file, "world", &input)) return 1;
  int status = print_world(file, input);
  remove_input_link(input);
  return status;
}

int world_main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "build") == 0) return build_main(argv[2], argv[3]);
  if (argc == 2) return print_main(argv[1]);
  fprintf(stderr, "usage: kvtool world build SCENE.3d OUT | kvtool world FILE.WOR\n");
  return 2;
}

}  // namespace

static KvtoolCommand cmd("world", "build SCENE.3d OUT | FILE.WOR", world_main);
