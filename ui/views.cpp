// The set-up of each view, the field-of-view keys and the predicates that
// tell which screen is shown.
#include "ui/views.h"

#include <algorithm>

#include "core/report.h"
#include "fleet/groups.h"
#include "fleet/lights.h"
#include "fleet/neighbours.h"
#include "game/flight.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "ui/briefing.h"
#include "ui/hud.h"
#include "ui/map_layout.h"
#include "ui/neighbours.h"
#include "ui/services.h"
#include "world/frame.h"
#include "world/objects.h"

i32 View_Distance = 4;
// The cockpit model shown and its view frame.
i32 Cockpit_Object = 0;
i32 Cockpit_Frame = 0;

namespace {

bool valid_player_object() {
  const u32 p = Player_Object;
  return p >= 2 && p < Nof_Universe_Object && p < static_cast<u32>(MAX_OBJECTS);
}

enum Chase_Ring { NO_RING, OWN_RING, TARGET_RING };

// How a flight view (2..9) is set up.
struct Flight_View {
  i32 view;
  i32 *fov;
  bool hud_font, by_corners;
  i32 arrow, model_active, model_frame;
  u32 ship_shown;
  Chase_Ring ring;
};

void set_up_flight_view(const Flight_View &v) {
  Current_View = v.view;
  set_field_of_view(*v.fov);
  if (v.hud_font) set_hud_font();
  // The whole screen is the view window 5: colour 0, no border.
  set_graphic_output_to_screen();
  if (v.by_corners)
    set_window_corners(5, 0, 0, 0, Graphic_Max_X, Graphic_Max_Y, 0);
  else
    set_window(5, 0, 0, 0, Graphic_Width, Graphic_Height, 0);
  View_Window = 5;
  create_direction_arrow(v.arrow);
  select_cockpit_model(v.model_active, v.model_frame, 1);
  show_player_ship_parts(v.ship_shown);
  // The chase cameras start again behind the ship or the target.
  if (v.ring == NO_RING) return;
  reset_camera_ring();
  if (v.ring == OWN_RING) {
    record_own_camera_matrix();
  } else {
    record_target_camera_matrix();
    cancel_speed_matching();
  }
}

}  // namespace

// The player's ship shows itself with its lights and thrusters only in the
// outside views; from the cockpit the camera sits inside its hull.
void show_player_ship_parts(u32 shown) {
  Show_Player_Ship = shown;
  if (!valid_player_object()) return;
  const i32 ship = static_cast<i32>(Player_Object);
  remove_unit_lights_of(ship);
  remove_unit_thrusters_of(ship);
  if (shown == 1) {
    add_unit_lights(ship);
    add_unit_thrusters(ship);
  }
}

void set_binocular_view() { set_up_flight_view({2, &Full_View_Fov, true, true, 0, 1, 2, 0, NO_RING}); }
void set_cockpit_view() { set_up_flight_view({3, &Cockpit_Fov, true, true, 1, 1, 1, 0, NO_RING}); }
void set_view_4() { set_up_flight_view({4, &Cockpit_Fov, false, false, 1, 1, 0, 0, NO_RING}); }
void set_view_5() { set_up_flight_view({5, &Cockpit_Fov, false, false, 0, 0, 1, 0, NO_RING}); }
void set_view_6() { set_up_flight_view({6, &Cockpit_Fov, false, false, 0, 0, 1, 0, NO_RING}); }
void set_view_7() { set_up_flight_view({7, &Cockpit_Fov, false, false, 1, 1, 0, 1, OWN_RING}); }
void set_chase_view() { set_up_flight_view({8, &Cockpit_Fov, false, false, 0, 0, 1, 1, OWN_RING}); }
// The target view also ends the speed matching.
void set_target_view() { set_up_flight_view({9, &Cockpit_Fov, false, false, 0, 0, 1, 1, TARGET_RING}); }

// The map looks down on the player's ship (its nearest point of the
// playground at height 0 when it is far out), and the ship stops there.
void set_map_view() {
  Current_View = 10;
  set_field_of_view(Map_View_Fov);
  init_map_layout();
  if (valid_player_object()) {
    const i32 ship = static_cast<i32>(Player_Object);
    i32 p[3] = {Object_Position[ship][0], Object_Position[ship][1], Object_Position[ship][2]};
    if (outside_playground(p)) {
      p[1] = 0;
      if (outside_playground(p)) {
        p[0] = std::clamp(p[0], Playground_Min[0], std::max(Playground_Min[0], Playground_Max[0]));
        p[2] = std::clamp(p[2], Playground_Min[2], std::max(Playground_Min[2], Playground_Max[2]));
      }
    }
    for (i32 k = 0; k < 3; ++k) Write_Position[0][k] = p[k];
    centre_map_on_object(0);
    Object_Desired_Speed[ship] = 0;
  } else {
    change_view_coord(0, 0, 0);
  }
  show_player_ship_parts(1);
}

void set_briefing_map_view() {
  Current_View = 11;
  set_field_of_view(Map_View_Fov);
  init_map_layout();
  const u16 color = Window_Table[10].Color;
  if (Briefing_With_Buttons == 1)
    define_layout_window(10, color, 42, 75, 598, 372, 1);
  else
    define_layout_window(10, color, 0, 30, Graphic_Max_X, 398, 1);
  select_window(10);
  change_view_coord(0, 0, 0);
}

void draw_views(i32 restart_sounds) {
  if (Current_View < 2 || Current_View > 11) Current_View = 10;
  switch (Current_View) {
    case 2: set_binocular_view(); break;
    case 3: set_cockpit_view(); break;
    case 4: set_view_4(); break;
    case 5: set_view_5(); break;
    case 6: set_view_6(); break;
    case 7: set_view_7(); break;
    case 8: set_chase_view(); break;
    case 9: set_target_view(); break;
    case 10: set_map_view(); break;
    default: set_briefing_map_view(); break;
  }
  // The pointer serves the map and the look-around view.
  show_mouse_pointer(Current_View == 10 || Current_View == 2 ? 1 : 0);
  if (restart_sounds == 1) restart_sound_channels();
}

void move_view_split(i32 d) {
  report_service("move_view_split", {d});
  const i32 view = Current_View;
  auto change = [d](i32 &fov, i64 lo, i64 hi) {
    fov = static_cast<i32>(std::clamp<i64>(static_cast<i64>(fov) + d, lo, hi));
    set_field_of_view(fov);
  };
  if (view == 10 || view == 11) {
    change(Map_View_Fov, 0, 600);
  } else {
    const i64 lo = static_cast<i64>(Graphic_Width) * 192 / 640, hi = static_cast<i64>(Graphic_Width) * 832 / 640;
    change(view == 2 ? Full_View_Fov : Cockpit_Fov, lo, hi);
  }
  switch (view) {
    case 2:
      create_direction_arrow(0);
      select_cockpit_model(1, 2, 0);
      break;
    case 3:
      create_direction_arrow(1);
      select_cockpit_model(1, 1, 0);
      break;
    case 4: case 7:
      create_direction_arrow(1);
      select_cockpit_model(1, 0, 0);
      break;
    case 5: case 6: case 8: case 9:
      break;
    case 11:
      set_briefing_map_view();
      break;
    default:   // 10, and a view that is none becomes the map
      set_map_view();
      break;
  }
}
