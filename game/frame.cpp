/*
 * Runs one frame of the game: a prologue, up to two simulation steps, the work done once after
 * them, then drawing. The prologue takes the steps from a counter that the timer thread also
 * changes. Each step handles input, computer fleet timing, movement, collisions and the player's
 * fire. Drawing also carries timers and other state forward, so it can run without pixels and
 * still keep the game going. The stages communicate through shared globals, so their order
 * matters.
 */
#include "game/frame.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "game/effects.h"
#include "game/frame_jobs.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/camera.h"
#include "game/missions.h"
#include "game/weapons.h"
#include "game/collisions.h"
#include "game/unit_life.h"
#include "game/update.h"
#include "game/zones.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "world/d3d.h"
#include "world/d3ddraw.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/sort.h"
#include "world/stars.h"
#include "world/texcache.h"
#include "world/trees.h"

namespace {

// Callers subtract an earlier time and cast the difference to signed, which keeps intervals right
// when the unsigned tick counter wraps.
u32 now() { return Game_Time.load(std::memory_order_relaxed); }

bool cockpit_view() { return Current_View == 3 || Current_View == 4 || Current_View == 7; }

bool ending_state() {
  i32 s = Background_Loop_State.load(std::memory_order_relaxed);
  return s == 29 || s == 30;
}

void select_view_window() {
  set_graphic_output_to_screen();
  select_window(Current_View == 10 || Current_View == 11 ? 10 : 5);
}

// A race's pitch input falls to 70 % each step, toward zero, so that a
// small negative input dies out as a positive one does.
i32 decay_pitch(i32 input) { return static_cast<i32>(static_cast<i64>(0x2CCCCCCD) * input / (1LL << 30)); }

// Empties the key queue. Keys that arrive without a live ship, or with GamLogic 7 or above, are
// still removed, so they don't act later.
void take_keys() {
  for (i32 key = get_key(); key != 0; key = get_key()) {
    // Escape opens the command map; it never reaches the key commands as
    // itself.
    if (key == 27) {
      if (GamLogic != 7 && GamLogic != 8) handle_game_key(315);
      continue;
    }
    if (GamLogic < 7 && player_ship_live()) {
      handle_game_key(key);
      if (Pilot_Device == 0) steer_player_ship(key);
    }
  }
}

// Turns at most one counted fire request into a shot per step. While paused, without a living ship
// or in an ending state, the requests stay counted.
void player_fire(i32 last) {
  i32 ship = player_ship_live();
  if (Paused || !ship || Object_Energy[ship] <= 0 || ending_state()) return;
  if (Fire_Counter.load() <= 0) return;
  i32 slot = Object_Weapon_Slot[ship];
  if (slot > 3) {
    Fire_Counter.store(0);
    return;
  }
  // Requests made while the weapon reloads are dropped as a whole, so they don't go off once it is
  // ready.
  if (static_cast<i32>(now() - static_cast<u32>(Object_Last_Fire_Time[ship][slot])) < Object_Reload_Delay[ship]) {
    Fire_Counter.exchange(0);
    return;
  }
  // In a step that isn't the frame's last, a random draw may put the shot off. The request stays
  // counted, and the last step skips the draw.
  if (!last && random_between(0, 1) != 0) return;
  Fire_Counter.fetch_sub(1);
  // An empty slot makes the ship change weapon, so the slot is read again below. The request is
  // already spent, even if the new slot is empty too.
  if (Object_Ammo[ship][slot] == 0) cycle_ship_weapon(ship, -1);
  slot = Object_Weapon_Slot[ship];
  if (slot <= 3 && Object_Ammo[ship][slot] > 0) fire_current_weapon(ship);
}

}  // namespace

void (*Frame_Shot_Hook)() = nullptr;

