// The look of the menus: the flight through the stars behind every menu,
// the menu scene's light rig, the hover glow and sound, the fly-in, the
// rendered message box, the start-up screens and the closing slides.
#include "ui/presentation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "core/datafile.h"
#include "core/format.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "core/strings.h"
#include "game/fleetrec.h"
#include "game/motion.h"
#include "game/neighbours.h"
#include "graphics/colors.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "ui/dialog.h"
#include "ui/briefing.h"
#include "ui/campaign.h"
#include "ui/missions.h"
#include "world/lighting.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/sort.h"
#include "world/frame.h"
#include "world/stars.h"
#include "world/trees.h"

// Draws the moving star field behind the menus with the menu objects and their lights over it, and
// runs the screens built on it. Each call of draw_menu_backdrop steers and moves one camera, draws
// the stars, then the menu scene, and waits for the frame's time, so waiting screens animate by
// calling it again and again. The pointer routines store the highlighted object, and the light rig
// of the next frame reads it. Camera, destination and speed live in one Backdrop record, set up on
// the first frame and again after a reset.
i32 Startup_Title_Image = -1;

namespace {

// Bounds the random destinations on each axis and also the camera itself; a camera beyond it
// starts a new flight.
constexpr i32 FLIGHT_LIMIT = 250000000;
// Eight frames at MAX_SPEED, so a new destination is chosen well before the camera could pass the
// old one.
constexpr i32 ARRIVAL_DISTANCE = 32000000;
constexpr i32 START_SPEED = 2500000, MIN_SPEED = 250000, MAX_SPEED = 4000000;
constexpr i32 MAX_TURN = 400, CALM_TURN = 100;
// The reach on each axis, 2^29 - 1. Three offsets of this size add up to 1610612733, which still
// fits an i32.
constexpr i32 STAR_REACH = 536870911;
constexpr i32 BACKDROP_WINDOW = 11;
constexpr u32 BACKDROP_FRAME_TICKS = 4, TRANSITION_STEP_TICKS = 2, TRANSITION_TICKS = 136;
constexpr i32 NOF_STAR_LIGHTS = 5;

// Matrix turns the camera's forward step into the star field's axes; Negated takes star offsets
// the other way, into the camera's frame. Both are rebuilt each frame from Pitch and Yaw.
struct Backdrop_State {
  i32 Position[3] = {0, 0, 0};
  i32 Matrix[9] = {};
  i32 Negated[9] = {};
  i32 Pitch = 0, Yaw = 0;
  i32 Target_Pitch = 0, Target_Yaw = 0;
  i32 Destination[3] = {0, 0, 0};
  i32 Speed = START_SPEED;
  bool Started = false;
  u32 Last_Frame = 0;
  i32 Star_Light_Radius = 0;
  i32 Pointer_Light_Depth = 0;
};
Backdrop_State Backdrop;

// -v without overflow: the most negative value stays the largest one.
i32 negated(i32 v) { return v == INT32_MIN ? INT32_MAX : -v; }

// The result is unsigned, so a difference of two readings stays right when the counter wraps.
u32 now_ticks() { return Game_Time.load(std::memory_order_relaxed); }

// The hover sound of a pointer routine: once for each new field, and
// never again within its spacing.
struct Hover_Sound_State {
  u32 Spacing;
  i32 Last_Field = -1;
  u32 Last_Time = 0;
  bool Played = false;
  void enter(i32 n, i32 volume) {
    if (n == Last_Field) return;
    u32 now = now_ticks();
    // With spacing 36, a new field at tick 100 sounds, another at 120 is silent and a third at 140
    // sounds. Played lets the first sound through even when the clock is still below the spacing.
    if (!Played || now - Last_Time > Spacing) {
      play_sound(Button_Sound, 2000, volume, 0, 0, 0);
      Last_Time = now;
      Played = true;
    }
    // Noted even when the sound was held back, so a pointer resting on the field does not sound
    // late.
    Last_Field = n;
  }
};
Hover_Sound_State Highlight_Sound{36}, Hover_Sound{91};

// Waits, pumping nothing, until the ticks have passed since start; without
// a running timer no tick can come and there is nothing to wait for.
void wait_ticks_since(u32 start, u32 ticks) {
  while (Timer_Running.load() == 1 && now_ticks() - start < ticks && Quit_Flag != 1) host_sleep_ms(1);
}

void new_destination() {
  for (i32 &d : Backdrop.Destination) d = random_between(-FLIGHT_LIMIT, FLIGHT_LIMIT);
}

// Yaw comes from the sideways and forward distances, pitch from the height against the level
// distance. The subtractions saturate, and negated() keeps the lowest value from overflowing.
void aim() {
  i32 dx = sat_sub(Backdrop.Destination[0], Backdrop.Position[0]);
  i32 dy = sat_sub(Backdrop.Destination[1], Backdrop.Position[1]);
  i32 dz = sat_sub(Backdrop.Destination[2], Backdrop.Position[2]);
  Backdrop.Target_Yaw = angle_of_vector(negated(dx), dz);
  Backdrop.Target_Pitch = angle_of_vector(negated(dy), approx_distance_2d(dx, dz));
}

// The angles are set to the target at once, so a flight starts at the origin already facing its
// destination. The destination must be drawn before aim() uses it.
void new_flight() {
  for (i32 &p : Backdrop.Position) p = 0;
  new_destination();
  aim();
  Backdrop.Pitch = Backdrop.Target_Pitch;
  Backdrop.Yaw = Backdrop.Target_Yaw;
  Backdrop.Speed = START_SPEED;
}

// Turns one angle by at most MAX_TURN and sets the speed by how hard the turn is: a full step
// costs a quarter, a step under CALM_TURN adds a quarter, others leave it.
void turn(i32 &angle, i32 target) {
  i32 step = std::clamp(target - angle, -MAX_TURN, MAX_TURN);
  angle = add_angles(angle, step);
  i32 size = step < 0 ? -step : step;
  if (size == MAX_TURN) Backdrop.Speed -= Backdrop.Speed / 4;
  else if (size < CALM_TURN) Backdrop.Speed += Backdrop.Speed / 4;
  // Pitch and yaw each pass here once a frame, so the effects compound: two full turns take
  // 2500000 to 1875000 and then 1406250.
  Backdrop.Speed = std::clamp(Backdrop.Speed, MIN_SPEED, MAX_SPEED);
}

// Objects 0 and 1 are never part of the menu scene.
bool is_scene_object(i32 o) { return o >= 2 && o < (i32)Nof_Universe_Object && o < MAX_OBJECTS; }

void set_light(i32 o, i32 r, i32 g, i32 b, i32 radius) {
  Object_Light_Color[o][0] = (i16)r;
  Object_Light_Color[o][1] = (i16)g;
  Object_Light_Color[o][2] = (i16)b;
  Object_Light_Radius[o] = radius;
  Object_Light_Rendering[o] = 2;
  Object_Active[o] = 1;
  Object_Relight[o] = 1;
}

void switch_off(i32 o) {
  Object_Active[o] = 0;
  Object_Relight[o] = 1;
}

// Five lights in a row from Menu3d_First_Light: the first follows the pointer, the next three
// frame the highlighted object, the last stands at the nearest star. Lights outside the scene's
// objects are passed over.
void update_light_rig() {
  i32 first = Menu3d_First_Light;
  i32 l0 = first, h = Highlighted_Menu_Object;
  if (is_scene_object(l0)) {
    set_light(l0, 31, 15, 8, Setup[SETUP_POINTER_LIGHT_RADIUS]);
    Write_Position[l0][0] = mul_2_30(Setup[SETUP_POINTER_LIGHT_SCALE], Mouse_State.X - Graphic_Center_X);
    // The subtraction is turned round because screen rows grow downward while the scene's y grows
    // upward.
    Write_Position[l0][1] = mul_2_30(Setup[SETUP_POINTER_LIGHT_SCALE], Graphic_Center_Y - Mouse_State.Y);
  }
  bool framed = is_scene_object(h);
  // Must follow set_light, which has just written the ordinary pointer radius.
  if (framed && is_scene_object(l0)) Object_Light_Radius[l0] = Setup[SETUP_HIGHLIGHT_LIGHT_RADIUS];
  i32 box_min[3], box_max[3];
  if (framed) get_object_bounding_box(h, box_min, box_max);
  // The width scales the radius of the three framing lights: 500 gives half the setting, and the
  // limits hold it between a quarter and the whole. The subtraction is done in 64 bits so that a
  // very wide box cannot overflow.
  i32 width = framed ? std::clamp((i32)std::clamp<i64>((i64)box_max[0] - box_min[0], 0, INT32_MAX), 250, 1000) : 0;
  for (i32 k = 1; k <= 3; k++) {
    i32 l = first + k;
    if (!is_scene_object(l)) continue;
    if (!framed) {
      switch_off(l);
      continue;
    }
    set_light(l, 25, 0, 0, (i32)((i64)Setup[SETUP_HIGHLIGHT_LIGHTS_RADIUS] * width / 1000));
    Write_Position[l][0] = Object_Position[h][0];
    Write_Position[l][1] = Object_Position[h][1];
    Write_Position[l][2] = sat_sub(Object_Position[h][2], Setup[SETUP_HIGHLIGHT_LIGHTS_DEPTH]);
  }
  if (framed) {
    // All three lights were put at the object's centre; the outer two now move to the left and
    // right edges of its box and the second stays in the middle.
    if (is_scene_object(first + 1)) Write_Position[first + 1][0] = box_min[0];
    if (is_scene_object(first + 3)) Write_Position[first + 3][0] = box_max[0];
  }
  place_star_lights(first + 4, 1);
}

// Draws the menu objects in a space of their own, with the camera at the origin and unturned. It
// must run after the stars, which need the flight's camera.
void draw_menu_scene() {
  const i32 origin[3] = {0, 0, 0};
  set_camera_position(origin);
  std::copy(Identity_Matrix, Identity_Matrix + 9, Camera_Matrix);
  set_menu3d_zoom();
  update_light_rig();
  i32 first = Menu3d_First_Object, last = std::min(Menu3d_Last_Object, (i32)Nof_Universe_Object - 1);
  for (i32 o = std::max(first, 2); o <= last; o++) {
    Object_Screen_Size[o] = 5;
    clear_frame_cache(o);
    spin_object(o);
    // The drawing matrix is taken from the steering matrix after spin_object has run, so this
    // frame shows the new turn.
    std::copy(Object_Steer_Matrix[o], Object_Steer_Matrix[o] + 9, Object_Matrix[o]);
  }
  i32 l0 = Menu3d_First_Light;
  bool pointer_light = is_scene_object(l0);
  // The pointer light stands at -1000 only while the scene is collected and sorted; its real depth
  // is put back before the lighting is worked out.
  if (pointer_light) Write_Position[l0][2] = -1000;
  collect_scene_objects(first, last);
  set_menu_font();
  sort_visible_objects();
  build_face_draw_list();
  sort_object_faces();
  if (pointer_light) Write_Position[l0][2] = Backdrop.Pointer_Light_Depth;
  update_static_lighting(first, last);
  draw_sorted_faces();
}

// The component of a pixel, 0..31.
i32 component(u16 pixel, i32 shift) { return (pixel >> shift) & 31; }

}  // namespace

