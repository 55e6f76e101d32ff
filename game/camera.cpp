// Camera placement for the current view.
#include "game/camera.h"

#include <algorithm>
#include <cstring>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/trees.h"

i32 View_Matrix[9];
// Turns camera offsets into world directions for rotate_by_camera_view_matrix. For the scene
// cameras and view 9 View_Matrix is its transpose; for views 7 and 8 the two come from separate
// rings.
i32 View_Offset_Matrix[9];
i32 Heading_Matrix[9];
i32 Radar_Matrix[9];
i32 Binocular_Matrix[9] = {FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30};

// Until the first frame is drawn the ears are those of the identity camera.
i32 Ear_Vector[3][3] = {
    {-FIXED_ONE_2_30, 0, 0},
    {FIXED_ONE_2_30, 0, 0},
    {0, 0, -FIXED_ONE_2_30},
};

namespace {

// Very small subjects are framed as if they had this radius, so the camera doesn't end up on top
// of them.
constexpr i32 MIN_CHASE_RADIUS = 100;

i32 saturate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, FIXED_SAT_MIN, FIXED_SAT_MAX)); }
// Object numbers from object fields and settings index only inside the table.
i32 object_or_none(i64 o) { return o >= 0 && o < MAX_OBJECTS ? static_cast<i32>(o) : 0; }

void copy_matrix(i32 *to, const i32 *from) { std::memcpy(to, from, 9 * sizeof(i32)); }
void copy_position(i32 *to, const i32 *from) { std::memcpy(to, from, 3 * sizeof(i32)); }

// The map and menu cameras: pitch, then heading; the view is the transpose.
void place_scene_camera() {
  copy_matrix(View_Offset_Matrix, Identity_Matrix);
  rotate_matrix(View_Offset_Matrix, Scene_Camera_Pitch, 0, 0);
  rotate_matrix(View_Offset_Matrix, 0, Scene_Camera_Heading, 0);
  copy_matrix(View_Matrix, View_Offset_Matrix);
  // The transpose of a rotation is its inverse: View_Offset_Matrix turns camera axes to the world,
  // View_Matrix turns the world to the camera.
  transpose_matrix(View_Matrix);
  copy_position(View_Position, Scene_Camera_Position);
}

// Behind and above the subject, farther for larger subjects and longer
// view distances, nearer on wider outputs.
void place_chase_camera(i32 subject) {
  i64 r = std::max(Object_Rayon[subject], MIN_CHASE_RADIUS);
  i32 offset[3];
  offset[0] = 0;
  // The height is 11/16 of the radius: for 800 it is 400 + 100 + 50 = 550.
  offset[1] = saturate((r >> 1) + (r >> 3) + (r >> 4));
  i64 width = Graphic_Width > 0 ? Graphic_Width : 1;
  // Negative, so the camera stands behind the subject. The product is formed in 64 bits, and the
  // width was raised to at least 1 to keep the division defined.
  offset[2] = saturate(-(i64{View_Distance} * Projection_Scale * r) / width);
  // The turned offset comes back in Work_Vector, not in offset, so nothing may use Work_Vector
  // before the loop below has read it.
  rotate_by_camera_view_matrix(offset);
  for (i32 k = 0; k < 3; k++) View_Position[k] = saturate(i64{Object_Position[subject][k]} + Work_Vector[k]);
}

void ring_entry(i32 *to, const i32 (*ring)[9]) {
  // A read index outside the ring falls back to slot 0.
  i32 slot = Camera_Ring_Read >= 0 && Camera_Ring_Read < CAMERA_RING_SIZE ? Camera_Ring_Read : 0;
  copy_matrix(to, ring[slot]);
}

// The cockpit model sways by three quarters of the ship's turn rates.
void sway_cockpit() {
  i32 c = object_or_none(Cockpit_Object);
  if (c == 0 || Object_Active[c] != 1) return;
  copy_matrix(Object_Steer_Matrix[c], Identity_Matrix);
  // With other frame values the steer matrix stays the identity and the model's own matrix is not
  // touched.
  if (Cockpit_Frame == 0 || Cockpit_Frame == 1) {
    // The rate less a quarter of itself: 400 turns the model by 300.
    rotate_matrix(Object_Steer_Matrix[c], 0, Player_Yaw_Rate - (Player_Yaw_Rate >> 2), 0);
    rotate_matrix(Object_Steer_Matrix[c], Player_Pitch_Rate - (Player_Pitch_Rate >> 2), 0, 0);
    copy_matrix(Object_Matrix[c], Object_Steer_Matrix[c]);
  }
  // Clears the transformed marks, as points computed with the old matrix no longer fit.
  Object_Transformed[c] = 0;
  if (Object_Parent[c] != ROOT_PARENT) Object_Child_Transformed[c] = 0;
}

