/*
 * Finds where a mover's path or sphere meets another object's faces or sphere. The segment tests
 * turn the plane distances of both ends into a fraction of the path in 1024ths, then check that
 * point against the face's corners in two dimensions; the sphere tests mostly drop a perpendicular
 * from the centre instead. Static faces are tested in world coordinates, turning faces in view
 * space, after the object's view transform and planes are brought up to date. The path tests need
 * the Shot_ vectors to describe the same path as the positions, and Nearest_Hit_Distance to hold
 * the limit to beat.
 */
#include "game/intersect.h"

#include <algorithm>

#include "core/fixed.h"
#include "game/collisions.h"
#include "game/gameloop.h"
#include "platform/video.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/transform.h"
#include "world/trees.h"

namespace {

i64 abs64(i64 v) { return v < 0 ? -v : v; }

bool valid(i32 o) { return o >= 0 && o < MAX_OBJECTS; }

// (a << 10) / b truncated and saturated; 0 when a or b is 0.
i32 div_22_10_wide(i64 a, i64 b) {
  // Besides preventing a division by zero, this makes a path lying in the plane meet it at its
  // start, and gives a polygon edge of constant v a slope of 0.
  if (a == 0 || b == 0) return 0;
  return clamp_to_i32(a * 1024 / b);
}

i32 distance_between(const i32 *a, const i32 *b) {
  return approx_length3(clamp_to_i32((i64)a[0] - b[0]), clamp_to_i32((i64)a[1] - b[1]), clamp_to_i32((i64)a[2] - b[2]));
}

// An end exactly on the plane counts as a crossing, from either side.
bool crosses(i32 d0, i32 d1) { return (d0 >= 0 && d1 <= 0) || (d0 <= 0 && d1 >= 0); }

// The fraction of the path at which its plane values d0, d1 meet 0.
i32 path_fraction(i32 d0, i32 d1) {
  // The signs can go because crosses has already put the ends on opposite sides. Distances of 300
  // and -100 give 300 * 1024 / 400 = 768, three quarters of the way.
  i64 a0 = abs64(d0), a1 = abs64(d1);
  return div_22_10_wide(a0, a0 + a1);
}

void point_along(const i32 *start, const i32 *delta, i32 t, i32 *p) {
  for (i32 k = 0; k < 3; ++k) p[k] = clamp_to_i32((i64)start[k] + mul_22_10(delta[k], t));
}

// The two axes kept when the normal's largest component is dropped.
void projection_axes(const i32 *n, i32 *u, i32 *v) {
  // Dropping the largest component keeps the projected face from collapsing to a line. A normal of
  // (1, 9, 2) drops y and keeps axes 0 and 2.
  i64 ax = abs64(n[0]), ay = abs64(n[1]), az = abs64(n[2]);
  if (ax < az) {
    *u = 0;
    *v = ay < az ? 1 : 2;
  } else {
    *u = 2;
    *v = ax < ay ? 0 : 1;
  }
}

// The faces of an object that lie in the pool, as a range.
bool face_range(i32 o, i64 *first, i64 *end) {
  // The end is never below the start, so a negative face count gives an empty range.
  if (!valid(o)) return false;
  *first = std::clamp<i64>(Object_First_Face[o], 0, MAX_FACES);
  *end = std::clamp<i64>((i64)Object_First_Face[o] + Object_Nof_Face[o], *first, MAX_FACES);
  return true;
}

// A face the tests can use: 1..4 corners, each inside the pool.
bool usable_face(const Face &f) {
  // inside_face has room for four corners and point_in_polygon reads corner n - 1 first, so other
  // counts must stop here.
  if (f.Nof_Sides < 1 || f.Nof_Sides > 4) return false;
  for (i32 k = 0; k < f.Nof_Sides; ++k)
    if (f.Coord[k] >= static_cast<u32>(MAX_COORDINATES)) return false;
  return true;
}

enum Corners { WORLD_CORNERS, VIEW_CORNERS };

// The point, the normal and the corners must all be in the same space; the caller picks the corner
// set to match.
bool inside_face(const Face &f, const i32 *p, const i32 *normal, Corners space) {
  i32 u, v;
  projection_axes(normal, &u, &v);
  i32 corner[4][2];
  for (i32 k = 0; k < f.Nof_Sides; ++k) {
    u32 c = f.Coord[k];
    i32 q[3];
    if (space == WORLD_CORNERS) {
      q[0] = Universe_Coordinate[c][0];
      q[1] = Universe_Coordinate[c][1];
      q[2] = Universe_Coordinate[c][2];
    } else {
      q[0] = Coordinate_View_X[c];
      q[1] = Coordinate_View_Y[c];
      q[2] = Coordinate_View_Z[c];
    }
    corner[k][0] = q[u];
    corner[k][1] = q[v];
  }
  return point_in_polygon(p[u], p[v], corner, f.Nof_Sides) != 0;
}

// Box holds three minimums, then three maximums. Boxes that just touch still count as meeting.
bool box_meets_face(const Face &f, const i32 *lo, const i32 *hi) {
  for (i32 k = 0; k < 3; ++k)
    if (f.Box[k] > hi[k] || f.Box[3 + k] < lo[k]) return false;
  return true;
}

// clear_frame_cache in game/motion.cpp zeroes Object_Transformed when an object moves, so a moved
// target gets fresh view corners here before they are read.
void make_view_current(i32 t) {
  if (Object_Transformed[t] == 0 || Object_Projected[t] == 0) transform_object_to_view(t);
}

void refresh_view_plane(Face &f) {
  if (f.Plane_Stamp != Frame_No) rotate_face_plane(&f);
}

// Lowering Nearest_Hit_Distance here is what makes the later faces of a path test beat this
// contact.
void record(i32 s, const i32 *p, Face *face) {
  Nearest_Hit_Distance = s;
  for (i32 k = 0; k < 3; ++k) Hit_Point[k] = p[k];
  Hit_Face = face;
}

// The world vector whose view-space image is the view vector e (the camera
// turn undone, x narrowed back).
void view_vector_to_world(const i32 *e, i32 *w) {
  i32 s = std::clamp(Horizontal_Stretch_Shift, 0, 31);
  // With a shift of 2, a view x of 500 becomes 500 * 4 / 5 = 400.
  i64 x = (i64)e[0] * ((i64)1 << s) / (((i64)1 << s) + 1);
  i64 ev[3] = {x, e[1], e[2]};
  for (i32 r = 0; r < 3; ++r) {
    i64 sum = 0;
    // Indexing by c * 3 + r reads the matrix transposed, which undoes a pure rotation.
    for (i32 c = 0; c < 3; ++c) sum += mul_2_30(Camera_Matrix[c * 3 + r], clamp_to_i32(ev[c]));
    w[r] = clamp_to_i32(sum);
  }
}

}  // namespace