// ---------------------------------------------------------------- the backdrop

void reset_menu_presentation() {
  // Clears Started as well, so the next frame creates the stars again and begins a new flight.
  Backdrop = Backdrop_State{};
  Highlight_Sound = Hover_Sound_State{36};
  Hover_Sound = Hover_Sound_State{91};
  Startup_Title_Image = -1;
}

Backdrop_Camera backdrop_camera() {
  return {{Backdrop.Position[0], Backdrop.Position[1], Backdrop.Position[2]}, Backdrop.Pitch, Backdrop.Yaw,
          Backdrop.Speed};
}

// Leaves the destination alone, so the next frame steers from here towards the old one. Before the
// first frame it has no lasting effect, since that frame starts a new flight from the origin.
void set_backdrop_camera(const Backdrop_Camera &camera) {
  std::copy(camera.Position, camera.Position + 3, Backdrop.Position);
  Backdrop.Pitch = camera.Pitch;
  Backdrop.Yaw = camera.Yaw;
  Backdrop.Speed = camera.Speed;
}

// Gives each light the nearest star that no earlier light of this call has taken. Only the first
// placed entries of taken are read, so what an earlier call left there does not matter.
i32 place_star_lights(i32 first_light, i32 count) {
  if (count < 0 || count > NOF_STAR_LIGHTS) return 0;
  static i32 taken[NOF_STAR_LIGHTS];
  i32 placed = 0;
  u32 stars = std::min<u32>(Nof_Stars, (u32)MAX_STARS);
  for (i32 k = 0; k < count; k++) {
    i32 l = first_light + k;
    if (!is_scene_object(l)) continue;
    i32 best = -1;
    i64 best_length = 0;
    i32 offset[3] = {0, 0, 0};
    for (u32 s = 0; s < stars; s++) {
      i32 d[3];
      bool near = true;
      // Stops at the first axis out of reach; d is then only partly filled and must not be used,
      // which the test after the loop ensures.
      for (i32 a = 0; a < 3 && near; a++) {
        d[a] = sat_sub(Star_Position[s][a], Backdrop.Position[a]);
        near = d[a] >= -STAR_REACH && d[a] <= STAR_REACH;
      }
      if (!near) continue;
      bool used = false;
      for (i32 j = 0; j < placed && !used; j++) used = taken[j] == (i32)s;
      if (used) continue;
      i64 length = approx_length3(d[0], d[1], d[2]);
      // Of two stars at the same distance the one with the lower number wins.
      if (best < 0 || length < best_length) {
        best = (i32)s;
        best_length = length;
        std::copy(d, d + 3, offset);
      }
    }
    if (best < 0) {
      // With no star left in reach the light goes dark and is not counted in the result.
      switch_off(l);
      continue;
    }
    taken[placed++] = best;
    std::copy(offset, offset + 3, Work_Vector);
    // Works on Work_Vector in place. The menu scene is drawn with an unturned camera at the
    // origin, so the star's offset has to be brought into the flight camera's frame.
    rotate_vector(Backdrop.Negated);
    for (i32 a = 0; a < 3; a++) Write_Position[l][a] = Work_Vector[a];
    u16 c = Star_Color[best][0];
    set_light(l, component(c, Red_Shift), component(c, Green_Shift), component(c, Blue_Shift),
              Backdrop.Star_Light_Radius);
  }
  return placed;
}

