// The face fields the graphics library's image code reads and writes,
// declared for it in platform/neighbours.h.
#include <cstring>

#include "platform/neighbours.h"
#include "world/pools.h"

Face *universe_face(i32 n) { return n >= 0 && n < MAX_FACES ? &Universe_Face[n] : nullptr; }
i32 face_sides(const Face *face) { return face->Nof_Sides; }
i32 face_image(const Face *face) { return face->Image; }
i32 face_orientation(const Face *face) { return face->Orientation; }
i32 face_type(const Face *face) { return face->Type; }
u8 *face_uv_bytes(Face *face) {
  static_assert(sizeof face->UV == 4 * 2 * 4, "four corners of two 4-byte values");
  return reinterpret_cast<u8 *>(&face->UV[0][0]);
}
void set_face_reduced_size(Face *face, u8 size) { face->Reduced_Size = size; }
u16 *face_color_field(Face *face) { return &face->Color; }
u16 *face_base_color_field(Face *face) { return &face->Base_Color; }
