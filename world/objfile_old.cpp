/*
 * Reads the word-based layouts into the coordinate and face runs of one object slot. The header
 * counts are checked against the limits before anything is stored. Coordinates follow, then lines
 * as two-cornered faces, then polygon records packed behind the lines. One Early_Reader carries
 * the file position and line number through all steps, and each read must follow the file's order.
 * A failed read returns 0 at once and leaves the pool counters as they were, so the half-filled
 * runs lie beyond them.
 */
#include "world/objfile_old.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "graphics/imagedraw.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "world/faceimg.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/slots.h"

// The word size counts the terminating zero. A face record holds ten corner numbers, of which only
// the first four can become corners.
enum { EARLY_WORD_SIZE = 256, EARLY_CORNER_NUMBERS = 10 };

namespace {

// State shared by the read helpers. The caller keeps ownership of the file; the name and line
// serve the error messages.
struct Early_Reader {
  FILE *File;
  const char *File_Name;
  i32 Line;
};

// One whitespace-separated word of at most 255 characters (a longer one is
// cut and its rest dropped); false at the end of the file.
bool read_word(Early_Reader &r, char *word) {
  // Kept as an integer so that EOF stays distinct from every character value.
  i32 c = getc(r.File);
  while (c != EOF && isspace(c)) {
    if (c == '\n') r.Line++;
    c = getc(r.File);
  }
  if (c == EOF) return false;
  i32 n = 0;
  while (c != EOF && !isspace(c)) {
    if (n < EARLY_WORD_SIZE - 1) word[n++] = (char)c;
    c = getc(r.File);
  }
  // The character ending the word is already consumed, so a newline there must be counted here;
  // the next call never sees it.
  if (c == '\n') r.Line++;
  word[n] = 0;
  return true;
}

// A decimal integer word, held to the 32-bit range.
bool parse_integer(const char *word, i32 *value) {
  errno = 0;
  char *end = nullptr;
  long long v = strtoll(word, &end, 10);
  // The whole word must be a number: "12" passes, "12a" fails.
  if (end == word || *end != 0) return false;
  // strtoll itself saturates at the 64-bit limits, so even a huge number ends here as 2147483647.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *value = (i32)v;
  return true;
}

// Reports both the end of the file and a word that is not an integer; callers only pass the
// failure on.
bool read_integer(Early_Reader &r, i32 *value) {
  char word[EARLY_WORD_SIZE];
  if (read_word(r, word) && parse_integer(word, value)) return true;
  status_error_message("Numeric not found at line %d, object '%s'...", (int)r.Line, r.File_Name);
  return false;
}

bool read_text(Early_Reader &r, char *word) {
  if (read_word(r, word)) return true;
  status_error_message("Numeric not found at line %d, object '%s'...", (int)r.Line, r.File_Name);
  return false;
}

// Numbers count from 0 within the object's own run, so with nc = 9 the numbers 0 to 8 pass.
bool coordinate_number_ok(Early_Reader &r, i32 n, i32 nc) {
  if (n >= 0 && n < nc) return true;
  status_error_message("Invalid coord pointer at line %d, object '%s'...", (int)r.Line, r.File_Name);
  return false;
}

void clear_face(i32 object, i32 n) {
  init_polygon(&Universe_Face[n]);
  Universe_Face[n].Owner = (i16)object;
}

// The first character alone decides. The test for an empty word is needed because strchr would
// find the terminating zero in the set.
bool is_color_word(const char *w) { return w[0] && strchr("+-0123456789", w[0]) != nullptr; }

// Reads one face record into face n. Returns 0 on a read error, 1 for a
// kept face, -1 for a dropped one.
i32 read_face_record(Early_Reader &r, i32 object, i32 n, i32 nc) {
  // Record order: ten corner numbers, the side count, a colour or image word, a second word only
  // after an image word, visibility, orientation and two unused numbers. Dropped records are read
  // to their end too, so that the next one starts at the right word.
  i32 first = Object_First_Coord[object];
  clear_face(object, n);
  Face &face = Universe_Face[n];
  i32 corner[EARLY_CORNER_NUMBERS];
  for (i32 k = 0; k < EARLY_CORNER_NUMBERS; ++k)
    if (!read_integer(r, &corner[k])) return 0;
  init_face_plane(&face);
  i32 sides;
  char w1[EARLY_WORD_SIZE], w2[EARLY_WORD_SIZE];
  if (!read_integer(r, &sides) || !read_text(r, w1)) return 0;
  face.Nof_Sides = (u8)sides;
  // The count has already been cut to a byte, so 260 reads as 4. A count outside 1 to 4 uses no
  // corners, and the record is dropped at the end.
  i32 used = face.Nof_Sides >= 1 && face.Nof_Sides <= 4 ? face.Nof_Sides : 0;
  for (i32 k = 0; k < 4; ++k) {
    // Only corners in use can fail the load; an unused number out of range points to the object's
    // first coordinate instead.
    if (k < used && !coordinate_number_ok(r, corner[k], nc)) return 0;
    face.Coord[k] = (u32)(first + (corner[k] >= 0 && corner[k] < nc ? corner[k] : 0));
  }
  face.Brightness = 256;
  bool deleted = false;
  u8 type = FACE_STANDARD;
  if (is_color_word(w1)) {
    // As formatted input reads it: the leading number of the word.
    long long v = strtoll(w1, nullptr, 10);
    face.Base_Color = face.Color = (u16)v;
    face.Image = 0;
    face.Orientation = 0;
  } else {
    // A sequence name wins over "DELETED" when a word holds both.
    bool sequence = strstr(w1, ".SEQ") || strstr(w1, ".seq");
    deleted = !sequence && strstr(w1, "DELETED") != nullptr;
    if (sequence)
      load_face_sequence(n, w1);
    else if (!deleted)
      load_face_image(n, w1);
    // Read for deleted faces as well, since the word is in the file either way.
    if (!read_text(r, w2)) return 0;
    if (!deleted) {
      if (strstr(w2, "TRANSPARENT"))
        type = sequence ? FACE_TRANSPARENT_IMAGE_SEQUENCE : FACE_TRANSPARENT_IMAGE;
      else if (strstr(w2, "OPAQUE"))
        type = sequence ? FACE_IMAGE_SEQUENCE : FACE_IMAGE;
    }
  }
  face.Type = face.Type_In_Use = type;
  i32 visible, orientation, ignored;
  if (!read_integer(r, &visible) || !read_integer(r, &orientation)) return 0;
  face.Visible_Sides = visible == 2 ? 1 : 0;
  // Cut to a byte before the range test: 12 becomes 0, while 259 becomes 3.
  face.Orientation = (u8)orientation;
  if (face.Orientation > 11) face.Orientation = 0;
  set_face_corner_texels(&face);
  if (!read_integer(r, &ignored) || !read_integer(r, &ignored)) return 0;
  // With -1 the caller does not advance, and the next record overwrites this face.
  return (deleted || used == 0) ? -1 : 1;
}

}  // namespace

