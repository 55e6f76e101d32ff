/*
 * Gives faces and picture frames their planes: a 2.30 unit normal and a constant times 32. Both
 * record kinds are first wrapped in a Plane_Ref, so one set of helpers serves them. A plane comes
 * either from the cross product of two edges or from turning the normal kept at set-up with the
 * object and camera matrices. init_face_plane has to run before the rotating functions, since it
 * fills the kept normal, and the view-space functions need the view coordinates of the corners
 * already in place.
 */
#include "world/planes.h"
#include "core/fixed.h"
#include "graphics/imagedraw.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/trees.h"

u32 Nof_Planes_Computed;

namespace {

// Planes spread wider than this cannot be formed in 32 bits.
constexpr i64 MAX_PLANE_SPREAD = 272144;

// Keeps the low 32 bits, so an overflow wraps round: 0x80000000 becomes -2147483648, and negating
// that value gives it back unchanged.
i32 wrap(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }
i32 negate(i32 v) { return wrap(-(i64)v); }

i32 dot_2_30(const i32 *n, const i32 *p) {
  i64 sum = (i64)mul_2_30(n[0], p[0]) + mul_2_30(n[1], p[1]) + mul_2_30(n[2], p[2]);
  return wrap(sum);
}

// Clamps where wrap() would fold over, so a very distant point keeps its sign and stays on its own
// side of the plane.
i32 saturate(i64 v) {
  if (v > 0x7fffffff) return 0x7fffffff;
  if (v < -0x7fffffffLL - 1) return static_cast<i32>(-2147483647 - 1);
  return static_cast<i32>(v);
}

// The plane fields of a face record or of a frame, seen alike.
struct Plane_Ref {
  // The pointers lead into the record itself, so results written through them land in the face or
  // frame. Owner, corner count and front_visible are copies taken when the reference is built.
  i32 owner;
  i32 nof_corners;
  const u32 *corner;
  u8 front_visible;
  i32 *normal;
  i32 *plane_d;
  const i32 *kept_normal;
  u32 *stamp;
};

Plane_Ref face_ref(Face *face) {
  return {face->Owner, face->Nof_Sides > 4 ? 4 : face->Nof_Sides, face->Coord,
          face->Front_Visible, face->Normal, &face->Plane_D, face->Object_Normal,
          &face->Plane_Stamp};
}

Plane_Ref frame_ref(Polygon_Frame *frame) {
  i32 n = frame->Nof_Coordinates > (i32)FRAME_MAX_VERTICES ? (i32)FRAME_MAX_VERTICES : (i32)frame->Nof_Coordinates;
  return {frame->Owner, n, frame->Coordinate, frame->Front_Facing, frame->Normal,
          &frame->Normal_D, frame->Plane, &frame->Plane_Stamp};
}

bool valid_owner(const Plane_Ref &r) { return r.owner >= 0 && r.owner < MAX_OBJECTS; }

bool owner_renders_flat(const Plane_Ref &r) { return valid_owner(r) && Object_Render[r.owner] == 1; }

enum Space { VIEW_SPACE, WORLD_SPACE };

// Corner numbers are unsigned, so one comparison rejects every number outside the pool. The
// position is then zero and the result false.
bool corner_position(const Plane_Ref &r, i32 corner, Space space, i32 *p) {
  u32 c = r.corner[corner];
  if (c >= MAX_COORDINATES) {
    p[0] = p[1] = p[2] = 0;
    return false;
  }
  if (space == WORLD_SPACE) {
    for (i32 k = 0; k < 3; ++k) p[k] = Universe_Coordinate[c][k];
  } else {
    p[0] = Coordinate_View_X[c];
    p[1] = Coordinate_View_Y[c];
    p[2] = Coordinate_View_Z[c];
  }
  return true;
}

// Facing the camera at the depth of the first corner.
void fallback_plane(const Plane_Ref &r, Space space) {
  // With normal (0, 0, -1) the constant is simply z * 32. A corner at depth 100 gives 3200, and a
  // point at depth 100 then has distance -100 + (3200 >> 5) = 0.
  i32 p[3];
  corner_position(r, 0, space, p);
  r.normal[0] = 0;
  r.normal[1] = 0;
  r.normal[2] = -FIXED_ONE_2_30;
  *r.plane_d = wrap((i64)p[2] * 32);
}

// The plane through corners 0, 1, 2. false when the corners are too far
// apart (the fallback plane is then set and nothing else is to be done).
bool corner_plane(const Plane_Ref &r, Space space, bool counted) {
  // Flat-rendered owners, points and lines take the fallback without being counted, and true tells
  // the caller to carry on as usual.
  if (owner_renders_flat(r) || r.nof_corners < 3) {
    fallback_plane(r, space);
    return true;
  }
  if (counted) ++Nof_Planes_Computed;
  i32 p[3][3];
  bool ok = true;
  // The call stands before the &&, so all three positions are filled even after one has failed.
  for (i32 k = 0; k < 3; ++k) ok = corner_position(r, k, space, p[k]) && ok;
  if (!ok) {
    fallback_plane(r, space);
    return true;
  }
  // Two edges that share corner 1: 0 to 1 in e[0..2], 1 to 2 in e[3..5].
  i64 e[6];
  for (i32 k = 0; k < 3; ++k) {
    e[k] = wrap((i64)p[1][k] - p[0][k]);
    e[3 + k] = wrap((i64)p[2][k] - p[1][k]);
  }
  i64 m = 0;
  for (i64 v : e) m = (v < 0 ? -v : v) > m ? (v < 0 ? -v : v) : m;
  if (m > MAX_PLANE_SPREAD) {
    fallback_plane(r, space);
    return false;
  }
  // Scaling both edges alike changes only the length of the cross product, which is divided out
  // below. A spread of 100000 is shifted by 3 to 12500. The widest accepted, 272144, becomes
  // 17009, so a difference of two products stays below 2^30 and fits 32 bits.
  if (m > 16384) {
    i32 shift = m <= 32768 ? 1 : m <= 65536 ? 2 : m <= 131072 ? 3 : 4;
    for (i64 &v : e) v >>= shift;
  }
  i32 cx = wrap(e[1] * e[5] - e[2] * e[4]);
  i32 cy = wrap(e[2] * e[3] - e[0] * e[5]);
  i32 cz = wrap(e[0] * e[4] - e[1] * e[3]);
  i32 len = length3(cx, cy, cz);
  // Corners that coincide or lie on one line give a zero cross product, which cannot be divided by
  // its length.
  if (len < 1) {
    fallback_plane(r, space);
    return true;
  }
  r.normal[0] = ratio_2_30(cx, len);
  r.normal[1] = ratio_2_30(cy, len);
  r.normal[2] = ratio_2_30(cz, len);
  *r.plane_d = wrap(-(i64)dot_2_30(r.normal, p[1]) * 32);
  return true;
}

// Negating normal and constant together keeps the same plane but swaps its positive side.
void seen_side(const Plane_Ref &r) {
  if (r.front_visible == 0) {
    for (i32 k = 0; k < 3; ++k) r.normal[k] = negate(r.normal[k]);
    *r.plane_d = negate(*r.plane_d);
  }
}

void view_plane(const Plane_Ref &r, bool counted) {
  // For corners too far apart the fallback is neither flipped nor stamped.
  if (!corner_plane(r, VIEW_SPACE, counted)) return;
  seen_side(r);
  *r.stamp = Frame_No;
}

// The kept normal turned into view space; frames leave a static owner to
// the camera alone.
void rotated_plane(const Plane_Ref &r, bool static_owner_stays) {
  // Objects with a parent do not use the kept normal; their plane is formed anew from the view
  // positions of the corners.
  if (valid_owner(r) && Object_Parent[r.owner] != ROOT_PARENT) {
    // The corner plane already faces the side that is seen.
    view_plane(r, true);
    *r.stamp = Frame_No;
    return;
  }
  // rotate_vector turns the shared Work_Vector in place, so the normal passes through it and
  // nothing else may use it in between.
  for (i32 k = 0; k < 3; ++k) Work_Vector[k] = r.kept_normal[k];
  bool foreground = valid_owner(r) && Object_Type_No[r.owner] == OBJECT_TYPE_FAKE_FOREGROUND;
  // A fake foreground keeps its normal as it is, without object or camera rotation. For the others
  // the order matters: first the object's own turn, then the camera.
  if (!foreground) {
    bool turns = valid_owner(r) && !(static_owner_stays && Object_Max_Turn_Angle[r.owner] <= 0);
    if (turns) rotate_vector(Object_Steer_Matrix[r.owner]);
    rotate_vector(Camera_Matrix);
  }
  for (i32 k = 0; k < 3; ++k) r.normal[k] = Work_Vector[k];
  i32 p[3];
  // Rotation does not carry the plane's offset along, so the constant is taken afresh from corner
  // 0 in view space.
  corner_position(r, 0, VIEW_SPACE, p);
  *r.plane_d = wrap(-(i64)dot_2_30(r.normal, p) * 32);
  seen_side(r);
  *r.stamp = Frame_No;
}

}  // namespace