i32 point_in_polygon(i32 pu, i32 pv, const i32 (*corner)[2], i32 n) {
  i32 count = 0;
  // Starting from the last corner includes the edge that closes the polygon.
  i32 pu_prev = corner[n - 1][0], pv_prev = corner[n - 1][1];
  for (i32 i = 0; i < n; ++i) {
    i32 ua = pu_prev, va = pv_prev, ub = corner[i][0], vb = corner[i][1];
    // With the ends ordered by u, ub alone tells whether the edge reaches as far as the point.
    if (ua > ub) {
      std::swap(ua, ub);
      std::swap(va, vb);
    }
    if (ub >= pu && ((va >= pv && pv >= vb) || (va <= pv && pv <= vb))) {
      // The slope is u per v in 1024ths. For an edge from (0, 0) to (10, 20) and pv = 10 it is
      // 512, so uc is 5: a point at u = 3 counts the edge, one at u = 8 does not.
      i32 slope = div_22_10_wide((i64)ub - ua, (i64)vb - va);
      i64 uc = (i64)ua + mul_22_10(slope, clamp_to_i32((i64)pv - va));
      if (uc >= pu) ++count;
    }
    pu_prev = corner[i][0];
    pv_prev = corner[i][1];
  }
  return count & 1;
}

// Accepts a contact at any distance: unlike the loops over an object's faces, it does not compare
// with Nearest_Hit_Distance before overwriting it.
i32 segment_hits_polygon(const i32 *start, const i32 *end, Face *face) {
  if (!face || !usable_face(*face)) return 0;
  i32 d0 = face_object_plane_distance(face, start), d1 = face_object_plane_distance(face, end);
  if (!crosses(d0, d1)) return 0;
  i32 t = path_fraction(d0, d1);
  i32 delta[3], p[3];
  for (i32 k = 0; k < 3; ++k) delta[k] = clamp_to_i32((i64)end[k] - start[k]);
  point_along(start, delta, t, p);
  i32 s = distance_between(p, start);
  if (!inside_face(*face, p, face->Object_Normal, WORLD_CORNERS)) return 0;
  Nearest_Hit_Distance = s;
  for (i32 k = 0; k < 3; ++k) Hit_Point[k] = p[k];
  return 1;
}

