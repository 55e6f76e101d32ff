/*
 * Turns the visible objects into one list of faces ordered from far to near, and draws it. The
 * calls build on each other: sort_visible_objects orders the objects, build_face_draw_list appends
 * their faces and records each object's range in the list, sort_object_faces sorts the ranges that
 * overlap in depth, and the draw functions walk the result. Face_Draw_List and Face_Draw_Depth are
 * parallel arrays, and Sort_Key joins them during a sort. Objects that yield no face are taken out
 * of the visible list on the way, so the later steps find a non-empty range for the rest.
 */
#include "world/sort.h"

#include <algorithm>
#include <utility>

#include "core/fixed.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/timer.h"
#include "world/clip.h"
#include "world/d3d.h"
#include "world/d3ddraw.h"
#include "world/facedraw.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/texcache.h"
#include "world/transform.h"

Face *Face_Draw_List[MAX_FACES];
i32 Face_Draw_Depth[MAX_FACES];
i32 Nof_Face_Draw = 0;

namespace {

enum { TYPE_FAKE_BACKGROUND = 132, TYPE_FAKE_FOREGROUND = 133 };

bool valid_face(i64 f) { return f >= 0 && f < MAX_FACES; }

// Hoare quicksort as the renderer has always ordered its lists; the smaller
// side recurses and the larger one loops, so the depth stays logarithmic.
template <class Before, class Swap>
void quicksort(i32 lo, i32 hi, Before before, Swap swap_entries) {
  while (lo < hi) {
    // The sum is formed in 64 bits so that it cannot overflow.
    i32 mid = (i32)(((i64)lo + hi) >> 1);
    auto pivot = mid;
    i32 i = lo, j = hi;
    // The pivot's key is taken once: swaps may move the entry.
    auto key = before.key(pivot);
    do {
      while (before.less(key, i) && i < hi) ++i;      // entry i comes before the pivot
      while (before.greater(key, j) && j > lo) --j;   // entry j comes after it
      if (i < j) swap_entries(i, j);
      // Equal indices also step, so both always move and the loop ends. Entries with equal keys
      // may change their order, so the sort is not stable.
      if (i <= j) {
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) quicksort(lo, j, before, swap_entries);
      lo = i;
    } else {
      if (i < hi) quicksort(i, hi, before, swap_entries);
      hi = j;
    }
  }
}

// The comparisons are turned round so that the largest view z, the farthest object, comes first.
struct Object_Order {
  i32 key(i32 k) const { return Object_Max_View_Z[Visible_Object_List[k]]; }
  bool less(i32 pivot, i32 k) const { return key(k) > pivot; }
  bool greater(i32 pivot, i32 k) const { return key(k) < pivot; }
};

// Each entry's depth and its face's smallest depth as one number ordered
// as the pair is, taken once before a sort: the faces themselves lie all
// over memory.
i64 Sort_Key[MAX_FACES];

// The depth fills the upper 32 bits and min_z, shifted into 0..4294967295, the lower ones, so it
// can never carry into the depth. Depth 5 with min_z -1 gives 5 * 4294967296 + 2147483647, which
// ranks below depth 5 with min_z 0 and above everything of depth 4.
i64 face_sort_key(i32 depth, i32 min_z) { return (i64)depth * 4294967296 + ((i64)min_z + 2147483648); }

struct Face_Order {
  i64 key(i32 k) const { return Sort_Key[k]; }
  // larger depth first, then larger smallest depth
  bool less(i64 pivot, i32 k) const { return key(k) > pivot; }
  bool greater(i64 pivot, i32 k) const { return pivot > key(k); }
};

// Guards the coordinate arrays against bad indices. A face with no sides passes, so callers that
// read a first corner must test for that themselves.
bool corners_valid(const Face *f) {
  if (f->Nof_Sides > 4) return false;
  for (i32 k = 0; k < f->Nof_Sides; ++k)
    if (f->Coord[k] >= (u32)MAX_COORDINATES) return false;
  return true;
}

// A full list drops the face without a message.
void append(Face *f, i32 depth) {
  if (Nof_Face_Draw >= MAX_FACES) return;
  Face_Draw_List[Nof_Face_Draw] = f;
  Face_Draw_Depth[Nof_Face_Draw] = depth;
  ++Nof_Face_Draw;
}

// The owner is stored as i16 and read back unsigned. An owner outside the object pool counts as
// type 0.
i32 owner_type(const Face *f) {
  u32 o = (u16)f->Owner;
  return o < (u32)MAX_OBJECTS ? Object_Type_No[o] : 0;
}

}  // namespace

