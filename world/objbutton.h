// Object images and object buttons: an object of the menu scene placed and
// stretched over a screen rectangle, whose flat front face shows a fresh
// image as large as the face is seen.
#pragma once
#include "core/types.h"

// Image modes below 0; 0..11 make an image with that corner orientation.
enum { OBJECT_IMAGE_PLACE_ONLY = -1, OBJECT_IMAGE_SEE_THROUGH = -2 };

// What the last create_object_image leaves for the dialog field builder.
extern i32 Object_Image_Object_No;
extern i32 Object_Image_Face_No;
extern i32 Object_Image_No;
extern i32 Object_Image_Offset_X;
extern i32 Object_Image_Offset_Y;
// Its first three values, (-1, -1, -1), leave the colours as loaded.
extern i16 Object_View_Parameters[3];

// Margins of the squeezed border for a rectangle of that width or height.
i32 object_image_margin_x(i32 width);
i32 object_image_margin_y(i32 height);
// An object's image face: its first plain face of four corners; -1 if none.
i32 find_object_image_face(i32 object);

// The object is loaded into the menu scene (opened when needed), or with no
// name the scene's last object is used again. The new image's number, or -1
// when none was made (place-only or see-through modes, no image face, no room
// for the image, or an object that could not be loaded).
i32 create_object_image(const char *name, i32 mode, i32 fit, i32 left, i32 top, i32 right, i32 bottom,
                        const i16 *colour);
// The same, and the new image becomes the current graphic output (the
// previous one pushed; the caller pops it).
i32 open_object_image(const char *name, i32 mode, i32 fit, i32 left, i32 top, i32 right, i32 bottom,
                      const i16 *colour);
// An object image with a dialog field over the rectangle: label mode 1
// prints the label into the image, any other mode gives it to the field.
i32 create_object_button(const char *name, i32 mode, i32 fit, i32 left, i32 top, i32 right, i32 bottom, i32 value,
                         const char *label, void (*function)(i32), void (*in_area_function)(i32, i32), i32 stay,
                         i32 label_mode);
void set_object_image_color(i32 object, i32 image, const i16 *colour);
void set_face_coordinates_color(i32 face, const i16 *colour);
