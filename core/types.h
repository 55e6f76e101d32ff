// Fixed-width names used throughout the game code.
#pragma once
#include <cstdint>
#include <cstddef>

typedef int8_t i8;
typedef uint8_t u8;
typedef int16_t i16;
typedef uint16_t u16;
typedef int32_t i32;
typedef uint32_t u32;
typedef int64_t i64;
typedef uint64_t u64;
typedef float f32;
typedef double f64;
// Screen positions in 23.9 fixed point: pixels << 9.
typedef i32 Fixed_23_9;
