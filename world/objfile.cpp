/*
 * Loads 3D object files into the shared coordinate and face pools and the per-object tables, and
 * writes single faces back as text. read_object_file reads only the version number and picks a
 * loader; versions 9805, 9712 and 9610 all end in load_token_object, which opens the file again
 * and reads it as one stream of tokens: version, counts, lights, coordinates, faces and a closing
 * list of keywords. The token reader keeps its current token in globals, so the helpers must run
 * in file order and each must consume exactly its own tokens. Most loops also call
 * object_load_keep_alive, through which a quit request ends a load early.
 */
#include "world/objfile.h"

#include <cstring>

#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/faceimg.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/objfile_old.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/slots.h"

// Takes an optional equals sign and then count tokens, storing the low bytes of each integer. A
// token that is not an integer is used up but leaves no gap: reading three values from 5 X 7
// stores 5 and 7 in the first two elements. A null destination or an odd element size only skips
// the tokens.
void read_numeric_list(void *destination, i32 count, i32 element_size) {
  u8 *element = (u8 *)destination;
  int store = destination != nullptr && (element_size == 1 || element_size == 2 || element_size == 4);
  next_token();
  if (Token_Type == TOKEN_EQUAL) next_token();
  for (i32 i = 0; i < count; i++) {
    // The first value is already the current token after the test for the equals sign.
    if (i > 0) next_token();
    if (Token_Type != TOKEN_INTEGER || !store) continue;
    // Truncated to the element's width, stored in the machine's order.
    u32 value = (u32)Token_Integer;
    // Going through a variable of the right width picks the low bits on any byte order; 300 stored
    // in one byte becomes 44.
    if (element_size == 1) {
      u8 v = (u8)value;
      memcpy(element, &v, 1);
    } else if (element_size == 2) {
      u16 v = (u16)value;
      memcpy(element, &v, 2);
    } else {
      memcpy(element, &value, 4);
    }
    element += element_size;
  }
}

// ---------------------------------------------------------------- shared

u32 Object_Load_Check_Time = 0;

// Replaces everything from the first dot with .3do, so both SHIP and SHIP.OLD give SHIP.3do. out
// must hold OBJECT_FILE_NAME_SIZE bytes.
i32 object_file_name(const char *file_name, char *out) {
  // Emptied before any test, because load_token_object looks at the first character to tell
  // whether a name was built.
  out[0] = 0;
  if (!file_name) return 0;
  size_t length = strlen(file_name);
  const char *dot = strchr(file_name, '.');
  size_t base = dot ? (size_t)(dot - file_name) : length;
  // The 5 is the extension with its zero byte. The full name is held to the buffer size as well,
  // even though its own extension is dropped.
  if (length >= (size_t)OBJECT_FILE_NAME_SIZE || base > (size_t)OBJECT_FILE_NAME_SIZE - 5) return 0;
  memcpy(out, file_name, base);
  memcpy(out + base, ".3do", 5);
  return 1;
}

// Called from the reading loops to keep the windows alive during a long load. Returns 0 once
// quitting is asked for, and the caller then gives up without an error message.
i32 object_load_keep_alive() {
  u32 now = Game_Time.load(std::memory_order_relaxed);
  // The unsigned difference stays right when the timer wraps: from 4294967280 to 80 it is 96,
  // which is more than 91.
  if (now - Object_Load_Check_Time > 91) {
    Object_Load_Check_Time = now;
    process_windows();
  }
  return Quit_Flag == 1 ? 0 : 1;
}

void set_object_name_from_file(i32 object, const char *file_name) {
  if (object < 0 || object >= MAX_OBJECTS || !file_name) return;
  const char *dot = strchr(file_name, '.');
  size_t base = dot ? (size_t)(dot - file_name) : strlen(file_name);
  // A base of nine characters or more has no room for its zero byte; the object then keeps the
  // name it had.
  if (base >= (size_t)OBJECT_NAME_SIZE) return;
  memcpy(Object_Name[object], file_name, base);
  Object_Name[object][base] = 0;
}