// Returns 0 for "no ship", which works because objects 0 and 1 are never accepted as the player's.
// Callers can use the result directly as an index once it is nonzero.
i32 player_ship_live() {
  u32 p = Player_Object;
  if (p < 2 || p >= Nof_Universe_Object || p >= static_cast<u32>(MAX_OBJECTS)) return 0;
  return Object_Active[p] == 1 ? static_cast<i32>(p) : 0;
}

i32 game_frame_prologue() {
  set_rendering_library(0);
  if (is_game_screen_active()) set_graphic_output_to_screen();
  set_normal_font();
  if (Color_Cycling_Changed == 1) check_color_cycle_window();
  update_upgrades();
  repeat_pickup_materialise();
  run_fleet_production_jobs();
  run_fleet_ai();
  // The timer thread may add a step meanwhile: take ours without losing it.
  i32 pending = Pending_Steps.load();
  i32 steps;
  // When another thread changes the counter first, the exchange fails, reloads pending and the
  // share is worked out again. With 5 pending, this frame takes 2 and leaves 3 for later frames.
  do {
    steps = pending & 255;
    if (steps > 2) steps = 2;
  } while (!Pending_Steps.compare_exchange_weak(pending, pending - steps));
  return steps;
}

// Returns 0 only when the quit flag is found after window messages are processed; the caller then
// abandons the rest of the frame.
i32 game_step(i32 last) {
  update_animations();
  build_active_object_list();
  animate_object_scales();
  update_effects(last ? 1 : 0);

  if (!Paused && is_space_view_active() && Current_View != 2 && !ending_state()) {
    process_windows();
    if (Quit_Flag == 1) return 0;
    take_keys();
    // The view is tested again because a key just handled may have left the space view, as Escape
    // does for the command map.
    if (Current_View != 2) {
      if (GamLogic < 7 && player_ship_live()) {
        if (Pilot_Device == 2) {
          if (!key_pressed(17)) steer_by_mouse();
        } else if (Pilot_Device == 1) {
          steer_by_joystick();
        }
      }
      // An input of 100 becomes 70, then 49, then 34 in successive steps unless steering changes
      // it.
      if (current_mission_type() == 1) Pitch_Input = decay_pitch(Pitch_Input);
    }
  }

  i32 level = pilot_level();
  // A higher level shortens the interval: at level 2 a draw of 22 gives 22 * 10 / 2 = 110 ticks.
  // The tick flag stays set through the frame's remaining steps and is cleared after them.
  if (static_cast<i32>(now() - static_cast<u32>(Ai_Random_Time)) > Ai_Random_Interval) {
    Ai_Random_Time = static_cast<i32>(now());
    Ai_Random_Interval = random_between(22, 45) * (12 - level) / 2;
    Ai_Random_Tick = 1;
  }

  // Every other step has a budget of 0. At level 2 the steps between get 7 without network
  // players, or 5 / 2 + 4 = 6 with two.
  Ai_Shot_Budget = 0;
  if (Ai_Step == 1) {
    Ai_Step = 0;
  } else {
    Ai_Step = 1;
    i32 players = static_cast<i32>(Nof_Player_In_Game);
    Ai_Shot_Budget = players < 1 ? level + 5 : (level + 3) / players + 4;
  }

  if (static_cast<i32>(now() - static_cast<u32>(Target_Search_Time)) > 18) {
    Target_Search_Time = static_cast<i32>(now());
    Nof_Target_Search = 0;
  }

  Simulation_Started = 1;
  prepare_collisions();
  update_all_objects();
  // Objects are updated even while paused; zones and collisions are not.
  if (!Paused) {
    apply_field_zones();
    collide_shots();
    collide_objects();
  }
  Nof_Active_Object = 0;
  player_fire(last);
  make_a_copy(0);
  select_nearest_dirt(0);
  update_generators();
  return 1;
}

