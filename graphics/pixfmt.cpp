#include "graphics/pixfmt.h"

#include "graphics/messages.h"

void convert_image_pixel_format(i32, i32, i32, i32, i32) { log_placeholder_once("convert_image_pixel_format"); }

void convert_face_pixel_format(i32, i32, i32, i32, i32) { log_placeholder_once("convert_face_pixel_format"); }

void convert_image_alpha_format(i32, i32) { log_placeholder_once("convert_image_alpha_format"); }
