// Contact tests between a mover's path or sphere and another object's
// sphere or faces. Each records what it accepts in Hit_Point, Hit_Face and
// Nearest_Hit_Distance (game/collisions.h) and returns 1, else 0.
#pragma once
#include "core/types.h"

struct Face;

// Segment against one face's world plane; Hit_Face is left alone.
i32 segment_hits_polygon(const i32 *start, const i32 *end, Face *face);
// o's path against t's faces; nearest 1 tries every face, 0 stops at the
// first contact. Only contacts nearer than Nearest_Hit_Distance count.
i32 segment_hits_static_faces(i32 o, i32 t, i32 nearest);
i32 segment_hits_turning_faces(i32 o, i32 t, i32 nearest);
i32 segment_passes_sphere(i32 o, i32 t);
// a's sphere at its current position against b's faces.
i32 sphere_touches_static_faces(i32 a, i32 b);
i32 sphere_touches_turning_faces(i32 a, i32 b);

// The crossing-count test of a point (pu, pv) against corners given as
// n (u, v) pairs; 1 inside.
i32 point_in_polygon(i32 pu, i32 pv, const i32 (*corner)[2], i32 n);
