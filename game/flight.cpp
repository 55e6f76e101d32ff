// Player flight and the chase-camera rings.
#include "game/flight.h"
#include "game/camera.h"

#include <algorithm>
#include <cstring>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/gameloop.h"
#include "game/gamestart.h"
#include "game/motion.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/steering.h"
#include "game/waypoints.h"
#include "platform/joystick.h"
#include "platform/mouse.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/strategies.h"

namespace {

i32 clamp_rate(i64 v, i64 limit) { return static_cast<i32>(std::clamp<i64>(v, -limit, limit)); }

// The ship's number when there is a ship in the universe to fly, else 0.
i32 player_ship() {
  u32 last = std::min<u32>(Nof_Universe_Object, MAX_OBJECTS);
  return Player_Object >= 2 && Player_Object < last ? static_cast<i32>(Player_Object) : 0;
}

bool boost_held() {
  if (Pilot_Device == 1) return Joystick_Button2.load(std::memory_order_relaxed) == 1;
  if (Pilot_Device == 2) return Mouse_State.Right == 1;
  return false;
}

// The pilot's turn response, 20..99; outside it, the default of the
// control device.
i64 turn_response() {
  u32 r = Pilot_Turn_Response;
  if (r >= 20 && r <= 99) return r;
  return Pilot_Device == 1 ? 60 : 99;
}

// A rate follows its input by at most the turn response a step, within the
// ship's turn limit.
void follow_input(i32 &rate, i32 input, i64 limit) {
  if (input == rate) return;
  i64 response = turn_response();
  i64 change = std::clamp<i64>(i64{input} - rate, -response, response);
  rate = clamp_rate(rate + change, std::max<i64>(limit, 0));
}

void turn_free(i32 ship) {
  i32 limit = Object_Max_Turn_Angle[ship];
  follow_input(Player_Yaw_Rate, Yaw_Input, limit);
  follow_input(Player_Pitch_Rate, Pitch_Input, limit);
  i64 yaw = Player_Yaw_Rate, pitch = Player_Pitch_Rate;
  if (boost_held()) {
    // The yaw input rolls the ship instead of turning it.
    rotate_matrix(Object_Steer_Matrix[ship], static_cast<i32>(pitch + (pitch >> 1)), 0,
                  static_cast<i32>(yaw + (yaw >> 1)));
    return;
  }
  i64 roll = roll_rate_from_yaw_rate(Player_Yaw_Rate, Object_Max_Bank_Angle[ship], limit);
  if (Pilot_Device == 0) roll += Roll_Input;
  Player_Roll_Rate = static_cast<i32>(std::clamp<i64>(roll, FIXED_SAT_MIN, FIXED_SAT_MAX));
  rotate_matrix(Object_Steer_Matrix[ship], Player_Pitch_Rate, Player_Yaw_Rate, Player_Roll_Rate);
}

void turn_steered(i32 ship, i32 mode) {
  i32 &yaw = Object_Desired_Yaw[ship];
  i32 &pitch = Object_Desired_Pitch[ship];
  switch (mode) {
    case 2:
    case 4:
      yaw = add_angles(yaw, Yaw_Input);
      pitch = 0;
      break;
    case 3:
      yaw = add_angles(yaw, Yaw_Input);
      // Without a route there is no waypoint to climb toward.
      if (object_route_ok(ship)) {
        angles_to_point(ship, &Waypoint[Object_Current_Waypoint[ship]].X, 1);
        pitch = Point_Pitch;
      }
      break;
    default: {   // 5
      i64 k = boost_held() ? 3 : 1;
      yaw = add_angles(yaw, clamp_rate(k * Yaw_Input, ANGLE_TURN));
      pitch = add_angles(pitch, clamp_rate(k * Pitch_Input, ANGLE_TURN));
      // The nose stays within a quarter turn of the horizon.
      if (pitch > 8192 && pitch < 12288) pitch = 12288;
      else if (pitch > 4096 && pitch < 8192) pitch = 4096;
      break;
    }
  }
  steer_object(ship);
}

void match_target_speed(i32 ship) {
  if (Match_Target_Speed != 1) return;
  i32 target = Object_Target[ship];
  if (target <= 0 || target >= MAX_OBJECTS || Object_Active[target] != 1) {
    Match_Target_Speed = 0;
    return;
  }
  Object_Desired_Speed[ship] = std::min(Object_Speed[target], Object_Max_Speed[ship]);
  clamp_player_speed();
}

// Mode 1: near the horizon the wings roll back toward level, by at most
// 100 a step, in the next step's matrices.
void level_wings(i32 ship) {
  if (Object_Pitch[ship] >= 1365 && Object_Pitch[ship] <= 15018) return;
  Work_Vector[0] = 150;
  Work_Vector[1] = 0;
  Work_Vector[2] = 0;
  rotate_vector(Object_Matrix[ship]);
  i32 h = Work_Vector[1];
  i32 r = 0;
  if (h < 1) r = std::max(6 * h, -100);
  else if (h > 1) r = std::min(6 * h, 100);
  if (h != 1) rotate_matrix(Object_Steer_Matrix[ship], 0, 0, r);
}

i32 ring_slot(i32 slot) { return slot >= 0 && slot < CAMERA_RING_SIZE ? slot : 0; }

}  // namespace

