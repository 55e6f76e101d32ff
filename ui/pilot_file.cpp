/*
 * Turns the pilot record into its packed file image and back, and judges the values a file holds.
 * Packing and unpacking both loop over Pilot_Fields and reach the record through pilot_value and
 * set_pilot_value, so a field is described once and the two directions agree. read_pilot_file
 * reads the image, unpacks it, repairs a few fields and then checks the ranges. It fills only the
 * record its caller supplies, so the pilot in use changes when the caller copies the result.
 */
#include "ui/pilot_file.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/lefile.h"

char Pilot_File_Name[PILOT_FILE_NAME_LENGTH + 1];

namespace {

constexpr Pilot_Range R(i64 lo, i64 hi) { return {lo, hi}; }

const Pilot_Range Bit[] = {R(0, 1)};
const Pilot_Range Percent[] = {R(0, 100)};
const Pilot_Range Spare_1_Range[] = {R(0, 7)};
const Pilot_Range Settings_Ranges[NOF_PILOT_SETTINGS] = {
    PILOT_ANY, PILOT_ANY, PILOT_ANY, PILOT_ANY, R(1, 10), R(0, 1), R(1, 30),
    R(0, 1),   R(0, 4),   R(0, 1),   R(0, 1),   R(0, 1),  R(0, 1)};
// The calibrated flag, and the shift the steering shifts by.
const Pilot_Range Calibration_Ranges[10] = {R(0, 1),   R(0, 31),  PILOT_ANY, PILOT_ANY, PILOT_ANY,
                                            PILOT_ANY, PILOT_ANY, PILOT_ANY, PILOT_ANY, PILOT_ANY};
const Pilot_Range Device[] = {R(0, 2)};
const Pilot_Range Dead_Zone[] = {R(0, 25)};
const Pilot_Range Curve[] = {R(0, 10)};
const Pilot_Range Spare_0_3[] = {R(0, 3)};
const Pilot_Range Sensitivity[] = {R(10, 100)};
const Pilot_Range Steer_Limit_Range[] = {R(20, 99)};
const Pilot_Range Start_View_Range[] = {R(3, 9)};
const Pilot_Range View_Logic_Range[] = {R(0, 6)};
const Pilot_Range Image_Option_Range[] = {R(0, 2)};
const Pilot_Range Display_Option_Range[] = {R(0, 13)};
const Pilot_Range Spare_3_Ranges[4] = {R(0, 4), R(0, 5), R(0, 14), R(0, 4)};
const Pilot_Range Video_Mode_Range[] = {R(2, 2)};
const Pilot_Range Spare_4_Range[] = {R(0, 4)};
const Pilot_Range Rank_Range[] = {R(0, 13)};
const Pilot_Range Rank_Points_Range[] = {R(-999, 999)};
const Pilot_Range Mission_No_Range[] = {R(0, 29)};
const Pilot_Range Scroll_Speed[] = {R(1, 10000)};
// A colour index of the fleets' table.
const Pilot_Range Fleet_Color_Range[] = {R(0, 15)};
const Pilot_Range Credits_Range[] = {R(10000, 99999)};
const Pilot_Range Level_Range[] = {R(0, 10)};
const Pilot_Range Nof_Fleets_Range[] = {R(1, 16)};
const Pilot_Range Fleet_Setting_1_Range[] = {R(16, 24)};
const Pilot_Range Fleet_Setting_2_Range[] = {R(1, 24)};
const Pilot_Range Nof_Laps_Range[] = {R(1, 99)};
// The campaign's race and missions index the race and mission tables.
const Pilot_Range Race_Range[] = {R(0, 3)};
// The -1 works because the fields using this are PILOT_I32; read as PILOT_U32 it would be
// 4294967295 and refuse the file.
const Pilot_Range Mission_Or_None[] = {R(-1, 29)};

}  // namespace

