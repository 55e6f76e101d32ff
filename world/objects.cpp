// The per-object arrays and the three whole-object operations on the
// record order.
#include "world/objects.h"
#include <cstring>
#include <type_traits>
#include "core/lefile.h"
#include "graphics/messages.h"
#include "world/pools.h"
#include "world/strategies.h"

// Each macro turns one kind of list entry into an array definition, and expanding the field list
// with all five defines every table. Storage, record layout, packing and copying all come from
// that one list, so a field added or moved there changes them together. As globals the arrays
// start zeroed.
#define KV_DEFINE_F(name, type) type name[MAX_OBJECTS];
#define KV_DEFINE_A(name, type, n) type name[MAX_OBJECTS][n];
#define KV_DEFINE_A2(name, type, n, m) type name[MAX_OBJECTS][n][m];
#define KV_DEFINE_STR(name, n) char name[MAX_OBJECTS][n];
#define KV_DEFINE_ATOM(name, type) std::atomic<type> name[MAX_OBJECTS];
KV_OBJECT_FIELDS(KV_DEFINE_F, KV_DEFINE_A, KV_DEFINE_A2, KV_DEFINE_STR, KV_DEFINE_ATOM)

Object_Changes Moved_Objects, Resized_Objects;

u32 Nof_Universe_Object;
u32 First_System_Object;

