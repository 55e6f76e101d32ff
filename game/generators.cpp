// Object generators: each keeps a population of short-lived objects (smoke,
// sparks, dust) in its reserved run of object slots.
#include "core/angles.h"
#include "core/fixed.h"
#include "game/bounds.h"
#include "game/frame_jobs.h"
#include "graphics/imagedraw.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {

// Widened to i64 so that adding a lifetime or subtracting a stored time cannot overflow.
i64 now() { return Game_Time.load(std::memory_order_relaxed); }

bool in_universe(i64 o) { return o >= 2 && o < universe_end(); }

// A value in [min, max]; no draw when they are equal.
i32 draw(i32 min, i32 max) { return min == max ? min : random_between(min, max); }

// The remainder keeps the sign of its operand, so a turn is added before the second one: -10
// becomes ANGLE_TURN - 10.
i32 wrap_angle(i32 a) { return static_cast<i32>(((static_cast<i64>(a) % ANGLE_TURN) + ANGLE_TURN) % ANGLE_TURN); }

// The generator's run, cut to the universe; false when nothing is left.
bool run_of(i32 g, i32 *first, i32 *last) {
  i64 f = Object_First_Generated[g], l = Object_Last_Generated[g];
  if (f < 2) f = 2;
  if (l >= universe_end()) l = universe_end() - 1;
  // The outputs stay unwritten here, so callers must test the result before using them. Both ends
  // belong to the run: 0 to 5 is cut to 2 to 5.
  if (f > l) return false;
  *first = static_cast<i32>(f);
  *last = static_cast<i32>(l);
  return true;
}

// The zone is a box along the world axes around View_Position and does not turn with the camera. A
// point exactly on a limit is still inside.
bool outside_camera_zone(i32 s) {
  for (i32 a = 0; a < 3; ++a) {
    const i64 d = static_cast<i64>(Object_Position[s][a]) - View_Position[a];
    if (d < Generated_Life_Zone_Min[s][a] || d > Generated_Life_Zone_Max[s][a]) return true;
  }
  return false;
}

// The list holds at most seven templates. With none or one, entry 0 is taken without a random
// draw, so the caller has to check that the result is a usable object.
i32 template_of(i32 g) {
  const i32 count = Object_Nof_Generated_Object[g] > 7 ? 7 : Object_Nof_Generated_Object[g];
  const i32 k = count <= 1 ? 0 : random_between(0, count - 1);
  return Generated_Object_List[g][k < 0 || k > 6 ? 0 : k];
}

void set_motion(i32 s, i32 g) {
  switch (Object_Generate[g]) {
    // Mode 2 draws its own speed and has practically no speed limit. Mode 3 starts at the
    // generator's speed and aims for 0, so the object slows down. Other modes copy the generator's
    // motion unchanged.
    case 2:
      Object_Desired_Speed[s] = Object_Speed[s] = draw(Generated_Speed_Min[g], Generated_Speed_Max[g]);
      Object_Max_Speed[s] = 0x7FFFFFFF;
      Object_Acceleration_Limit[s] = Object_Acceleration[s] =
          draw(Generated_Acceleration_Min[g], Generated_Acceleration_Max[g]);
      break;
    case 3:
      Object_Max_Speed[s] = Object_Speed[s] = Object_Speed[g];
      Object_Desired_Speed[s] = 0;
      Object_Acceleration_Limit[s] = Object_Acceleration[s] =
          draw(Generated_Acceleration_Min[g], Generated_Acceleration_Max[g]);
      break;
    default:
      Object_Desired_Speed[s] = Object_Desired_Speed[g];
      Object_Speed[s] = Object_Speed[g];
      Object_Max_Speed[s] = Object_Max_Speed[g];
      Object_Acceleration[s] = Object_Acceleration[g];
      Object_Acceleration_Limit[s] = Object_Acceleration_Limit[g];
      break;
  }
  // Objects at rest get 0, the value for which change_energy queues an energy event.
  Object_Max_Turn_Angle[s] = (Object_Speed[s] == 0 && Object_Desired_Speed[s] == 0) ? 0 : 1;
}

