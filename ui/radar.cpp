// The radar: a top view of the whole playground, centred on the world's
// origin and turned with the heading.
#include <algorithm>

#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/camera.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/predicates.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/video.h"
#include "ui/hud.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/trees.h"

// Plots objects and the outline of the camera's view as seen from above, in the window selected at
// that moment. draw_radar selects and clears the window, derives Radar_Scale from its width, draws
// the outline and then the objects. A point is turned by Radar_Matrix into the shared Work_Vector;
// its first and third components, divided by Radar_Scale, become offsets from the window's centre.
// Window, scale and Work_Vector must therefore be set before plot_radar_blip runs. The scale is a
// divisor and is kept at 1 or more.
i32 Radar_Scale = 1;

namespace {

constexpr i32 MAP_RADAR_WINDOW = 9, MAP_VIEW_WINDOW = 10, INSTRUMENT_WINDOW = 11;
constexpr i32 FAR_GROUND = 500000000;

// The last narrow width reported, so a window that stays narrow is logged
// once rather than every frame.
i32 Narrow_Width_Logged = 1;

bool high_resolution() { return Video_Mode_No == 1 || Video_Mode_No == 2; }

// The test for 2 comes first, so a negative number never reaches the unsigned comparison.
bool valid_object(i32 o) { return o >= 2 && static_cast<u32>(o) < Nof_Universe_Object && o < MAX_OBJECTS; }

// The lower limit is one above the smallest i32, so the result can be negated without overflow.
i32 saturate(i64 v) { return static_cast<i32>(std::clamp<i64>(v, -0x7FFFFFFF, 0x7FFFFFFF)); }

// m (2.30) x v in 64 bits.
void rotate_wide(const i32 *m, const i64 *v, i64 *out) {
  for (i32 r = 0; r < 3; ++r) {
    // A 2.30 factor times a 64-bit value can need more than 64 bits, so the sum is kept in 128.
    // 1.0 is 1 << 30, and the shift by 30 returns the value to its own scale.
    __int128 sum = 0;
    for (i32 c = 0; c < 3; ++c) sum += static_cast<__int128>(m[r * 3 + c]) * v[c];
    out[r] = static_cast<i64>(sum >> 30);
  }
}

// Work_Vector := the object's place turned by Radar_Matrix, as
// rotate_vector turns it (here, where the radar's loop can have it inline).
inline void turn_to_radar(i32 o) {
  const i32 *m = Radar_Matrix, *p = Object_Position[o];
  // The products are added unsigned, so a sum that is too large wraps; signed overflow would be
  // undefined.
  for (i32 r = 0; r < 3; r++)
    Work_Vector[r] = static_cast<i32>(static_cast<u32>(mul_2_30(m[3 * r], p[0])) +
                                      static_cast<u32>(mul_2_30(m[3 * r + 1], p[1])) +
                                      static_cast<u32>(mul_2_30(m[3 * r + 2], p[2])));
}

void plot_object(i32 o) {
  turn_to_radar(o);
  plot_radar_blip(o);
}

}  // namespace

void reset_radar() {
  Radar_Scale = 1;
  Narrow_Width_Logged = 1;
}

// The scale is world units per pixel: a range of 100000 in a window 200 wide gives 500. The
// division rounds down, so points near the limit of the range may fall outside the window, where
// plot_radar_blip drops them.
void set_radar_scale(i32 range) {
  const i64 width = static_cast<i64>(Selected_Window.Right) - Selected_Window.Left;
  if (width < 1) {
    if (width != Narrow_Width_Logged) debug_print("ERR: Window Size= %ld ", static_cast<long>(width));
    // Only widths below 1 are stored here, so the 1 set by reset_radar equals none of them and the
    // next narrow window is logged.
    Narrow_Width_Logged = static_cast<i32>(width);
    Radar_Scale = 1;
    return;
  }
  // A playground narrower than the window would make the scale 0, a divisor.
  Radar_Scale = std::max<i32>(static_cast<i32>(range / width), 1);
}

i32 radar_x(i32 v) { return sat_add(Selected_Window.Center_X, v); }
// Screen rows grow downwards, so the value is subtracted to put larger ones higher up.
i32 radar_y(i32 v) { return sat_sub(Selected_Window.Center_Y, v); }

