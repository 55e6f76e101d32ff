/*
 * Reads a race's cockpit definition file into global tables and applies them to the cockpit model,
 * the direction arrow, the cockpit lighting and the window faces. select_cockpit_model ties this
 * together: on a reread it loads the tables, then places the model from them, then maps the window
 * textures, which needs the model's active flag already set. The lighting clamp and the arrow
 * update afterwards work on the object numbers chosen here, where 0 means none. Images are given
 * by name in the file and kept as indices into the image table, with -1 for none.
 */
#include "ui/cockpit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/angles.h"
#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/steering.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/pools.h"
#include "world/strategies.h"
#include "world/texcache.h"
#include "world/trees.h"

// Camera-space x, y and depth for each frame; only the depth is rescaled before use.
i32 Cockpit_Model_Position[NOF_COCKPIT_FRAMES][3];
// Lower limits for the three shade channels; lighting mode 2 uses the first channel alone.
i32 Cockpit_Light_Min[NOF_COCKPIT_FRAMES][3];
i32 Cockpit_Model_Color[NOF_COCKPIT_FRAMES][3];
i32 Cockpit_Light_Max[NOF_COCKPIT_FRAMES][3];
i32 Arrow_Position[3];
i32 Arrow_Color[3];
// Also governs how many sizes are read for each window and instrument, so it must be known before
// those parts of the file.
i32 Nof_Cockpit_Resolution = 0;
i32 Resolution_Definition[MAX_COCKPIT_RESOLUTIONS][4];
i32 Nof_Cockpit_Window = 0;
i32 Window_Image[MAX_COCKPIT_WINDOWS];
i32 Window_Orientation[MAX_COCKPIT_WINDOWS];
i32 Window_Size[MAX_COCKPIT_WINDOWS][MAX_COCKPIT_RESOLUTIONS][2];
// 0 means no face: the searches start at face 1.
i32 Window_Face[MAX_COCKPIT_WINDOWS];
i32 Instrument_Image[NOF_INSTRUMENTS];
// Two corners for a rectangle instrument; the others fill only the first two numbers, a point.
i32 Instrument_Rect[MAX_COCKPIT_RESOLUTIONS][NOF_INSTRUMENTS][4];
i32 Arrow_Object = 0;