void draw_menu_backdrop() {
  // The first frame sets everything up, so no screen has to prepare the backdrop before drawing
  // it.
  if (!Backdrop.Started) {
    Backdrop.Started = true;
    create_stars();
    std::copy(Identity_Matrix, Identity_Matrix + 9, Backdrop.Matrix);
    new_flight();
    Backdrop.Star_Light_Radius = 20000000;
    Backdrop.Pointer_Light_Depth = 800;
  }
  set_graphic_output_to_screen();
  set_background_color(0);
  clear_screen();
  // Paired with pop_font at the end, because the menu scene sets the menu font in between.
  push_font();
  set_rendering_library(0);
  set_window(BACKDROP_WINDOW, 0, 0, 0, 640, 480, 0);
  select_window(BACKDROP_WINDOW);
  set_field_of_view(0);

  bool strayed = false;
  for (i32 p : Backdrop.Position) strayed |= p > FLIGHT_LIMIT || p < -FLIGHT_LIMIT;
  if (strayed) new_flight();
  if (approx_length3(sat_sub(Backdrop.Destination[0], Backdrop.Position[0]),
                     sat_sub(Backdrop.Destination[1], Backdrop.Position[1]),
                     sat_sub(Backdrop.Destination[2], Backdrop.Position[2])) < ARRIVAL_DISTANCE) {
    new_destination();
    Backdrop.Speed = random_between(START_SPEED, MAX_SPEED);
  }
  // Aimed afresh each frame, since both the camera and its destination may have moved.
  aim();
  turn(Backdrop.Pitch, Backdrop.Target_Pitch);
  turn(Backdrop.Yaw, Backdrop.Target_Yaw);
  build_rotation_matrix(Backdrop.Matrix, Backdrop.Pitch, Backdrop.Yaw, 0);
  // negate_matrix changes its argument, so it gets a copy and Matrix stays usable for the step and
  // the camera.
  std::copy(Backdrop.Matrix, Backdrop.Matrix + 9, Backdrop.Negated);
  negate_matrix(Backdrop.Negated);
  Work_Vector[0] = Work_Vector[1] = 0;
  // A vector straight ahead with the speed as its length; the rotation turns it into this frame's
  // step.
  Work_Vector[2] = Backdrop.Speed;
  rotate_vector(Backdrop.Matrix);
  for (i32 a = 0; a < 3; a++) Backdrop.Position[a] = sat_add(Backdrop.Position[a], Work_Vector[a]);

  set_camera_position(Backdrop.Position);
  std::copy(Backdrop.Matrix, Backdrop.Matrix + 9, Camera_Matrix);
  draw_stars(0);
  draw_stars(1);
  draw_stars(3);
  if (Menu3d_Active) draw_menu_scene();

  // Holds frames at least 4 ticks apart, counted from the end of the last wait. The speed is a
  // distance per frame, so this pacing also sets how fast the flight looks.
  wait_ticks_since(Backdrop.Last_Frame, BACKDROP_FRAME_TICKS);
  Backdrop.Last_Frame = now_ticks();
  pop_font();
}