i32 read_early_object_file(FILE *file, i32 object, i32 version, const char *file_name) {
  Early_Reader r{file, file_name ? file_name : "", 1};
  i32 nc = 0, nl = 0, nf = 0, value = 0;
  bool ok = true;
  // Version 9404 has no line count and gives its coordinate count directly. The others store both
  // the coordinate and line counts less one, so 8 in the file means 9; version 4000 has one more
  // number in front, which is read and not used.
  if (version == 9404) {
    ok = read_integer(r, &nc) && read_integer(r, &nf);
  } else {
    if (version == 4000) ok = read_integer(r, &value);
    ok = ok && read_integer(r, &nc) && read_integer(r, &nl) && read_integer(r, &nf);
    // The sum is made in 64 bits so that the largest count cannot overflow before it is held to
    // the range.
    nc = (i32)((i64)nc + 1 > INT32_MAX ? INT32_MAX : (i64)nc + 1);
    nl = (i32)((i64)nl + 1 > INT32_MAX ? INT32_MAX : (i64)nl + 1);
  }
  if (!ok) return 0;
  // The early formats set no limits of their own: the token versions' limits
  // and the room left in the pools hold for them too.
  if (nc < 0 || nc > MAX_FILE_COORDINATES || !object_runs_fit(nc, 0)) {
    status_error_message("Too many coordinates for object '%s'...", r.File_Name);
    return 0;
  }
  // Lines and polygons share one face run, so their sum is what must fit; 64 bits keep two large
  // counts from wrapping.
  i64 faces = (i64)nl + nf;
  if (nl < 0 || nf < 0 || faces > MAX_FILE_FACES || !object_runs_fit(nc, faces)) {
    status_error_message("Too many polygones for object '%s'...", r.File_Name);
    return 0;
  }

  // The runs begin at the counters, which stay put during the read.
  Object_First_Coord[object] = (i32)Nof_Universe_Coordinate;
  Object_First_Face[object] = (i32)Nof_Universe_Face;
  clear_object_geometry(object, (i32)faces, nc);
  i32 first_coord = Object_First_Coord[object];
  i32 first_face = Object_First_Face[object];

  for (i32 i = 0; i < nc; ++i)
    for (i32 k = 0; k < 3; ++k)
      if (!read_integer(r, &Universe_Coordinate[first_coord + i][k])) return 0;

  for (i32 i = 0; i < nl; ++i) {
    i32 a, b;
    if (!read_integer(r, &a) || !read_integer(r, &b)) return 0;
    if (!coordinate_number_ok(r, a, nc) || !coordinate_number_ok(r, b, nc)) return 0;
    Face &line = Universe_Face[first_face + i];
    clear_face(object, first_face + i);
    line.Coord[0] = (u32)(first_coord + a);
    line.Coord[1] = (u32)(first_coord + b);
    line.Nof_Sides = 2;
    line.Base_Color = line.Color = Palette_Pixel[14];
    line.Type = line.Type_In_Use = FACE_STANDARD;
    line.Image = 0;
    line.Orientation = 0;
    line.Brightness = 256;
    line.Visible_Sides = 1;
  }

  i32 kept = 0;
  for (i32 i = 0; i < nf; ++i) {
    // Kept faces are packed: with 2 lines and the middle of 3 records dropped, the records go to
    // places 2, 3 and 3.
    i32 state = read_face_record(r, object, first_face + nl + kept, nc);
    if (state == 0) return 0;
    if (state == 1) ++kept;
  }
  // A dropped last record leaves its data just behind the kept faces, so that place is cleared.
  if (kept < nf) clear_face(object, first_face + nl + kept);

  Object_Nof_Coord[object] = nc;
  // Lines count as faces: 2 lines and 4 kept records give 6.
  Object_Nof_Face[object] = nl + kept;
  reset_object_lighting(object);
  set_object_name_from_file(object, file_name);
  return 1;
}

i32 is_dotted_name_char(i32 c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

i32 read_name_word(FILE *file, char *buffer) {
  i32 n = 0;
  i32 c = EOF;
  // Gives up after 5001 characters without a name character; the buffer then holds an empty name
  // and 0 is returned.
  for (i32 skipped = 0; skipped <= 5000; ++skipped) {
    c = getc(file);
    if (c == EOF || is_dotted_name_char(c)) break;
  }
  while (c != EOF && is_dotted_name_char(c) && n < 255) {
    buffer[n++] = (char)c;
    // Leaves before reading on, so a longer name's next character stays in the file; otherwise the
    // character ending the name is consumed.
    if (n == 255) break;
    c = getc(file);
  }
  buffer[n] = 0;
  return n;
}