i32 segment_hits_static_faces(i32 o, i32 t, i32 nearest) {
  i64 first, end;
  if (!valid(o) || !face_range(t, &first, &end)) return 0;
  const i32 *from = Object_Previous_Position[o], *to = Object_Position[o];
  i32 lo[3], hi[3];
  for (i32 k = 0; k < 3; ++k) {
    lo[k] = std::min(from[k], to[k]);
    hi[k] = std::max(from[k], to[k]);
  }
  i32 result = 0;
  for (i64 i = first; i < end; ++i) {
    Face &f = Universe_Face[i];
    if (!usable_face(f) || !box_meets_face(f, lo, hi)) continue;
    i32 d0 = face_object_plane_distance(&f, from), d1 = face_object_plane_distance(&f, to);
    if (!crosses(d0, d1)) continue;
    i32 p[3];
    // The fraction comes from the two positions but is applied to Shot_Delta, so that vector must
    // equal their difference.
    point_along(from, Shot_Delta, path_fraction(d0, d1), p);
    i32 s = distance_between(p, from);
    // At equal distance the face found first stays. Testing this before the corners also spares
    // the costlier polygon test.
    if (s >= Nearest_Hit_Distance) continue;
    if (!inside_face(f, p, f.Object_Normal, WORLD_CORNERS)) continue;
    record(s, p, &f);
    result = 1;
    if (nearest == 0) return 1;
  }
  return result;
}

i32 segment_hits_turning_faces(i32 o, i32 t, i32 nearest) {
  i64 first, end;
  if (!valid(o) || !face_range(t, &first, &end)) return 0;
  make_view_current(t);
  const i32 *from = Object_Previous_Position[o];
  i32 result = 0;
  for (i64 i = first; i < end; ++i) {
    Face &f = Universe_Face[i];
    if (!usable_face(f)) continue;
    refresh_view_plane(f);
    i32 d0 = face_plane_distance(&f, Shot_View_Start), d1 = face_plane_distance(&f, Shot_View_End);
    if (!crosses(d0, d1)) continue;
    // The same fraction holds on the world path and on the view path: the world point is measured
    // and recorded, the view point is tested against the corners.
    i32 frac = path_fraction(d0, d1);
    i32 p[3];
    point_along(from, Shot_Delta, frac, p);
    i32 s = distance_between(p, from);
    if (s >= Nearest_Hit_Distance) continue;
    i32 pv[3];
    point_along(Shot_View_Start, Shot_View_Delta, frac, pv);
    if (!inside_face(f, pv, f.Normal, VIEW_CORNERS)) continue;
    record(s, p, &f);
    result = 1;
    if (nearest == 0) return 1;
  }
  return result;
}

i32 segment_passes_sphere(i32 o, i32 t) {
  if (!valid(o) || !valid(t)) return 0;
  // The path's longest axis is used, so the division below has the largest divisor available.
  i64 ax = abs64(Shot_Delta[0]), ay = abs64(Shot_Delta[1]), az = abs64(Shot_Delta[2]);
  i32 k;
  if (ax >= az)
    k = ax >= ay ? 0 : 1;
  else
    k = ay >= az ? 1 : 2;
  const i32 *from = Object_Previous_Position[o];
  // For a path of (800, 100, 0) and a centre 400 ahead on x, the ratio is one half and the tested
  // point lies (400, 50, 0) from the start.
  i32 ratio = ratio_2_30(clamp_to_i32((i64)Object_Position[t][k] - from[k]), Shot_Delta[k]);
  i32 frac = ratio < 0 ? -ratio : ratio;
  i32 p[3];
  for (i32 a = 0; a < 3; ++a) p[a] = clamp_to_i32((i64)from[a] + mul_2_30(Shot_Delta[a], frac));
  if (distance_between(p, Object_Position[t]) >= Object_Rayon[t]) return 0;
  i32 s = distance_between(p, from);
  if (s >= Nearest_Hit_Distance) return 0;
  // A null face marks a contact with the sphere as a whole.
  record(s, p, nullptr);
  return 1;
}