void put_pixel_in_window(i32 window, u16 color, i32 x, i32 y) {
  if (window < 0 || window >= NOF_WINDOWS) return;
  const Window &w = Window_Table[window];
  // Both edges belong to the window. The test is made for each pixel, so a mark at the border is
  // cut instead of spilling over.
  if (w.Left <= x && x <= w.Right && w.Top <= y && y <= w.Bottom) Graphic_Function.Put_Pixel(color, x, y);
}

// One pixel, or in high resolution a block of 2 x 2 whose top left corner is (x, y).
void plot_radar_dot(i32 window, u16 color, i32 x, i32 y) {
  put_pixel_in_window(window, color, x, y);
  if (!high_resolution()) return;
  put_pixel_in_window(window, color, x, y + 1);
  put_pixel_in_window(window, color, x + 1, y);
  put_pixel_in_window(window, color, x + 1, y + 1);
}

void plot_radar_cross(i32 window, u16 color, i32 x, i32 y) {
  const i32 arm = high_resolution() ? 2 : 1;
  // The arms start one pixel out; the centre is left for the dot that plot_radar_blip draws
  // afterwards.
  for (i32 d = 1; d <= arm; ++d) {
    put_pixel_in_window(window, color, x - d, y);
    put_pixel_in_window(window, color, x + d, y);
    put_pixel_in_window(window, color, x, y - d);
    put_pixel_in_window(window, color, x, y + d);
  }
}

// Two upright bars with their ends bent inwards. In low resolution they stand at x - 2 and x + 2
// from y - 1 to y + 1, and the bends are the pixels one step diagonally from the centre.
void plot_radar_target_mark(i32 window, u16 color, i32 x, i32 y) {
  const i32 side = high_resolution() ? 3 : 2, corner = side - 1;
  for (i32 d = -corner; d <= corner; ++d) {
    put_pixel_in_window(window, color, x - side, y + d);
    put_pixel_in_window(window, color, x + side, y + d);
  }
  put_pixel_in_window(window, color, x - corner, y - corner);
  put_pixel_in_window(window, color, x - corner, y + corner);
  put_pixel_in_window(window, color, x + corner, y - corner);
  put_pixel_in_window(window, color, x + corner, y + corner);
}

void plot_radar_blip(i32 o) {
  // An enemy that is not radar visible is left out; other objects are shown whatever that flag
  // says.
  if (Object_Radar_Visible[o] == 0 && is_enemy(static_cast<i32>(Player_Fleet), o) == 1) return;
  const i32 px = radar_x(Work_Vector[0] / Radar_Scale), py = radar_y(Work_Vector[2] / Radar_Scale);
  if (px < Selected_Window.Left || px > Selected_Window.Right || py < Selected_Window.Top || py > Selected_Window.Bottom)
    return;
  const i32 window = Selected_Window.Number;
  const u32 ship = Player_Object;
  const i32 target = ship < static_cast<u32>(MAX_OBJECTS) ? Object_Target[ship] : 0;
  // The target's mark goes before the ship's cross, and the dot comes last so the fleet colour
  // stays on top.
  if (o == target)
    plot_radar_target_mark(window, Palette_Pixel[90], px, py);
  else if (static_cast<u32>(o) == ship)
    plot_radar_cross(window, Palette_Pixel[14], px, py);
  plot_radar_dot(window, get_object_fleet_color(o), px, py);
}

