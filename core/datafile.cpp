#include "core/datafile.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

i32 Packaging_First_Open = 1;
FILE *Packaging_Script = nullptr;
i32 Data_File_Allow_Outside = 0;

#define NAME_BUFFER_SIZE 100         // names of up to 99 characters
#define PATH_BUFFER_SIZE 1024

static const char *const Packaging_Header[55] = {
  "ECHO ...",
  "ECHO ...",
  "ECHO ...",
  "ECHO ...",
  "ECHO WARNING !!!!!  THIS WILL DESTROY ALL THE GAME DIRECTORIES!!!!...",
  "ECHO ...",
  "ECHO ...",
  "ECHO ...",
  "ECHO ...",
  "ECHO DONT FORGET TO MOVE kvdemo.* TO versions\\kv?????.*",
  "PAUSE",
  "ECHO ...",
  "ECHO NOW DELETING G:\\KVDIST AND RECREATING IT",
  "ECHO ...",
  "PAUSE",
  "deltree g:\\kvdist",
  "md g:\\kvdist",
  "md g:\\kvdist\\maps",
  "md g:\\kvdist\\cursors",
  "md g:\\kvdist\\icons",
  "md g:\\kvdist\\languag0",
  "md g:\\kvdist\\languag1",
  "md g:\\kvdist\\languag2",
  "md g:\\kvdist\\languag3",
  "md g:\\kvdist\\languag4",
  "md g:\\kvdist\\music",
  "ECHO ...",
  "ECHO NOW DELETING SCORES.DAT, *.PIL",
  "ECHO ...",
  "PAUSE",
  "del scores.dat",
  "del *.pil",
  "ECHO ...",
  "ECHO NOW COPYING EXECS FROM RELEASE\\.",
  "ECHO ...",
  "ECHO ...",
  "copy release\\kvgame.exe g:\\kvdist\\kvdist.exe",
  "copy release\\kvgame.exe kvdist.exe",
  "copy release\\kvgame.map kvdist.map",
  "ECHO NOW COPYING standard game files",
  "ECHO ...",
  "PAUSE",
  "copy l*.bin g:\\kvdist\\.",
  "copy *.wor g:\\kvdist\\.",
  "copy *.aim g:\\kvdist\\.",
  "copy maps\\*.* g:\\kvdist\\maps\\.",
  "copy cursors\\*.* g:\\kvdist\\cursors\\.",
  "copy icons\\*.* g:\\kvdist\\icons\\.",
  "copy languag0\\*.* g:\\kvdist\\languag0\\.",
  "copy languag1\\*.* g:\\kvdist\\languag1\\.",
  "copy languag2\\*.* g:\\kvdist\\languag2\\.",
  "copy languag3\\*.* g:\\kvdist\\languag3\\.",
  "copy languag4\\*.* g:\\kvdist\\languag4\\.",
  "copy music\\*.* g:\\kvdist\\music\\.",
  "PAUSE",
};

static int path_exists(const char *path) {
  struct stat st;
  return stat(path, &st) == 0;
}

static int is_directory(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Absolute ('/' or '\' first, or a drive letter) or climbing out with "..".
static int name_leaves_data_directory(const char *name) {
  if (name[0] == '/' || name[0] == '\\') return 1;
  if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':')
    return 1;
  const char *component = name;
  for (const char *p = name;; p++) {
    if (*p == '/' || *p == '\\' || *p == 0) {
      if (p - component == 2 && component[0] == '.' && component[1] == '.') return 1;
      if (*p == 0) break;
      component = p + 1;
    }
  }
  return 0;
}

// Replaces the component that starts at out[start] (length n) by the entry
// of its directory that matches it regardless of case, when there is one.
static void match_component(char *out, size_t start, size_t n) {
  char dir[PATH_BUFFER_SIZE];
  if (start == 0) {
    strcpy(dir, ".");
  } else {
    memcpy(dir, out, start);
    dir[start] = 0;
  }
  DIR *d = opendir(dir);
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    if (strlen(e->d_name) == n && strncasecmp(e->d_name, out + start, n) == 0) {
      memcpy(out + start, e->d_name, n);
      break;
    }
  }
  closedir(d);
}

i32 map_data_file_name(const char *name, i32 for_reading, char *out, size_t size) {
  if (!name || !out || size == 0) return 0;
  size_t length = strlen(name);
  if (length == 0 || length >= size || length >= PATH_BUFFER_SIZE) return 0;
  if (!Data_File_Allow_Outside && name_leaves_data_directory(name)) return 0;
  for (size_t i = 0; i <= length; i++) out[i] = name[i] == '\\' ? '/' : name[i];
  if (path_exists(out)) return 1;
  // Each component that is not there as written is looked for regardless of
  // case; the last one only when the file is to be read (a new file is
  // created as named).
  size_t start = 0;
  for (size_t i = 0; i <= length; i++) {
    if (out[i] != '/' && out[i] != 0) continue;
    int last = out[i] == 0;
    if (i > start && (!last || for_reading)) {
      char saved = out[i];
      out[i] = 0;
      if (!path_exists(out)) match_component(out, start, i - start);
      out[i] = saved;
    }
    start = i + 1;
  }
  return 1;
}

// Characters a batch script gives no meaning to; a name with any other is
// left out of the packaging script.
static int name_is_script_safe(const char *name) {
  for (const char *p = name; *p; p++) {
    char c = *p;
    int ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
             c == '_' || c == '-' || c == '.' || c == '\\' || c == '/';
    if (!ok) return 0;
  }
  return name[0] != 0;
}

static void begin_packaging_script() {
  Packaging_First_Open = 0;
  Packaging_Script = fopen("prepkv.dat", "wt");
  if (!Packaging_Script) return;
  for (const char *line : Packaging_Header) fprintf(Packaging_Script, "%s\n", line);
  fflush(Packaging_Script);
}

FILE *open_data_file(const char *name, const char *mode) {
  if (!name || !mode) return nullptr;
  // A path a tool was given may be as long as a path; names from data keep
  // their limit.
  size_t limit = Data_File_Allow_Outside ? PATH_BUFFER_SIZE : NAME_BUFFER_SIZE;
  int too_long = strlen(name) >= limit;
  char copy[PATH_BUFFER_SIZE];
  snprintf(copy, limit, "%s", name);

  FILE *stream = nullptr;
  char path[PATH_BUFFER_SIZE];
  int reading = mode[0] == 'r';
  if (!too_long && map_data_file_name(copy, reading, path, sizeof path) && !(reading && is_directory(path)))
    stream = fopen(path, mode);

  if (Packaging_First_Open == 1) begin_packaging_script();
  if (Packaging_Script && !too_long && !name_leaves_data_directory(copy) && name_is_script_safe(copy)) {
    fprintf(Packaging_Script, "xcopy %s g:\\kvdist\\%s /D /I\n", copy, copy);
    fflush(Packaging_Script);
  }
  return stream;
}

i32 file_exists(const char *name) {
  if (!name || strlen(name) >= NAME_BUFFER_SIZE) return 0;
  char path[PATH_BUFFER_SIZE];
  if (!map_data_file_name(name, 1, path, sizeof path) || is_directory(path)) return 0;
  FILE *f = fopen(path, "rb");
  if (!f) return 0;
  fclose(f);
  return 1;
}
