#include "tool_support.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

#include "graphics/images.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

void print_log(const std::string &dir) {
  FILE *f = fopen((dir + "/error.out").c_str(), "r");
  if (!f) return;
  char line[512];
  while (fgets(line, sizeof line, f)) fputs(line, stderr);
  fclose(f);
}

std::vector<std::string> link_directory(const std::string &from, const std::string &to) {
  std::vector<std::string> links;
  DIR *d = opendir(from.c_str());
  if (!d) return links;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n == "error.out" || n == "prepkv.dat") continue;
    if (symlink((from + "/" + n).c_str(), (to + "/" + n).c_str()) == 0) links.push_back(n);
  }
  closedir(d);
  return links;
}

bool make_scratch_folder(const std::string &path, const char *tag, Scratch_Folder *s) {
  size_t slash = path.rfind('/');
  s->folder = path.substr(0, slash == 0 ? 1 : slash);
  s->base = path.substr(slash + 1);
  std::string name = std::string("/tmp/kvtool-") + tag + "-XXXXXX";
  std::vector<char> tmpl(name.begin(), name.end());
  tmpl.push_back(0);
  if (!mkdtemp(tmpl.data())) return false;
  s->dir = tmpl.data();
  s->links = link_directory(s->folder, s->dir);
  return true;
}

void remove_scratch_folder(const std::string &dir, const std::vector<std::string> &names) {
  for (const std::string &n : names) unlink((dir + "/" + n).c_str());
  unlink((dir + "/error.out").c_str());
  unlink((dir + "/prepkv.dat").c_str());
  rmdir(dir.c_str());
}

void empty_world() {
  build_identity_matrix();
  reset_object_world();
  Nof_Waypoint = 0;
  for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);
  Nof_Universe_Object = 2;
  free_all_images();
  for (Image &img : Image_Table) clear_image_record(&img);
}