// ---------------------------------------------------------------- hover

void field_highlight(i32 n, i32 inside) {
  if (!is_live_field(n)) {
    // Forgetting the field lets it sound again when the pointer comes back, once the spacing has
    // passed.
    Highlight_Sound.Last_Field = -1;
    return;
  }
  const Field_Record &f = Field[n];
  if (inside == 0) {
    Highlight_Sound.Last_Field = -1;
    // Cleared only if it still names this field's object, so that leaving one field does not put
    // out the highlight of another already entered.
    if (Highlighted_Menu_Object == f.Object_No) Highlighted_Menu_Object = 0;
  } else {
    Highlighted_Menu_Object = f.Object_No;
    Highlight_Sound.enter(n, 76);
  }
  // Tested after the highlight and the sound, so a field without a usable image still gets both.
  if (f.Image_No < 1 || f.Image_No > Nof_Img - 1) {
    log_message("Err: Field %ld image = %ld max %ld ", (long)n, (long)f.Image_No, (long)(Nof_Img - 1));
    return;
  }
  static const i16 lit[3] = {220, 110, 55}, plain[3] = {150, 150, 150};
  set_object_image_color(f.Object_No, f.Image_No, inside ? lit : plain);
  push_graphic_output();
  set_graphic_output_to_image(f.Image_No);
  for (i32 i = 0; i < 4; i++) {
    // Four nested frames fade inward with strengths 112, 75, 37 and 0. Off the field the same
    // frames are drawn in 0, which wipes the glow.
    u16 c = inside ? scale_color(Palette_Pixel[50], (3 - i) * 150 / 4) : 0;
    draw_rectangle_unclipped(c, i, i, Graphic_Max_X - i, Graphic_Max_Y - i);
  }
  pop_graphic_output();
}