// Name, place in the record and number of ranges all come from the arguments. The range array must
// have either one entry, used for every value, or one per value, since range() indexes it without
// a check.
#define PF(offset, member, kind, d0, d1, d2, ranges) \
  {offset, #member, offsetof(Pilot_Record, member), kind, {d0, d1, d2}, ranges, static_cast<i32>(std::size(ranges))}
#define PF_ANY(offset, member, kind, d0, d1, d2) \
  {offset, #member, offsetof(Pilot_Record, member), kind, {d0, d1, d2}, nullptr, 0}

// Offsets are written by hand and must leave no gap or overlap: a field starts where the one
// before ends. Settings at 24 holds 13 values of 4 bytes, 52 in all, so Joystick_Calibration
// starts at 76. The last, Mission_Record at 5811, takes 251 * 6 * 4 = 6024 bytes and ends at
// 11835, which is PILOT_FILE_SIZE. Moving an offset makes existing pilot files read wrongly.
const Pilot_Field Pilot_Fields[] = {
    PF_ANY(0, Random_Seed, PILOT_U32, 1, 1, 1),
    PF(4, Sound_Mode, PILOT_U32, 1, 1, 1, Bit),
    PF(8, Sound_Volume, PILOT_U32, 1, 1, 1, Percent),
    PF_ANY(12, Music_Mode, PILOT_U32, 1, 1, 1),
    PF(16, Music_Volume, PILOT_U32, 1, 1, 1, Percent),
    PF(20, Spare_1, PILOT_U32, 1, 1, 1, Spare_1_Range),
    PF(24, Settings, PILOT_U32, NOF_PILOT_SETTINGS, 1, 1, Settings_Ranges),
    PF(76, Joystick_Calibration, PILOT_I32, 10, 1, 1, Calibration_Ranges),
    PF(116, Control_Device, PILOT_U32, 1, 1, 1, Device),
    PF(120, Control_Dead_Zone, PILOT_U32, 1, 1, 1, Dead_Zone),
    PF(124, Control_Curve, PILOT_U32, 1, 1, 1, Curve),
    PF(128, Control_Spare, PILOT_U32, 1, 1, 1, Spare_0_3),
    PF(132, Turn_Sensitivity, PILOT_U32, 1, 1, 1, Sensitivity),
    PF(136, Steer_Limit, PILOT_U32, 1, 1, 1, Steer_Limit_Range),
    PF(140, Start_View, PILOT_U32, 1, 1, 1, Start_View_Range),
    PF(144, View_Logic, PILOT_U32, 2, 1, 1, View_Logic_Range),
    PF(152, Display_Flag, PILOT_U32, 1, 1, 1, Bit),
    PF(156, Spare_2, PILOT_U32, 1, 1, 1, Bit),
    PF(160, Invert_Pitch, PILOT_U32, 1, 1, 1, Bit),
    PF(164, Image_Option, PILOT_U32, 1, 1, 1, Image_Option_Range),
    PF(168, Invulnerable, PILOT_U32, 1, 1, 1, Bit),
    PF(172, Volumes, PILOT_U32, 7, 1, 1, Percent),
    PF(200, Display_Option, PILOT_U32, 1, 1, 1, Display_Option_Range),
    PF(204, Camera_Shake, PILOT_U32, 1, 1, 1, Bit),
    PF(208, Spare_3, PILOT_U32, 4, 1, 1, Spare_3_Ranges),
    PF(224, Video_Mode, PILOT_U32, 1, 1, 1, Video_Mode_Range),
    PF(228, Spare_4, PILOT_U32, 2, 1, 1, Spare_4_Range),
    PF_ANY(236, Name, PILOT_BYTES, PILOT_NAME_SIZE, 1, 1),
    PF(247, Rank, PILOT_U32, 2, 1, 1, Rank_Range),
    PF_ANY(255, Campaign_Statistics, PILOT_U32, 9, 1, 1),
    PF_ANY(291, Spare_5, PILOT_U32, 1, 1, 1),
    PF_ANY(295, Spare_6, PILOT_U32, 1, 1, 1),
    PF_ANY(299, Language, PILOT_U32, 1, 1, 1),
    PF(303, Rank_Points, PILOT_I32, 2, 1, 1, Rank_Points_Range),
    PF(311, Game_Option_1, PILOT_U32, 1, 1, 1, Bit),
    PF(315, Game_Option_2, PILOT_U32, 1, 1, 1, Bit),
    PF(319, Mission_No, PILOT_U32, 1, 1, 1, Mission_No_Range),
    PF(323, Game_Style, PILOT_U32, 1, 1, 1, Spare_0_3),
    PF(327, Map_Scroll_Speed_X, PILOT_U32, 1, 1, 1, Scroll_Speed),
    PF(331, Spare_7, PILOT_U32, 1, 1, 1, Scroll_Speed),
    PF(335, Map_Scroll_Speed_Y, PILOT_U32, 1, 1, 1, Scroll_Speed),
    PF(339, Spare_8, PILOT_U32, 1, 1, 1, Spare_0_3),
    PF(343, Fleet_Color, PILOT_U32, 1, 1, 1, Fleet_Color_Range),
    PF(347, Credits, PILOT_U32, 1, 1, 1, Credits_Range),
    PF(351, Unlim, PILOT_U32, 1, 1, 1, Bit),
    PF_ANY(355, Briefed, PILOT_U32, 1, 1, 1),
    PF(359, Level, PILOT_U32, 1, 1, 1, Level_Range),
    PF(363, Game_Option_3, PILOT_U32, 1, 1, 1, Bit),
    PF(367, Game_Option_4, PILOT_U32, 1, 1, 1, Bit),
    PF(371, Nof_Fleets, PILOT_U32, 1, 1, 1, Nof_Fleets_Range),
    PF_ANY(375, Spare_9, PILOT_U32, 1, 1, 1),
    PF(379, Fleet_Setting_1, PILOT_U32, 1, 1, 1, Fleet_Setting_1_Range),
    PF(383, Fleet_Setting_2, PILOT_U32, 1, 1, 1, Fleet_Setting_2_Range),
    PF(387, Nof_Laps, PILOT_U32, 1, 1, 1, Nof_Laps_Range),
    PF_ANY(391, Unused, PILOT_BYTES, 200, 1, 1),
    PF_ANY(591, Scratch_1, PILOT_U32, 40, 1, 1),
    PF(751, Campaign_Race, PILOT_U32, 1, 1, 1, Race_Range),
    PF_ANY(755, Mission_Done, PILOT_U32, 4, NOF_CAMPAIGN_MISSIONS, 1),
    PF(4771, Campaign_Mission, PILOT_I32, 4, 1, 1, Mission_Or_None),
    PF(4787, Sector_Mission, PILOT_I32, 4, 6, 3, Mission_Or_None),
    PF_ANY(5075, Sector_X, PILOT_I32, 4, 6, 3),
    PF_ANY(5363, Sector_Y, PILOT_I32, 4, 6, 3),
    PF_ANY(5651, Scratch_2, PILOT_U32, 40, 1, 1),
    PF_ANY(5811, Mission_Record, PILOT_U32, NOF_CAMPAIGN_MISSIONS, 6, 1),
};
const i32 Nof_Pilot_Fields = static_cast<i32>(std::size(Pilot_Fields));

#undef PF
#undef PF_ANY

// Index i runs flat over all dimensions with the last one fastest, as C++ lays arrays out, so one
// number reaches any element. It must be from 0 to count() - 1; nothing checks it here.
i64 pilot_value(const Pilot_Record &p, const Pilot_Field &f, i32 i) {
  const u8 *at = reinterpret_cast<const u8 *>(&p) + f.member + static_cast<size_t>(i) * f.value_size();
  if (f.kind == PILOT_BYTES) return *at;
  u32 v;
  memcpy(&v, at, 4);
  // The kind decides how the same four bytes widen: FFFFFFFF becomes -1 for PILOT_I32 and
  // 4294967295 for PILOT_U32, and the range checks depend on that.
  return f.kind == PILOT_I32 ? static_cast<i64>(static_cast<i32>(v)) : static_cast<i64>(v);
}

void set_pilot_value(Pilot_Record *p, const Pilot_Field &f, i32 i, i64 v) {
  u8 *at = reinterpret_cast<u8 *>(p) + f.member + static_cast<size_t>(i) * f.value_size();
  if (f.kind == PILOT_BYTES) {
    *at = static_cast<u8>(v);
    return;
  }
  // Only the low 32 bits are kept, so -1 is stored as FFFFFFFF and pilot_value gives it back as -1
  // for a signed field. No range is checked.
  u32 w = static_cast<u32>(v);
  memcpy(at, &w, 4);
}

void pilot_value_name(const Pilot_Field &f, i32 i, char *out, size_t size) {
  // Undoes the flat index. Sector_Mission has dims 4, 6, 3, so value 52 gives c = 52 % 3 = 1, b =
  // 17 % 6 = 5 and a = 52 / 18 = 2: Sector_Mission[2][5][1].
  i32 c = i % f.dims[2], b = (i / f.dims[2]) % f.dims[1], a = i / (f.dims[2] * f.dims[1]);
  if (f.count() == 1)
    snprintf(out, size, "%s", f.name);
  else if (f.dims[1] == 1)
    snprintf(out, size, "%s[%d]", f.name, static_cast<int>(a));
  else if (f.dims[2] == 1)
    snprintf(out, size, "%s[%d][%d]", f.name, static_cast<int>(a), static_cast<int>(b));
  else
    snprintf(out, size, "%s[%d][%d][%d]", f.name, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
}

// The buffer must hold PILOT_FILE_SIZE bytes. The table covers each of them, so nothing of its
// former contents remains.
void pack_pilot(const Pilot_Record &p, u8 *file) {
  for (i32 k = 0; k < Nof_Pilot_Fields; k++) {
    const Pilot_Field &f = Pilot_Fields[k];
    for (i32 i = 0; i < f.count(); i++) {
      u8 *at = file + f.offset + i * f.value_size();
      if (f.kind == PILOT_BYTES)
        *at = static_cast<u8>(pilot_value(p, f, i));
      else
        put_le_u32(at, static_cast<u32>(pilot_value(p, f, i)));
    }
  }
}

void unpack_pilot(const u8 *file, Pilot_Record *p) {
  memset(p, 0, sizeof *p);
  for (i32 k = 0; k < Nof_Pilot_Fields; k++) {
    const Pilot_Field &f = Pilot_Fields[k];
    for (i32 i = 0; i < f.count(); i++) {
      const u8 *at = file + f.offset + i * f.value_size();
      i64 v = f.kind == PILOT_BYTES ? *at
              : f.kind == PILOT_I32 ? static_cast<i64>(get_le_i32(at))
                                    : static_cast<i64>(get_le_u32(at));
      set_pilot_value(p, f, i, v);
    }
  }
}

// A missing or short file leaves *p untouched. A refused one has already been unpacked into it,
// bad values included, so the result must be looked at before the record is used.
Pilot_Read_Result read_pilot_file(const char *file_name, Pilot_Record *p, i32 *bytes,
                                  void (*refused)(const Pilot_Field &, i32, i64, void *), void *context) {
  *bytes = 0;
  // The player's own file in the working folder, not a data file.
  FILE *f = fopen(file_name, "rb");
  if (!f) return PILOT_MISSING;
  static u8 image[PILOT_FILE_SIZE];
  // At most PILOT_FILE_SIZE bytes are read; a longer file passes and its tail is ignored.
  size_t n = fread(image, 1, sizeof image, f);
  fclose(f);
  *bytes = static_cast<i32>(n);
  if (n < sizeof image) return PILOT_SHORT;
  unpack_pilot(image, p);
  // The repairs come before the checks and apply to fields without a range, so they never cause a
  // refusal.
  if (p->Random_Seed == 0) p->Random_Seed = 0x5A5A5A5Au;
  p->Music_Mode = 3;
  p->Name[PILOT_NAME_SIZE - 1] = 0;
  bool accepted = true;
  for (i32 k = 0; k < Nof_Pilot_Fields; k++) {
    const Pilot_Field &fd = Pilot_Fields[k];
    if (fd.nof_ranges == 0) continue;
    for (i32 i = 0; i < fd.count(); i++) {
      Pilot_Range r = fd.range(i);
      i64 v = pilot_value(*p, fd, i);
      if (r.any() || (v >= r.lo && v <= r.hi)) continue;
      // One bad value settles the result, but the loop goes on so that refused can report the
      // rest.
      accepted = false;
      if (refused) refused(fd, i, v, context);
    }
  }
  return accepted ? PILOT_ACCEPTED : PILOT_REFUSED;
}

void pilot_file_name(const char *name, char (&out)[PILOT_FILE_NAME_LENGTH + 5]) {
  i32 n = 0;
  // The limit counts characters kept, not read. "Ace 1!" becomes Ace1.PIL, and so does "Ace1", so
  // two pilot names can lead to one file. A null name counts as empty.
  for (const char *c = name ? name : ""; *c && n < PILOT_FILE_NAME_LENGTH; c++) {
    char ch = *c;
    bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                 ch == '-';
    if (plain) out[n++] = ch;
  }
  // Five bytes include the closing zero; with n at most 47 they end at 52, the size of out.
  memcpy(out + n, ".PIL", 5);
}