void init_polygon(Face *face) {
  *face = Face{};
  face->Brightness = 256;
  face->Reduced_Size = 32;
}

// Needs the corners in Universe_Coordinate. A zero stamp marks that the plane held is not a view
// plane; with corners too far apart the old stamp stays.
void compute_face_plane_in_world(Face *face) {
  if (corner_plane(face_ref(face), WORLD_SPACE, true)) face->Plane_Stamp = 0;
}

void compute_face_plane(Face *face) { view_plane(face_ref(face), true); }

// Gives the same plane as the counted variant and differs only in leaving Nof_Planes_Computed
// alone.
void compute_frame_plane(Polygon_Frame *frame) { view_plane(frame_ref(frame), false); }

void compute_frame_plane_counted(Polygon_Frame *frame) { view_plane(frame_ref(frame), true); }

void init_face_plane(Face *face) {
  face->Front_Visible = 1;
  compute_face_plane_in_world(face);
  for (i32 k = 0; k < 3; ++k) face->Object_Normal[k] = face->Normal[k];
  face->Object_Plane_D = face->Plane_D;
  // Set here as well, because the call above leaves the stamp untouched when the corners are too
  // far apart.
  face->Plane_Stamp = 0;
}

void rotate_face_plane(Face *face) {
  Plane_Ref r = face_ref(face);
  if (owner_renders_flat(r) || r.nof_corners < 3) {
    fallback_plane(r, VIEW_SPACE);
    return;
  }
  rotated_plane(r, false);
}

