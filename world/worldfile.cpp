/*
 * Loads a world file into the global object tables and writes those tables back in the same
 * little-endian layout. Loading makes two passes over a copy of the file in memory: the first
 * checks sizes, counts and indexes and notes where each section starts, the second copies from
 * those offsets into the tables. Contents that fail a check go through refuse, which sets
 * Quit_Flag while load_world still returns 1, so a caller must look at both. A change to the
 * layout has to be made in the checks, the copying, LIMIT and write_world alike.
 */
#include "world/worldfile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/lefile.h"
#include "core/strings.h"
#include "graphics/messages.h"
#include "graphics/pixfmt.h"
#include "platform/display.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

i32 Time_Limit;

namespace {

constexpr i32 LIGHT_BYTES = 8;   // per coordinate: three u16 of light, two bytes unused
constexpr i32 ROW_SIZE = 4 + 4 * TYPE_LIST_ENTRIES;
static_assert(ROW_SIZE * NOF_OBJECT_TYPES == WORLD_TYPE_LIST_SIZE);

// The text of game message 630; the language files carry the same words.
const char *const BAD_WORLD_MESSAGE = "The world file '%s' is damaged or of an unknown kind.";

// Bounds-checked reading over the file's bytes.
struct Reader {
  const std::vector<u8> &bytes;
  size_t at;
  // Compares n with the bytes left instead of adding it to at, so a huge n cannot overflow. The
  // test of at comes first because the unsigned subtraction would wrap: with 8 bytes and at 222,
  // nothing is left.
  bool has(i64 n) const { return n >= 0 && at <= bytes.size() && (u64)n <= bytes.size() - at; }
  // Does no check of its own: a call to has must have covered these bytes first.
  const u8 *take(size_t n) {
    const u8 *p = bytes.data() + at;
    at += n;
    return p;
  }
  i32 i32v() { return get_le_i32(take(4)); }
};

// Reads the whole file, at most limit bytes (anything beyond cannot belong
// to a world within the pools).
bool read_whole(FILE *f, std::vector<u8> &out, size_t limit) {
  u8 chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (out.size() + n > limit) n = limit - out.size();
    out.insert(out.end(), chunk, chunk + n);
    if (out.size() >= limit) break;
  }
  return true;
}

// The world file being read, named with each refusal.
char World_File_Name[260];

// Returns false so that a check can write ok = refuse(...). The loops and else chains stop on it,
// so one load shows one message.
bool refuse(const char *text) {
  status_error_message("'%s': %s", World_File_Name, text);
  Quit_Flag = 1;
  return false;
}

// Moves the three 5-bit channels from the display's shifts to 10, 5 and 0. Red 31, green 0, blue 1
// becomes 31 * 1024 + 1 = 31745.
u16 to_file_color(u16 c) {
  if (Red_Shift == Green_Shift) return c;   // no display chosen: already the file layout
  u32 r = (c >> Red_Shift) & 31, g = (c >> Green_Shift) & 31, b = (c >> Blue_Shift) & 31;
  return (u16)(r << 10 | g << 5 | b);
}

}  // namespace

