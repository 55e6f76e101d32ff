// kvtool aim pack OUT.AIM IMAGE.bmp...: packs 24-bit pictures, read as the
// game reads them, into an image archive; each image is known by its file's
// base name (at most 8 characters).
// kvtool aim list FILE.AIM: one line per image:
//   INDEX NAME WIDTH HEIGHT ALPHA_FORMAT
// with "-" for an empty name. A damaged archive prints a message and exits 1.
#include "aim.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "core/datafile.h"
#include "graphics/archive.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "kvtool.h"
#include "tool_support.h"
#include "platform/display.h"

namespace {

// Moves each five-bit channel from where the current shifts put it to red at bit 10, green at 5,
// blue at 0, and drops all other bits. With shifts 10, 5, 0, 0xFFFF becomes 0x7FFF.
u16 to_555(u16 p) {
  u32 r = (p >> Red_Shift) & 31, g = (p >> Green_Shift) & 31, b = (p >> Blue_Shift) & 31;
  return (u16)(r << 10 | g << 5 | b);
}

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
void put_u16(std::vector<u8> &out, u16 v) {
  out.push_back((u8)v);
  out.push_back((u8)(v >> 8));
}

void put_u32(std::vector<u8> &out, u32 v) {
  put_u16(out, (u16)v);
  put_u16(out, (u16)(v >> 16));
}

// The base name up to its first '.', or "" when it does not fit an image name.
std::string short_name_of(const char *path) {
  const char *slash = strrchr(path, '/');
  std::string name = slash ? slash + 1 : path;
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  // The >= leaves room for the closing zero; pack_main refuses a picture whose name comes back
  // empty.
  if (name.empty() || name.size() >= IMAGE_NAME_SIZE) return "";
  return name;
}

int pack_main(int argc, char **argv) {
  // aim_main has dropped its own name, so argv[0] is "pack", argv[1] the archive and the pictures
  // start at argv[2].
  if (argc < 3) {
    fprintf(stderr, "usage: kvtool aim pack OUT.AIM IMAGE.bmp...\n");
    return 2;
  }
  const char *out = argv[1];
  i32 count = argc - 2;
  if (count > MAX_IMAGES - 1) {
    fprintf(stderr, "kvtool aim: at most %d images\n", MAX_IMAGES - 1);
    return 1;
  }
  std::vector<std::string> full, names;
  for (i32 i = 0; i < count; i++) {
    // The links are made in another folder, so they need absolute targets. realpath also fails for
    // a missing file; its result is malloc'd and freed on each way out of the loop body.
    char *f = realpath(argv[2 + i], nullptr);
    std::string name = short_name_of(argv[2 + i]);
    if (!f || name.empty()) {
      fprintf(stderr, "kvtool aim: cannot use '%s'\n", argv[2 + i]);
      free(f);
      return 1;
    }
    // Case is ignored and folders do not count: a/Ship.bmp and b/SHIP.bmp clash.
    for (const std::string &n : names)
      if (strcasecmp(n.c_str(), name.c_str()) == 0) {
        fprintf(stderr, "kvtool aim: two images named '%s'\n", name.c_str());
        free(f);
        return 1;
      }
    full.push_back(f);
    names.push_back(name);
    free(f);
  }

  // The reader opens names under the working directory: the pictures are
  // read from a scratch directory of links named by their image names.
  char scratch_template[] = "/tmp/kvtool-aim-XXXXXX";
  const char *tmp = mkdtemp(scratch_template);
  char old_dir[PATH_MAX];
  if (!tmp || !getcwd(old_dir, sizeof old_dir)) {
    fprintf(stderr, "kvtool aim: no scratch directory\n");
    return 1;
  }
  std::string dir = tmp;
  int status = 0;
  bool in_scratch = false;
  for (i32 i = 0; i < count && status == 0; i++)
    if (symlink(full[i].c_str(), (dir + "/" + names[i] + ".bmp").c_str()) != 0) status = 1;
  if (status == 0 && change_working_folder(tmp) == 0) {
    in_scratch = true;
    Packaging_First_Open = 0;
    // Set before any picture is read, since to_555 later takes the pixels apart by these same
    // shifts.
    Red_Shift = 10;
    Green_Shift = 5;
    Blue_Shift = 0;
    // The archive is written from image 0 to the last in the table, so earlier images must not
    // remain there.
    free_all_images();
    for (i32 i = 0; i < count; i++) {
      i32 n = read_bmp_as_new_image(names[i].c_str());
      if (n < 0) {
        fprintf(stderr, "kvtool aim: cannot read '%s'\n", full[i].c_str());
        status = 1;
        break;
      }
      compute_average_color(n);
    }
  } else {
    fprintf(stderr, "kvtool aim: cannot read the pictures\n");
    status = 1;
  }
  // Go back before writing: a relative output path is meant from the caller's folder.
  if (in_scratch && change_working_folder(old_dir) != 0) status = 1;
  if (status == 0 && !write_aim_file(out, 0, Nof_Img - 1)) status = 1;
  // Reached after failures too, so the scratch folder does not outlive a failed run.
  std::vector<std::string> copied;
  for (i32 i = 0; i < count; i++) copied.push_back(names[i] + ".bmp");
  remove_scratch_folder(dir, copied);
  return status;
}

int list_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool aim list FILE.AIM\n");
    return 2;
  }
  FILE *f = fopen(argv[1], "rb");
  if (!f) {
    fprintf(stderr, "kvtool aim: cannot open '%s'\n", argv[1]);
    return 1;
  }
  std::vector<Aim_Descriptor> desc;
  bool ok = read_aim_directory(f, &desc) == 1;
  fclose(f);
  if (!ok) {
    fprintf(stderr, "kvtool aim: damaged archive '%s'\n", argv[1]);
    return 1;
  }
  for (size_t i = 0; i < desc.size(); i++)
    printf("%zu %s %ld %ld %d\n", i, desc[i].Name[0] ? desc[i].Name : "-", (long)desc[i].Width,
           (long)desc[i].Height, desc[i].Alpha_Format);
  return 0;
}