// The 1 is the extra entry behind each run, the same limit run_ok puts on records. The sums are
// 64-bit, so counts taken from a file cannot wrap.
i32 object_runs_fit(i64 coordinates, i64 faces) {
  return (i64)Nof_Universe_Coordinate + coordinates + 1 <= MAX_COORDINATES &&
         (i64)Nof_Universe_Face + faces + 1 <= MAX_FACES;
}

static bool valid_slot(i32 object) { return object >= 0 && object < MAX_OBJECTS; }

// 15 of 31 in each channel, placed by the display's own shifts.
static u16 mid_grey() { return (u16)((15u << Red_Shift) | (15u << Green_Shift) | (15u << Blue_Shift)); }

// The file keeps five bits per channel with red on top, while the display's order is known only at
// run time. 31744, which is 31 << 10, becomes full red in either layout.
u16 file_color_to_pixel(u32 v) {
  u32 r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
  return (u16)((r << Red_Shift) | (g << Green_Shift) | (b << Blue_Shift));
}

// The inverse of file_color_to_pixel: five bits are taken at each shift, so a colour read from a
// file is written back with the same number.
static u32 pixel_to_file_color(u32 c) {
  return (((c >> Red_Shift) & 31) << 10) | (((c >> Green_Shift) & 31) << 5) | ((c >> Blue_Shift) & 31);
}

static bool is_image_type(i32 type) {
  return type == FACE_IMAGE || type == FACE_GLASS_IMAGE || type == FACE_TRANSPARENT_IMAGE ||
         type == FACE_IMAGE_SEQUENCE || type == FACE_GLASS_IMAGE_SEQUENCE || type == FACE_TRANSPARENT_IMAGE_SEQUENCE;
}

// ---------------------------------------------------------------- dispatch

i32 read_object_file(i32 object, const char *file_name) {
  char name[OBJECT_FILE_NAME_SIZE];
  if (!object_file_name(file_name, name)) {
    status_error_message("file '%s' not found", file_name ? file_name : "");
    return 0;
  }
  // The last slot, 4999, is refused as well, here and in load_token_object.
  if (!valid_slot(object) || object >= MAX_OBJECTS - 1) {
    status_error_message("OUPS!!! '%s', too many objects...", file_name);
    return 0;
  }
  FILE *f = open_data_file(name, "rt");
  if (!f) {
    status_error_message("file '%s' not found", name);
    return 0;
  }
  long version = 0;
  // A file that does not start with a number counts as version 0 and goes on to load_old_object,
  // which refuses it with its wrong version message.
  if (fscanf(f, "%ld", &version) != 1) version = 0;
  // These versions are read on from the open file, just behind the version number. The token
  // versions start again from the top, so the file is closed first.
  if (version == 9404 || version == 4000 || version == 3000) {
    i32 result = read_early_object_file(f, object, (i32)version, file_name);
    fclose(f);
    return result;
  }
  fclose(f);
  if (version == 9805) return load_object(object, file_name);
  return load_old_object(object, file_name);
}

// ---------------------------------------------------------------- token versions