void rotate_frame_plane(Polygon_Frame *frame) {
  Plane_Ref r = frame_ref(frame);
  if (owner_renders_flat(r) || r.nof_corners < 3) {
    fallback_plane(r, VIEW_SPACE);
    frame->Plane_Stamp = Frame_No;
    return;
  }
  rotated_plane(r, true);
}

// Yields a world-space normal only. Constant and stamp are zeroed, so the plane must be computed
// again before distances are taken from it.
void rotate_face_normal(Face *face) {
  if ((face->Nof_Sides > 4 ? 4 : face->Nof_Sides) < 3) {
    face->Normal[0] = 0;
    face->Normal[1] = 0;
    face->Normal[2] = -FIXED_ONE_2_30;
    face->Plane_D = 0;
    face->Plane_Stamp = 0;
    return;
  }
  ++Nof_Planes_Computed;
  for (i32 k = 0; k < 3; ++k) Work_Vector[k] = face->Object_Normal[k];
  i32 owner = face->Owner;
  if (owner >= 0 && owner < MAX_OBJECTS) {
    // The kept normal of a fake foreground counts as view space, so the inverse camera matrix
    // brings it into the world.
    if (Object_Type_No[owner] == OBJECT_TYPE_FAKE_FOREGROUND)
      rotate_vector(Camera_Inverse_Matrix);
    else if (Object_Max_Turn_Angle[owner] > 0)
      rotate_vector(Object_Steer_Matrix[owner]);
  }
  for (i32 k = 0; k < 3; ++k) face->Normal[k] = Work_Vector[k];
  face->Plane_D = 0;
  face->Plane_Stamp = 0;
}

// The shift by 5 undoes the factor 32 in the constant. The point must be in the same space as the
// normal currently held.
i32 face_plane_distance(const Face *face, const i32 *point) {
  i64 sum = (i64)mul_2_30(face->Normal[0], point[0]) + mul_2_30(face->Normal[1], point[1]) +
            mul_2_30(face->Normal[2], point[2]) + (face->Plane_D >> 5);
  return saturate(sum);
}

i32 face_object_plane_distance(const Face *face, const i32 *point) {
  i64 sum = (i64)mul_2_30(face->Object_Normal[0], point[0]) +
            mul_2_30(face->Object_Normal[1], point[1]) +
            mul_2_30(face->Object_Normal[2], point[2]) + (face->Object_Plane_D >> 5);
  return saturate(sum);
}

// A quadrilateral swaps corners 0 with 3 and 1 with 2; a triangle swaps 0 with 2 and keeps the
// middle one. Texture coordinates travel with their corners. The stored planes are not touched, so
// the normal keeps its direction until it is recomputed from the corners.
void reverse_face_vertices(i32 face) {
  if (face < 0 || face >= MAX_FACES) return;
  Face &f = Universe_Face[face];
  i32 n = f.Nof_Sides > 4 ? 4 : f.Nof_Sides;
  for (i32 i = 0; i < n / 2; ++i) {
    i32 j = n - 1 - i;
    u32 c = f.Coord[i];
    f.Coord[i] = f.Coord[j];
    f.Coord[j] = c;
    for (i32 k = 0; k < 2; ++k) {
      Face_UV uv = f.UV[i][k];
      f.UV[i][k] = f.UV[j][k];
      f.UV[j][k] = uv;
    }
  }
}