void sort_visible_range(i32 first, i32 last) {
  first = std::max(first, 0);
  last = std::min(last, Nof_Visible_Object - 1);
  quicksort(first, last, Object_Order{},
            [](i32 a, i32 b) { std::swap(Visible_Object_List[a], Visible_Object_List[b]); });
}

void sort_visible_objects() {
  if (Nof_Visible_Object > 0) sort_visible_range(0, Nof_Visible_Object - 1);
}

void sort_faces(i32 first, i32 last) {
  first = std::max(first, 0);
  last = std::min(last, Nof_Face_Draw - 1);
  // The keys hold only for this range and this call. The swap below moves all three arrays
  // together; leaving one out would pair faces with the wrong depth.
  for (i32 k = first; k <= last; ++k) Sort_Key[k] = face_sort_key(Face_Draw_Depth[k], Face_Draw_List[k]->Min_Z);
  quicksort(first, last, Face_Order{}, [](i32 a, i32 b) {
    std::swap(Face_Draw_List[a], Face_Draw_List[b]);
    std::swap(Face_Draw_Depth[a], Face_Draw_Depth[b]);
    std::swap(Sort_Key[a], Sort_Key[b]);
  });
}

// The answer is returned and not kept in Front_Visible, which is set to 1 before the plane is
// computed.
i32 face_plane_front_test(Face *f) {
  f->Front_Visible = 1;
  compute_face_plane(f);
  f->Plane_Stamp = 0;
  // Outside the game the eye stands at the view origin.
  if (Program_Is_Game == 1) return f->Plane_D < 32 ? 1 : 0;
  return fixed5_to_int(f->Plane_D) > 0 ? 0 : 1;
}

// Works from the screen and view coordinates of the corners, so these must be up to date. A
// rejected face gets Screen_Size 0 and does not enter the list; an accepted one is keyed by its
// largest view z.
void add_face_to_draw_list(Face *f) {
  if (!corners_valid(f)) return;
  i32 min_x = 0x7fffffff, min_y = 0x7fffffff, min_z = 0x7fffffff;
  i32 max_x = (i32)0x80000001, max_y = (i32)0x80000001, max_z = (i32)0x80000001;
  for (i32 k = 0; k < f->Nof_Sides; ++k) {
    u32 c = f->Coord[k];
    min_x = std::min(min_x, Coordinate_Screen_X[c]);
    max_x = std::max(max_x, Coordinate_Screen_X[c]);
    min_y = std::min(min_y, Coordinate_Screen_Y[c]);
    max_y = std::max(max_y, Coordinate_Screen_Y[c]);
    min_z = std::min(min_z, Coordinate_View_Z[c]);
    max_z = std::max(max_z, Coordinate_View_Z[c]);
  }
  f->Min_Z = min_z;
  f->Max_Z = max_z;
  // A face seen from behind is kept only when Visible_Sides is not 0, and is then marked as
  // showing its back.
  if (polygon_faces_viewer(f)) {
    f->Front_Visible = 1;
  } else if (f->Visible_Sides == 0) {
    f->Screen_Size = 0;
    return;
  } else {
    f->Front_Visible = 0;
  }
  const Clip_Rect &r = Selected_Window.Face_Clip_Rect;
  // Only a face with every corner nearer than 10, or wholly outside the clip rectangle, is
  // dropped. One that crosses either limit stays in.
  if (max_z < 10 || min_x > r.Right || max_x < r.Left || min_y > r.Bottom || max_y < r.Top) {
    f->Screen_Size = 0;
    return;
  }
  f->Screen_Min_X = min_x;
  f->Screen_Min_Y = min_y;
  f->Screen_Max_X = max_x;
  f->Screen_Max_Y = max_y;
  // The extent counts both end pixels. Screen coordinates carry 9 fraction bits, so 1024 to 5120
  // is pixel 2 to 10, giving 9.
  i64 w = (i64)fixed9_to_int(max_x) - fixed9_to_int(min_x) + 1;
  i64 h = (i64)fixed9_to_int(max_y) - fixed9_to_int(min_y) + 1;
  i64 size = std::min<i64>(std::max(w, h), 32767);
  // Kind 2 keeps two images per frame. With First_Image 40, Frame 3 and Reduced_Size 64, a face of
  // size 65 takes image 46 and one of size 50 takes image 47; another kind would take 43.
  if (f->Image_Kind == 2)
    f->Image = (i16)(f->First_Image + 2 * f->Frame + (size > f->Reduced_Size ? 0 : 1));
  else
    f->Image = (i16)(f->First_Image + f->Frame);
  f->Screen_Size = (u32)size;
  append(f, max_z);
}

