// kvtool bmp FILE: reads FILE as the game reads a picture into a buffer, in
// 16-bit pixels with the 5-5-5 shifts 10, 5, 0, and prints
//   WIDTH HEIGHT
//   FNV1A64 <64-bit FNV-1a of the pixels, little-endian, top row first>
// A file the reader refuses prints the reader's messages and exits 1.
//
// The reader opens names relative to the data directory and logs into the
// working directory, so the tool runs it in a scratch directory that holds
// only a link to FILE under FILE's own base name.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "core/datafile.h"
#include "core/strings.h"
#include "kvtool.h"
#include "tool_support.h"
#include "platform/display.h"
#include "graphics/messages.h"

namespace {

// The picture's size from its headers, or 1 x 1 when they cannot be read:
// the reader then refuses the file with its own message.
i64 buffer_pixels_for(const char *name) {
  FILE *f = open_data_file(name, "rb");
  if (!f) return 1;
  Bmp_File_Header fh{};
  Bmp_Info_Header ih{};
  i64 n = 1;
  if (bmp_read_file_header(f, &fh) == 0 && bmp_read_info_header(f, &ih) == 0 && ih.Width >= 1 &&
      ih.Width <= BMP_MAX_WIDTH) {
    i64 h = ih.Height < 0 ? -static_cast<i64>(ih.Height) : ih.Height;
    n = static_cast<i64>(ih.Width) * h;
  }
  fclose(f);
  // A picture beyond any real one gets no buffer; the reader says so.
  const i64 limit = i64{BMP_MAX_WIDTH} * 65536;
  if (n < 1 || n > limit) n = 1;
  return n;
}

void remove_scratch(const std::string &dir, const std::string &link) { remove_scratch_folder(dir, {link}); }

int bmp_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool bmp FILE\n");
    return 2;
  }
  char *full = realpath(argv[1], nullptr);
  if (!full) {
    fprintf(stderr, "ERR cant load '%s'\n", argv[1]);
    return 1;
  }
  // The base name with the extension the reader gives it.
  char link[256];
  const char *slash = strrchr(full, '/');
  snprintf(link, sizeof link, "%s", slash ? slash + 1 : full);
  set_extension(link, sizeof link, ".bmp");

  char scratch_template[] = "/tmp/kvtool-bmp-XXXXXX";
  const char *tmp = mkdtemp(scratch_template);
  char old_dir[PATH_MAX];
  if (!tmp || !getcwd(old_dir, sizeof old_dir)) {
    fprintf(stderr, "kvtool bmp: no scratch directory\n");
    free(full);
    return 1;
  }
  std::string dir = tmp;
  int status = 1;
  if (symlink(full, (dir + "/" + link).c_str()) == 0 && change_working_folder(tmp) == 0) {
    Packaging_First_Open = 0;   // no packaging script for a tool run
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    i64 n = buffer_pixels_for(link);
    std::vector<u16> pixels(static_cast<size_t>(n));
    Bmp_File_Header fh{};
    Bmp_Info_Header ih{};
    FILE *f = open_data_file(link, "rb");
    if (f) {
      bmp_read_file_header(f, &fh);
      bmp_read_info_header(f, &ih);
      fclose(f);
    }
    if (read_bmp_file(link, 2, 0, pixels.data(), n) == 0) {
      i64 height = ih.Height < 0 ? -static_cast<i64>(ih.Height) : ih.Height;
      u64 hash = 0xcbf29ce484222325ull;
      for (i64 k = 0; k < ih.Width * height; k++) {
        u16 p = pixels[static_cast<size_t>(k)];
        hash = (hash ^ (p & 0xFF)) * 0x100000001b3ull;
        hash = (hash ^ (p >> 8)) * 0x100000001b3ull;
      }
      printf("%ld %ld\n", static_cast<long>(ih.Width), static_cast<long>(height));
      printf("FNV1A64 %016llx\n", static_cast<unsigned long long>(hash));
      status = 0;
    } else {
      print_log(dir);
      if (Bmp_Refusal) fprintf(stderr, "kvtool bmp: '%s' refused: %s\n", argv[1], Bmp_Refusal);
    }
    if (change_working_folder(old_dir) != 0) status = 1;
  } else {
    fprintf(stderr, "kvtool bmp: cannot read '%s'\n", argv[1]);
  }
  remove_scratch(dir, link);
  free(full);
  return status;
}

}  // namespace

static KvtoolCommand cmd("bmp", "FILE", bmp_main);