i32 load_world(const char *name, i32 full) {
  char file_name[260];
  snprintf(file_name, sizeof file_name, "%s", name ? name : "");
  set_extension(file_name, sizeof file_name, ".WOR");
  snprintf(World_File_Name, sizeof World_File_Name, "%s", file_name);
  FILE *f = open_data_file(file_name, "rb");
  if (!f) return 0;
  u8 head[8];
  if (fread(head, 1, 8, f) != 8 || get_le_u32(head) != WORLD_MAGIC ||
      get_le_u32(head + 4) != (u32)OBJECT_RECORD_SIZE) {
    status_error_message(BAD_WORLD_MESSAGE, file_name);
    fclose(f);
    return 0;
  }
  if (full != 1) {
    fclose(f);
    process_windows();
    return 1;
  }
  process_windows();
  // The largest file the pools can take, plus one byte, so reaching LIMIT means too long. A
  // coordinate takes 32 bytes: 12 world, 12 local, 6 light, 2 unused. The 12 are the face count,
  // the object count and the first system object.
  constexpr size_t LIMIT = (size_t)WORLD_HEADER_SIZE + WORLD_TYPE_LIST_SIZE +
                           (size_t)MAX_COORDINATES * 32 + (size_t)MAX_WAYPOINTS * WAYPOINT_RECORD_SIZE +
                           12 + (size_t)MAX_FACES * FACE_RECORD_SIZE +
                           (size_t)MAX_OBJECTS * OBJECT_RECORD_SIZE + 1;
  std::vector<u8> bytes(head, head + 8);
  read_whole(f, bytes, LIMIT);
  fclose(f);
  process_windows();
  if (!(bytes.size() < LIMIT)) {
    refuse("World file too long...");
    process_windows();
    return 1;
  }

  // Check everything, then copy: a refused world leaves the universe as it was.
  Reader r{bytes, 222};
  bool ok = true;
  i32 time_limit = 0, w = 0, n = 0, nf = 0, no = 0, first_system = 0;
  size_t at_types = 0, at_coords = 0, at_waypoints = 0, at_faces = 0, at_objects = 0;
  if (!r.has(12 + WORLD_TYPE_LIST_SIZE)) {
    ok = refuse("World file too short...");
  } else {
    // The reader started at 222, past the magic, the record size and 214 reserved bytes, so these
    // three fields end at 234, WORLD_HEADER_SIZE.
    time_limit = r.i32v();
    w = r.i32v();
    n = r.i32v();
    at_types = r.at;
    r.take(WORLD_TYPE_LIST_SIZE);
    if (n > MAX_COORDINATES - 1) ok = refuse("Too many coordinates in wor...");
    else if (n < 0) ok = refuse("Bad coordinate count in wor...");
    else if (w > MAX_WAYPOINTS) ok = refuse("Too many waypoints in wor...");
    else if (w < 0) ok = refuse("Bad waypoint count in wor...");
  }
  if (ok) {
    at_coords = r.at;
    // The range checks above keep these products non-negative; the 8 covers the face and object
    // counts read below.
    if (!r.has((i64)n * 32 + (i64)w * WAYPOINT_RECORD_SIZE + 8)) {
      ok = refuse("World file too short...");
    } else {
      r.take((size_t)n * 32);
      at_waypoints = r.at;
      r.take((size_t)w * WAYPOINT_RECORD_SIZE);
      nf = r.i32v();
      if (nf > MAX_FACES - 1) ok = refuse("Too many faces in wor...");
      else if (nf < 0) ok = refuse("Bad face count in wor...");
      if (ok) {
        no = r.i32v();
        if (no > MAX_OBJECTS - 1) ok = refuse("Too many objects in wor...");
        else if (no < 0) ok = refuse("Bad object count in wor...");
      }
    }
  }
  // Ten objects mean 8 records; a count of 0, 1 or 2 means none.
  i32 records = no > 2 ? no - 2 : 0;
  if (ok) {
    at_faces = r.at;
    if (!r.has((i64)nf * FACE_RECORD_SIZE + 4 + (i64)records * OBJECT_RECORD_SIZE)) {
      ok = refuse("World file too short...");
    } else {
      r.take((size_t)nf * FACE_RECORD_SIZE);
      first_system = r.i32v();
      at_objects = r.at;
      if (first_system < 0 || first_system > (no > 2 ? no : 2)) ok = refuse("Bad first object in wor...");
    }
  }
  // Indexes the drawing and the lists take as they are: face corners and
  // sides, the type lists' counts and entries, every object record.
  if (ok) {
    Face face;
    for (i32 i = 0; ok && i < nf; i++) {
      unpack_face_record(&face, bytes.data() + at_faces + (size_t)i * FACE_RECORD_SIZE);
      if (face.Nof_Sides > 4) ok = refuse("Bad face in wor...");
      // All four corners are checked even when the face has fewer sides, so a bad value in an
      // unused corner also gets the file refused.
      for (i32 k = 0; ok && k < 4; k++)
        if (face.Coord[k] >= (u32)MAX_COORDINATES) ok = refuse("Bad face in wor...");
    }
    for (i32 t = 0; ok && t < NOF_OBJECT_TYPES; t++) {
      const u8 *row = bytes.data() + at_types + (size_t)t * ROW_SIZE;
      // Row 0 counts the stars rather than listing objects.
      if (t != 0 && get_le_u32(row) > (u32)TYPE_LIST_ENTRIES) ok = refuse("Bad type list in wor...");
      for (i32 k = 0; ok && k < TYPE_LIST_ENTRIES; k++)
        if (get_le_u32(row + 4 + 4 * k) >= (u32)MAX_OBJECTS) ok = refuse("Bad type list in wor...");
    }
    for (i32 o = 2; ok && o < no; o++)
      if (!check_object_record(o, bytes.data() + at_objects + (size_t)(o - 2) * OBJECT_RECORD_SIZE))
        ok = refuse("Bad object in wor...");
  }
  if (!ok) {
    process_windows();
    return 1;
  }

  Time_Limit = time_limit;
  Nof_Waypoint = (u32)w;
  Nof_Universe_Coordinate = (u32)n;
  for (i32 t = 0; t < NOF_OBJECT_TYPES; t++) {
    const u8 *row = bytes.data() + at_types + (size_t)t * ROW_SIZE;
    Type_Object_List[t].Count = get_le_u32(row);
    for (i32 k = 0; k < TYPE_LIST_ENTRIES; k++) Type_Object_List[t].Object[k] = get_le_u32(row + 4 + 4 * k);
  }
  process_windows();
  const u8 *p = bytes.data() + at_coords;
  for (i32 i = 0; i < n; i++)
    for (i32 a = 0; a < 3; a++) Universe_Coordinate[i][a] = get_le_i32(p + 12 * i + 4 * a);
  // Each kind of data is one block for all coordinates: with n = 100 the local block starts 1200
  // bytes after the world block and the light 2400 after it.
  p += (size_t)12 * n;
  for (i32 i = 0; i < n; i++)
    for (i32 a = 0; a < 3; a++) Local_Coordinate[i][a] = get_le_i32(p + 12 * i + 4 * a);
  p += (size_t)12 * n;
  for (i32 i = 0; i < n; i++)
    for (i32 a = 0; a < 3; a++) Coordinate_Light[i][a] = get_le_u16(p + 6 * i + 2 * a);
  for (i32 i = 0; i < w; i++)
    unpack_waypoint_record(&Waypoint[i], bytes.data() + at_waypoints + (size_t)i * WAYPOINT_RECORD_SIZE);
  process_windows();
  Nof_Universe_Face = (u32)nf;
  Nof_Universe_Object = (u32)no;
  for (i32 i = 0; i < nf; i++)
    unpack_face_record(&Universe_Face[i], bytes.data() + at_faces + (size_t)i * FACE_RECORD_SIZE);
  // Must follow the loop that fills the faces. The shifts 10, 5 and 0 are the file layout that
  // to_file_color produces, and the guard keeps a world without faces from passing -1 as the last
  // index.
  if (nf > 0) convert_face_pixel_format(0, nf - 1, 10, 5, 0);
  process_windows();
  First_System_Object = (u32)first_system;
  process_windows();
  for (i32 o = 2; o < no; o++) {
    unpack_object_record(o, bytes.data() + at_objects + (size_t)(o - 2) * OBJECT_RECORD_SIZE);
    if (o % 25 == 0) process_windows();
  }
  process_windows();
  return 1;
}