i32 roll_rate_from_yaw_rate(i32 yaw_rate, i32 max_bank, i32 max_turn) {
  if (max_bank < 1 || max_turn <= 0) return 0;
  return static_cast<i32>(i64{max_bank >> 3} * yaw_rate / max_turn);
}

void fly_player_ship() {
  if (Paused == 1) return;
  i32 ship = player_ship();
  if (ship == 0 || Object_Active[ship] != 1) return;
  std::memcpy(Object_Previous_Position[ship], Object_Position[ship], sizeof Object_Position[ship]);
  if (GamLogic == 1) navigate_to_waypoint(ship);
  bool turn = true;
  if (View_Logic < 0 || View_Logic > 5) {
    View_Logic = 1;
    turn = false;
  }
  bool free_flight = View_Logic == 0 || View_Logic == 1;
  if (turn) {
    if (free_flight) turn_free(ship);
    else turn_steered(ship, View_Logic);
  }
  if (free_flight) {
    std::memcpy(Object_Matrix[ship], Object_Steer_Matrix[ship], sizeof Object_Matrix[ship]);
    transpose_matrix(Object_Matrix[ship]);
  } else {
    std::memcpy(Object_Steer_Matrix[ship], Object_Matrix[ship], sizeof Object_Steer_Matrix[ship]);
    transpose_matrix(Object_Steer_Matrix[ship]);
  }
  match_target_speed(ship);
  apply_thrust(ship);
  if (free_flight) player_forward_angles();
  if (View_Logic == 1) level_wings(ship);
}

namespace {
constexpr i32 RACE_SHIP_TYPE = 27;
}  // namespace

void reset_player_ship() {
  i32 ship = player_ship();
  if (ship == 0) return;   // no ship of its own: GamLogic stays as it is
  Object_Energy[ship] = Object_Max_Energy[ship];
  Player_Pitch_Rate = Player_Roll_Rate = Player_Yaw_Rate = 0;
  get_view_logic();
  SELECT_VIEW(3);
  reset_hud();
  set_target(ship, 0, 1);
  set_strategy(ship, STRATEGY_PENDING_ATTACK);
  Object_Desired_Speed[ship] = Object_Speed[ship] = 100;
  update_engine_frequency(ship);
  // The ship starts at the last point of its route; without one it stays.
  // A race ship's route is the course itself: it stays on the start line.
  if (Object_Type_No[ship] != RACE_SHIP_TYPE && object_route_ok(ship)) {
    const Waypoint_Record &w = Waypoint[Object_Last_Waypoint[ship]];
    const i32 start[3] = {w.X, w.Y, w.Z};
    std::memcpy(Write_Position[ship], start, sizeof start);
    std::memcpy(Object_Previous_Position[ship], start, sizeof start);
  }
  // As the mission start has it: the kinds without a ship of their own to
  // fly by these rules play as battles.
  u32 kind = current_mission_type();
  GamLogic = kind == 3 || kind == 7 || kind >= 8 ? 0 : static_cast<i32>(kind);
}

void reset_camera_ring() {
  bool chase = Current_View == 7 || Current_View == 8;
  Camera_Ring_Length = chase ? (GamLogic != 8 ? 4 : 7) : 23;
  Camera_Ring_Read = 0;
  Camera_Ring_Write = 0;
}

void advance_camera_ring() {
  i32 length = std::clamp(Camera_Ring_Length, 1, CAMERA_RING_SIZE);
  i32 write = ring_slot(Camera_Ring_Write) + 1;
  if (write > length - 1) write = 0;
  Camera_Ring_Write = write;
  if (write == Camera_Ring_Read) {
    i32 read = Camera_Ring_Read + 1;
    Camera_Ring_Read = read > length - 1 ? 0 : read;
  }
}

void record_own_camera_matrix() {
  i32 ship = Player_Object < static_cast<u32>(MAX_OBJECTS) ? static_cast<i32>(Player_Object) : 0;
  i32 slot = ring_slot(Camera_Ring_Write);
  std::memcpy(Camera_Steer_Ring[slot], Object_Steer_Matrix[ship], sizeof Camera_Steer_Ring[slot]);
  std::memcpy(Camera_Matrix_Ring[slot], Object_Matrix[ship], sizeof Camera_Matrix_Ring[slot]);
  advance_camera_ring();
}

void record_target_camera_matrix() {
  i32 ship = Player_Object < static_cast<u32>(MAX_OBJECTS) ? static_cast<i32>(Player_Object) : 0;
  i32 target = Object_Target[ship] >= 0 && Object_Target[ship] < MAX_OBJECTS ? Object_Target[ship] : 0;
  i32 slot = ring_slot(Camera_Ring_Write);
  std::memcpy(Camera_Matrix_Ring[slot], Object_Matrix[target], sizeof Camera_Matrix_Ring[slot]);
  advance_camera_ring();
}
