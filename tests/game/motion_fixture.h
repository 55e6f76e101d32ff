// Motion and flight tests: trigonometric tables from the functions
// themselves, an empty world from the world builder, no scripted random
// values left over, and angle helpers computed in floating point.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/angles.h"
#include "support/random_script.h"
#include "support/trig_tables.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/slots.h"

namespace motion_test {

constexpr i32 ONE = 1 << 30;

// The angle of (x, y) in 16,384 units a turn, 0..16383, as angle_of_vector
// defines it: 0 along +y, a quarter turn along +x.
inline i32 reference_angle(double x, double y) {
  double a = std::atan2(x, y) * 16384 / (2 * M_PI);
  i32 r = (i32)std::lround(a);
  return ((r % 16384) + 16384) % 16384;
}
// Yaw and pitch of a direction: yaw 0 along +z, pitch from -y against the
// game's 2D distance (the larger component plus half the smaller).
inline i32 reference_yaw(double dx, double, double dz) { return reference_angle(-dx, dz); }
inline i32 reference_pitch(double dx, double dy, double dz) {
  double a = std::fabs(dx), b = std::fabs(dz);
  return reference_angle(-dy, a > b ? a + b / 2 : b + a / 2);
}

// Angles a and b differ by at most tolerance, across the wrap.
inline ::testing::AssertionResult near_angle(i32 a, i32 b, i32 tolerance) {
  i32 d = std::abs(((a - b) % 16384 + 16384 + 8192) % 16384 - 8192);
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d;
}

class MotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    build_real_trig_tables();
    wb_reset_world();
    build_identity_matrix();
    clear_random_script();
  }
  void TearDown() override { clear_random_script(); }
  // An object with identity matrices at a position.
  i32 add_ship(i32 x = 0, i32 y = 0, i32 z = 0) {
    i32 o = wb_add_object(0, 0);
    Write_Position[o][0] = Object_Previous_Position[o][0] = x;
    Write_Position[o][1] = Object_Previous_Position[o][1] = y;
    Write_Position[o][2] = Object_Previous_Position[o][2] = z;
    for (i32 k = 0; k < 9; k++) Object_Matrix[o][k] = Object_Steer_Matrix[o][k] = Identity_Matrix[k];
    return o;
  }
  // A ship of a fleet's unit class: cruise max_speed, turbo steps at 2, 3,
  // 4 and 5 times it, acceleration 50, braking 100, energy 1000 of 1000.
  i32 add_unit(i32 max_speed = 1000) {
    i32 o = add_ship();
    Object_Class[o] = 6;
    Object_Max_Speed[o] = max_speed;
    for (i32 k = 0; k < 4; k++) Object_Speed_Step[o][k] = 2 * max_speed + k * max_speed;
    Object_Acceleration[o] = 50;
    Object_Acceleration_Limit[o] = 100;
    Object_Max_Energy[o] = Object_Energy[o] = 1000;
    return o;
  }
};

}  // namespace motion_test