void add_face_as_point(Face *f) {
  if (!corners_valid(f) || f->Nof_Sides < 1) return;
  i32 min_z = 0x7fffffff, max_z = (i32)0x80000001;
  for (i32 k = 0; k < f->Nof_Sides; ++k) {
    min_z = std::min(min_z, Coordinate_View_Z[f->Coord[k]]);
    max_z = std::max(max_z, Coordinate_View_Z[f->Coord[k]]);
  }
  // Stricter than the polygon test: one corner nearer than 10 is enough to drop the point.
  if (min_z < 10) {
    f->Screen_Size = 0;
    return;
  }
  f->Min_Z = min_z;
  f->Max_Z = max_z;
  // The first corner stands for the whole face. Its shade is set to 256 below, and any other face
  // using that coordinate sees the same value.
  u32 p = f->Coord[0];
  i32 x = Coordinate_Screen_X[p], y = Coordinate_Screen_Y[p];
  const Clip_Rect &r = Selected_Window.Face_Clip_Rect;
  if (x < r.Left || x > r.Right || y < r.Top || y > r.Bottom) {
    f->Screen_Size = 0;
    return;
  }
  f->Screen_Min_X = f->Screen_Max_X = x;
  f->Screen_Min_Y = f->Screen_Max_Y = y;
  for (i32 k = 0; k < 3; ++k) Coordinate_Shade[p][k] = 256;
  f->Screen_Size = 1;
  append(f, max_z);
}

// Picks the detail by screen size. With a minimum of 3 and a point size of 20, an object of size
// 50 gives polygons, one of size 10 a point per face, and one of size 2 a single point. The faces
// of an object end up next to each other in the list.
void build_face_draw_list() {
  i32 i = 0;
  while (i < Nof_Visible_Object) {
    i32 o = Visible_Object_List[i];
    if (o < 0 || o >= MAX_OBJECTS) {
      remove_visible_object(i);
      continue;
    }
    Object_First_Draw[o] = Nof_Face_Draw;
    // Last below first marks an empty range.
    Object_Last_Draw[o] = Nof_Face_Draw - 1;
    i64 first = Object_First_Face[o], nof = Object_Nof_Face[o];
    if (Object_Screen_Size[o] >= Min_Object_Screen_Size) {
      bool points = Object_Screen_Size[o] < Object_Point_Size[o];
      for (i64 k = 0; k < nof; ++k) {
        if (!valid_face(first + k)) break;
        Face *f = &Universe_Face[first + k];
        if (points)
          add_face_as_point(f);
        else
          add_face_to_draw_list(f);
      }
      Object_Last_Draw[o] = Nof_Face_Draw - 1;
      // None of the faces survived, yet the object's centre lies in the window. Size 1 sends it on
      // to the single-point case below whenever the minimum is larger than 1.
      if (Object_First_Draw[o] > Object_Last_Draw[o] && Object_Screen_X[o] >= Current_Window->Left &&
          Object_Screen_X[o] <= Current_Window->Right && Object_Screen_Y[o] >= Current_Window->Top &&
          Object_Screen_Y[o] <= Current_Window->Bottom) {
        Object_Screen_Size[o] = 1;
        // Its point has not been placed this frame: place it now.
        project_object_point(o);
      }
    }
    // The single point uses the average face, which lies directly behind the object's own faces.
    if (Object_Screen_Size[o] < Min_Object_Screen_Size && valid_face(first + nof)) {
      Face *f = &Universe_Face[first + nof];
      f->Front_Visible = 1;
      compute_face_plane(f);
      f->Brightness = 511;
      Object_First_Draw[o] = Nof_Face_Draw;
      add_face_as_point(f);
      Object_Last_Draw[o] = Nof_Face_Draw - 1;
    }
    // After a removal the index stays, since another entry has taken place i.
    if (Object_First_Draw[o] > Object_Last_Draw[o])
      remove_visible_object(i);
    else
      ++i;
  }
}

