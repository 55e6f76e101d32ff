// The pilot file: the pilot record's packed image, 11,835 bytes, little-
// endian. One table gives every field's place, size and load range; the
// loader, the saver, their checks and "kvtool pilot" all walk it.
#pragma once
#include "core/types.h"
#include "ui/pilot.h"

enum Pilot_Value_Kind { PILOT_U32, PILOT_I32, PILOT_BYTES };

// A load range; values outside it refuse the file.
struct Pilot_Range {
  i64 lo, hi;
  bool any() const { return lo == INT64_MIN; }
};
inline constexpr Pilot_Range PILOT_ANY = {INT64_MIN, INT64_MAX};

struct Pilot_Field {
  i32 offset;                  // in the file
  const char *name;
  size_t member;               // in Pilot_Record
  Pilot_Value_Kind kind;
  i32 dims[3];                 // an array's sizes, 1 for none
  const Pilot_Range *ranges;   // one for every value, or one for all
  i32 nof_ranges;              // 0: not checked
  i32 count() const { return dims[0] * dims[1] * dims[2]; }
  i32 value_size() const { return kind == PILOT_BYTES ? 1 : 4; }
  i32 size() const { return count() * value_size(); }
  // The load range of value i (PILOT_ANY when not checked).
  Pilot_Range range(i32 i) const {
    if (nof_ranges == 0) return PILOT_ANY;
    return ranges[nof_ranges == 1 ? 0 : i];
  }
};

extern const Pilot_Field Pilot_Fields[];
extern const i32 Nof_Pilot_Fields;

// Value i of a field in a record, signed or unsigned as the field is.
i64 pilot_value(const Pilot_Record &p, const Pilot_Field &f, i32 i);
void set_pilot_value(Pilot_Record *p, const Pilot_Field &f, i32 i, i64 v);
// "Settings[4]", "Sector_Mission[2][5][1]": a value's name.
void pilot_value_name(const Pilot_Field &f, i32 i, char *out, size_t size);

void pack_pilot(const Pilot_Record &p, u8 *file);
void unpack_pilot(const u8 *file, Pilot_Record *p);

enum Pilot_Read_Result { PILOT_MISSING, PILOT_ACCEPTED, PILOT_SHORT, PILOT_REFUSED };
// Reads a pilot file as the loader does: the fixed fields made good (a
// zero seed, the music mode, the name's end), then every range checked;
// refused() hears of each value out of range. *bytes gets the bytes read.
Pilot_Read_Result read_pilot_file(const char *file_name, Pilot_Record *p, i32 *bytes,
                                  void (*refused)(const Pilot_Field &, i32, i64, void *) = nullptr,
                                  void *context = nullptr);

constexpr i32 PILOT_FILE_NAME_LENGTH = 47;
// The second name the pilot in use is saved under; no screen sets it.
extern char Pilot_File_Name[PILOT_FILE_NAME_LENGTH + 1];
// "NAME.PIL" for a pilot's name, reduced to letters, digits, '_' and '-'
// and cut to 47 characters, so it stays a plain name in the working folder.
void pilot_file_name(const char *name, char (&out)[PILOT_FILE_NAME_LENGTH + 5]);
