// Image and face pixel layouts: conversion between 5-bit component layouts,
// the two alpha encodings and recolouring.
#pragma once
#include "core/types.h"

void convert_image_pixel_format(i32 first, i32 last, i32 red_shift, i32 green_shift, i32 blue_shift);
void convert_face_pixel_format(i32 first, i32 last, i32 red_shift, i32 green_shift, i32 blue_shift);
// Decodes an encoded image (format unused then), or encodes a plain one in
// format 1 (alpha 4-4-4-4) or 2 (alpha 1-5-5-5).
void set_image_alpha_format(i32 n, i32 format);
void convert_image_alpha_format(i32 first, i32 last);
// Every destination pixel = merge_pixel(operation, source pixel, color).
void change_image_color(i32 dst, i32 src, u16 color, i32 operation);
