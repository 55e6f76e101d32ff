/*
 * Brings the user's files to the game's loaders and the loaders' messages back to stderr. A caller
 * links its input into a scratch folder, runs the loader there, prints the log and then removes
 * the folder with the list of names the linking gave. link_input also leaves two folder names in
 * shared strings, and the log printing uses them to show the user's own path. The reader setup and
 * the map layout loader work on the game's global state.
 */
#include "tool_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/datafile.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "fleet/map_layout.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "ui/map_layout.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

// A folder can be opened for reading on Linux and fails only at the first read, so the open handle
// is asked what it is. The caller closes the file.
FILE *open_source(const char *path, const char *tag) {
  FILE *f = fopen(path, "rb");
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    fprintf(stderr, "%s: cannot read %s: %s\n", tag, path, f ? "it is a folder" : strerror(errno));
    if (f) fclose(f);
    return nullptr;
  }
  return f;
}

bool read_source(const char *path, const char *tag, size_t limit, std::string *out) {
  FILE *f = open_source(path, tag);
  if (!f) return false;
  out->clear();
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before the append, so out never grows past the limit. With a limit of 100,000, a file
    // of 100,001 bytes passes with its first 65,536 and is refused at the next 34,465; out then
    // keeps the first part.
    if (out->size() + n > limit) {
      fprintf(stderr, "%s: %s is longer than %zu bytes\n", tag, path, limit);
      fclose(f);
      return false;
    }
    out->append(chunk, n);
  }
  bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) fprintf(stderr, "%s: cannot read %s\n", tag, path);
  return !failed;
}

namespace {
// The scratch folder of the input last linked, and the folder it stands for.
std::string Scratch_Shown, Scratch_Shows;

void put_log_line(const char *line) {
  std::string text = line;
  // The search goes on behind the inserted text, so a replacement that held the scratch name could
  // not loop for ever. Until link_input has run the name is empty, which find would match
  // everywhere.
  if (!Scratch_Shown.empty())
    for (size_t at = text.find(Scratch_Shown); at != std::string::npos; at = text.find(Scratch_Shown, at + Scratch_Shows.size()))
      text.replace(at, Scratch_Shown.size(), Scratch_Shows);
  fputs(text.c_str(), stderr);
}
}  // namespace

bool input_has_extension(const char *path, const char *tag, const char *extension, const char *kind) {
  size_t n = strlen(path), e = strlen(extension);
  if (n > e && strcasecmp(path + n - e, extension) == 0) return true;
  fprintf(stderr, "%s: '%s' is not a %s (%s)\n", tag, path, kind, extension);
  return false;
}

void print_log(const std::string &dir) {
  FILE *f = fopen((dir + "/error.out").c_str(), "r");
  if (!f) return;
  char line[512];
  while (fgets(line, sizeof line, f)) put_log_line(line);
  fclose(f);
}

long log_mark() {
  FILE *f = fopen("error.out", "r");
  // No log yet counts as length 0, so print_log_since copies the whole of a log made later.
  if (!f) return 0;
  long n = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : 0;
  fclose(f);
  return n < 0 ? 0 : n;
}

void print_log_since(long mark) {
  FILE *f = fopen("error.out", "r");
  if (!f) return;
  if (fseek(f, mark, SEEK_SET) == 0) {
    char line[512];
    while (fgets(line, sizeof line, f)) put_log_line(line);
  }
  fclose(f);
}

namespace {

// Links the files of from into to (replacing links already there) that
// keep passes; returns the names linked.
template <class Keep>
std::vector<std::string> link_files(const std::string &from, const std::string &to, Keep keep) {
  std::vector<std::string> links;
  DIR *d = opendir(from.c_str());
  if (!d) return links;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    // A linked log or packaging script would let the loaders write into the input's own folder.
    if (n == "." || n == ".." || n == "error.out" || n == "prepkv.dat" || !keep(n)) continue;
    std::string target = to + "/" + n;
    // symlink fails on a name that exists, so the old one goes first. A replaced name is not
    // returned: in make_scratch_folder the first pass has already listed it.
    bool had = unlink(target.c_str()) == 0;
    if (symlink((from + "/" + n).c_str(), target.c_str()) == 0 && !had) links.push_back(n);
  }
  closedir(d);
  return links;
}

// Cuts at the first dot: Ship.v2.3do gives Ship, and a name without a dot stays whole.
std::string stem_of(const std::string &name) { return name.substr(0, name.find('.')); }

bool make_tmp_folder(const char *tag, std::string *dir) {
  std::string name = tag ? std::string("/tmp/kvtool-") + tag + "-XXXXXX" : std::string("/tmp/kv-XXXXXX");
  // mkdtemp writes the final name over the six X, so it needs a writable copy with a closing null.
  std::vector<char> tmpl(name.begin(), name.end());
  tmpl.push_back(0);
  if (!mkdtemp(tmpl.data())) return false;
  *dir = tmpl.data();
  return true;
}

}  // namespace

