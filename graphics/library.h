// The graphic library: start-up, the current graphic output and its derived
// limits, the stacks that save outputs, colours, fonts and the update flag,
// the screen buffering mode, the library's own message table and the sizes
// scaled to the output width.
#pragma once
#include "core/types.h"

// One drawing surface. In memory the address is a real pointer; the record
// is never written to a file.
struct Graphic_Output {
  u8 *Address;        // pixel (0, 0)
  i32 Width;          // pixels
  i32 Height;         // pixels
  i32 Line_Offset;    // bytes from one row to the next
  i32 Buffer_Is_Video;  // 1: the screen
};

// Tallest output the row table describes (the largest image the BMP reader
// accepts); taller outputs are refused.
enum { MAX_OUTPUT_ROWS = 2048 };

// The live output.
extern u8 *Graphic_Buffer;
extern i32 Graphic_Width;
extern i32 Graphic_Height;
extern i32 Graphic_Line_Offset;
extern i32 Graphic_Buffer_Is_Video;
extern i32 Graphic_Max_X;
extern i32 Graphic_Max_Y;
extern i32 Graphic_Center_X;
extern i32 Graphic_Center_Y;
extern u32 Row_Offset[MAX_OUTPUT_ROWS + 1];

enum { GRAPHIC_STACK_DEPTH = 20 };
extern Graphic_Output Graphic_Output_Stack[GRAPHIC_STACK_DEPTH];
extern i32 Nof_Saved_Graphic_Output;

struct Color_Stack_Record {
  u16 Foreground[GRAPHIC_STACK_DEPTH];
  u16 Background[GRAPHIC_STACK_DEPTH];
  i32 Depth;   // 0..20
};
struct Font_Stack_Record {
  i32 Font[GRAPHIC_STACK_DEPTH];
  i32 Mode[GRAPHIC_STACK_DEPTH];
  i32 Depth;   // 0..20
};
extern Color_Stack_Record Color_Stack;
extern Font_Stack_Record Font_Stack;

extern i32 Update_After_Print;
extern i32 Update_Stack[GRAPHIC_STACK_DEPTH];
extern i32 Nof_Saved_Update;

extern i32 Library_Ready;
// The pilot's display flag, put here when the options are applied.
extern u32 Library_Display_Flag;
extern i32 Screen_Buffering_Mode;
extern i32 Saved_Screen_Buffering_Mode;

// Library messages: 75 texts read from "lib<language>.BIN".
enum { NOF_LIBRARY_MESSAGES = 75, LIBRARY_MESSAGE_TEXT_SIZE = 3000 };
extern char *Library_Message[NOF_LIBRARY_MESSAGES];
extern char Library_Message_Text[LIBRARY_MESSAGE_TEXT_SIZE];
extern char Yes_Letter;
extern char No_Letter;
// The text of library message n; "" for a number outside the table. The
// loader replaces a text whose conversions do not fit the values its number
// is shown with (see library.cpp) by a built-in one.
const char *library_message(i32 n);
// 1 when every conversion of text is one of values ("L" %ld, "S" %s, "C" %c)
// in order, using at most all of them; "%%" is plain text.
i32 message_conversions_fit(const char *text, const char *values);

extern i32 Size_Threshold_4;
extern i32 Size_Threshold_100;
extern i32 Min_Object_Screen_Size;
extern i32 Size_Threshold_32;
// The face pass's name for it: image faces from this size on count against
// the large-face budget.
inline constexpr i32 &Large_Face_Min_Size = Size_Threshold_32;
extern i32 Size_Threshold_320;

i32 init_library();
void load_library_messages();
void init_text();

void get_graphic_output(Graphic_Output *record);
void push_graphic_output();
void pop_graphic_output();
void set_saved_graphic_output(const Graphic_Output *record);
void set_graphic_output(u8 *address, i32 width, i32 height, i32 line_offset);
void set_graphic_output_to_screen();
void set_graphic_output_to_image(i32 image_no);
void set_graphic_output_size(i32 width, i32 height, i32 line_offset);
void set_graphic_address(u8 *address);
void build_row_offsets(i32 line_offset);

void push_colors();
void pop_colors();
void push_font();
void pop_font();
void push_text_state();
void pop_text_state();
void set_auto_update(i32 flag);
void push_auto_update();
void pop_auto_update();

void set_screen_buffering(i32 mode);
void save_screen_buffering();
void restore_screen_buffering();
void scale_sizes_to_width();