// The spawn offset: one fraction sets the depth and the spread at it.
void spawn_offset(i32 g, i32 *offset) {
  // The fraction r counts 1 << 30 as one. With an X scale from 0 to 100 and r at 1 << 29, the
  // object sits halfway along the depth range and its drawn x is multiplied by 50 / 100. Objects
  // farther along therefore spread wider, which gives the cloud a cone shape.
  const i32 r = random_between(0, 1 << 30);
  const i32 sx = saturate_i32(Generated_Coord_Scale_X_Min[g] +
                     static_cast<i64>(mul_2_30(r, saturate_i32(static_cast<i64>(Generated_Coord_Scale_X_Max[g]) -
                                                       Generated_Coord_Scale_X_Min[g]))));
  const i32 sy = saturate_i32(Generated_Coord_Scale_Y_Min[g] +
                     static_cast<i64>(mul_2_30(r, saturate_i32(static_cast<i64>(Generated_Coord_Scale_Y_Max[g]) -
                                                       Generated_Coord_Scale_Y_Min[g]))));
  offset[0] = saturate_i32(static_cast<i64>(draw(Generated_Coord_Min[g][0], Generated_Coord_Max[g][0])) * sx / 100);
  offset[1] = saturate_i32(static_cast<i64>(draw(Generated_Coord_Min[g][1], Generated_Coord_Max[g][1])) * sy / 100);
  offset[2] = saturate_i32(Generated_Coord_Min[g][2] +
                  static_cast<i64>(mul_2_30(r, saturate_i32(static_cast<i64>(Generated_Coord_Max[g][2]) - Generated_Coord_Min[g][2]))));
}

void place(i32 s, i32 g, const i32 *offset) {
  // A child keeps the offset as its translation from the generator and needs no world position. A
  // free object gets the offset turned by the generator's or the camera's orientation and added to
  // the matching position.
  if (Object_Generate_Child[g] == 1) {
    Object_Parent[s] = static_cast<i16>(g);
    for (i32 a = 0; a < 3; ++a) Object_Translate[s][a] = offset[a];
    return;
  }
  Object_Parent[s] = ROOT_PARENT;
  const bool camera = Generated_Life_Zone_Relative_To_Camera[g] == 1;
  // rotate_vector works in place on the shared Work_Vector, so nothing else may use that vector
  // until the sums below are done.
  for (i32 a = 0; a < 3; ++a) Work_Vector[a] = offset[a];
  rotate_vector(camera ? Camera_Inverse_Matrix : Object_Steer_Matrix[g]);
  const i32 *base = camera ? View_Position : Object_Position[g];
  for (i32 a = 0; a < 3; ++a) Write_Position[s][a] = saturate_i32(static_cast<i64>(base[a]) + Work_Vector[a]);
}

