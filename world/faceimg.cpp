/*
 * Attaches bitmaps to faces and runs their image sequences. Bitmaps are looked up by short name in
 * the shared image table first, so one already there is not loaded again for another face.
 * load_face_sequence adds its files one by one through add_face_image, where frame 0 sets the
 * face's image, kind and colour. step_face_sequences later moves only the frame number, relying on
 * the state and frame count stored at loading.
 */
#include "world/faceimg.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/datafile.h"
#include "core/strings.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "world/objects.h"
#include "world/pools.h"

enum { FACE_NAME_SIZE = 256 };

static bool valid_face(i32 face) { return face >= 0 && face < MAX_FACES; }
static bool valid_image_number(i32 n) { return n >= 0 && n < Nof_Img && n < MAX_IMAGES; }

// The first image whose name is the file's short name, or -1.
static i32 find_face_bitmap(const char *file_name) {
  if (Nof_Img < 1) return -1;
  char key[FACE_NAME_SIZE];
  // The name is cut down in a local copy, leaving the caller's string untouched.
  snprintf(key, sizeof key, "%s", file_name);
  strip_path(key);
  cut_extension(key);
  for (i32 i = 0; i < Nof_Img && i < MAX_IMAGES; ++i)
    if (strcasecmp(Image_Table[i].Name, key) == 0) return i;
  return -1;
}

// Squares of 32 are left out, since a 32 x 32 copy would be no reduction.
static bool has_reduced_copy_size(const Image &img) {
  if (img.Width != img.Height) return false;
  i32 s = img.Width;
  return s == 64 || s == 128 || s == 256 || s == 512 || s == 1024;
}

void add_face_image(i32 face, i32 k, const char *file_name) {
  if (!valid_face(face) || !file_name) return;
  Face &f = Universe_Face[face];
  i32 image = find_face_bitmap(file_name);
  i32 kind = 1;
  i32 copy = -1;
  if (image >= 0) {
    kind = Image_Table[image].Nof_Copies;
  } else {
    image = load_bmp_image(file_name);
    if (image < 0) {
      // A failed load falls back to image 0 with kind 1, and the face is still set up with it.
      image = 0;
    } else {
      if (has_reduced_copy_size(Image_Table[image])) {
        copy = create_image(32, 32);
        if (copy > image && valid_image_number(copy)) {
          kind = 2;
          Image &c = Image_Table[copy];
          c.Nof_Copies = 2;
          c.Is_Copy = 1;
          // The copy carries the original's name. Lookup returns the first match, so the copy must
          // stand later in the table, which the test above ensures.
          memcpy(c.Name, Image_Table[image].Name, sizeof c.Name);
          c.Average_Color = Image_Table[image].Average_Color;
        } else {
          copy = -1;
        }
      }
      // The type of the face that first loads the bitmap decides its alpha flag; faces that find
      // it in the table later do not change it.
      u8 alpha = (f.Type == FACE_TRANSPARENT_IMAGE || f.Type == FACE_TRANSPARENT_IMAGE_SEQUENCE) ? 1 : 0;
      Image_Table[image].Nof_Copies = static_cast<u8>(kind);
      Image_Table[image].Is_Copy = 0;
      Image_Table[image].Has_Alpha = alpha;
      if (copy >= 0) Image_Table[copy].Has_Alpha = alpha;
    }
  }

  if (k == 0) {
    f.First_Image = static_cast<i16>(image);
    f.Image = static_cast<i16>(image);
    f.Image_Kind = static_cast<u8>(kind);
    // An empty table has no image 0 to take a colour from.
    if (valid_image_number(image)) f.Base_Color = f.Color = Image_Table[image].Average_Color;
    // Frames after the first store nothing in the face. One whose kind differs from frame 0's is
    // reported, and loading goes on.
    set_face_texture_scale(&f);
  } else if (f.Image_Kind != kind) {
    status_error_message("could not create a homogeneous sequence '%s'", file_name);
  }

  if (copy >= 0) refresh_image_copy(image, copy);
}

void load_face_image(i32 face, const char *file_name) { add_face_image(face, 0, file_name); }

void load_face_sequence(i32 face, const char *sequence_name) {
  if (!valid_face(face) || !sequence_name) return;
  Face &f = Universe_Face[face];
  char base[FACE_NAME_SIZE];
  snprintf(base, sizeof base, "%s", sequence_name);
  cut_extension(base);
  // Six characters plus two digits make an eight-character file name, the DOS limit. "FIRE" gives
  // FIRE01.BMP, FIRE02.BMP and so on.
  bool numbered = strlen(base) <= 6;
  i32 count = 0;
  for (i32 n = 1; n <= 29; ++n) {
    if (!numbered && n == 2) break;
    char file[FACE_NAME_SIZE + 8];
    if (numbered)
      snprintf(file, sizeof file, "%s%02ld.BMP", base, (long)n);
    else
      snprintf(file, sizeof file, "%s.BMP", base);
    // The first gap ends the sequence: with files 01, 02 and 04 the face gets two frames.
    if (!image_name_exists(file) && !file_exists(file)) break;
    add_face_image(face, count, file);
    ++count;
  }
  if (count > 0) {
    // State 1 loops and state 2 is a still image that stepping skips. Only a real sequence marks
    // its owner, so stepping can pass over other objects quickly.
    f.Sequence_State = count > 1 ? 1 : 2;
    if (count > 1 && f.Owner >= 0 && f.Owner < MAX_OBJECTS) Object_Has_Sequence[f.Owner] = 1;
    f.Frame = 0;
    f.Nof_Frames = static_cast<u8>(count);
  } else {
    status_error_message("Could not load sequence '%s'...", sequence_name);
    f.Sequence_State = 0;
    f.Frame = 0;
    f.Nof_Frames = 0;
  }
}

void step_face_sequences(i32 n) {
  if (n <= 0) return;
  for (u32 o = 2; o < Nof_Universe_Object && o < (u32)MAX_OBJECTS; o++) {
    if (Object_Active[o] != 1 || Object_Has_Sequence[o] != 1) continue;
    const i64 first = Object_First_Face[o], last = first + (i64)Object_Nof_Face[o];
    for (i64 f = first < 0 ? 0 : first; f < last && f < MAX_FACES; f++) {
      Face &face = Universe_Face[f];
      if (face.Sequence_State == 2 || face.Type < 10 || face.Type > 12) continue;
      // Steps singly so that wrapping comes out right: frame 3 of 4 moved by two ends on frame 1.
      for (i32 k = 0; k < n; k++) {
        face.Frame++;
        if (face.Frame < face.Nof_Frames) continue;
        if (face.Sequence_State == 1) {
          face.Frame = 0;
        } else {
          // A one-shot sequence ends on its last frame.
          face.Frame = face.Nof_Frames > 0 ? (u8)(face.Nof_Frames - 1) : 0;
          // Only this face stops here; the object's remaining faces are still stepped in this
          // call.
          Object_Active[o] = 0;
          break;
        }
      }
    }
  }
}