namespace {

// A mission's first read waits for a key on a damaged file; the rereads of
// every view change only log, so a bad file cannot stop play at each one.
bool First_Read_Done = false;

struct Image_Name_Slots {
  i32 *slot;
  const char *missing;   // the message when the token is no name
};

// Both limits are tested, so an image count larger than the table cannot admit an index outside
// it.
bool valid_image(i32 n) { return n >= 0 && n < Nof_Img && n < MAX_IMAGES; }

// Upper-cased, trailing blanks dropped.
void image_key(const char *name, char *out, size_t size) {
  // A name too long for the buffer is cut and still ends in a zero.
  snprintf(out, size, "%s", name);
  for (char *p = out; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  for (size_t n = strlen(out); n > 0 && out[n - 1] == ' ';) out[--n] = 0;
}

// Both names pass through image_key, so case and trailing blanks do not matter. Among equal names
// the lowest index wins.
i32 find_image_by_name(const char *name) {
  char key[TOKEN_TEXT_SIZE];
  image_key(name, key, sizeof key);
  for (i32 i = 0; i < Nof_Img && i < MAX_IMAGES; ++i) {
    char stored[IMAGE_NAME_SIZE + 1];
    // The stored name is a fixed-width field that may have no closing zero, so one is added before
    // it is used as a string.
    memcpy(stored, Image_Table[i].Name, IMAGE_NAME_SIZE);
    stored[IMAGE_NAME_SIZE] = 0;
    char k[IMAGE_NAME_SIZE + 1];
    image_key(stored, k, sizeof k);
    if (strcmp(k, key) == 0) return i;
  }
  return -1;
}

// One image name into *slot: a name that is not found leaves -1, a token
// that is no name leaves the slot as it was.
void read_image_name(i32 *slot, const char *missing) {
  next_token();
  if (Token_Type != TOKEN_IDENTIFIER) {
    debug_print("%s %ld", missing, (long)Token_Line);
    return;
  }
  *slot = -1;
  i32 found = find_image_by_name(Token_Text);
  if (found < 0) {
    char key[TOKEN_TEXT_SIZE];
    image_key(Token_Text, key, sizeof key);
    debug_print("'%s' not found...", key);
    return;
  }
  *slot = found;
}

void read_numbers(i32 *to, i32 count) { read_numeric_list(to, count, 4); }

// A damaged file's message: waits on a mission's first read, else logged.
template <typename... Args>
void report_bad_file(const char *format, Args... args) {
  if (!First_Read_Done)
    status_error_message(format, args...);
  else
    debug_print(format, args...);
}

// The index test keeps a window without an image (-1) from matching. First_Image is compared as
// well because a face's present image can differ from its first.
bool window_face_matches(const Face &f, i32 image) {
  bool textured = f.Type == FACE_IMAGE || f.Type == FACE_GLASS_IMAGE || f.Type == FACE_TRANSPARENT_IMAGE ||
                  f.Type == FACE_IMAGE_SEQUENCE || f.Type == FACE_GLASS_IMAGE_SEQUENCE ||
                  f.Type == FACE_TRANSPARENT_IMAGE_SEQUENCE;
  return textured && image >= 0 && (f.Image == image || f.First_Image == image);
}

u32 nof_faces() { return std::min<u32>(Nof_Universe_Face, MAX_FACES); }

// A later match replaces an earlier one, whether or not its object is active;
// map_cockpit_window_textures then narrows the choice to active objects.
void find_window_faces() {
  for (i32 w = 0; w < Nof_Cockpit_Window && w < MAX_COCKPIT_WINDOWS; ++w) {
    Window_Face[w] = 0;
    for (u32 f = 1; f < nof_faces(); ++f)
      if (window_face_matches(Universe_Face[f], Window_Image[w])) Window_Face[w] = static_cast<i32>(f);
  }
}

}  // namespace

// This also fixes the file's layout: these instruments have four numbers per resolution and the
// rest two, so a change here shifts everything read after it.
i32 is_rectangle_instrument(i32 i) { return i == 0 || i == 1 || i == 2 || i == 8 || i == 10 || i == 14; }

// After this the next damaged file is again reported with a wait instead of only logged.
void reset_cockpit_definition_reads() { First_Read_Done = false; }

void clear_cockpit_definition() {
  memset(Cockpit_Model_Position, 0, sizeof Cockpit_Model_Position);
  memset(Cockpit_Light_Min, 0, sizeof Cockpit_Light_Min);
  memset(Cockpit_Model_Color, 0, sizeof Cockpit_Model_Color);
  memset(Cockpit_Light_Max, 0, sizeof Cockpit_Light_Max);
  memset(Arrow_Position, 0, sizeof Arrow_Position);
  memset(Arrow_Color, 0, sizeof Arrow_Color);
  Nof_Cockpit_Resolution = 0;
  memset(Resolution_Definition, 0, sizeof Resolution_Definition);
  Nof_Cockpit_Window = 0;
  std::fill(std::begin(Window_Image), std::end(Window_Image), -1);
  memset(Window_Orientation, 0, sizeof Window_Orientation);
  memset(Window_Size, 0, sizeof Window_Size);
  memset(Window_Face, 0, sizeof Window_Face);
  std::fill(std::begin(Instrument_Image), std::end(Instrument_Image), -1);
  memset(Instrument_Rect, 0, sizeof Instrument_Rect);
  First_Read_Done = false;
}

namespace {
// The tables' first values: no image is named yet (0 is a real image).
struct Cockpit_Tables_Start {
  // Runs at static initialisation, so instrument_image already answers -1 when no definition has
  // been read.
  Cockpit_Tables_Start() { clear_cockpit_definition(); }
} Tables_Start;
}  // namespace

void read_cockpit_definition() {
  char name[64];
  // Races count from 0 and file names from 1: race 2 reads rac3cp1.def.
  snprintf(name, sizeof name, "rac%ldcp%ld.def", (long)Player_Race + 1, 1L);
  read_cockpit_definition_file(name);
}

// The values have no labels, so they must be read in exactly this order. Both counts are zeroed
// first: a file that does not open or has the wrong version leaves no resolutions and no windows,
// while the other tables keep their earlier contents.
void read_cockpit_definition_file(const char *name) {
  Nof_Cockpit_Resolution = 0;
  Nof_Cockpit_Window = 0;
  FILE *file = open_data_file(name, "rb");
  if (!file) {
    report_load_error(name);
    First_Read_Done = true;
    return;
  }
  open_definition_file(file);
  rewind_definition_file();
  const u32 reports = Nof_Error_Reports;
  next_token();
  if (Token_Type != TOKEN_INTEGER || Token_Integer != COCKPIT_FILE_VERSION) {
    report_bad_file("Wrong version for cockpit '%s'...", name);
    fclose(file);
    // A rejected file counts as the first read too, so later rereads of it only log the version
    // message.
    First_Read_Done = true;
    return;
  }
  for (i32 f = 0; f < NOF_COCKPIT_FRAMES; ++f) {
    read_numbers(Cockpit_Model_Position[f], 3);
    read_numbers(Cockpit_Light_Min[f], 3);
    read_numbers(Cockpit_Model_Color[f], 3);
    read_numbers(Cockpit_Light_Max[f], 3);
  }
  read_numbers(Arrow_Position, 3);
  read_numbers(Arrow_Color, 3);

  // Starts at 0 so that, if the read stores nothing, the range test below fails.
  i32 sets = 0;
  read_numbers(&sets, 1);
  if (sets >= 1 && sets <= MAX_COCKPIT_RESOLUTIONS) {
    Nof_Cockpit_Resolution = sets;
    for (i32 r = 0; r < sets; ++r) read_numbers(Resolution_Definition[r], 4);
  } else {
    report_bad_file("Invalid resolution definition %ld ", (long)sets);
  }

  i32 windows = 0;
  read_numbers(&windows, 1);
  if (windows >= 1 && windows <= MAX_COCKPIT_WINDOWS) {
    Nof_Cockpit_Window = windows;
    // Each window is a name, an orientation and then one width and height per resolution set.
    for (i32 w = 0; w < windows; ++w) {
      read_image_name(&Window_Image[w], "Window image name not found at line...");
      read_numbers(&Window_Orientation[w], 1);
      for (i32 r = 0; r < Nof_Cockpit_Resolution; ++r) read_numbers(Window_Size[w][r], 2);
    }
  } else {
    debug_print("Invalid qty of cockpit window %ld ", (long)windows);
  }

  for (i32 i = 0; i < NOF_INSTRUMENTS; ++i) {
    read_image_name(&Instrument_Image[i], "image name not found at line...");
    for (i32 r = 0; r < Nof_Cockpit_Resolution; ++r) read_numbers(Instrument_Rect[r][i], is_rectangle_instrument(i) ? 4 : 2);
  }
  // The file ended before its last value: what it held is kept, and said
  // once (unless a fault was reported on the way).
  if (Token_Type == TOKEN_END_OF_FILE && Nof_Error_Reports == reports)
    report_bad_file("'%s' is cut short: it ends at line %ld", name, (long)Token_Line);
  fclose(file);
  First_Read_Done = true;
  find_window_faces();
}

// ---------------------------------------------------------------- places

i32 instrument_image(i32 i) {
  // The index is tested against the present image count on each call, not once when the file is
  // read.
  if (i < 0 || i >= NOF_INSTRUMENTS) return -1;
  return valid_image(Instrument_Image[i]) ? Instrument_Image[i] : -1;
}

// Returns 0 and leaves the outputs alone when the instrument has no image. The second corner is
// clamped from the first, so the rectangle never turns inside out: in an image 100 wide, stored x
// values of 120 and 90 both become 99.
i32 instrument_rect(i32 i, i32 *x1, i32 *y1, i32 *x2, i32 *y2) {
  i32 n = instrument_image(i);
  if (n < 0) return 0;
  const i32 *r = Instrument_Rect[Cockpit_Resolution][i];
  // At least 1, so that w - 1 and h - 1 do not fall below the clamp's lower bound of 0.
  const i32 w = std::max(Image_Table[n].Width, 1), h = std::max(Image_Table[n].Height, 1);
  *x1 = std::clamp(r[0], 0, w - 1);
  *y1 = std::clamp(r[1], 0, h - 1);
  *x2 = std::clamp(r[2], *x1, w - 1);
  *y2 = std::clamp(r[3], *y1, h - 1);
  return 1;
}

// Uses only the first two stored numbers, so it also suits the instruments that have no second
// corner.
i32 instrument_point(i32 i, i32 *x, i32 *y) {
  i32 n = instrument_image(i);
  if (n < 0) return 0;
  const i32 *r = Instrument_Rect[Cockpit_Resolution][i];
  *x = std::clamp(r[0], 0, std::max(Image_Table[n].Width, 1) - 1);
  *y = std::clamp(r[1], 0, std::max(Image_Table[n].Height, 1) - 1);
  return 1;
}

// A stored size below 1 or beyond the image gives the image's own size: 0 or 300 for an image 256
// wide both give 256. Without a valid image both results are 0.
void window_size(i32 w, i32 *width, i32 *height) {
  *width = *height = 0;
  if (w < 0 || w >= MAX_COCKPIT_WINDOWS) return;
  i32 n = Window_Image[w];
  i32 iw = valid_image(n) ? Image_Table[n].Width : 0, ih = valid_image(n) ? Image_Table[n].Height : 0;
  i32 sw = Window_Size[w][Cockpit_Resolution][0], sh = Window_Size[w][Cockpit_Resolution][1];
  *width = sw < 1 || sw > iw ? iw : sw;
  *height = sh < 1 || sh > ih ? ih : sh;
}

// ---------------------------------------------------------------- the model and the arrow

namespace {

constexpr i32 NOF_RACES_WITH_COCKPIT = 4;

// The lower bound is tested first, so the cast never sees a negative number. Objects 0 and 1 never
// count, which lets 0 stand for no object.
bool live_object(i32 o) { return o >= 2 && static_cast<u32>(o) < Nof_Universe_Object && o < MAX_OBJECTS; }

// A depth read from the definition keeps the model's size on screen
// whatever the field of view and output width.
i32 scaled_depth(i32 z) {
  // At width 640 the divisor is 192, so a field of view of 192 leaves the depth as it is; at width
  // 1280 the same field of view halves it. A width too small to give a divisor returns the depth
  // unscaled.
  i64 divisor = static_cast<i64>(Graphic_Width) * 192 / 640;
  if (divisor <= 0) return z;
  i64 v = static_cast<i64>(z) * Field_Of_View / divisor;
  return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
}

void place_in_camera_space(i32 o, const i32 *position) {
  i32 p[3] = {position[0], position[1], scaled_depth(position[2])};
  set_object_position(o, p);
}

// An object whose parent is not the root has a second flag, and both must be cleared when its
// place or matrix is changed.
void mark_untransformed(i32 o) {
  Object_Transformed[o] = 0;
  if (Object_Parent[o] != ROOT_PARENT) Object_Child_Transformed[o] = 0;
}

void set_ambient(i32 o, const i32 *color) {
  for (i32 k = 0; k < 3; ++k) {
    Object_Base_Ambient[o][k] = static_cast<i16>(color[k]);
    Object_Ambient[o][k] = static_cast<i16>(color[k]);
  }
}

u32 object_end() { return std::min<u32>(Nof_Universe_Object, MAX_OBJECTS); }

i16 as_i16(i32 v) { return static_cast<i16>(v); }

// The stored value is compared as signed: 65520 is read as -16 and is raised to the lower limit,
// not cut to the upper one. The upper limit is applied last and wins if the two cross.
u16 clamp_shade(u16 value, i32 lo, i32 hi) {
  i16 v = static_cast<i16>(value);
  if (v < as_i16(lo)) v = as_i16(lo);
  if (v > as_i16(hi)) v = as_i16(hi);
  return static_cast<u16>(v);
}

bool face_in_pool(i32 f) { return f >= 1 && static_cast<u32>(f) < nof_faces(); }

}  // namespace

// With both at 0, the clamp of the model and the turning of the arrow are skipped until objects
// are chosen again.
void reset_cockpit_objects() {
  Cockpit_Object = 0;
  Arrow_Object = 0;
}

// Objects are found by name, such as CPR1U0F0 for race 1 and frame 0. The player's race in the
// wanted frame is set up and the other cockpit models are deactivated, so one call also puts away
// the model shown before. If no name matches, Cockpit_Object stays 0.
void select_cockpit_model(i32 active, i32 frame, i32 reread) {
  Cockpit_Object = 0;
  Cockpit_Frame = std::clamp(frame, 0, NOF_COCKPIT_FRAMES - 1);
  // Has to come before the loop, which takes colour and position from the tables.
  if (reread == 1) read_cockpit_definition();
  for (i32 r = 0; r < NOF_RACES_WITH_COCKPIT; ++r)
    for (i32 f = 0; f < NOF_COCKPIT_FRAMES; ++f) {
      char name[OBJECT_NAME_SIZE + 8];
      snprintf(name, sizeof name, "CPR%ldU0F%ld", (long)r, (long)f);
      for (u32 o = 2; o < object_end(); ++o) {
        if (strncmp(Object_Name[o], name, OBJECT_NAME_SIZE) != 0) continue;
        i32 obj = static_cast<i32>(o);
        if (static_cast<u32>(r) == Player_Race && f == Cockpit_Frame) {
          Cockpit_Object = obj;
          // The model is chosen and placed even when active is 0, so Cockpit_Object does not tell
          // whether it is shown.
          Object_Active[o] = static_cast<u8>(active);
          Object_Strategy[o] = STRATEGY_PENDING_ATTACK;
          Object_Max_Turn_Angle[o] = 1;
          mark_untransformed(obj);
          set_ambient(obj, Cockpit_Model_Color[Cockpit_Frame]);
          Object_Static_Update[o] = 0;
          place_in_camera_space(obj, Cockpit_Model_Position[Cockpit_Frame]);
        } else {
          deactivate_object_tree(obj);
        }
        debug_print("Cockpit %s = %ld (%ld, %ld, %ld)", name, (long)Object_Active[o], (long)active, (long)frame,
                    (long)reread);
      }
    }
  // Comes after the loop because only faces of active objects are mapped. Without a reread the
  // faces keep the mapping they have.
  if (reread == 1) map_cockpit_window_textures();
}

// The first object with the name is taken and the search stops. Its colour and position come from
// the definition, which must therefore have been read already.
void create_direction_arrow(i32 active) {
  Arrow_Object = 0;
  for (u32 o = 2; o < object_end(); ++o) {
    if (strncmp(Object_Name[o], "FLECHE", OBJECT_NAME_SIZE) != 0) continue;
    i32 obj = static_cast<i32>(o);
    Arrow_Object = obj;
    Object_Active[o] = static_cast<u8>(active);
    Object_Max_Turn_Angle[o] = 1;
    mark_untransformed(obj);
    set_ambient(obj, Arrow_Color);
    Object_Static_Update[o] = 0;
    place_in_camera_space(obj, Arrow_Position);
    return;
  }
}

void update_direction_arrow() {
  u32 ship = Player_Object;
  if (ship >= static_cast<u32>(MAX_OBJECTS)) return;
  i32 target = Object_Target[ship];
  if (!live_object(target)) return;
  // Done before the arrow is tested, so the angles to a live target are worked out even when no
  // arrow is shown.
  relative_angles_from_view(1, target);
  i32 a = Arrow_Object;
  if (!live_object(a) || Object_Active[a] != 1) return;
  build_rotation_matrix(Object_Steer_Matrix[a], Pitch_Offset, Yaw_Offset, 0);
  // The object's own matrix gets the same nine values, so the arrow takes the new direction at
  // once.
  std::copy(Object_Steer_Matrix[a], Object_Steer_Matrix[a] + 9, Object_Matrix[a]);
  mark_untransformed(a);
}

// Limits values that are already there, so it must run after the lighting has written them. Mode 2
// limits one brightness per face and mode 4 three channels per vertex; other modes are left alone.
void clamp_cockpit_lighting() {
  i32 o = Cockpit_Object;
  const i32 *lo = Cockpit_Light_Min[Cockpit_Frame], *hi = Cockpit_Light_Max[Cockpit_Frame];
  if (Lighting_Mode == 2) {
    if (!live_object(o)) return;
    i64 first = std::max<i64>(Object_First_Face[o], 0);
    // The sum is made in 64 bits and cut to the pool, so a large count can neither overflow nor
    // run past the last face.
    i64 end = std::min<i64>(first + std::max(Object_Nof_Face[o], 0), MAX_FACES);
    for (i64 f = first; f < end; ++f) {
      Face &face = Universe_Face[f];
      face.Brightness = clamp_shade(face.Brightness, lo[0], hi[0]);
    }
  } else if (Lighting_Mode == 4) {
    if (live_object(o)) {
      i64 first = std::max<i64>(Object_First_Coord[o], 0);
      i64 end = std::min<i64>(first + std::max(Object_Nof_Coord[o], 0), MAX_COORDINATES);
      for (i64 c = first; c < end; ++c)
        for (i32 k = 0; k < 3; ++k) Coordinate_Shade[c][k] = clamp_shade(Coordinate_Shade[c][k], lo[k], hi[k]);
    }
    // The windows are treated only in frames 0 and 1, and always with the colour and limits of
    // frame 0, even when frame 1 is shown.
    if (Cockpit_Frame != 0 && Cockpit_Frame != 1) return;
    for (i32 w = 0; w < Nof_Cockpit_Window && w < MAX_COCKPIT_WINDOWS; ++w) {
      if (!face_in_pool(Window_Face[w])) continue;
      const Face &face = Universe_Face[Window_Face[w]];
      for (i32 k = 0; k < std::min<i32>(face.Nof_Sides, 4); ++k) {
        u32 c = face.Coord[k];
        if (c >= static_cast<u32>(MAX_COORDINATES)) continue;
        for (i32 a = 0; a < 3; ++a) {
          // The light is replaced outright by the model's colour, while the shade keeps its value
          // within the limits.
          Coordinate_Light[c][a] = static_cast<u16>(Cockpit_Model_Color[0][a]);
          Coordinate_Shade[c][a] = clamp_shade(Coordinate_Shade[c][a], Cockpit_Light_Min[0][a], Cockpit_Light_Max[0][a]);
        }
      }
    }
  }
}

// The orientation's low two bits choose the image corner given to the face's first vertex, and
// codes 4 to 7 go round the other way. Code 1 gives corners 1, 2, 3, 0 and code 5 gives 1, 0, 3,
// 2; a code outside 0..7 counts as 0.
void map_cockpit_window_textures() {
  for (i32 w = 0; w < Nof_Cockpit_Window && w < MAX_COCKPIT_WINDOWS; ++w) {
    i32 width, height;
    window_size(w, &width, &height);
    i32 code = Window_Orientation[w];
    if (code < 0 || code > 7) code = 0;
    const i32 step = code < 4 ? 1 : -1;
    // Texel positions inset by one unit at every edge.
    const i64 right = static_cast<i64>(width) * 4096 - 1, bottom = static_cast<i64>(height) * 4096 - 1;
    // Corners run from the top left to the right, down and back. A width of 256 gives a right edge
    // of 1048575; a width of 0 would give -1, which the clamp raises to 1.
    const i32 corner_u[4] = {1, static_cast<i32>(std::clamp<i64>(right, 1, INT32_MAX)),
                             static_cast<i32>(std::clamp<i64>(right, 1, INT32_MAX)), 1};
    const i32 corner_v[4] = {1, 1, static_cast<i32>(std::clamp<i64>(bottom, 1, INT32_MAX)),
                             static_cast<i32>(std::clamp<i64>(bottom, 1, INT32_MAX))};
    for (u32 f = 1; f < nof_faces(); ++f) {
      Face &face = Universe_Face[f];
      if (!window_face_matches(face, Window_Image[w])) continue;
      // Faces of cockpits that are not shown may carry the same image, so only active owners are
      // mapped. Each match is mapped, and the last becomes the window's face.
      if (face.Owner < 2 || static_cast<u32>(face.Owner) >= object_end() || Object_Active[face.Owner] != 1) continue;
      Window_Face[w] = static_cast<i32>(f);
      // The HUD draws into the image itself: no reduced copy stands in.
      face.Image_Kind = 1;
      // Both fields are set, so the face matches this window again on a later call whichever of
      // them matched now.
      face.First_Image = face.Image = static_cast<i16>(Window_Image[w]);
      i32 c = code & 3;
      for (i32 k = 0; k < std::min<i32>(face.Nof_Sides, 4); ++k) {
        face.UV[k][0].Texel = corner_u[c];
        face.UV[k][1].Texel = corner_v[c];
        // Adding 4 keeps the sum positive when stepping back from corner 0, which leads to corner
        // 3.
        c = (c + step + 4) & 3;
      }
    }
  }
}

// The detail settings are applied first, as they may set a textured face to the standard type;
// window faces are then put back. Only plain image faces are restored: glass, transparent and
// sequence faces keep what the settings gave them.
void restore_cockpit_window_faces() {
  apply_face_detail_settings();
  for (u32 f = 1; f < nof_faces(); ++f) {
    Face &face = Universe_Face[f];
    if (face.Type != FACE_IMAGE || face.Type_In_Use != FACE_STANDARD) continue;
    for (i32 w = 0; w < Nof_Cockpit_Window && w < MAX_COCKPIT_WINDOWS; ++w)
      if (window_face_matches(face, Window_Image[w])) {
        face.Type_In_Use = FACE_IMAGE;
        break;
      }
  }
}
