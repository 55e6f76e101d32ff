// Image and face pixel layouts: conversion between 5-bit component layouts,
// the two alpha encodings and recolouring.
#pragma once
#include "core/types.h"

void convert_image_pixel_format(i32 first, i32 last, i32 red_shift, i32 green_shift, i32 blue_shift);
void convert_face_pixel_format(i32 first, i32 last, i32 red_shift, i32 green_shift, i32 blue_shift);
void convert_image_alpha_format(i32 first, i32 last);