void game_after_steps() {
  i32 ship = player_ship_live();
  if (GamLogic == 8 && ship) Object_Energy[ship] = Object_Max_Energy[ship];
  if (!Paused) remove_destroyed_local_units();
  // The ship is looked up again because the removal above may have taken it.
  ship = player_ship_live();
  if (ship && Object_Target[ship] != 0 && GamLogic != 8) Object_Distance[ship] = distance_to_target(ship);
  Ai_Random_Tick = 0;
  make_a_copy(1);
  update_mission();
  if (is_game_screen_active() && Redraw_All == 1) {
    // Cleared before drawing, so a request raised while the views are drawn lasts until the next
    // frame.
    Redraw_All = 0;
    draw_views(1);
  }
}

// With pixels 0 nothing is shown, but sorting, lighting, HUD state, sounds and the clocks still
// advance.
void draw_game_frame(i32 pixels) {
  Frame_No++;
  select_view_window();
  if (pixels && cockpit_view()) draw_target_window();
  collect_frame_objects();
  if (pixels && is_game_screen_active() && (Current_View == 10 || cockpit_view())) draw_radar();
  // The HUD's timers and chatter run in undrawn frames too; only the
  // pixels wait for a drawn one.
  if (cockpit_view()) {
    if (pixels)
      draw_hud();
    else
      update_hud_state();
  }
  select_view_window();
  sort_visible_objects();
  build_face_draw_list();

  if (is_game_screen_active()) {
    if (pixels) {
      select_view_window();
      set_background_color(0);
      clear_window();
      if (Face_Rendering_Library == 1) {
        set_texture_eviction(1, now());
        if (cockpit_view()) refresh_instrument_textures();
        load_frame_textures();
        set_texture_eviction(0, 0);
        compute_d3d_vertex_data();
      }
    }
    sort_object_faces();
    update_static_lighting(2, static_cast<i32>(Nof_Universe_Object) - 1);
    if (pixels) {
      set_rendering_library(Face_Rendering_Library);
      // The screen buffer is unlocked for the Direct3D scene. If the scene can't begin, the buffer
      // is locked again and library 0 draws this frame.
      if (Current_Rendering_Library == 1) {
        unlock_screen_buffer();
        if (begin_scene() == 1) {
          // These drawing functions serve only between begin_scene and end_scene; the usual ones
          // are put back after the scene.
          Graphic_Function.Polygon = D3D_internal_fill_polygone;
          Graphic_Function.Line = D3D_internal_draw_line;
          Graphic_Function.Put_Pixel = D3D_internal_draw_point;
        } else {
          lock_screen_buffer();
          set_rendering_library(0);
        }
      }
      draw_fake_background_faces();
      draw_stars(0);
      draw_stars(1);
      if (GamLogic == 7) draw_stars(3);
      draw_scene_faces();
      if (is_space_view_active()) draw_unit_frames();
    }
    i32 ship = player_ship_live();
    if (cockpit_view() && ship) {
      i32 target = Object_Target[ship];
      bool valid_target = target > 0 && target < static_cast<i32>(Nof_Universe_Object) && target < MAX_OBJECTS;
      if (pixels && Show_Target_Brackets == 1) {
        bool pole = valid_target && (Object_Type_No[target] == 37 || Object_Type_No[target] == 38);
        // In this mission type, a target of type 37 or 38 loses its brackets at a distance of 7000
        // or less.
        if (current_mission_type() == 1 && pole) {
          i32 d[3];
          for (i32 k = 0; k < 3; k++) d[k] = Object_Position[target][k] - Object_Position[ship][k];
          if (approx_length3(d[0], d[1], d[2]) > 7000) draw_target_brackets();
        } else {
          draw_target_brackets();
        }
      }
      if (Show_Target_Info == 1 && valid_target && Object_Radar_Visible[target] == 1) update_direction_arrow();
    }
    if (Current_View == 2 || cockpit_view()) {
      clamp_cockpit_lighting();
      if (pixels) draw_fake_foreground_faces();
    }
    if (pixels) {
      if (Current_Rendering_Library == 1) {
        end_scene();
        Graphic_Function.Polygon = D3D_fill_polygone;
        Graphic_Function.Line = D3D_draw_line;
        Graphic_Function.Put_Pixel = D3D_draw_point;
      }
      if (Face_Rendering_Library == 1) set_texture_eviction(1, 0);
    }
  }

  // The two object-sound volumes of the pilot's volume settings.
  if (Pilot_Sound_Volume > 0 && (Pilot_Volumes[4] > 0 || Pilot_Volumes[6] > 0)) update_all_sound_channels();

  // Adding 91 instead of storing the current time keeps the remainder. If 200 ticks have passed,
  // one second is counted now and the 109 left over give another next frame.
  if (static_cast<i32>(now() - Last_Second_Time) >= 91) {
    Last_Second_Time += 91;
    Seconds_Since_Start++;
    if (!(GamLogic == 1 && MisLogicStg == 2)) count_mission_time();
  }

  // This must come before the switch to library 0, which changes the value tested here.
  if (pixels && Current_Rendering_Library == 1) lock_screen_buffer();
  set_rendering_library(0);
  if (pixels) {
    if (is_game_screen_active() && cockpit_view() && Show_Target_Brackets == 1) {
      i32 image = Video_Mode_No == 1 || Video_Mode_No == 2 ? Aim_Image : Alternate_Aim_Image;
      draw_image(image, Graphic_Center_X, Graphic_Center_Y + 1, 3, 0);
    }
    if (is_game_screen_active()) draw_message_lines();
    draw_network_status();
    if (is_space_view_active()) draw_command_menu();
    if (text_caret_is_on() == 1) draw_text_caret();
  } else if (is_space_view_active()) {
    update_command_menu_state();
  }
  if (is_game_screen_active()) {
    check_fleet_alerts();
    set_dim_text_colors();
    if (pixels && Current_View != 10 && Current_View != 11 && Current_View != 2) {
      // The hook runs when the picture is complete but not yet shown.
      if (Frame_Shot_Hook) Frame_Shot_Hook();
      update_screen();
    }
  }
}

