// The twelve 2D drawing slots through which all 2D drawing goes, and the
// three rendering-library settings (0 software, 1 the 3D device).
#pragma once
#include "core/types.h"

struct Image;
struct Polygon_Frame;

typedef void (*Print_String_Fn)(const char *text);                 // slot 0
typedef void (*Draw_Char_Fn)(i32 c);                               // slot 1
typedef void (*Set_Cursor_Fn)(i32 row, i32 column);                // slot 2
typedef void (*Set_Cursor_Pixel_Fn)(i32 x, i32 y);                 // slot 3
typedef u16 (*Get_Pixel_Fn)(i32 x, i32 y);                         // slot 4
typedef void (*Put_Pixel_Fn)(u16 color, i32 x, i32 y);             // slot 5
typedef void (*Line_Fn)(u16 color, i32 x1, i32 y1, i32 x2, i32 y2);  // slot 6
typedef void (*Dotted_Line_Fn)(i32 x1, i32 y1, i32 x2, i32 y2);    // slot 7
typedef void (*Clear_Output_Fn)();                                 // slot 8
typedef void (*Fill_Rectangle_Fn)(i32 y, i32 x, i32 height, i32 width, u16 border);  // slot 9
typedef void (*Polygon_Fn)(Polygon_Frame *frame);                  // slot 10
typedef void (*Image_Fn)(i32 x, i32 y, const Image *image, u32 flags, i32 unused);  // slot 11

// The slots, in slot order. Written only by set_text_mode (slot 1),
// set_font (slots 2 and 3), set_rendering_library (slots 5, 6 and 10) and,
// for the length of one scene, the device's face pass (5, 6 and 10).
struct Graphic_Function_Table {
  Print_String_Fn Print_String;        // 0
  Draw_Char_Fn Draw_Char;              // 1
  Set_Cursor_Fn Set_Cursor;            // 2
  Set_Cursor_Pixel_Fn Set_Cursor_Pixel;  // 3
  Get_Pixel_Fn Get_Pixel;              // 4
  Put_Pixel_Fn Put_Pixel;              // 5
  Line_Fn Line;                        // 6
  Dotted_Line_Fn Dotted_Line;          // 7
  Clear_Output_Fn Clear_Output;        // 8
  Fill_Rectangle_Fn Fill_Rectangle;    // 9
  Polygon_Fn Polygon;                  // 10
  Image_Fn Draw_Image;                 // 11
};
extern Graphic_Function_Table Graphic_Function;

// The display and detail settings in force, copied from the pilot record.
enum { NOF_CURRENT_SETTINGS = 13 };
extern u32 Current_Settings[NOF_CURRENT_SETTINGS];
// Library numbers, 0 software, 1 the 3D device: the one installed in slots
// 5, 6 and 10, the one the screen gets as output, the one that draws faces.
inline constexpr u32 &Screen_Rendering_Library = Current_Settings[0];
inline constexpr u32 &Face_Rendering_Library = Current_Settings[2];
inline constexpr u32 &Current_Rendering_Library = Current_Settings[3];
extern i32 Direct3D_Available;

void set_rendering_library(i32 library);
void choose_screen_rendering_library(i32 library);
void set_3d_rendering_library(i32 library);
void reset_rendering_libraries();