i32 write_world(const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  i32 n = (i32)Nof_Universe_Coordinate, w = (i32)Nof_Waypoint;
  i32 nf = (i32)Nof_Universe_Face, no = (i32)Nof_Universe_Object;
  // The limited counts are also the ones written out, so they agree with the number of entries
  // that follow.
  if (n > MAX_COORDINATES) n = MAX_COORDINATES;
  if (w > MAX_WAYPOINTS) w = MAX_WAYPOINTS;
  if (nf > MAX_FACES) nf = MAX_FACES;
  if (no > MAX_OBJECTS) no = MAX_OBJECTS;
  std::vector<u8> out;
  auto u32v = [&](u32 v) {
    u8 b[4];
    put_le_u32(b, v);
    out.insert(out.end(), b, b + 4);
  };
  auto u16v = [&](u16 v) {
    u8 b[2];
    put_le_u16(b, v);
    out.insert(out.end(), b, b + 2);
  };
  u32v(WORLD_MAGIC);
  u32v((u32)OBJECT_RECORD_SIZE);
  out.resize(out.size() + 214, 0);   // reserved: zeros
  u32v((u32)Time_Limit);
  u32v((u32)w);
  u32v((u32)n);
  for (i32 t = 0; t < NOF_OBJECT_TYPES; t++) {
    u32v(Type_Object_List[t].Count);
    for (i32 k = 0; k < TYPE_LIST_ENTRIES; k++) u32v(Type_Object_List[t].Object[k]);
  }
  for (i32 i = 0; i < n; i++)
    for (i32 a = 0; a < 3; a++) u32v((u32)Universe_Coordinate[i][a]);
  for (i32 i = 0; i < n; i++)
    for (i32 a = 0; a < 3; a++) u32v((u32)Local_Coordinate[i][a]);
  for (i32 i = 0; i < n; i++)
    for (i32 a = 0; a < 3; a++) u16v(Coordinate_Light[i][a]);
  // The two unused bytes per coordinate lie together after all the light triples, not after each
  // one; load_world passes them by because the waypoints have their own offset.
  out.resize(out.size() + (size_t)2 * n, 0);
  u8 record[OBJECT_RECORD_SIZE > FACE_RECORD_SIZE ? OBJECT_RECORD_SIZE : FACE_RECORD_SIZE];
  for (i32 i = 0; i < w; i++) {
    pack_waypoint_record(&Waypoint[i], record);
    out.insert(out.end(), record, record + WAYPOINT_RECORD_SIZE);
  }
  u32v((u32)nf);
  u32v((u32)no);
  for (i32 i = 0; i < nf; i++) {
    // Converts a copy, so the live table keeps the display's colour layout.
    Face face = Universe_Face[i];
    face.Color = to_file_color(face.Color);
    face.Base_Color = to_file_color(face.Base_Color);
    pack_face_record(&face, record);
    out.insert(out.end(), record, record + FACE_RECORD_SIZE);
  }
  u32v(First_System_Object);
  for (i32 o = 2; o < no; o++) {
    // The buffer still holds the previous record; clearing it makes any byte the packing leaves
    // alone come out as zero.
    memset(record, 0, sizeof record);
    pack_object_record(o, record);
    out.insert(out.end(), record, record + OBJECT_RECORD_SIZE);
  }
  bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  // Buffered data may reach the disk only at fclose, so an error there counts as a failed write.
  if (fclose(f) != 0) ok = false;
  return ok ? 1 : 0;
}
