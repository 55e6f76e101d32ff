// Fonts and text: the seven bitmap fonts, the text state (colours, cursor,
// grid), the character routines of slots 0..3 and the print operations.
#pragma once
#include "core/types.h"
#include "graphics/messages.h"   // KV_PRINTF

enum { NOF_FONTS = 7, FONT_GLYPHS = 256, FONT_FIRST_FILE_GLYPH = 32 };

// One font: cell size, bytes per glyph row, the file and its 256-glyph table.
struct Font_Info {
  i32 Width;
  i32 Height;
  i32 Row_Bytes;
  const char *File_Name;
  i32 File_Size;        // bytes; the file holds File_Size / (Row_Bytes * Height) glyphs
  u8 *Data;             // 256 glyphs, glyph c at c * Row_Bytes * Height
};
extern Font_Info Font_Table[NOF_FONTS];   // fonts 1..7 at 0..6

// The text state: one block that every text routine shares; its fields go
// by their own names too.
struct Text_State_Block {
  u16 Background_Color;
  u16 Foreground_Color;
  u8 *Text_Cursor_Address;   // top-left pixel of the next character
  u32 Text_Row;
  u32 Text_Column;
  u32 Max_Text_Row;
  u32 Max_Text_Column;
  u32 Font_Row_Bytes;
};
extern Text_State_Block Text_State;
inline constexpr u16 &Background_Color = Text_State.Background_Color;
inline constexpr u16 &Foreground_Color = Text_State.Foreground_Color;
inline constexpr u8 *&Text_Cursor_Address = Text_State.Text_Cursor_Address;
inline constexpr u32 &Text_Row = Text_State.Text_Row;
inline constexpr u32 &Text_Column = Text_State.Text_Column;
inline constexpr u32 &Max_Text_Row = Text_State.Max_Text_Row;
inline constexpr u32 &Max_Text_Column = Text_State.Max_Text_Column;
inline constexpr u32 &Font_Row_Bytes = Text_State.Font_Row_Bytes;
extern i32 Char_Width;
extern i32 Char_Height;
extern i32 Current_Font;                  // 1..7 (0 before the first set_font)
extern i32 Text_Mode;                     // 0..3
extern u8 *Font_Data;                     // the current glyph table

void update_text_grid();

// Fonts and modes.
void load_font_5x7();
void load_font_8x8();
void load_font_8x10();
void load_font_8x12();
void load_font_10x12();
void load_font_10x14();
void load_font_16x16();
// Loads font n (1..7) from its file; 1 when the whole file was read. A
// missing or short file is reported and leaves the font blank (or partial).
i32 load_font(i32 n);
void set_font(i32 n);
void set_text_mode(i32 m);
void set_font_solid(i32 n);
void set_font_mode1(i32 n);
void set_font_additive(i32 n);
void set_font_transparent(i32 n);
void set_normal_font();
void set_large_font();
void set_large_font_mode1();
void set_large_font_additive();
void set_large_font_transparent();

void set_foreground_color(u16 c);
void set_background_color(u16 c);
void set_default_colors();
void set_inverse_default_colors();

// Cursor and character routines (dispatch slots 0..3).
void set_text_cursor(i32 row, i32 column);
void set_text_cursor_pixel(i32 x, i32 y);
void draw_char(i32 c);
void draw_char_mode1(i32 c);
void draw_char_additive(i32 c);
void draw_char_transparent(i32 c);
void advance_text_cursor();
void print_string(const char *text);

// Print operations; each presents the screen afterwards when
// Update_After_Print is 1. The formatted ones draw nothing on the timer thread.
void print_at_pixel(i32 x, i32 y, const char *format, ...) KV_PRINTF(3, 4);
void print_at_cell(i32 row, i32 column, const char *format, ...) KV_PRINTF(3, 4);
void print_at_cursor(const char *format, ...) KV_PRINTF(1, 2);
void print_in_window(i32 x, i32 y, const char *format, ...) KV_PRINTF(3, 4);
void print_text_at_pixel(i32 x, i32 y, const char *text);
void print_text_at_cell(i32 row, i32 column, const char *text);
void print_text_at_row(i32 row, const char *text);
void print_text(const char *text);
void print_char_at_cell(i32 row, i32 column, i32 c);
void print_char(i32 c);
void print_centered_at_row(i32 row, const char *text);
void print_right_aligned_at_row(i32 row, const char *text);
void print_centered_at_y(i32 y, const char *text);
void print_centered(const char *text);
void print_vertically_centered(i32 x, const char *text);
void clear_text_row(i32 row);
void clear_screen();
void blank_last_row();
void print_last_row(const char *format, ...) KV_PRINTF(1, 2);
void clear_last_row();