namespace {

// What the helpers of one load share. File is owned by the load: either fail or the end of
// load_token_object closes it.
struct Token_Load {
  i32 Object;
  const char *File_Name;
  bool Current;          // 9805
  // Stays 0 until the version token has been accepted.
  i32 Version;
  FILE *File;
};

// Closes the file and returns the loader's failure value, so an error path can return its result
// directly.
i32 fail(Token_Load &load) {
  if (load.File) fclose(load.File);
  load.File = nullptr;
  return 0;
}

void progress(const Token_Load &load, i32 step) {
  if (load.Current) debug_log("   load_object() %ld", (long)step);
}

// Accepts a float token only and leaves the value untouched when it fails.
bool read_float(f32 *value) {
  next_token();
  if (Token_Type != TOKEN_FLOAT) return false;
  *value = Token_Float;
  return true;
}

// The light of one channel: -1.0 gives 0, 0.0 256, 1.0 512.
u16 light_from_float(f32 f, bool rounded) {
  // Rounding matters between two steps: 0.003 gives 256.768, which is 257 when rounded and 256
  // when cut.
  f64 v = ((f64)f + 1.0) * 512.0 / 2.0 + (rounded ? 0.5 : 0.0);
  // A light far outside the nominal range is held to what the element holds.
  if (!(v > 0.0)) return 0;
  // The negated test above also sends a value that is not a number to 0. Both limits come before
  // the cast, because converting a float outside the integer's range is undefined.
  if (v >= 65535.0) return 65535;
  return (u16)(i32)v;
}

// The lights stand before the coordinates in the file, three floats for each. Version 9805 rounds
// them, the older one cuts them.
bool read_lights(Token_Load &load, i32 nc) {
  i32 first = Object_First_Coord[load.Object];
  for (i32 i = 0; i < nc; ++i) {
    if (!object_load_keep_alive()) return false;
    for (i32 k = 0; k < 3; ++k) {
      f32 f;
      if (!read_float(&f)) {
        status_error_message("Float not found at line %d, object '%s'...", (int)Token_Line, load.File_Name);
        return false;
      }
      Coordinate_Light[first + i][k] = light_from_float(f, load.Current);
    }
  }
  return true;
}

bool read_coordinates(Token_Load &load, i32 nc) {
  i32 first = Object_First_Coord[load.Object];
  for (i32 i = 0; i < nc; ++i) {
    if (!object_load_keep_alive()) return false;
    for (i32 k = 0; k < 3; ++k) {
      next_token();
      if (Token_Type != TOKEN_INTEGER) {
        status_error_message("Numeric not found at line %d, object '%s'...", (int)Token_Line, load.File_Name);
        return false;
      }
      Universe_Coordinate[first + i][k] = Token_Integer;
    }
  }
  return true;
}

f32 clamp_unit(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Reads four corners whatever the number of sides, which comes later in the file. Corner numbers
// count from the object's own first coordinate and are stored as pool indexes: corner 7 of an
// object starting at 1200 becomes 1207.
bool read_corners(Token_Load &load, Face &face, i32 nc) {
  i32 first = Object_First_Coord[load.Object];
  for (i32 k = 0; k < 4; ++k) {
    next_token();
    // With no coordinates every corner number is refused, so such an object cannot have faces.
    if (Token_Type != TOKEN_INTEGER || Token_Integer < 0 || Token_Integer >= nc) {
      status_error_message("Invalid coord pointer at line %d, object '%s'...", (int)Token_Line, load.File_Name);
      return false;
    }
    face.Coord[k] = (u32)(first + Token_Integer);
    for (i32 axis = 0; axis < 2; ++axis) {
      f32 t;
      // Small overshoots are accepted and pulled back to the edge, so 1.05 becomes 1.0, while 1.2
      // ends the load. Writing the test as a negated range also refuses a value that is not a
      // number.
      if (!read_float(&t) || !(t >= -0.1f && t <= 1.1f)) {
        status_error_message("Invalid UV map at line %d, object '%s'...", (int)Token_Line, load.File_Name);
        return false;
      }
      face.UV[k][axis].Value = clamp_unit(t);
    }
  }
  return true;
}

// The value of a 9805 face after its type keyword; nothing here is fatal.
void read_current_face_value(Token_Load &load, i32 face_number) {
  // Each failure is logged and leaves a usable face: an unknown type becomes standard, and a bad
  // colour leaves the grey set below.
  Face &face = Universe_Face[face_number];
  next_token();
  i32 type = -1;
  // The type keywords are numbered in the order of the face types, so the distance from
  // KW_STANDARD is the type. Inserting a keyword or a type in between breaks this and
  // type_to_string.
  if (Token_Type >= (u32)KW_STANDARD && Token_Type <= (u32)KW_STANDARD + FACE_TRANSPARENT_IMAGE_SEQUENCE) {
    type = (i32)Token_Type - KW_STANDARD;
  } else {
    status_error_message("Unknown polygone type %ld at line %ld", (long)Token_Type, (long)Token_Line);
    type = FACE_STANDARD;
  }
  face.Type = face.Type_In_Use = (u8)type;
  face.Base_Color = face.Color = mid_grey();
  next_token();
  char name[TOKEN_TEXT_SIZE];
  switch (type) {
    case FACE_STANDARD:
    case FACE_GLASS:
    case FACE_FILTER:
    case FACE_ENHANCER:
      // 32767 is the largest number that fits the file's three five-bit channels.
      if (Token_Type == TOKEN_INTEGER && Token_Integer >= 0 && Token_Integer <= 32767)
        face.Base_Color = face.Color = file_color_to_pixel((u32)Token_Integer);
      else
        status_error_message("Invalid polygone color at line %ld, object '%s'...", (long)Token_Line,
                             load.File_Name);
      break;
    case FACE_IMAGE:
    case FACE_GLASS_IMAGE:
    case FACE_TRANSPARENT_IMAGE:
      if (Token_Type == TOKEN_IDENTIFIER) {
        // Token_Text belongs to the token reader, so the name is copied before the image loader
        // runs.
        snprintf(name, sizeof name, "%s", Token_Text);
        load_face_image(face_number, name);
      } else {
        status_error_message("Invalid polygone image name at line %ld, object '%s'...", (long)Token_Line,
                             load.File_Name);
      }
      break;
    case FACE_IMAGE_SEQUENCE:
    case FACE_GLASS_IMAGE_SEQUENCE:
    case FACE_TRANSPARENT_IMAGE_SEQUENCE:
      if (Token_Type == TOKEN_IDENTIFIER) {
        snprintf(name, sizeof name, "%s", Token_Text);
        load_face_sequence(face_number, name);
      } else {
        status_error_message("Invalid polygone sequence name at line %ld, object '%s'...", (long)Token_Line,
                             load.File_Name);
      }
      break;
    default:
      status_error_message("Unknown polygone type at line %ld", (long)Token_Line);
      break;
  }
}

// The value and type of a 9712 or 9610 face. Returns 0 on a fatal error,
// 1 for a kept face, -1 for a deleted one.
i32 read_old_face_value(Token_Load &load, i32 face_number) {
  // The old versions give no type keyword. An integer means a plain colour; a name means an image
  // or sequence, followed by a word for opaque or transparent.
  Face &face = Universe_Face[face_number];
  next_token();
  if (Token_Type == TOKEN_INTEGER) {
    if (Token_Integer < 0 || Token_Integer > 255) {
      status_error_message("Invalid polygone color at line %d, object '%s'...", (int)Token_Line, load.File_Name);
      return 0;
    }
    face.Type = face.Type_In_Use = FACE_STANDARD;
    // The number is stored as it stands, not passed through file_color_to_pixel as for 9805.
    face.Base_Color = face.Color = (u16)Token_Integer;
    return 1;
  }
  if (Token_Type != TOKEN_IDENTIFIER) {
    status_error_message("Invalid polygone texture at line %d, object '%s'...", (int)Token_Line, load.File_Name);
    return 0;
  }
  char name[TOKEN_TEXT_SIZE];
  snprintf(name, sizeof name, "%s", Token_Text);
  face.Base_Color = face.Color = mid_grey();
  // The extension is recognised in all capitals or all small letters, not mixed.
  if (strstr(name, ".SEQ") || strstr(name, ".seq")) {
    load_face_sequence(face_number, name);
    next_token();
    if (Token_Type != KW_OPAQUE && Token_Type != KW_TRANSPARENT) {
      status_error_message("Invalid polygone image type at line %d, object '%s'...", (int)Token_Line,
                           load.File_Name);
      return 0;
    }
    face.Type = face.Type_In_Use =
        Token_Type == KW_OPAQUE ? (u8)FACE_IMAGE_SEQUENCE : (u8)FACE_TRANSPARENT_IMAGE_SEQUENCE;
    return 1;
  }
  // A deleted face loads no image, but its opacity word is still read and checked, so that the
  // next token is again the one read_faces expects.
  bool deleted = strstr(name, "DELETED") != nullptr;
  if (!deleted) load_face_image(face_number, name);
  next_token();
  if (Token_Type != KW_OPAQUE && Token_Type != KW_TRANSPARENT) {
    status_error_message("Invalid polygone image type %ld at line %ld, object '%s'...", (long)Token_Type,
                         (long)Token_Line, load.File_Name);
    return 0;
  }
  if (deleted) return -1;
  face.Type = face.Type_In_Use = Token_Type == KW_OPAQUE ? (u8)FACE_IMAGE : (u8)FACE_TRANSPARENT_IMAGE;
  return 1;
}

// Owner is set after init_polygon has prepared the face; write_face needs it to turn pool indexes
// back into corner numbers.
void clear_face(i32 object, i32 face_number) {
  init_polygon(&Universe_Face[face_number]);
  Universe_Face[face_number].Owner = (i16)object;
}

// Reads the faces; the number kept, or -1 on a fatal error.
i32 read_faces(Token_Load &load, i32 nc, i32 nf) {
  i32 first = Object_First_Face[load.Object];
  i32 kept = 0;
  for (i32 i = 0; i < nf; ++i) {
    if (!object_load_keep_alive()) return -1;
    // The slot follows the faces kept, not the faces read, so a deleted face is overwritten by the
    // next one and the run has no holes. If the third of five is deleted, the last two land in
    // slots 2 and 3 and the result is 4.
    i32 n = first + kept;
    clear_face(load.Object, n);
    Face &face = Universe_Face[n];
    if (!read_corners(load, face, nc)) return -1;
    if (!load.Current) init_face_plane(&face);
    next_token();
    if (Token_Type != TOKEN_INTEGER || Token_Integer < 1 || Token_Integer > 4) {
      status_error_message("Invalid polygone # of sides at line %d, object '%s'...", (int)Token_Line,
                           load.File_Name);
      return -1;
    }
    face.Nof_Sides = (u8)Token_Integer;
    face.Brightness = 256;
    face.Image = 0;
    face.Orientation = 0;
    i32 state = 1;
    if (load.Current) {
      read_current_face_value(load, n);
    } else {
      state = read_old_face_value(load, n);
      if (state == 0) return -1;
    }
    next_token();
    if (Token_Type == TOKEN_INTEGER && Token_Integer >= 0 && Token_Integer <= 2) {
      // The file says 2 for a face seen from both sides and the table holds 1 for it; 0 and 1 both
      // become 0. Any other value is logged and the load goes on.
      face.Visible_Sides = Token_Integer == 2 ? 1 : 0;
    } else {
      face.Visible_Sides = 0;
      status_error_message("Invalid polygone visible sides at line %d, object '%s'...", (int)Token_Line,
                           load.File_Name);
    }
    if (state == 1) ++kept;
  }
  // A dropped last face leaves nothing of itself behind the run.
  if (kept < nf) clear_face(load.Object, first + kept);
  return kept;
}

// Types 0..7 are kept and everything else becomes 99. 99 and 100 do so without a message.
void store_motor_type(i32 o) {
  u8 v = Object_Motor_Type[o];
  if (v > 7) {
    if (v != 99 && v != 100) debug_value_at(0, 0, "ERROR, MOTOR TYPE %ld", (long)v);
    Object_Motor_Type[o] = 99;
  }
}

void read_info_section(Token_Load &load) {
  // The keywords may come in any order up to the end of the file. An unknown word is logged and
  // passed over by one token, so a value behind it is logged as unknown too.
  i32 o = load.Object;
  // Every token moves the reader on; the bound only guards against a reader
  // that would not.
  for (i64 guard = 0; guard <= (i64)DEFINITION_BUFFER_SIZE + 1; ++guard) {
    // A quit ends the section without a result; load_token_object tests Quit_Flag itself
    // afterwards.
    if (!object_load_keep_alive()) return;
    next_token();
    if (Token_Type == TOKEN_END_OF_FILE) return;
    switch (Token_Type) {
      case KW_UNIT_TYPE:
        read_numeric_list(&Object_Unit_Type[o], 1, 1);
        break;
      case KW_ENERGY:
        read_numeric_list(&Object_Max_Energy[o], 1, 4);
        // A new object starts with full energy.
        Object_Energy[o] = Object_Max_Energy[o];
        break;
      case KW_MAX_SPEED:
        read_numeric_list(&Object_Max_Speed[o], 1, 4);
        if (Object_Max_Speed[o] > 0) {
          // An object that can move must be able to turn, so 100 fills in for a missing turn angle
          // except in class 9. A MAX_TURN_ANGLE later in the file still replaces it.
          if (Object_Class[o] != 9 && Object_Max_Turn_Angle[o] == 0) Object_Max_Turn_Angle[o] = 100;
          // For the old versions the four speed steps are derived from the maximum: 1000 gives
          // 1100, 1200, 1300 and 1400.
          if (!load.Current)
            for (i32 k = 0; k < 4; ++k)
              Object_Speed_Step[o][k] = (i32)((i64)Object_Max_Speed[o] + 100 * (k + 1));
        }
        break;
      case KW_ACCELERATION:
        read_numeric_list(&Object_Acceleration[o], 1, 4);
        Object_Acceleration_Limit[o] = Object_Acceleration[o];
        break;
      case KW_MAX_BANK_ANGLE:
        read_numeric_list(&Object_Max_Bank_Angle[o], 1, 4);
        break;
      case KW_MAX_TURN_ANGLE:
        read_numeric_list(&Object_Max_Turn_Angle[o], 1, 4);
        break;
      case KW_FIRING_ANGLES:
        read_numeric_list(Object_Firing_Angles[o], 4, 4);
        break;
      case KW_CONVEX:
        Object_Convex[o] = 1;
        break;
      case KW_COMPLEX:
        Object_Convex[o] = 0;
        break;
      case KW_MOTOR_TYPE:
        read_numeric_list(&Object_Motor_Type[o], 1, 1);
        store_motor_type(o);
        break;
      case KW_MOTOR_FREQUENCY: {
        read_numeric_list(&Object_Motor_Frequency[o], 1, 2);
        u16 v = Object_Motor_Frequency[o];
        if (v < 200 || v > 20000) {
          Object_Motor_Frequency[o] = 2000;
          debug_value_at(0, 0, "'%s' ERROR, MOTOR FREQUENCY= %d", load.File_Name, (int)v);
        }
        break;
      }
      case KW_MOTOR_FREQ_RANGE: {
        read_numeric_list(&Object_Motor_Freq_Range[o], 1, 2);
        // The range is judged by the highest frequency it leads to, so the result depends on the
        // frequency already stored: with 2000, a range of 18000 passes and 18001 is reset to 0.
        // MOTOR_FREQUENCY therefore has to stand before it in the file.
        i32 top = (i32)Object_Motor_Frequency[o] + Object_Motor_Freq_Range[o];
        if (top < 200 || top > 20000) {
          Object_Motor_Freq_Range[o] = 0;
          debug_value_at(0, 0, "ERROR, MOTOR FREQUENCY RANGE %ld", (long)top);
        }
        break;
      }
      case KW_WEAPON:
        read_numeric_list(&Object_Weapon[o], 1, 1);
        if (Object_Weapon[o] >= 25) {
          Object_Weapon[o] = 0;
          Object_Weapon_Slot[o] = 0;
          debug_print("ERROR, OBJ '%s' WEAPON MUST BE BETWEEN 0 and %ld", Object_Name[o], 24L);
        }
        break;
      case KW_FLEET_POST_TYPE:
      case KW_FLEET_POST_STYLE:
      case KW_FLEET_POST_LEVEL:
        // These words are known but not kept. The null destination uses up their value, which
        // would otherwise be logged as unknown info.
        read_numeric_list(nullptr, 1, 4);
        break;
      default:
        debug_error_at(0, 0, "Object '%s' Unknown info at line %d", load.File_Name, (int)Token_Line);
        break;
    }
  }
}

// The common loader of the token versions. Counts are checked before the pools are touched, the
// first indexes are set before the helpers that use them, and the name comes last. Returns 1 on
// success and 0 on an error or a quit.
i32 load_token_object(i32 object, const char *file_name, bool current) {
  Token_Load load{object, file_name ? file_name : "", current, 0, nullptr};
  debug_log("loading object '%s'...", load.File_Name);
  progress(load, 0);
  char name[OBJECT_FILE_NAME_SIZE];
  // The file is opened only when a name could be built. Nothing is open on this path, so it
  // returns directly instead of through fail.
  if (!object_file_name(file_name, name) || !(load.File = open_data_file(name, "rb"))) {
    status_error_message("file '%s' not found", name[0] ? name : load.File_Name);
    return 0;
  }
  if (!valid_slot(object) || object >= MAX_OBJECTS - 1) {
    status_error_message("OUPS!!! '%s', too many objects...", load.File_Name);
    return fail(load);
  }
  progress(load, 1);
  open_definition_file(load.File);
  rewind_definition_file();

  next_token();
  // Each entry point takes only its own versions, so load_object refuses a 9712 file even when
  // called directly.
  bool version_ok = Token_Type == TOKEN_INTEGER &&
                    (current ? Token_Integer == 9805 : (Token_Integer == 9610 || Token_Integer == 9712));
  if (!version_ok) {
    status_error_message("Wrong version for object '%s'...", load.File_Name);
    return fail(load);
  }
  load.Version = Token_Integer;
  progress(load, 2);

  // Negative counts and runs that do not fit the pools are refused with the
  // count messages before anything is written.
  next_token();
  // Copied at once, because the next call of next_token replaces Token_Integer. The value is not
  // used before the token's type has been tested.
  i32 nc = Token_Integer;
  if (Token_Type != TOKEN_INTEGER || nc < 0 || nc > MAX_FILE_COORDINATES || !object_runs_fit(nc, 0)) {
    status_error_message("Too many coordinates for object '%s'...", load.File_Name);
    return fail(load);
  }
  next_token();
  i32 nf = Token_Integer;
  // The coordinates are passed again, so both runs are known to fit together before the geometry
  // is cleared.
  if (Token_Type != TOKEN_INTEGER || nf < 0 || nf > MAX_FILE_FACES || !object_runs_fit(nc, nf)) {
    status_error_message("Too many polygones for object '%s'...", load.File_Name);
    return fail(load);
  }
  progress(load, 3);

  // The runs begin at the present ends of the pools. The reading helpers take their start from
  // these two entries, so they must be set first.
  Object_First_Coord[object] = (i32)Nof_Universe_Coordinate;
  Object_First_Face[object] = (i32)Nof_Universe_Face;
  // Note the order of the arguments: faces before coordinates.
  clear_object_geometry(object, nf, nc);
  progress(load, 4);

  // Version 9610 has no lights in the file; its lighting is set near the end instead, once
  // coordinates and faces are in.
  if (load.Version != 9610 && !read_lights(load, nc)) return fail(load);
  progress(load, 5);
  if (!read_coordinates(load, nc)) return fail(load);
  progress(load, 6);
  i32 kept = read_faces(load, nc, nf);
  if (kept < 0) return fail(load);
  progress(load, 7);

  Object_Nof_Coord[object] = nc;
  // The number kept, not the file's count, since deleted faces were left out of the run.
  Object_Nof_Face[object] = kept;
  for (i32 i = 0; i < kept; ++i) {
    Face &face = Universe_Face[Object_First_Face[object] + i];
    // The file gives image positions as fractions from 0 to 1. They are scaled in a pass of their
    // own, after the faces have their images and final types.
    if (is_image_type(face.Type)) scale_face_uv_to_texels(&face);
  }
  progress(load, 8);

  read_info_section(load);
  // Needed because read_info_section returns nothing when it stops early; without it a half-read
  // object would count as loaded.
  if (Quit_Flag == 1) return fail(load);
  progress(load, 9);

  if (load.Version == 9610) reset_object_lighting(object);
  set_object_name_from_file(object, file_name);
  fclose(load.File);
  return 1;
}

}  // namespace

i32 load_object(i32 object, const char *file_name) { return load_token_object(object, file_name, true); }

i32 load_old_object(i32 object, const char *file_name) { return load_token_object(object, file_name, false); }

// ---------------------------------------------------------------- face writer

const char *type_to_string(i32 type) {
  // Relies on the same numbering as read_current_face_value. An unknown type is logged and gives a
  // word the reader accepts, so callers never get a null pointer.
  if (type >= 0 && type <= FACE_TRANSPARENT_GRADIENT) return Keyword_Table[KW_STANDARD + type];
  status_error_message("Unknown face type %ld in type_to_string", (long)type);
  return "STANDARD";
}

// Writes the fields in the order in which read_faces takes them for version 9805: four corners,
// sides, type, value and visible sides.
void write_face(FILE *file, const Face *face) {
  if (!file || !face) return;
  i32 owner = face->Owner;
  // Corner numbers in the file are relative to the owner. Without a valid owner, 0 is subtracted
  // and the pool indexes themselves are written.
  i64 first = owner >= 0 && owner < MAX_OBJECTS ? Object_First_Coord[owner] : 0;
  for (i32 k = 0; k < 4; ++k) {
    if (k < face->Nof_Sides) {
      fprintf(file, "%ld ", (long)((i64)face->Coord[k] - first));
      fprintf(file, "%f %f\n", (double)face->UV[k][0].Value, (double)face->UV[k][1].Value);
    } else {
      // A triangle still gets a fourth line, because read_corners expects four corners for every
      // face.
      fprintf(file, "0 0.0 0.0\n");
    }
  }
  fprintf(file, "%d\n", (int)face->Nof_Sides);
  i32 type = face->Type_In_Use;
  fprintf(file, "%s ", type_to_string(type));
  // The groups are tested as ranges, so they depend on the order of the face types. Base_Color is
  // written rather than Color.
  if (type >= FACE_STANDARD && type <= FACE_ENHANCER) {
    fprintf(file, "%ld\n", (long)pixel_to_file_color(face->Base_Color));
  } else if (type >= FACE_IMAGE && type <= FACE_TRANSPARENT_IMAGE) {
    i32 n = face->Image;
    // An image number outside the table gives an empty name instead of a read past its end.
    fprintf(file, "%s\n", n >= 0 && n < MAX_IMAGES ? Image_Table[n].Name : "");
  } else if (type >= FACE_IMAGE_SEQUENCE && type <= FACE_TRANSPARENT_IMAGE_SEQUENCE) {
    status_error_message("To be coded...");
  } else {
    debug_error_at(0, 0, "Unknown face type ?");
    fprintf(file, "%d\n", (int)face->Base_Color);
  }
  // Undoes the mapping in read_faces: 1 is written as 2, anything else as 1.
  fprintf(file, face->Visible_Sides == 1 ? "2\n" : "1\n");
}
