// Angles (16,384 units a turn), the trigonometric tables, 3 x 3 rotation
// matrices in 2.30 and random numbers in a range.
#pragma once
#include "core/types.h"

constexpr i32 ANGLE_TURN = 16384;
constexpr i32 ANGLE_HALF_TURN = 8192;
constexpr i32 ANGLE_QUARTER_TURN = 4096;
constexpr i32 COS_FILE_ENTRIES = 4096;   // "cos6.bin": the first quadrant
constexpr i32 ATAN_ENTRIES = 2049;       // "atan6.bin"

extern i32 Cos_Table[ANGLE_TURN];        // cosine of every angle unit in 2.30
extern i32 Sin_Table[ANGLE_TURN];
extern i16 Atan_Table[ATAN_ENTRIES];     // angle whose tangent is k / 2048
extern i32 Target_Distance;              // the last distance_to_target
// The 12 words dump_matrix shows, as three rows of four.
extern i32 Trace_Matrix[12];

// Reads both table files and mirrors the quadrants. A missing or damaged
// file shows its status message and ends the start-up with
// EXIT_NO_TRIG_TABLES (set_startup_failure and Quit_Flag), which is also
// returned; 0 when the tables are loaded.
i32 load_trig_tables();
// The reading alone: 0, or -1 after the message.
i32 read_trig_tables();
// Fills the tables from a first quadrant of 4,096 cosines and the 2,049
// arctangents, as read from the files.
void build_trig_tables(const i32 *first_quadrant, const i16 *atan);

i32 add_angles(i32 a, i32 b);
i32 angle_difference(i32 a, i32 b);
i32 fold_angle_difference(i32 a, i32 b);
void degrees_to_angle(i32 *degrees);
f32 angle_to_degrees(i32 a);
f32 angle_to_signed_degrees(i32 a);
i32 approx_distance_2d(i32 x, i32 y);
i32 distance_to_target(i32 object);
i32 angle_of_vector(i32 x, i32 y);

void negate_matrix(i32 *m);
void transpose_matrix(i32 *m);
void rotate_matrix(i32 *m, i32 pitch, i32 yaw, i32 roll);
void build_rotation_matrix(i32 *m, i32 pitch, i32 yaw, i32 roll);

// random_between may be replaced by a test program that scripts the values
// (tests/support/random_script.h); random_between_generator is always the
// generator's own.
i32 random_between(i32 min, i32 max);
i32 random_between_generator(i32 min, i32 max);
i32 random_sign(i32 v);
i32 sign_of(i32 v);

void normalize_vector(f32 *result, f32 x, f32 y, f32 z);
i32 window_offset_x(i32 x);
i32 window_offset_y(i32 y);
void turn_scene_camera(i32 d1, i32 d2, i32 d3);
void dump_matrix();