void field_hover_sound(i32 n, i32 inside) {
  if (!is_live_field(n) || inside == 0) {
    Hover_Sound.Last_Field = -1;
    return;
  }
  Hover_Sound.enter(n, 127);
}

// ---------------------------------------------------------------- fly-in

void menu_transition() {
  i32 first = std::max(Menu3d_First_Object, 2), last = std::min(Menu3d_Last_Object, (i32)Nof_Universe_Object - 1);
  if (!Menu3d_Active || first > last) return;
  // The resting places are kept here because the positions themselves are overwritten during the
  // flight.
  std::vector<std::array<i32, 3>> home((size_t)(last - first + 1));
  for (i32 o = first; o <= last; o++) {
    auto &h = home[(size_t)(o - first)];
    for (i32 a = 0; a < 3; a++) h[a] = Object_Position[o][a];
    Write_Position[o][0] = sat_add(h[0], random_between(-10000, 10000));
    Write_Position[o][1] = sat_add(h[1], random_between(-5000, 5000));
    Write_Position[o][2] = sat_add(h[2], random_between(20000, 30000));
  }
  u32 start = now_ticks();
  while (now_ticks() - start < TRANSITION_TICKS && Quit_Flag != 1) {
    u32 pass = now_ticks();
    for (i32 o = first; o <= last; o++) {
      const auto &h = home[(size_t)(o - first)];
      i64 d[3], s = 0;
      for (i32 a = 0; a < 3; a++) {
        d[a] = (i64)h[a] - Object_Position[o][a];
        i64 m = d[a] < 0 ? -d[a] : d[a];
        // The step is about three quarters of the longest axis distance: 1000 gives 750. The
        // rounding keeps it at 1 or more until every axis has arrived.
        s = std::max(s, m - m / 4);
      }
      if (s < 1) {
        for (i32 a = 0; a < 3; a++) Write_Position[o][a] = h[a];
      } else {
        double len = std::sqrt((double)d[0] * d[0] + (double)d[1] * d[1] + (double)d[2] * d[2]);
        for (i32 a = 0; a < 3; a++)
          Write_Position[o][a] = sat_add(Object_Position[o][a], (i32)((double)d[a] / len * (double)s));
      }
      clear_frame_cache(o);
    }
    process_windows();
    draw_menu_backdrop();
    update_screen();
    wait_ticks_since(pass, TRANSITION_STEP_TICKS);
  }
  // Rounding, the time limit or a quit can leave objects short of home, so each is put exactly in
  // place before the last frame.
  for (i32 o = first; o <= last; o++) {
    const auto &h = home[(size_t)(o - first)];
    for (i32 a = 0; a < 3; a++) Write_Position[o][a] = h[a];
    clear_frame_cache(o);
  }
  draw_menu_backdrop();
  update_screen();
}

