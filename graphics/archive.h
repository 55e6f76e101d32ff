// Image archives (".AIM"): a header, one 31-byte descriptor per image and a
// pixel block read straight into the pixel pool; and the start-up table
// "exp.bin".
#pragma once
#include <cstdio>
#include <vector>

#include "core/types.h"

enum {
  AIM_HEADER_SIZE = 8,
  AIM_DESCRIPTOR_SIZE = 31,
  AIM_PIECE_BYTES = 250000,     // pixel block read in pieces of this size
  AIM_MAX_POOL_UNITS = 5499999,
  AIM_PATH_SIZE = 32,           // name + ".AIM" must fit
  EXP_TABLE_SIZE = 321000,
};

// One image descriptor as the archive stores it: offsets in bytes from the
// start of the pixel block, the average colour in 5-5-5.
struct Aim_Descriptor {
  i32 Width;
  i32 Height;
  u32 Bmp;
  u32 Lines;
  u16 Average_Color;
  char Name[9];
  u8 Nof_Copies;
  u8 Is_Copy;
  u8 Has_Alpha;
  u8 Alpha_Format;
};

void unpack_aim_descriptor(const u8 *record, Aim_Descriptor *d);
void pack_aim_descriptor(const Aim_Descriptor *d, u8 *record);
// 1 when the descriptor's image lies wholly inside a pixel block of
// pool_units 16-bit units, with a NUL-terminated name and a known encoding.
i32 aim_descriptor_fits(const Aim_Descriptor *d, i64 pool_units);
// The directory of an archive file as it stands, for listing it: the header,
// every descriptor checked against the pixel block the header gives, and
// that block there in full. 1 with the descriptors in out; 0 when damaged.
i32 read_aim_directory(FILE *f, std::vector<Aim_Descriptor> *out);

extern u8 Exp_Table[EXP_TABLE_SIZE];

void load_aim_archive(const char *name, i32 first);
void load_exp_table();