namespace {

// The two tables kept behind their writers (world/objects.h) keep the
// names they have in the record.
constexpr const char *record_name(const char *name) {
  // A constant expression cannot call strcmp, so the names are compared by hand. The loop stops at
  // the first difference or at the zero of a; the two characters there are equal only when both
  // names end together.
  auto same = [](const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
  };
  if (same(name, "Object_Position_Store")) return "Object_Position";
  if (same(name, "Object_Rayon_Store")) return "Object_Rayon";
  return name;
}

// No offset is kept here: a field starts at the sum of the sizes before it, so the order of the
// entries is the layout.
struct Field_Desc {
  const char *name;
  i32 size;
};

// Only the plain and the one-dimensional forms go through record_name, because the two renamed
// tables are of these kinds. Sizes are those of one object's share: Object_Orbit_Matrix, nine i32,
// gives 36.
#define KV_DESC_F(name, type) {record_name(#name), (i32)sizeof(type)},
#define KV_DESC_A(name, type, n) {record_name(#name), (i32)(sizeof(type) * (n))},
#define KV_DESC_A2(name, type, n, m) {#name, (i32)(sizeof(type) * (n) * (m))},
#define KV_DESC_STR(name, n) {#name, (i32)(n)},
// The size is that of the plain value, not of std::atomic, since the record holds the value alone.
#define KV_DESC_ATOM(name, type) {#name, (i32)sizeof(type)},
constexpr Field_Desc Descs[] = {
    KV_OBJECT_FIELDS(KV_DESC_F, KV_DESC_A, KV_DESC_A2, KV_DESC_STR, KV_DESC_ATOM)};

// NOF_OBJECT_FIELDS also sizes the public table below, so the header's constant has to change
// together with the list.
static_assert(sizeof(Descs) / sizeof(Descs[0]) == NOF_OBJECT_FIELDS);

// The record has no padding, so its length is the plain sum of the widths. A changed type or array
// length in the list stops the build here instead of silently shifting every later field.
constexpr i32 total_size() {
  i32 t = 0;
  for (const Field_Desc &d : Descs) t += d.size;
  return t;
}
static_assert(total_size() == OBJECT_RECORD_SIZE);

constexpr bool same_name(const char *a, const char *b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Walks the list and adds up widths until the name matches: Object_Point_Size is at 0,
// Object_Orbit_Matrix at 4 and Object_Orbit at 4 + 36 = 40. The name must be the record's own, so
// Object_Position and not Object_Position_Store; an unknown one gives -1.
constexpr i32 offset_of(const char *name) {
  i32 offset = 0;
  for (const Field_Desc &d : Descs) {
    if (same_name(d.name, name)) return offset;
    offset += d.size;
  }
  return -1;
}

// The width is chosen at compile time and a type of any size but 1, 2 or 4 does not build. Fields
// are packed, so p need not be aligned (Object_Aim_Offset starts at byte 69); that is why values
// are read through the byte helpers and not through a cast pointer.
template <class T> inline T load_le(const u8 *p) {
  if constexpr (sizeof(T) == 1) {
    return static_cast<T>(p[0]);
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(get_le_u16(p));
  } else {
    static_assert(sizeof(T) == 4);
    return static_cast<T>(get_le_u32(p));
  }
}

// Signed values go through the unsigned type of the same width, which keeps their bits: an i16 of
// -1 is stored as 65535 and load_le turns it back into -1.
template <class T> inline void store_le(u8 *p, T v) {
  if constexpr (sizeof(T) == 1) {
    p[0] = static_cast<u8>(v);
  } else if constexpr (sizeof(T) == 2) {
    put_le_u16(p, static_cast<u16>(v));
  } else {
    static_assert(sizeof(T) == 4);
    put_le_u32(p, static_cast<u32>(v));
  }
}

// A name without its zero byte is cut to n - 1 characters; the rest of the
// array is cleared so copies compare equal.
void copy_name(char *destination, const char *source, i32 n) {
  // The first loop stops at n - 1 at the latest, so the second one always writes at least one
  // zero. With n = 9 a name keeps at most eight characters.
  i32 k = 0;
  for (; k < n - 1 && source[k] != 0; ++k) destination[k] = source[k];
  for (; k < n; ++k) destination[k] = 0;
}

}  // namespace

#define KV_INFO_F(name, type) {record_name(#name), offset_of(record_name(#name)), (i32)sizeof(type)},
#define KV_INFO_A(name, type, n) {record_name(#name), offset_of(record_name(#name)), (i32)(sizeof(type) * (n))},
#define KV_INFO_A2(name, type, n, m) {#name, offset_of(#name), (i32)(sizeof(type) * (n) * (m))},
#define KV_INFO_STR(name, n) {#name, offset_of(#name), (i32)(n)},
#define KV_INFO_ATOM(name, type) {#name, offset_of(#name), (i32)sizeof(type)},
// The header's extern declaration gives this constexpr table external linkage, so other sources
// can use it. Its offsets are worked out during compilation.
constexpr Object_Field_Info Object_Record_Fields[NOF_OBJECT_FIELDS] = {
    KV_OBJECT_FIELDS(KV_INFO_F, KV_INFO_A, KV_INFO_A2, KV_INFO_STR, KV_INFO_ATOM)};

// The run-time twin of offset_of for names not known at compile time. It searches the list from
// the start on each call, so a caller in a loop should keep the result.
i32 object_field_offset(const char *name) {
  i32 offset = 0;
  for (const Field_Desc &d : Descs) {
    if (std::strcmp(d.name, name) == 0) return offset;
    offset += d.size;
  }
  return -1;
}

void unpack_object_record(i32 object, const u8 *record) {
  // The expansion below writes Object_Position_Store and Object_Rayon_Store directly, past
  // Write_Position and Write_Rayon. Without these two notes the look-ahead's index would go on
  // using the old place and size of the object.
  Moved_Objects.note(object);
  Resized_Objects.note(object);
  const u8 *p = record;
#define KV_UNPACK_F(name, type)              \
  name[object] = load_le<type>(p);           \
  p += sizeof(type);
#define KV_UNPACK_A(name, type, n)                                  \
  for (i32 i = 0; i < (n); ++i, p += sizeof(type)) name[object][i] = load_le<type>(p);
#define KV_UNPACK_A2(name, type, n, m)                              \
  for (i32 i = 0; i < (n); ++i)                                      \
    for (i32 j = 0; j < (m); ++j, p += sizeof(type)) name[object][i][j] = load_le<type>(p);
// The pointer moves on by the full n bytes however short the name is; otherwise every field behind
// the name would be read from the wrong place.
#define KV_UNPACK_STR(name, n)                                       \
  copy_name(name[object], reinterpret_cast<const char *>(p), (n)); \
  p += (n);
// Relaxed order is enough to keep the single value whole for the timer thread, but it promises
// nothing about when that thread sees the object's other fields.
#define KV_UNPACK_ATOM(name, type)                                 \
  name[object].store(load_le<type>(p), std::memory_order_relaxed); \
  p += sizeof(type);
  KV_OBJECT_FIELDS(KV_UNPACK_F, KV_UNPACK_A, KV_UNPACK_A2, KV_UNPACK_STR, KV_UNPACK_ATOM)
}

// Walks the same list in the same order as unpack_object_record, so the two undo each other. The
// tables are only read, so no change is noted.
void pack_object_record(i32 object, u8 *record) {
  u8 *p = record;
#define KV_PACK_F(name, type)         \
  store_le<type>(p, name[object]);    \
  p += sizeof(type);
#define KV_PACK_A(name, type, n) \
  for (i32 i = 0; i < (n); ++i, p += sizeof(type)) store_le<type>(p, name[object][i]);
#define KV_PACK_A2(name, type, n, m) \
  for (i32 i = 0; i < (n); ++i)      \
    for (i32 j = 0; j < (m); ++j, p += sizeof(type)) store_le<type>(p, name[object][i][j]);
#define KV_PACK_STR(name, n)                                     \
  {                                                              \
    i32 k = 0;                                                   \
    for (; k < (n) - 1 && name[object][k] != 0; ++k) p[k] = (u8)name[object][k]; \
    p[k] = 0;                                                    \
  }                                                              \
  p += (n);
#define KV_PACK_ATOM(name, type)                                          \
  store_le<type>(p, name[object].load(std::memory_order_relaxed));        \
  p += sizeof(type);
  KV_OBJECT_FIELDS(KV_PACK_F, KV_PACK_A, KV_PACK_A2, KV_PACK_STR, KV_PACK_ATOM)
}

void copy_object_properties(i32 destination, i32 source) {
  // Copying an object onto itself would hand memcpy overlapping memory, which it does not allow,
  // and would note a change that did not happen.
  if (destination == source) return;
  Moved_Objects.note(destination);
  Resized_Objects.note(destination);
#define KV_COPY_F(name, type) name[destination] = name[source];
// sizeof(name[0]) is one object's row, not the whole table.
#define KV_COPY_A(name, type, n) std::memcpy(name[destination], name[source], sizeof(name[0]));
#define KV_COPY_A2(name, type, n, m) std::memcpy(name[destination], name[source], sizeof(name[0]));
#define KV_COPY_STR(name, n) copy_name(name[destination], name[source], (n));
// std::atomic has no copy assignment, so the value is loaded and stored in two steps.
#define KV_COPY_ATOM(name, type) \
  name[destination].store(name[source].load(std::memory_order_relaxed), std::memory_order_relaxed);
  KV_OBJECT_FIELDS(KV_COPY_F, KV_COPY_A, KV_COPY_A2, KV_COPY_STR, KV_COPY_ATOM)
}

namespace {

// index counts elements of T, not bytes: child 2, an i16 behind offset 496, is read at 496 + 2 * 2
// = 500.
template <class T> T field(const u8 *record, i32 offset, i32 index = 0) {
  return load_le<T>(record + offset + index * (i32)sizeof(T));
}

// Returns false in every case, so a check can log and fail in one return statement.
bool refuse(i32 object, const char *what, i64 value) {
  debug_print("Err: object# %ld invalid %s %lld in object record ", (long)object, what,
              (long long)value);
  return false;
}

bool object_index_ok(i32 object, const char *what, i64 value) {
  if (value >= 0 && value < MAX_OBJECTS) return true;
  return refuse(object, what, value);
}

bool in_range(i32 object, const char *what, i64 value, i64 low, i64 high) {
  if (value >= low && value <= high) return true;
  return refuse(object, what, value);
}

// A run of count entries from first, plus the colour-average entry behind
// it, must lie in a pool of capacity entries.
bool run_ok(i32 object, const char *what, i64 first, i64 count, i64 capacity) {
  // The comparison is strict because entry first + count must exist too. In a pool of 100, a run
  // of 9 from 90 ends with its extra entry at 99 and passes, while a run of 10 is refused. The sum
  // is made in 64 bits, so large i32 values from a record cannot wrap into range.
  if (first >= 0 && count >= 0 && first + count < capacity) return true;
  refuse(object, what, first);
  return false;
}

}  // namespace

// Works on the packed bytes alone and stops at the first bad field, so the tables are untouched
// whatever the answer.
i32 check_object_record(i32 object, const u8 *record) {
  constexpr i32 PARENT = offset_of("Object_Parent");
  constexpr i32 CHILD = offset_of("Object_Child");
  constexpr i32 NOF_CHILD = offset_of("Object_Nof_Child");
  constexpr i32 FIRST_COORD = offset_of("Object_First_Coord");
  constexpr i32 NOF_COORD = offset_of("Object_Nof_Coord");
  constexpr i32 FIRST_FACE = offset_of("Object_First_Face");
  constexpr i32 NOF_FACE = offset_of("Object_Nof_Face");
  constexpr i32 NOF_WAYPOINT = offset_of("Object_Nof_Waypoint");
  constexpr i32 FIRST_WAYPOINT = offset_of("Object_First_Waypoint");
  constexpr i32 LAST_WAYPOINT = offset_of("Object_Last_Waypoint");
  constexpr i32 CURRENT_WAYPOINT = offset_of("Object_Current_Waypoint");
  constexpr i32 FLEET = offset_of("Object_Fleet_No");
  constexpr i32 TYPE = offset_of("Object_Type_No");
  constexpr i32 CLASS = offset_of("Object_Class");
  constexpr i32 UNIT_NO = offset_of("Object_Unit_No");
  constexpr i32 WEAPON_SLOT = offset_of("Object_Weapon_Slot");
  constexpr i32 LAUNCH_STYLE = offset_of("Object_Launch_Style");
  constexpr i32 STRATEGY = offset_of("Object_Strategy");
  constexpr i32 COMBAT_MODE = offset_of("Object_Combat_Mode");
  constexpr i32 SCALE_STAGE = offset_of("Object_Scale_Stage");
  constexpr i32 NOF_GENERATED_OBJECT = offset_of("Object_Nof_Generated_Object");
  constexpr i32 GENERATED_LIST = offset_of("Generated_Object_List");
  constexpr i32 FIRST_GENERATED = offset_of("Object_First_Generated");
  constexpr i32 LAST_GENERATED = offset_of("Object_Last_Generated");
  constexpr i32 ORBIT_CENTER = offset_of("Object_Orbit_Center");
  constexpr i32 TARGET = offset_of("Object_Target");
  constexpr i32 FORCED_TARGET = offset_of("Object_Forced_Target");
  constexpr i32 SHOOTER = offset_of("Object_Shooter");
  constexpr i32 LEADER = offset_of("Object_Leader");
  constexpr i32 LEADER_2 = offset_of("Object_Leader_2");
  // Pins four offsets along the record, so that two width changes which cancel out in the total
  // size are still noticed if they move one of these fields.
  static_assert(PARENT == 482 && CHILD == 496 && TYPE == 740 && LEADER_2 == 911);

  i16 parent = field<i16>(record, PARENT);
  // ROOT_PARENT is negative and would fail the index test, so it is let through first.
  if (parent != ROOT_PARENT && !object_index_ok(object, "parent", parent)) return 0;
  u8 nof_child = field<u8>(record, NOF_CHILD);
  // The count is checked before the loop uses it: more than MAX_CHILDREN would read the bytes
  // behind the child list as children.
  if (!in_range(object, "number of children", nof_child, 0, MAX_CHILDREN)) return 0;
  for (i32 k = 0; k < nof_child; ++k)
    if (!object_index_ok(object, "child", field<i16>(record, CHILD, k))) return 0;
  if (!run_ok(object, "coordinate run", field<i32>(record, FIRST_COORD),
              field<i32>(record, NOF_COORD), MAX_COORDINATES))
    return 0;
  if (!run_ok(object, "face run", field<i32>(record, FIRST_FACE), field<i32>(record, NOF_FACE),
              MAX_FACES))
    return 0;
  u8 nof_waypoint = field<u8>(record, NOF_WAYPOINT);
  i32 first_waypoint = field<i32>(record, FIRST_WAYPOINT);
  if (!in_range(object, "first waypoint", first_waypoint, 0, MAX_WAYPOINTS - 1)) return 0;
  // The end of the run may equal MAX_WAYPOINTS, since waypoints have no extra entry behind them as
  // coordinates and faces do.
  if (!in_range(object, "waypoint run", (i64)first_waypoint + nof_waypoint, 0, MAX_WAYPOINTS))
    return 0;
  // The last waypoint may be -1, while the current one must be a real index even when the run is
  // empty.
  if (!in_range(object, "last waypoint", field<i32>(record, LAST_WAYPOINT), -1,
                MAX_WAYPOINTS - 1))
    return 0;
  if (!in_range(object, "current waypoint", field<i32>(record, CURRENT_WAYPOINT), 0,
                MAX_WAYPOINTS - 1))
    return 0;
  if (!in_range(object, "fleet", field<u8>(record, FLEET), 0, NOF_FLEETS - 1)) return 0;
  if (!in_range(object, "type", field<i32>(record, TYPE), 0, NOF_OBJECT_TYPES - 1)) return 0;
  if (!in_range(object, "class", field<u8>(record, CLASS), 0, 10)) return 0;
  u8 unit_no = field<u8>(record, UNIT_NO);
  // 255 is accepted as a value outside the units 0..9.
  if (unit_no != 255 && !in_range(object, "unit", unit_no, 0, 9)) return 0;
  if (!in_range(object, "weapon slot", field<u8>(record, WEAPON_SLOT), 0, 3)) return 0;
  if (!in_range(object, "launch style", field<u8>(record, LAUNCH_STYLE), 0, 3)) return 0;
  if (!in_range(object, "strategy", field<u8>(record, STRATEGY), 0, LAST_STRATEGY)) return 0;
  if (!in_range(object, "combat mode", field<u8>(record, COMBAT_MODE), 0, 3)) return 0;
  if (!in_range(object, "scale stage", field<i32>(record, SCALE_STAGE), 0, 4)) return 0;
  // The list holds seven numbers, so this bound has to come before the loop, as with the children.
  u8 nof_generated = field<u8>(record, NOF_GENERATED_OBJECT);
  if (!in_range(object, "generated objects", nof_generated, 0, 7)) return 0;
  for (i32 k = 0; k < nof_generated; ++k)
    if (!object_index_ok(object, "generated object", field<i16>(record, GENERATED_LIST, k)))
      return 0;
  // None of these links may be negative; a record without a target still has to hold an index from
  // 0 to 4999. The chain stops at the first failure, so only that field is logged.
  if (!object_index_ok(object, "first generated", field<i32>(record, FIRST_GENERATED)) ||
      !object_index_ok(object, "last generated", field<i32>(record, LAST_GENERATED)) ||
      !object_index_ok(object, "orbit centre", field<i32>(record, ORBIT_CENTER)) ||
      !object_index_ok(object, "target", field<i32>(record, TARGET)) ||
      !object_index_ok(object, "forced target", field<i16>(record, FORCED_TARGET)) ||
      !object_index_ok(object, "shooter", field<i16>(record, SHOOTER)) ||
      !object_index_ok(object, "leader", field<i16>(record, LEADER)) ||
      !object_index_ok(object, "second leader", field<i16>(record, LEADER_2)))
    return 0;
  return 1;
}

i32 unpack_checked_object_record(i32 object, const u8 *record) {
  if (!check_object_record(object, record)) return 0;
  unpack_object_record(object, record);
  return 1;
}
