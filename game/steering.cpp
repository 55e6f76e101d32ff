// Steering geometry and aim.
#include "game/steering.h"

#include <algorithm>
#include <cstdlib>

#include "core/angles.h"
#include "core/fixed.h"
#include "platform/video.h"
#include "world/neighbours.h"
#include "world/objects.h"

// Each call overwrites these, so a caller must read them before the next one. aim_with_lead also
// goes through angles_to_point and so replaces the offsets and Point values too.
i32 Yaw_Offset = 0;
i32 Pitch_Offset = 0;
i32 Point_Yaw = 0, Point_Pitch = 0;
i32 Lead_Yaw = 0, Lead_Pitch = 0;
i32 Lead_Yaw_Error = 0, Lead_Pitch_Error = 0;

namespace {

// Keeps the offset from going negative: a difference of -100 becomes 16284.
i32 offset_of(i32 a, i32 heading) {
  i32 d = angle_difference(a, heading);
  return d < 0 ? d + 16384 : d;
}

i32 saturate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, FIXED_SAT_MIN, FIXED_SAT_MAX)); }

}  // namespace

void player_forward_angles() {
  i32 ship = static_cast<i32>(Player_Object);
  Work_Vector[0] = 0;
  Work_Vector[1] = 0;
  // Turns a long vector along +z by the ship's matrix and reads yaw and pitch back from it. The
  // length keeps integer rounding small, and roll is not touched.
  Work_Vector[2] = 100000;
  rotate_vector(Object_Matrix[ship]);
  direction_angles(Work_Vector[0], Work_Vector[1], Work_Vector[2], Object_Yaw[ship], Object_Pitch[ship]);
}

void relative_angles_from_view(i32 view, i32 obj) {
  i32 ship = static_cast<i32>(Player_Object);
  i64 d[3];
  // Two 32-bit positions can differ by more than 32 bits hold, so the gap is taken in 64 bits and
  // scaled before the cast.
  for (i32 k = 0; k < 3; k++) d[k] = i64{Object_Position[obj][k]} - Object_Position[ship][k];
  scale_to_fit(d[0], d[1], d[2]);
  for (i32 k = 0; k < 3; k++) Work_Vector[k] = static_cast<i32>(d[k]);
  rotate_vector(view == 1 ? Object_Steer_Matrix[ship] : Binocular_Matrix);
  i64 x = Work_Vector[0];
  // Widens x to match the horizontal stretch: with a shift of 2, 1000 becomes 1250.
  x += x >> Horizontal_Stretch_Shift;
  direction_angles(x, Work_Vector[1], Work_Vector[2], Yaw_Offset, Pitch_Offset);
}

void angles_to_point(i32 obj, const i32 *point, i32 angles_only) {
  direction_angles(i64{point[0]} - Object_Position[obj][0], i64{point[1]} - Object_Position[obj][1],
                   i64{point[2]} - Object_Position[obj][2], Point_Yaw, Point_Pitch);
  if (angles_only != 0) return;
  Pitch_Offset = offset_of(Point_Pitch, Object_Pitch[obj]);
  Yaw_Offset = offset_of(Point_Yaw, Object_Yaw[obj]);
}

void aim_with_lead(i32 shooter, i32 target, i32 error) {
  // Returns with the shared angles still holding an earlier call's results.
  if (Object_Range[shooter] <= 0) return;
  i32 *offset = Object_Aim_Offset[shooter];
  if (error < 1) {
    offset[0] = offset[1] = offset[2] = 0;
  } else {
    i32 e = std::min(error, 2000);
    // With e at most 2000 the drift limit lies between 100 and 250: an error of 400 gives 50,
    // raised to 100.
    i32 s = std::clamp(e >> 3, 100, 32767);
    for (i32 k = 0; k < 3; k++) {
      offset[k] = saturate(i64{offset[k]} + Object_Aim_Error[shooter][k]);
      // Back toward the centre at the edge, else now and then a new drift.
      if (std::abs(offset[k]) > e || random_between(0, 7) == 0)
        Object_Aim_Error[shooter][k] = static_cast<i16>(-sign_of(offset[k]) * random_between(0, s));
    }
  }
  i32 lead[3];
  for (i32 k = 0; k < 3; k++) {
    i64 p = Object_Position[target][k];
    // Leads by eight times the target's last move: going from 1000 to 1010 gives 1090, plus the
    // wandering offset.
    lead[k] = saturate(p + 8 * (p - Object_Previous_Position[target][k]) + offset[k]);
  }
  // This direction runs from the lead point back to the shooter, so the two errors below tell how
  // far the target's heading is from facing the shooter.
  direction_angles(i64{Object_Position[shooter][0]} - lead[0], i64{Object_Position[shooter][1]} - lead[1],
                   i64{Object_Position[shooter][2]} - lead[2], Lead_Yaw, Lead_Pitch);
  Lead_Pitch_Error = offset_of(Lead_Pitch, Object_Pitch[target]);
  Lead_Yaw_Error = offset_of(Lead_Yaw, Object_Yaw[target]);
  angles_to_point(shooter, lead, 0);
}