void scale_spawned(i32 s, i32 g) {
  const bool camera = Generated_Life_Zone_Relative_To_Camera[g] == 1;
  bool unscaled = true;
  for (i32 a = 0; a < 3; ++a) {
    Object_Scale[s][a] = draw(Generated_Scale_Min[g][a], Generated_Scale_Max[g][a]);
    if (Object_Scale[s][a] != 100) unscaled = false;
    // Camera zones stay plain offsets, because outside_camera_zone measures from View_Position.
    // Other zones are shifted by the object's position.
    if (camera) {
      Generated_Life_Zone_Min[s][a] = Generated_Life_Zone_Min[g][a];
      Generated_Life_Zone_Max[s][a] = Generated_Life_Zone_Max[g][a];
    } else {
      Generated_Life_Zone_Min[s][a] = saturate_i32(static_cast<i64>(Object_Position[s][a]) + Generated_Life_Zone_Min[g][a]);
      Generated_Life_Zone_Max[s][a] = saturate_i32(static_cast<i64>(Object_Position[s][a]) + Generated_Life_Zone_Max[g][a]);
    }
  }
  // Scales are percentages. An object with a varying scale keeps its shape and has its envelope
  // multiplied instead: a step of 80 at scale 150 becomes 120.
  if (Object_Scale_Vary[s] == 1) {
    Object_Scale_Time[s] = 0;
    Object_Scale_Stage[s] = 1;
    for (i32 a = 0; a < 3; ++a) {
      if (Object_Scale[s][a] == 100) continue;
      for (i32 k = 0; k < 5; ++k)
        Object_Scale_Adsr_Value[s][k][a] =
            static_cast<i16>(static_cast<i64>(Object_Scale_Adsr_Value[s][k][a]) * Object_Scale[s][a] / 100);
    }
  } else if (!unscaled) {
    // The jitter is a quarter of the scale on each axis, so 120 gives 30.
    if (camera) {
      const i32 jitter[3] = {Object_Scale[s][0] >> 2, Object_Scale[s][1] >> 2, Object_Scale[s][2] >> 2};
      scale_object_shape(s, s, Object_Scale[s], jitter);
    } else {
      rescale_object(s, s, Object_Scale[s]);
    }
  }
}

// Fills one free slot. The copy has to come first, since the steps after it replace much of what
// it brings. The parent is tested before place sets the new one, so that test sees the parent the
// slot had until then.
void spawn_one(i32 g, i32 t, i32 s) {
  // A template that is itself a generator is not copied, and the slot is used with what it already
  // holds.
  if (Object_Generate[t] == 0) copy_object_to(s, t);
  activate_object_tree(s);
  // Class 4 objects get 0, so update_generators neither removes them at their death time nor
  // counts them as live.
  Generated_Flag[s] = Object_Class[s] == 4 ? 0 : 1;
  const i32 face = Object_First_Face[s];
  if (face >= 0 && face < MAX_FACES && face_has_image_sequence(face) && Universe_Face[face].Sequence_State == 0)
    Universe_Face[face].Frame = 0;
  Object_Transformed[s] = 0;
  Object_Projected[s] = 0;
  if (Object_Parent[s] != ROOT_PARENT) Object_Child_Transformed[s] = 0;
  Object_Energy[s] = Object_Max_Energy[s];
  Object_Shooter[s] = Object_Shooter[g];
  // Stored as a clock value, not a duration: at time 5000 a drawn life of 200 gives 5200, and
  // update_generators removes the object once the clock reaches it.
  Object_Death_Time[s] = saturate_i32(now() + draw(Generated_Life_Time_Min[g], Generated_Life_Time_Max[g]));
  Object_Strategy[s] = STRATEGY_GENERATED;
  set_motion(s, g);
  Generated_Life_Zone_Relative_To_Camera[s] = Generated_Life_Zone_Relative_To_Camera[g];
  i32 offset[3];
  spawn_offset(g, offset);
  place(s, g, offset);
  Object_Desired_Pitch[s] = Object_Desired_Yaw[s] = Object_Desired_Roll[s] = 0;
  Object_Pitch[s] = Object_Yaw[s] = Object_Roll[s] = 0;
  Object_Fleet_No[s] = Object_Fleet_No[g];
  for (i32 k = 0; k < 9; ++k) Object_Steer_Matrix[s][k] = Object_Steer_Matrix[g][k];
  bool turned = false;
  for (i32 a = 0; a < 3; ++a)
    turned |= Generated_Matrix_Angle_Min[g][a] != 0 || Generated_Matrix_Angle_Max[g][a] != 0;
  // With all limits at 0 the generator's orientation is kept exactly, without a rotation.
  if (turned) {
    const i32 roll = draw(Generated_Matrix_Angle_Min[g][2], Generated_Matrix_Angle_Max[g][2]);
    const i32 yaw = draw(Generated_Matrix_Angle_Min[g][1], Generated_Matrix_Angle_Max[g][1]);
    const i32 pitch = draw(Generated_Matrix_Angle_Min[g][0], Generated_Matrix_Angle_Max[g][0]);
    rotate_matrix(Object_Steer_Matrix[s], wrap_angle(pitch), wrap_angle(yaw), wrap_angle(roll));
  }
  for (i32 k = 0; k < 9; ++k) Object_Matrix[s][k] = Object_Steer_Matrix[s][k];
  Object_Thrust_Pitch[s] = draw(Generated_Thrust_Angle_Min[g][0], Generated_Thrust_Angle_Max[g][0]);
  Object_Thrust_Yaw[s] = draw(Generated_Thrust_Angle_Min[g][1], Generated_Thrust_Angle_Max[g][1]);
  Object_Thrust_Roll[s] = draw(Generated_Thrust_Angle_Min[g][2], Generated_Thrust_Angle_Max[g][2]);
  scale_spawned(s, g);
  for (i32 a = 0; a < 3; ++a) Object_Previous_Position[s][a] = Object_Position[s][a];
}

}  // namespace

