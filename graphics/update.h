// The screen update with its overlays (help-text box, mouse pointer, text
// caret), the field of view and full-screen picture helpers.
#pragma once
#include "core/types.h"

extern i32 Current_Page;

extern u32 Caret_On[2];
extern i32 Caret_Style;
extern i32 Caret_X[2];
extern i32 Caret_Y[2];
extern u16 Caret_Saved_Pixels[2][256];
extern i32 Caret_Phase;
extern u32 Caret_Phase_Time;

extern i32 Mouse_Img;
extern i32 Pointer_Hotspot_Mode;
extern u8 Pointer_Visible[2];
extern i32 Pointer_X[2];
extern i32 Pointer_Y[2];
extern u16 Pointer_Saved_Pixels[2][1024];
extern i32 Arrow_Image;

enum { TOOLTIP_PIXELS = 5120, TOOLTIP_TEXT_SIZE = 256 };
extern u32 Tooltip_Visible[2];
extern i32 Tooltip_Font[2];
extern i32 Tooltip_Text_Mode;
extern i32 Tooltip_X1[2], Tooltip_Y1[2], Tooltip_X2[2], Tooltip_Y2[2];
extern char Tooltip_Text[TOOLTIP_TEXT_SIZE];
extern u16 Tooltip_Saved_Pixels[2][TOOLTIP_PIXELS];

extern i32 Field_Of_View;
extern i32 Saved_Field_Of_View;
extern i32 Projection_Scale;
extern i32 Projection_Scale_9;

void update_screen();

void set_text_caret(i32 v);
i32 text_caret_is_on();
void place_text_caret_at_pixel(i32 x, i32 y);
void place_text_caret(i32 row, i32 column);
void move_text_caret(i32 row, i32 column);
void draw_text_caret();
void restore_under_caret();

void set_mouse_image(i32 image, i32 hotspot_mode);
void show_mouse_pointer(i32 flag);
void load_default_mouse_pointer();
void draw_mouse_pointer();
void restore_under_mouse_pointer();

void set_tooltip(i32 x, i32 y, const char *text);
void show_tooltip(i32 flag);
void draw_tooltip();
void restore_under_tooltip();

void set_field_of_view(i32 f);
void save_field_of_view();
void restore_field_of_view();

void show_background_image(const char *name);
void show_image_at(const char *name, i32 x, i32 y);
// Reads a BMP picture into a buffer of buffer_pixels pixels (a larger
// picture is refused); 0 when read, -1 after the reader's message.
i32 read_bmp_file_into(const char *name, u16 *buffer, i64 buffer_pixels);
void copy_output_to_screen_buffer();
void sync_display_pages();
void start_game_display_hook();
