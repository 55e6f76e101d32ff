// The scratch file through which a fuzz target hands its input to a game
// reader by name, as the game opens its files. The working directory stays
// libFuzzer's, for its artefacts; the readers write no log and no packaging
// script there.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/datafile.h"
#include "graphics/messages.h"

struct Fuzz_Scratch {
  char dir[64];
  char file[96];   // dir/base + extension: what is written
  char name[96];   // dir/base: what the reader is given
};
inline Fuzz_Scratch Scratch;

inline void fuzz_scratch_remove() {
  remove(Scratch.file);
  remove(Scratch.dir);
}

// dir_template ends in XXXXXX; the path must keep the reader's name limits
// and hold no '.' before the extension.
inline void fuzz_scratch_init(const char *dir_template, const char *base, const char *extension) {
  snprintf(Scratch.dir, sizeof Scratch.dir, "%s", dir_template);
  if (!mkdtemp(Scratch.dir)) abort();
  snprintf(Scratch.file, sizeof Scratch.file, "%s/%s%s", Scratch.dir, base, extension);
  snprintf(Scratch.name, sizeof Scratch.name, "%s/%s", Scratch.dir, base);
  atexit(fuzz_scratch_remove);
  Data_File_Allow_Outside = 1;
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
}

inline bool fuzz_scratch_write(const uint8_t *data, size_t size) {
  FILE *f = fopen(Scratch.file, "wb");
  if (!f) return false;
  fwrite(data, 1, size, f);
  fclose(f);
  return true;
}

// A scratch folder for readers that open a fixed name in the working
// folder (the pilot and score files): the target goes in for each input
// and back out to libFuzzer's folder; the named files and the folder are
// removed at exit.
struct Fuzz_Folder {
  char dir[64];
  char start[4096];
  const char *const *files;   // ends with nullptr
};
inline Fuzz_Folder Work_Folder;

inline void fuzz_folder_remove() {
  if (change_working_folder(Work_Folder.dir) == 0)
    for (const char *const *f = Work_Folder.files; *f; f++) remove(*f);
  if (change_working_folder(Work_Folder.start) == 0) rmdir(Work_Folder.dir);
}

inline void fuzz_folder_init(const char *dir_template, const char *const *files) {
  snprintf(Work_Folder.dir, sizeof Work_Folder.dir, "%s", dir_template);
  Work_Folder.files = files;
  if (!getcwd(Work_Folder.start, sizeof Work_Folder.start) || !mkdtemp(Work_Folder.dir)) abort();
  atexit(fuzz_folder_remove);
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
}

inline bool fuzz_folder_enter() { return change_working_folder(Work_Folder.dir) == 0; }
inline void fuzz_folder_leave() {
  if (change_working_folder(Work_Folder.start) != 0) abort();
}