i32 sphere_touches_static_faces(i32 a, i32 b) {
  i64 first, end;
  if (!valid(a) || !face_range(b, &first, &end)) return 0;
  const i32 *c = Object_Position[a];
  i32 r = Object_Rayon[a];
  if (distance_between(c, Object_Position[b]) >= (i64)r + Object_Rayon[b]) return 0;
  i32 lo[3], hi[3];
  for (i32 k = 0; k < 3; ++k) {
    lo[k] = clamp_to_i32((i64)c[k] - 2 * (i64)r);
    hi[k] = clamp_to_i32((i64)c[k] + 2 * (i64)r);
  }
  // Five eighths of the radius: 800 gives 400 + 100 = 500. A plane at that distance or farther is
  // no contact.
  i32 band = (r >> 1) + (r >> 3);
  i32 result = 0;
  for (i64 i = first; i < end; ++i) {
    Face &f = Universe_Face[i];
    if (!usable_face(f) || !box_meets_face(f, lo, hi)) continue;
    i32 d = face_object_plane_distance(&f, c);
    i64 ad = abs64(d);
    if (ad >= band) continue;
    // The foot of the perpendicular from the centre onto the plane.
    i32 p[3];
    // The distance is signed, so subtracting it along the normal reaches the plane from either
    // side.
    for (i32 k = 0; k < 3; ++k) p[k] = clamp_to_i32((i64)c[k] - mul_2_30(f.Object_Normal[k], d));
    if (!inside_face(f, p, f.Object_Normal, WORLD_CORNERS)) continue;
    record(static_cast<i32>(ad), p, &f);
    result = 1;
  }
  return result;
}

i32 sphere_touches_turning_faces(i32 a, i32 b) {
  i64 first, end;
  if (!valid(a) || !face_range(b, &first, &end)) return 0;
  i32 dist = distance_between(Object_Position[a], Object_Position[b]);
  i64 sum = (i64)Object_Rayon[a] + Object_Rayon[b];
  if (dist >= sum) return 0;
  // Small pairs are decided by their spheres alone, within five eighths of the summed radii: a sum
  // of 8000 touches up to 5000. Hit_Point keeps its old value.
  if (sum < 10000) {
    if (dist > (sum >> 1) + (sum >> 3)) return 0;
    Nearest_Hit_Distance = dist;
    Hit_Face = nullptr;
    return 1;
  }
  make_view_current(b);
  i32 r = Object_Rayon[a];
  i32 band = (r >> 1) + (r >> 3);
  i32 result = 0;
  for (i64 i = first; i < end; ++i) {
    Face &f = Universe_Face[i];
    if (!usable_face(f)) continue;
    refresh_view_plane(f);
    // Shot_View_End must be the view-space image of a's current position, because the world point
    // below is measured from that position.
    i32 d = face_plane_distance(&f, Shot_View_End);
    i64 ad = abs64(d);
    if (ad >= band) continue;
    // The foot of the perpendicular in view space, and its world image.
    i32 e[3], pv[3], w[3], p[3];
    for (i32 k = 0; k < 3; ++k) {
      e[k] = mul_2_30(f.Normal[k], d);
      pv[k] = clamp_to_i32((i64)Shot_View_End[k] - e[k]);
    }
    if (!inside_face(f, pv, f.Normal, VIEW_CORNERS)) continue;
    view_vector_to_world(e, w);
    for (i32 k = 0; k < 3; ++k) p[k] = clamp_to_i32((i64)Object_Position[a][k] - w[k]);
    record(static_cast<i32>(ad), p, &f);
    result = 1;
  }
  return result;
}