// ---------------------------------------------------------------- message box

i32 message_box(const char *object, i32 face, const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  push_graphic_output();
  set_graphic_output_to_screen();
  // Eight characters of margin: 12 letters of width 8 give 160, and the box reaches 84 to each
  // side of the middle before it is cut to the screen.
  i32 w = ((i32)strlen(text) + 8) * Char_Width;
  i32 x1 = std::max(Graphic_Max_X / 2 - (w + Char_Width) / 2, 0);
  i32 x2 = std::min(Graphic_Max_X / 2 + (w + Char_Width) / 2, Graphic_Max_X);
  i32 y1 = Graphic_Max_Y / 2 - 2 * Char_Height, y2 = Graphic_Max_Y / 2 + 2 * Char_Height;
  u8 shown = Pointer_Visible[Current_Page];
  show_mouse_pointer(0);
  begin_dialog(nullptr);
  // The pop inside this branch belongs to the successful opening; the outer push and pop span the
  // whole function. On -1 no text is drawn, but the box still waits for a key.
  if (open_object_image(object, face, 0, x1, y1, x2, y2, Object_View_Parameters) != -1) {
    push_text_state();
    set_text_mode(2);
    print_centered(text);
    pop_text_state();
    pop_graphic_output();
  }
  i32 key = 0;
  while (Quit_Flag != 1) {
    process_windows();
    key = char_upper(get_key());
    if (key > 0) break;
    key = 0;
    menu_idle();
    update_screen();
  }
  // A quit wins over a key read in the same pass.
  if (Quit_Flag == 1) key = 0;
  end_menu3d();
  pop_graphic_output();
  // Puts back the pointer state read before the box opened, so a hidden pointer stays hidden.
  show_mouse_pointer(shown ? 1 : 0);
  return key;
}

// ---------------------------------------------------------------- start-up

namespace {

constexpr i32 KEY_ESCAPE = 27;
constexpr i32 NOTICE_FIRST = 1680;
constexpr i32 NOTICE_ROWS[11] = {10, 11, 14, 15, 20, 21, 22, 23, 24, 25, 26};

void backdrop_pass() {
  draw_menu_backdrop();
  update_screen();
}

// The backdrop comes first because it clears the screen. The image number is tested on each pass,
// so a title that did not load is simply left out.
void title_pass() {
  draw_menu_backdrop();
  i32 n = Startup_Title_Image;
  if (n >= 0 && n < Nof_Img) draw_area_with_transparent_image(n, 0, 80, Graphic_Max_X, 392);
  update_screen();
}

// The scene the title image was loaded into has closed: its image is gone.
void close_startup_scene() {
  begin_dialog(nullptr);
  Startup_Title_Image = -1;
}

}  // namespace