void game_frame() {
  i32 steps = game_frame_prologue();
  // The last step is told so by steps == 1. With no steps pending, the frame is still finished and
  // drawn.
  for (; steps > 0; steps--)
    if (!game_step(steps == 1)) return;
  game_after_steps();
  draw_game_frame(1);
}

// Keeps the tree of at most one class 1 object active, the one nearest the view position. Unless
// force is 1, it does nothing within 18 ticks of the last search.
void select_nearest_dirt(i32 force) {
  if (force != 1) {
    if (static_cast<i32>(now() - Nearest_Dirt_Time) <= 18) return;
  }
  Nearest_Dirt_Time = now();
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  i32 nearest = 0;
  i64 best = 0;
  for (u32 o = 2; o < last; o++) {
    if (Object_Class[o] != 1) continue;
    i32 d[3];
    for (i32 k = 0; k < 3; k++)
      d[k] = static_cast<i32>(static_cast<i64>(Object_Position[o][k]) - View_Position[k]);
    i64 dist = approx_length3(d[0], d[1], d[2]);
    if (nearest == 0) {
      nearest = static_cast<i32>(o);
      best = dist;
    }
    // The radius is taken off, so a large object can win over one with a nearer centre: 1000 less
    // 300 beats 800 less 50. The first candidate passes through here too, which takes off its own
    // radius.
    if (dist - Object_Rayon[o] < best) {
      best = dist - Object_Rayon[o];
      nearest = static_cast<i32>(o);
    }
  }
  for (u32 o = 2; o < last; o++) {
    if (Object_Class[o] != 1) continue;
    // With GamLogic 7 or 8 even the nearest object's tree is deactivated.
    if (static_cast<i32>(o) == nearest && GamLogic != 8 && GamLogic != 7)
      activate_object_tree(static_cast<i32>(o));
    else
      deactivate_object_tree(static_cast<i32>(o));
  }
}
