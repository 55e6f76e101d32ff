#include "world/frame.h"

#include <algorithm>

#include "core/fixed.h"
#include "platform/video.h"
#include "world/sort.h"
#include "world/transform.h"
#include "world/trees.h"

i32 Visible_Object_List[MAX_OBJECTS];
i32 Nof_Visible_Object = 0;

namespace {

enum { TYPE_FAKE_BACKGROUND = 132, TYPE_FAKE_FOREGROUND = 133, MAX_VISIBLE = 4999 };

// The object's sphere reaches in front of the near limit: the behind test
// of the frame's object loop.
bool in_front_of_camera(i32 o) {
  i32 t = Object_Type_No[o];
  if (t == TYPE_FAKE_FOREGROUND) {
    Work_Vector[0] = Object_Position[o][0];
    Work_Vector[1] = Object_Position[o][1];
    Work_Vector[2] = Object_Position[o][2];
  } else {
    bool fake = t == TYPE_FAKE_BACKGROUND;
    Work_Vector[0] = fake ? Object_Position[o][0] : sat_sub(Object_Position[o][0], Camera_X);
    Work_Vector[1] = fake ? Object_Position[o][1] : sat_sub(Object_Position[o][1], Camera_Y);
    Work_Vector[2] = fake ? Object_Position[o][2] : sat_sub(Object_Position[o][2], Camera_Z);
    rotate_vector(Camera_Matrix);
  }
  return (i64)Work_Vector[2] + 2 * (i64)Object_Rayon[o] >= 10;
}

}  // namespace

void collect_scene_objects(i32 first, i32 last) {
  Nof_Face_Draw = 0;
  Nof_Visible_Object = 0;
  first = std::max(first, 0);
  last = std::min(last, MAX_OBJECTS - 1);
  for (i32 o = first; o <= last; ++o) {
    Object_Screen_Size[o] = 100;
    if (!in_front_of_camera(o) || Nof_Visible_Object >= MAX_VISIBLE) continue;
    Visible_Object_List[Nof_Visible_Object++] = o;
    if (Object_Render[o] == 1) {
      project_billboard_object(o);
      continue;
    }
    transform_object(o);
    if (Object_Type_No[o] == TYPE_FAKE_FOREGROUND)
      project_fake_foreground_object(o);
    else if (Object_Type_No[o] == TYPE_FAKE_BACKGROUND)
      project_fake_background_object(o);
    else
      project_object(o);
  }
}