// Shows the notice, the logo scene and the four race models in turn, then the intro. Escape on any
// of them skips all that follows; another key or the time limit goes on to the next.
void startup_sequence() {
  Startup_Title_Image = -1;
  // The test shortcut plays its world at once.
  const char *world = getenv("KORVANE_WORLD");
  if (world && world[0]) return;

  set_graphic_output_to_screen();
  set_background_color(0);
  clear_screen();
  push_text_state();
  set_normal_text_colors();
  // Eleven consecutive messages, 1680 to 1690, each on its own row of the table.
  for (i32 k = 0; k < 11; k++) print_at_cell(NOTICE_ROWS[k], 0, "%s", Game_Message(NOTICE_FIRST + k));
  pop_text_state();
  update_screen();
  if (wait_key_timeout(20000, nullptr) == KEY_ESCAPE) return;

  begin_dialog(nullptr);
  create_object_image("KVLOGO4", OBJECT_IMAGE_PLACE_ONLY, 0, 100, 70, 540, 410, Object_View_Parameters);
  Lighting_Mode = 0;
  if (wait_key_timeout(10000, backdrop_pass) == KEY_ESCAPE) {
    // The logo scene is open here and has to be closed before leaving; the notice above opened
    // none.
    begin_dialog(nullptr);
    return;
  }

  begin_dialog(nullptr);
  begin_dialog(nullptr);
  static const i32 places[4][4] = {
      {130, 55, 270, 165}, {370, 55, 510, 165}, {80, 335, 220, 445}, {420, 335, 560, 445}};
  for (i32 r = 0; r < 4; r++) {
    i32 before = Menu3d_Last_Object;
    create_object_image(Race_Model_Name[r], OBJECT_IMAGE_PLACE_ONLY, 0, places[r][0], places[r][1], places[r][2],
                        places[r][3], Object_View_Parameters);
    // A changed last object shows that this model was really added; without the test the spin
    // would go to the model before it.
    if (Menu3d_Last_Object != before && is_scene_object(Menu3d_Last_Object))
      Object_Thrust_Yaw[Menu3d_Last_Object] = 200;
  }
  Startup_Title_Image = load_bmp_image("KV");
  i32 key = wait_key_timeout(10000, title_pass);
  // Closed before the key is looked at, so the title image number is back to -1 on the Escape path
  // too.
  close_startup_scene();
  if (key == KEY_ESCAPE) return;

  begin_dialog(nullptr);
  play_game_intro();
}

// Shows each closing picture that exists and loads, one after the other; a missing one is passed
// over without a message.
void show_screenshots() {
  set_graphic_output_to_screen();
  clear_screen();
  for (const char *name : {"kvshot1", "kvshot2"}) {
    char file[32];
    snprintf(file, sizeof file, "%s.bmp", name);
    if (!file_exists(file)) continue;
    i32 n = load_bmp_image(name);
    if (n < 0) continue;
    draw_area_with_image(n, 0, 0, 639, 479);
    update_screen();
    delay_ms(1000);
    wait_any_input();
    // Releases the picture just shown by cutting the image list back to the one before it, and
    // does so before a quit can leave the loop.
    free_images_after(n - 1);
    if (Quit_Flag == 1) return;
  }
}

// ---------------------------------------------------------------- fleet colours

u16 get_object_fleet_color(i32 object) {
  u16 grey = rgb_pixel(15, 15, 15);
  if (object < 0 || object >= MAX_OBJECTS) return grey;
  if (object_is_attackable(object) != 1 && Object_Class[object] != 3) return grey;
  u32 fleet = Object_Fleet_No[object];
  if (fleet >= (u32)NOF_FLEETS) return grey;
  return Fleet[fleet].Color;
}
