// The collision module: its work area shared by the contact tests, the
// passes and the AI look-ahead, the per-step flags and candidate lists, and
// the shot and object passes.
#pragma once
#include "core/types.h"

struct Face;

// Differences, boxes and points of the contact tests, held to the i32 range
// (saturated as 0x7fffffff and 0x80000001).
inline i32 clamp_to_i32(i64 v) {
  if (v > 0x7fffffff) return 0x7fffffff;
  if (v < -0x7fffffff) return -0x7fffffff;
  return static_cast<i32>(v);
}

constexpr i32 MAX_COLLISION_CANDIDATES = 5000;
constexpr i32 NO_HIT_DISTANCE = 0x7fffffff;

extern u32 Collision_Candidate[MAX_COLLISION_CANDIDATES];
extern u32 Nof_Collision_Candidate;
// Raised by whatever rewrites the candidate list, so that what a reader
// derived from the list can be kept while the stamp stands.
extern u32 Collision_Candidate_Stamp;
extern i32 Shot_View_Start[3];   // the mover's previous position in view space
extern i32 Shot_View_End[3];     // its current position in view space
extern i32 Shot_View_Delta[3];
extern i32 Shot_Delta[3];        // world: position - previous position
extern i32 Hit_Point[3];         // world point of the last recorded contact
extern Face *Hit_Face;           // its face; null for a sphere contact
extern i32 Nearest_Hit_Distance;
extern u8 Avoid_Grid[7][7];      // row = pitch cell, column = yaw cell; 1 free
extern i32 Avoid_Moving_Count;

// 1: the passes visit candidates through a grid of their boxes; 0: the
// plain double loops. Both visit the same candidates in the same order.
extern i32 Collision_Broad_Phase;

void reset_collision_state();
void end_collisions();

i32 can_collide(i32 object);
void prepare_collisions();
void build_shot_target_list();
void build_collider_list();
void update_collision_boxes();
// A candidate's box: its position plus and minus its radius.
void set_sphere_box(i32 object);
// The view-space path of object o for this step and its world delta.
void set_up_object_path(i32 o);

void collide_shots();
void collide_objects();
void end_kamikaze_run(i32 object);