// Sends a ray from the camera through each corner of the view window, finds where it meets the
// ground and joins the four points on the radar.
void draw_radar_view_frame() {
  const Window &view = Window_Table[MAP_VIEW_WINDOW];
  const i64 radius = Playground_Radius;
  const i32 scale = Projection_Scale != 0 ? Projection_Scale : 1;
  const i32 shift = std::clamp(Horizontal_Stretch_Shift, 0, 31);
  const i32 corners[4][2] = {{view.Left, view.Top}, {view.Right, view.Top}, {view.Right, view.Bottom},
                             {view.Left, view.Bottom}};
  i32 points[4][2];
  for (i32 k = 0; k < 4; ++k) {
    i64 dx = static_cast<i64>(corners[k][0]) - view.Center_X;
    // Takes the horizontal stretch out: with a shift of 2, an offset of 100 becomes 75.
    dx -= dx >> shift;
    const i64 dy = static_cast<i64>(corners[k][1]) - view.Center_Y;
    // The far point lies five playground radii deep. With radius 1000, scale 256 and dx 128 it is
    // 2500 to the side at depth 5000. Multiplying before dividing keeps the fraction, and dy is
    // negated because screen rows grow downwards.
    const i64 direction[3] = {dx * radius / scale * 5, -dy * radius / scale * 5, radius * 5};
    i64 turned[3];
    rotate_wide(View_Offset_Matrix, direction, turned);
    i32 far[3], near[3], ground[3];
    for (i32 a = 0; a < 3; ++a) far[a] = saturate(static_cast<i64>(Scene_Camera_Position[a]) + turned[a]);
    point_towards(near, FAR_GROUND, Scene_Camera_Position, far);
    // The ground is the plane where the second coordinate is 0; the intersection is asked for at
    // that height.
    ground[1] = 0;
    line_point_at_coordinate(ground, 1, Scene_Camera_Position, far);
    const i32 *chosen = ground;
    // A corner above the horizon meets the ground plane behind the camera, which the octant test
    // finds. Such a point, or one beyond FAR_GROUND, is replaced by the one taken along the ray.
    if (!in_same_octant(ground, far, Scene_Camera_Position) ||
        approx_length3(sat_sub(Scene_Camera_Position[0], ground[0]), sat_sub(Scene_Camera_Position[1], ground[1]),
                       sat_sub(Scene_Camera_Position[2], ground[2])) > FAR_GROUND)
      chosen = near;
    for (i32 a = 0; a < 3; ++a) Work_Vector[a] = chosen[a];
    rotate_vector(Radar_Matrix);
    points[k][0] = radar_x(Work_Vector[0] / Radar_Scale);
    points[k][1] = radar_y(Work_Vector[2] / Radar_Scale);
  }
  const u32 grey = (15u << Red_Shift) | (15u << Green_Shift) | (15u << Blue_Shift);
  for (i32 k = 0; k < 4; ++k) {
    // The previous corner: for k = 0 this is 3, which closes the outline.
    const i32 from = (k + 3) & 3;
    draw_clipped_line(grey, points[from][0], points[from][1], points[k][0], points[k][1]);
  }
}

void draw_radar() {
  push_graphic_output();
  set_rendering_library(0);
  set_dim_text_colors();
  if (Current_View == 10) {
    select_window(MAP_RADAR_WINDOW);
  } else {
    i32 x1, y1, x2, y2;
    // Without a rectangle for the instrument nothing is drawn, but the output pushed above must
    // still be popped.
    if (!instrument_rect(INSTRUMENT_RADAR, &x1, &y1, &x2, &y2)) {
      pop_graphic_output();
      return;
    }
    // The image is about to change, so the texture made from it is marked as no longer valid.
    Instrument_Texture_Valid[INSTRUMENT_RADAR] = 0;
    set_graphic_output_to_image(Instrument_Image[INSTRUMENT_RADAR]);
    set_window_corners(INSTRUMENT_WINDOW, 0, x1, y1, x2, y2, 0);
    select_window(INSTRUMENT_WINDOW);
  }
  clear_window();
  // Must follow select_window, as the scale depends on the selected window's width. The diameter
  // is doubled in 64 bits and then limited to an i32.
  set_radar_scale(static_cast<i32>(std::clamp<i64>(2 * static_cast<i64>(Playground_Radius), 0, INT32_MAX)));
  draw_radar_view_frame();
  const u32 end = std::min<u32>(Nof_Universe_Object, MAX_OBJECTS);
  for (u32 o = 2; o < end; ++o)
    if (Object_Active[o] == 1 && object_on_radar(static_cast<i32>(o)) && Object_Parent[o] == ROOT_PARENT)
      plot_object(static_cast<i32>(o));
  const u32 ship = Player_Object;
  if (valid_object(static_cast<i32>(ship))) {
    // The ship and its target are plotted again after the others so that they lie on top. These
    // two calls skip the object_on_radar and parent tests of the loop.
    if (Object_Active[ship] == 1) plot_object(static_cast<i32>(ship));
    const i32 target = Object_Target[ship];
    if (valid_object(target) && Object_Active[target] == 1) plot_object(target);
  }
  pop_graphic_output();
}