// Callers may ask for more than fits. The call stops quietly when the run is full or the drawn
// template is not a usable object, and a count of 0 or less does nothing.
void spawn_generated_objects(i32 g, i32 count) {
  i32 first, last;
  if (!in_universe(g) || !run_of(g, &first, &last)) return;
  const i32 size = last - first + 1;
  // One before the run, so the first step lands on its first slot. The cursor carries over between
  // objects: in a run from 10 to 12 with 10 in use, the first object takes 11, the second 12, and
  // a third finds nothing.
  i32 cursor = first - 1;
  for (i32 n = 0; n < count; ++n) {
    const i32 t = template_of(g);
    if (!in_universe(t)) return;   // no template: nothing to copy
    i32 slot = -1;
    for (i32 k = 0; k < size; ++k) {
      cursor = cursor >= last ? first : cursor + 1;
      if (!Object_Active[cursor]) {
        slot = cursor;
        break;
      }
    }
    if (slot < 0) return;
    spawn_one(g, t, slot);
  }
}

// Each generator first clears its run of expired objects and then refills it if a new round is
// due. Clearing comes before the test for an active generator, so objects of a switched-off
// generator still disappear on time.
void update_generators() {
  const i32 end = universe_end();
  for (i32 g = 2; g < end; ++g) {
    if (Object_Generate[g] == 0) continue;
    i32 first, last, live = 0;
    const bool run = run_of(g, &first, &last);
    for (i32 s = first; run && s <= last; ++s) {
      if (!Object_Active[s] || Generated_Flag[s] != 1) continue;
      if (Object_Death_Time[s] > now()) {
        if (Generated_Life_Zone_Relative_To_Camera[s] == 1 && outside_camera_zone(s)) deactivate_object_tree(s);
      } else {
        deactivate_object_tree(s);
      }
      // Counted after the removal, so a slot freed in this pass can be filled again in the same
      // pass.
      if (Object_Active[s]) ++live;
    }
    if (!Object_Active[g] || !run) continue;
    // Such a generator makes nothing while it is small on screen. Its last time stays as it was,
    // so it may be due as soon as it grows.
    if (Object_Class[g] == 9 && Object_Screen_Size[g] < 7) continue;
    if (live >= Generated_At_Once[g] || now() - Object_Last_Generation_Time[g] < Object_Generation_Delay[g]) continue;
    Object_Last_Generation_Time[g] = static_cast<i32>(now());
    Object_Generation_Delay[g] = draw(Generated_Delay_Min[g], Generated_Delay_Max[g]);
    // Counts rounds, not objects: a round may produce several or none.
    ++Object_Nof_Generated[g];
    i32 n = draw(Generated_Qty_Min[g], Generated_Qty_Max[g]);
    // With a limit of 10, 8 live and 5 drawn, only 2 are made.
    if (n > Generated_At_Once[g] - live) n = Generated_At_Once[g] - live;
    spawn_generated_objects(g, n);
  }
}