// Groups objects whose depth ranges overlap and sorts their faces as one. For ranges 100..80,
// 90..60, 70..50 and 40..30, the first three form a group because each starts at or beyond the
// group's nearest depth so far; the fourth stands alone. This needs the objects ordered farthest
// first.
void sort_object_faces() {
  i32 i = 0;
  while (i < Nof_Visible_Object) {
    i32 a = Visible_Object_List[i], last = a, end = i;
    i32 run_min = Object_Min_View_Z[a];
    for (i32 k = i + 1; k < Nof_Visible_Object && Object_Max_View_Z[Visible_Object_List[k]] >= run_min; ++k) {
      last = Visible_Object_List[k];
      run_min = std::min(run_min, Object_Min_View_Z[last]);
      end = k;
    }
    // A convex object that overlaps no other needs no sorting, as its visible faces do not hide
    // each other.
    if (!(end == i && Object_Convex[a] == 1)) sort_faces(Object_First_Draw[a], Object_Last_Draw[last]);
    i = end + 1;
  }
}

void draw_sorted_faces() {
  if (Current_Rendering_Library != 1) {
    for (i32 k = 0; k < Nof_Face_Draw; ++k) draw_face(Face_Draw_List[k]);
    return;
  }
  // The device draws into the back buffer itself, inside one scene; the
  // batching primitives stand in the slots only for as long as it lasts.
  unlock_screen_buffer();
  set_texture_eviction(1, Game_Time.load());
  Graphic_Function.Polygon = D3D_internal_fill_polygone;
  Graphic_Function.Line = D3D_internal_draw_line;
  Graphic_Function.Put_Pixel = D3D_internal_draw_point;
  // If the scene cannot be started nothing is drawn, but the primitives and the buffer lock are
  // still restored below.
  if (begin_scene() == 1) {
    for (i32 k = 0; k < Nof_Face_Draw; ++k) draw_face(Face_Draw_List[k]);
    end_scene();
  }
  Graphic_Function.Polygon = D3D_fill_polygone;
  Graphic_Function.Line = D3D_draw_line;
  Graphic_Function.Put_Pixel = D3D_draw_point;
  lock_screen_buffer();
}

// This pass and the two after it split the list by owner type, so between them they draw each
// entry exactly once. They keep the list's order and do not open a device scene themselves.
void draw_fake_background_faces() {
  for (i32 k = 0; k < Nof_Face_Draw; ++k)
    if (owner_type(Face_Draw_List[k]) == TYPE_FAKE_BACKGROUND) draw_face(Face_Draw_List[k]);
}

void draw_scene_faces() {
  for (i32 k = 0; k < Nof_Face_Draw; ++k) {
    i32 t = owner_type(Face_Draw_List[k]);
    if (t != TYPE_FAKE_BACKGROUND && t != TYPE_FAKE_FOREGROUND) draw_face(Face_Draw_List[k]);
  }
}

void draw_fake_foreground_faces() {
  for (i32 k = 0; k < Nof_Face_Draw; ++k)
    if (owner_type(Face_Draw_List[k]) == TYPE_FAKE_FOREGROUND) draw_face(Face_Draw_List[k]);
}