// Takes a direction in camera axes and stores it in world space. It needs Camera_Inverse_Matrix of
// the current frame, so it must come after that matrix is built, and it overwrites Work_Vector.
void place_ear(i32 ear, i32 x, i32 z) {
  Work_Vector[0] = x;
  Work_Vector[1] = 0;
  Work_Vector[2] = z;
  rotate_vector(Camera_Inverse_Matrix);
  copy_position(Ear_Vector[ear], Work_Vector);
}

void build_drawing_matrices(i32 view) {
  i32 ship = object_or_none(Player_Object);
  copy_matrix(Heading_Matrix, Identity_Matrix);
  // Views 10 and 11 take their heading from the scene camera; the others follow the ship's yaw,
  // and only there does the cockpit sway.
  if (view == 10 || view == 11) {
    rotate_matrix(Heading_Matrix, 0, Scene_Camera_Heading, 0);
  } else {
    rotate_matrix(Heading_Matrix, 0, Object_Yaw[ship], 0);
    sway_cockpit();
  }
  copy_matrix(Radar_Matrix, Heading_Matrix);
  transpose_matrix(Radar_Matrix);
  copy_matrix(Camera_Matrix, View_Matrix);
  copy_matrix(Camera_Inverse_Matrix, Camera_Matrix);
  transpose_matrix(Camera_Inverse_Matrix);
  set_camera_position(View_Position);
  // Two channels use the left and right ears, one channel only the facing direction. Other counts
  // leave the ears as they were.
  if (Sound_Channels == 2) {
    place_ear(0, -FIXED_ONE_2_30, 0);
    place_ear(1, FIXED_ONE_2_30, 0);
  } else if (Sound_Channels == 1) {
    place_ear(2, 0, -FIXED_ONE_2_30);
  }
}

}  // namespace

void rotate_by_camera_view_matrix(const i32 *vector) {
  copy_position(Work_Vector, vector);
  rotate_vector(View_Offset_Matrix);
}

// Sets View_Matrix and View_Position by the current view. With draw other than 1 the drawing
// matrices, the ears and the cockpit model keep their state from the last drawn frame.
void make_a_copy(i32 draw) {
  i32 view = Current_View;
  if (view < 2 || view > 12) {
    log_message("ERR:No view ??? in make_a_copy...");
    SELECT_VIEW(10);
    view = 11;
  }
  i32 ship = object_or_none(Player_Object);
  switch (view) {
    case 2:
      copy_matrix(View_Matrix, Binocular_Matrix);
      copy_position(View_Position, Object_Position[ship]);
      break;
    case 3:
    case 4:
    case 5:
    case 6:
      copy_matrix(View_Matrix, Object_Steer_Matrix[ship]);
      if (view == 6) rotate_matrix(View_Matrix, 0, 8192, 0);   // looking back
      copy_position(View_Position, Object_Position[ship]);
      break;
    case 7:
    // The rotations come from the ring slot being read, the position from where the ship is now,
    // so the view can turn apart from the ship.
    case 8:
      ring_entry(View_Matrix, Camera_Steer_Ring);
      ring_entry(View_Offset_Matrix, Camera_Matrix_Ring);
      place_chase_camera(ship);
      break;
    case 9: {
      i32 target = object_or_none(Object_Target[ship]);
      // Without a target view 3 is selected for what follows, but this call still completes the
      // placement, with object 0 as the subject.
      if (target == 0 && GamLogic != 7) SELECT_VIEW(3);
      ring_entry(View_Offset_Matrix, Camera_Matrix_Ring);
      copy_matrix(View_Matrix, View_Offset_Matrix);
      transpose_matrix(View_Matrix);
      place_chase_camera(target);
      break;
    }
    case 11:
      // The followed object's position must be taken over before the scene camera is placed,
      // because place_scene_camera only reads the scene values.
      if (Map_Follow_Flag == 1) {
        copy_position(Scene_Camera_Target, Object_Position[object_or_none(Map_Follow_Object)]);
        set_far_camera_distance(Scene_Camera_Range);
        change_view_coord(0, 0, 0);
      }
      place_scene_camera();
      break;
    default:   // 10 and 12
      place_scene_camera();
      break;
  }
  if (draw == 1) build_drawing_matrices(view);
}