int aim_main(int argc, char **argv) {
  if (argc >= 2 && strcmp(argv[1], "pack") == 0) return pack_main(argc - 1, argv + 1);
  if (argc >= 2 && strcmp(argv[1], "list") == 0) return list_main(argc - 1, argv + 1);
  fprintf(stderr, "usage: kvtool aim pack OUT.AIM IMAGE.bmp... | kvtool aim list FILE.AIM\n");
  return 2;
}

}  // namespace

// The file is the image count, the block size, one record per image, then the block. Everything is
// built in memory first, so a refusal leaves an existing file at path untouched.
i32 write_aim_file(const char *path, i32 first, i32 last) {
  // Both ends are inclusive; last = first - 1 passes and gives an archive of no images.
  if (first < 0 || last >= Nof_Img || last - first + 1 > MAX_IMAGES - 1) {
    fprintf(stderr, "kvtool aim: images %d..%d are not in the table\n", first, last);
    return 0;
  }
  i32 n = last >= first ? last - first + 1 : 0;
  std::vector<u8> head, block;
  put_u32(head, (u32)n);
  put_u32(head, 0);   // the block's size, once known
  for (i32 i = first; i <= last; i++) {
    const Image *img = &Image_Table[i];
    // Alpha-encoded pixels are not plain colours, and to_555 would scramble their bits.
    bool encoded = img->Has_Alpha && img->Alpha_Format;
    Aim_Descriptor d{};
    d.Width = img->Width;
    d.Height = img->Height;
    d.Lines = (u32)block.size();
    block.resize(block.size() + (size_t)img->Height * 4, 0);
    d.Bmp = (u32)block.size();
    for (i64 k = 0; k < (i64)img->Width * img->Height; k++) put_u16(block, encoded ? img->Bmp[k] : to_555(img->Bmp[k]));
    d.Average_Color = encoded ? img->Average_Color : to_555(img->Average_Color);
    memcpy(d.Name, img->Name, sizeof d.Name);
    d.Name[8] = 0;
    d.Nof_Copies = img->Nof_Copies;
    d.Is_Copy = img->Is_Copy;
    d.Has_Alpha = img->Has_Alpha;
    d.Alpha_Format = img->Alpha_Format;
    u8 record[AIM_DESCRIPTOR_SIZE];
    pack_aim_descriptor(&d, record);
    head.insert(head.end(), record, record + sizeof record);
  }
  // The loader refuses an empty pixel block: an archive of no images holds
  // one unused unit.
  if (block.empty()) block.resize(2, 0);
  // The header counts 16-bit units, not bytes; rows take four bytes and pixels two, so the
  // division is exact.
  u32 units = (u32)(block.size() / 2);
  if (units >= (u32)AIM_MAX_POOL_UNITS) {
    fprintf(stderr, "kvtool aim: %u pixel units do not fit the pool\n", units);
    return 0;
  }
  // Fills in the size left as zero above, in bytes 4 to 7, low byte first.
  for (i32 b = 0; b < 4; b++) head[4 + b] = (u8)(units >> (8 * b));
  FILE *f = fopen(path, "wb");
  bool ok = f && fwrite(head.data(), 1, head.size(), f) == head.size() &&
            fwrite(block.data(), 1, block.size(), f) == block.size();
  // Buffered data may only reach the disk on closing, so a failed fclose counts as a failed write.
  if (f && fclose(f) != 0) ok = false;
  if (!ok) fprintf(stderr, "kvtool aim: cannot write '%s'\n", path);
  return ok ? 1 : 0;
}

static KvtoolCommand cmd("aim", "pack OUT.AIM IMAGE.bmp... | list FILE.AIM", aim_main);