std::vector<std::string> link_directory(const std::string &from, const std::string &to) {
  return link_files(from, to, [](const std::string &) { return true; });
}

bool link_input(const char *path, const char *tag, Input_Link *link) {
  FILE *f = fopen(path, "rb");
  // A relative link target would be looked up from the scratch folder, so the path is made
  // absolute here. An input that is itself a link goes by the name of the file it leads to.
  char *full = f ? realpath(path, nullptr) : nullptr;
  struct stat st;
  bool file = f && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  if (f) fclose(f);
  if (!full || !file) {
    if (full) fprintf(stderr, "kvtool %s: '%s' is not a file\n", tag, path);
    else fprintf(stderr, "kvtool %s: cannot open '%s'\n", tag, path);
    free(full);
    return false;
  }
  std::string p = full;
  free(full);
  size_t slash = p.rfind('/');
  std::string folder = p.substr(0, slash == 0 ? 1 : slash);
  link->name = p.substr(slash + 1);
  // A short folder: an archive's whole name must fit 32 characters.
  if (!make_tmp_folder(nullptr, &link->dir)) {
    fprintf(stderr, "kvtool %s: no scratch folder\n", tag);
    return false;
  }
  std::string stem = stem_of(link->name);
  link->links = link_files(folder, link->dir, [&](const std::string &n) { return strcasecmp(stem_of(n).c_str(), stem.c_str()) == 0; });
  link->stem = link->dir + "/" + stem;
  // Both end in a slash, so /tmp/kv-Ab12Cd/Ship.3do in the log becomes /data/Ship.3do. The next
  // link_input overwrites them, so print the log before it.
  Scratch_Shown = link->dir + "/";
  Scratch_Shows = folder == "/" ? folder : folder + "/";
  return true;
}

void remove_input_link(const Input_Link &link) { remove_scratch_folder(link.dir, link.links); }

bool make_scratch_folder(const std::string &path, const char *tag, Scratch_Folder *s) {
  size_t slash = path.rfind('/');
  s->folder = path.substr(0, slash == 0 ? 1 : slash);
  s->base = path.substr(slash + 1);
  if (!make_tmp_folder(tag, &s->dir)) return false;
  char cwd[4096];
  // The working folder goes first so that the input folder's files can replace its links.
  if (getcwd(cwd, sizeof cwd)) s->links = link_directory(cwd, s->dir);
  for (const std::string &n : link_directory(s->folder, s->dir))
    if (std::find(s->links.begin(), s->links.end(), n) == s->links.end()) s->links.push_back(n);
  return true;
}

void remove_scratch_folder(const std::string &dir, const std::vector<std::string> &names) {
  // unlink takes away the link, not the file behind it. A file not named here keeps the folder in
  // place, as rmdir refuses one that is not empty.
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

bool write_rgb_bmp(const std::string &path, int width, int height, const unsigned char *rgb) {
  // Rows are padded to a multiple of 4 bytes: width 5 needs 15 and gets 16, the last one 0 from
  // the vector's fill.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + static_cast<size_t>(stride) * height, 0);
  auto put32 = [&](int at, unsigned v) {
    for (int i = 0; i < 4; i++) file[at + i] = (unsigned char)(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, (unsigned)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (unsigned)width);
  put32(22, (unsigned)height);
  file[26] = 1;
  file[28] = 24;
  put32(34, (unsigned)(stride * height));
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      for (int c = 0; c < 3; c++)   // bottom row first, blue green red
        file[54 + y * stride + x * 3 + c] = rgb[((height - 1 - y) * width + x) * 3 + (2 - c)];
  FILE *f = fopen(path.c_str(), "wb");
  bool ok = f && fwrite(file.data(), 1, file.size(), f) == file.size();
  // Buffered bytes may reach the disk only at the close, so its failure counts too.
  if (f && fclose(f) != 0) ok = false;
  return ok;
}

void setup_reader_tool() {
  Packaging_First_Open = 0;   // no packaging script for a tool run
  Data_File_Allow_Outside = 1;
  Debug_Log_On = 1;
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  init_definition_reader();
  register_definition_keywords();
  empty_world();
  Quit_Flag = 0;
}

bool load_map_layout_whole(const char *path) {
  std::memset(&Map_Layout, 0, sizeof Map_Layout);
  // The log length and the report count are taken before the load. A load that succeeds but raises
  // the count from 3 to 4 is not whole.
  const long mark = log_mark();
  const u32 reports = Nof_Error_Reports;
  const bool whole = load_map_layout_file(path) && Nof_Error_Reports == reports;
  print_log_since(mark);
  return whole;
}

bool make_output_folder(const std::string &dir, const char *tag) {
  std::error_code error;
  // create_directories also returns false for a folder that already exists, so the error code
  // decides.
  std::filesystem::create_directories(dir, error);
  if (!error && std::filesystem::is_directory(dir, error)) return true;
  fprintf(stderr, "%s: cannot make the folder '%s'\n", tag, dir.c_str());
  return false;
}
