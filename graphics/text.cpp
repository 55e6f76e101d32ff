// Fonts and text: glyph tables, text state, character routines and prints.
#include "graphics/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/format.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/video.h"

// Draws bitmap-font text into a 16-bit output buffer and keeps a cursor that is both a grid cell
// and a byte address. Glyph data is loaded into fixed storage, and selecting a font points the
// shared text state at that storage and recomputes the grid. Prints place the cursor, then pass
// each character through the Graphic_Function table to the routine of the current text mode, which
// draws one cell and advances the cursor. Glyphs must be loaded before they show, and a font must
// be selected before a text mode, because selecting a font resets the mode.
static u8 Font_Storage_1[FONT_GLYPHS * 7];
static u8 Font_Storage_2[FONT_GLYPHS * 8];
static u8 Font_Storage_3[FONT_GLYPHS * 10];
static u8 Font_Storage_4[FONT_GLYPHS * 12];
static u8 Font_Storage_5[FONT_GLYPHS * 24];
static u8 Font_Storage_6[FONT_GLYPHS * 28];
static u8 Font_Storage_7[FONT_GLYPHS * 32];

// Font numbers are 1-based, so font n is entry n - 1. Each storage array must hold FONT_GLYPHS
// times row bytes times height: 10x12 takes 2 * 12 = 24 bytes a glyph.
Font_Info Font_Table[NOF_FONTS] = {
  {5, 7, 1, "font57.fon", 1120, Font_Storage_1},
  {8, 8, 1, "fnt8d.fon", 1792, Font_Storage_2},
  {8, 10, 1, "font810.fon", 1600, Font_Storage_3},
  {8, 12, 1, "font812.fon", 1920, Font_Storage_4},
  {10, 12, 2, "font1012.fon", 3840, Font_Storage_5},
  {10, 14, 2, "font1014.fon", 4480, Font_Storage_6},
  {16, 16, 2, "font1616.fon", 5120, Font_Storage_7},
};

Text_State_Block Text_State = {0, 0, nullptr, 0, 0, 24, 39, 1};
// The start values match the 8x8 font's storage, but Current_Font stays 0 until set_font runs.
i32 Char_Width = 8;
i32 Char_Height = 8;
i32 Current_Font = 0;
i32 Text_Mode = 0;
u8 *Font_Data = Font_Storage_2;

enum { TEXT_BUFFER_SIZE = 256 };

// The upper bound itself is let through, so Row_Offset needs an entry at index MAX_OUTPUT_ROWS.
static i32 row_offset_index(i64 row) {
  if (row < 0) return 0;
  if (row > MAX_OUTPUT_ROWS) return MAX_OUTPUT_ROWS;
  return (i32)row;
}

// Without an output buffer there is no address to point at (and pointer
// arithmetic on null is undefined).
static u8 *cell_address(u32 row, u32 column) {
  if (!Graphic_Buffer) return nullptr;
  // The product is widened to 64 bits so that a large row is clamped instead of overflowing. In
  // 8x8, row 3 and column 5 give Row_Offset[24] plus 80 bytes, at two bytes a pixel.
  return Graphic_Buffer + Row_Offset[row_offset_index((i64)row * Char_Height)] +
         (i64)column * Char_Width * 2;
}

// The limits are last valid indices, not counts: 640 pixels at width 8 give 79. Must run again
// whenever the font or the output size changes, since cursor checks and wrapping rely on them.
void update_text_grid() {
  if (Char_Width < 1 || Char_Height < 1) return;
  i32 columns = Graphic_Width / Char_Width - 1;
  i32 rows = Graphic_Height / Char_Height - 1;
  Max_Text_Column = columns < 0 ? 0 : (u32)columns;
  Max_Text_Row = rows < 0 ? 0 : (u32)rows;
}

// ---------------------------------------------------------------- fonts

i32 load_font(i32 n) {
  // Returns 1 on success and 0 on a bad number or failed read. It fills storage only; set_font
  // selects the font.
  if (n < 1 || n > NOF_FONTS) return 0;
  Font_Info *font = &Font_Table[n - 1];
  size_t glyph_bytes = (size_t)font->Row_Bytes * font->Height;
  size_t table_bytes = glyph_bytes * FONT_GLYPHS;
  memset(font->Data, 0, table_bytes);
  FILE *file = open_data_file(font->File_Name, "rb");
  if (!file) {
    report_load_error(font->File_Name);
    return 0;
  }
  // Glyphs below FONT_FIRST_FILE_GLYPH are not in the file and stay blank. The read is capped to
  // what remains, so it cannot run past the storage.
  size_t room = table_bytes - glyph_bytes * FONT_FIRST_FILE_GLYPH;
  size_t wanted = (size_t)font->File_Size < room ? (size_t)font->File_Size : room;
  size_t got = fread(font->Data + glyph_bytes * FONT_FIRST_FILE_GLYPH, 1, wanted, file);
  fclose(file);
  if (got != wanted) {
    // A cut file would show glyphs of the wrong codes; keep the font blank.
    memset(font->Data, 0, table_bytes);
    report_damaged_file(font->File_Name, "it is cut short");
    return 0;
  }
  return 1;
}

void load_font_5x7() { load_font(1); }
void load_font_8x8() { load_font(2); }
void load_font_8x10() { load_font(3); }
void load_font_8x12() { load_font(4); }
void load_font_10x12() { load_font(5); }
void load_font_10x14() { load_font(6); }
void load_font_16x16() { load_font(7); }

// An unknown number falls back to font 2, the 8x8 one.
void set_font(i32 n) {
  if (n < 1 || n > NOF_FONTS) n = 2;
  const Font_Info *font = &Font_Table[n - 1];
  Font_Data = font->Data;
  Char_Width = font->Width;
  Char_Height = font->Height;
  Current_Font = n;
  Graphic_Function.Set_Cursor = set_text_cursor;
  Graphic_Function.Set_Cursor_Pixel = set_text_cursor_pixel;
  // Resets any earlier mode, so callers wanting another mode set it after the font.
  set_text_mode(0);
  Font_Row_Bytes = (u32)((Char_Width - 1) / 8 + 1);
  // The grid comes before the cursor, which is checked against the new limits.
  update_text_grid();
  set_text_cursor(0, 0);
}

// Modes outside 0 to 3 become 0. Mode 1 draws exactly like mode 0 and differs only in the recorded
// Text_Mode.
void set_text_mode(i32 m) {
  if (m < 0 || m > 3) m = 0;
  static const Draw_Char_Fn routine[4] = {draw_char, draw_char_mode1, draw_char_additive,
                                          draw_char_transparent};
  Graphic_Function.Draw_Char = routine[m];
  Text_Mode = m;
}

void set_font_solid(i32 n) { set_font(n); set_text_mode(0); }
void set_font_mode1(i32 n) { set_font(n); set_text_mode(1); }
void set_font_additive(i32 n) { set_font(n); set_text_mode(2); }
void set_font_transparent(i32 n) { set_font(n); set_text_mode(3); }

static i32 wide_video_mode() { return Video_Mode_No == 1 || Video_Mode_No == 2; }

void set_normal_font() { set_font(wide_video_mode() ? 6 : 1); }
void set_large_font() { set_font(wide_video_mode() ? 7 : 2); }
void set_large_font_mode1() { set_large_font(); set_text_mode(1); }
void set_large_font_additive() { set_large_font(); set_text_mode(2); }
void set_large_font_transparent() { set_large_font(); set_text_mode(3); }

void set_foreground_color(u16 c) { Foreground_Color = c; }
void set_background_color(u16 c) { Background_Color = c; }
// The palette entry is read at the call, so a later palette change shows only after calling this
// again.
void set_default_colors() { Foreground_Color = Palette_Pixel[14]; Background_Color = 0; }
void set_inverse_default_colors() { Foreground_Color = 0; Background_Color = Palette_Pixel[14]; }

// ---------------------------------------------------------------- cursor

void set_text_cursor(i32 row, i32 column) {
  // Only the low 16 bits count: -1 becomes 65535, which is past the limit on ordinary grids and so
  // becomes 0. Row and column fall back separately.
  u32 r = (u16)row;
  u32 c = (u16)column;
  if (r > Max_Text_Row) r = 0;
  if (c > Max_Text_Column) c = 0;
  Text_Row = r;
  Text_Column = c;
  Text_Cursor_Address = cell_address(r, c);
}

void set_text_cursor_pixel(i32 x, i32 y) {
  // On an output smaller than a cell the limits wrap; the row table is only
  // indexed inside the output, and draw_char refuses the cell.
  if ((u32)y > (u32)(Graphic_Height - Char_Height) || (u32)y >= (u32)Graphic_Height) y = 0;
  if ((u32)x > (u32)(Graphic_Width - Char_Width) || (u32)x >= (u32)Graphic_Width) x = 0;
  Text_Cursor_Address = Graphic_Buffer ? Graphic_Buffer + Row_Offset[row_offset_index(y)] + (i64)x * 2 : nullptr;
  // Rounds up to the next grid line so that a wrap lands below the text: with height 8, y = 10
  // gives row 2, and the following row starts at pixel 24, clear of pixels 10 to 17.
  u32 r = Char_Height > 0 ? (u32)((y + Char_Height - 1) / Char_Height) : 0;
  u32 c = Char_Width > 0 ? (u32)((x + Char_Width - 1) / Char_Width) : 0;
  Text_Row = r > Max_Text_Row ? 0 : r;
  Text_Column = c > Max_Text_Column ? 0 : c;
}

// Wraps to the next row after the last column and from the last row to the top; nothing scrolls.
// Without an address the row and column still advance.
void advance_text_cursor() {
  if (Text_Cursor_Address) Text_Cursor_Address += 2 * Char_Width;
  Text_Column++;
  if (Text_Column > Max_Text_Column) {
    Text_Row++;
    Text_Column = 0;
    if (Text_Row > Max_Text_Row) {
      Text_Row = 0;
      Text_Cursor_Address = Graphic_Buffer;
    } else {
      Text_Cursor_Address = cell_address(Text_Row, 0);
    }
  }
}

// 1 when the cell at the cursor lies wholly inside the output.
static i32 cursor_cell_fits() {
  if (!Graphic_Buffer || !Text_Cursor_Address || Graphic_Line_Offset <= 0) return 0;
  // The position is recovered from the address because a pixel cursor need not lie on the grid.
  // With 1280 bytes a line, offset 2580 is y = 2, x = 10.
  i64 offset = Text_Cursor_Address - Graphic_Buffer;
  if (offset < 0 || (offset & 1)) return 0;
  i64 y = offset / Graphic_Line_Offset;
  i64 x = (offset % Graphic_Line_Offset) / 2;
  return x + Char_Width <= Graphic_Width && y + Char_Height <= Graphic_Height;
}

// Left-aligns the row in 16 bits, so the leftmost pixel is bit 15 for one-byte and two-byte fonts
// alike.
static inline u32 glyph_row_bits(const u8 *row) {
  u32 bits = (u32)row[0] << 8;
  if (Font_Row_Bytes > 1) bits |= row[1];
  return bits;
}

static inline u16 add_pixel(u16 f, u16 d) {
  u16 out = d;
  const i32 shift[3] = {Red_Shift, Green_Shift, Blue_Shift};
  for (i32 k = 0; k < 3; k++) {
    u32 fc = (f >> shift[k]) & 31;
    u32 dc = (d >> shift[k]) & 31;
    // Scales the sum slightly before capping it: 10 + 10 gives 19, and 31 + 31 gives 60, capped to
    // 31. Bits outside the three fields keep the destination's value.
    u32 s = (fc + dc) * 31 / 32;
    if (s > 31) s = 31;
    out = (u16)((out & ~(31u << shift[k])) | (s << shift[k]));
  }
  return out;
}

// mode 0 solid, 2 additive, 3 transparent.
static void draw_glyph(i32 c, i32 mode) {
  // A cell that does not fit is skipped whole, yet the cursor still advances, so later characters
  // keep their places.
  if (cursor_cell_fits() && Font_Data) {
    const u8 *glyph = Font_Data + (size_t)(c & 255) * Font_Row_Bytes * Char_Height;
    u8 *line = Text_Cursor_Address;
    for (i32 row = 0; row < Char_Height; row++) {
      u32 bits = glyph_row_bits(glyph + (size_t)row * Font_Row_Bytes);
      u16 *pixel = (u16 *)line;
      for (i32 i = 0; i < Char_Width; i++, pixel++) {
        if (bits & (0x8000u >> i)) {
          *pixel = mode == 2 ? add_pixel(Foreground_Color, *pixel) : Foreground_Color;
        } else if (mode == 0) {
          *pixel = Background_Color;
        }
      }
      line += Graphic_Line_Offset;
    }
  }
  advance_text_cursor();
}

void draw_char(i32 c) { draw_glyph(c, 0); }
void draw_char_mode1(i32 c) { draw_glyph(c, 0); }
void draw_char_additive(i32 c) { draw_glyph(c, 2); }
void draw_char_transparent(i32 c) { draw_glyph(c, 3); }

void print_string(const char *text) {
  if (!text) return;
  // Read as unsigned so codes above 127 stay positive. Only 13 is treated as control; a line feed
  // is drawn as a glyph.
  for (const u8 *p = (const u8 *)text; *p; p++) {
    if (*p == 13) {
      // Back to the start of the current row.
      Text_Column = 0;
      Text_Cursor_Address = cell_address(Text_Row, 0);
    } else {
      Graphic_Function.Draw_Char(*p);
    }
  }
}

// ---------------------------------------------------------------- prints

static void update_after_print() {
  // With any other value the caller has to update the screen itself.
  if (Update_After_Print == 1) update_screen();
}

void print_at_pixel(i32 x, i32 y, const char *format, ...) {
  if (On_Timer_Thread) return;
  char text[TEXT_BUFFER_SIZE];
  FORMAT_ARGS_INTO(text, format);
  Graphic_Function.Set_Cursor_Pixel(x, y);
  Graphic_Function.Print_String(text);
  update_after_print();
}

void print_at_cell(i32 row, i32 column, const char *format, ...) {
  if (On_Timer_Thread) return;
  char text[TEXT_BUFFER_SIZE];
  FORMAT_ARGS_INTO(text, format);
  Graphic_Function.Set_Cursor(row, column);
  Graphic_Function.Print_String(text);
  update_after_print();
}

void print_at_cursor(const char *format, ...) {
  if (On_Timer_Thread) return;
  char text[TEXT_BUFFER_SIZE];
  FORMAT_ARGS_INTO(text, format);
  Graphic_Function.Print_String(text);
  update_after_print();
}

void print_in_window(i32 x, i32 y, const char *format, ...) {
  if (On_Timer_Thread) return;
  char text[TEXT_BUFFER_SIZE];
  FORMAT_ARGS_INTO(text, format);
  i64 left = Selected_Window.Left, right = Selected_Window.Right;
  i64 top = Selected_Window.Top, bottom = Selected_Window.Bottom;
  i64 length = (i64)strlen(text);
  if (Char_Width < 1) {
    text[0] = 0;
  } else if ((i64)x + length * Char_Width > right) {
    i64 count = (right - x) / Char_Width;
    // Cuts the text to the whole cells left before the right edge: x = 150 and right = 200 at
    // width 8 keep 6 characters. The 255 bound keeps the index inside the buffer.
    if (count >= 0 && count <= 255 && count < length) text[count] = 0;
  }
  // The first cell must lie strictly inside the window, otherwise nothing is drawn.
  if (x > left && (i64)x + Char_Width < right && y > top && (i64)y + Char_Height < bottom) {
    Graphic_Function.Set_Cursor_Pixel(x, y);
    Graphic_Function.Print_String(text);
  }
  update_after_print();
}

void print_text_at_pixel(i32 x, i32 y, const char *text) {
  Graphic_Function.Set_Cursor_Pixel(x, y);
  Graphic_Function.Print_String(text);
  update_after_print();
}

void print_text_at_cell(i32 row, i32 column, const char *text) {
  Graphic_Function.Set_Cursor(row, column);
  Graphic_Function.Print_String(text);
  update_after_print();
}

void print_text_at_row(i32 row, const char *text) { print_text_at_cell(row, 0, text); }

void print_text(const char *text) {
  Graphic_Function.Print_String(text);
  update_after_print();
}

// Goes straight to Draw_Char, so code 13 draws a glyph here instead of returning to the row start.
void print_char_at_cell(i32 row, i32 column, i32 c) {
  Graphic_Function.Set_Cursor(row, column);
  Graphic_Function.Draw_Char(c);
  update_after_print();
}

void print_char(i32 c) {
  Graphic_Function.Draw_Char(c);
  update_after_print();
}

static u32 text_length(const char *text) { return text ? (u32)strlen(text) : 0; }

// Differences are unsigned: a text longer than the row gives a huge column
// that the cursor routine turns into 0.
void print_centered_at_row(i32 row, const char *text) {
  // With a last column of 79, ten characters start at column 34.
  u32 column = (Max_Text_Column - text_length(text)) / 2;
  print_text_at_cell(row, (i32)column, text);
}

void print_right_aligned_at_row(i32 row, const char *text) {
  // Ten characters on that grid fill columns 69 to 78; the free last column keeps the cursor from
  // wrapping.
  u32 column = Max_Text_Column - text_length(text);
  print_text_at_cell(row, (i32)column, text);
}

// Text wider than the output wraps to a huge x, which set_text_cursor_pixel turns into 0.
static i32 centred_x(const char *text) {
  return (i32)(((u32)Graphic_Width - text_length(text) * (u32)Char_Width) / 2);
}

static i32 centred_y() { return (Graphic_Height - Char_Height) / 2; }

void print_centered_at_y(i32 y, const char *text) { print_text_at_pixel(centred_x(text), y, text); }
void print_centered(const char *text) { print_text_at_pixel(centred_x(text), centred_y(), text); }
void print_vertically_centered(i32 x, const char *text) { print_text_at_pixel(x, centred_y(), text); }

// Erases only in modes 0 and 1, since the others leave pixels under clear glyph bits alone.
// Filling the last column leaves the cursor on the next row, or at the top after the last one.
void clear_text_row(i32 row) {
  Graphic_Function.Set_Cursor(row, 0);
  for (u32 column = 0; column <= Max_Text_Column; column++) Graphic_Function.Draw_Char(' ');
}

void clear_screen() {
  Graphic_Function.Clear_Output();
  Graphic_Function.Set_Cursor(0, 0);
}

// The format pads an empty string to 30 spaces, covering columns 0 to 29.
void blank_last_row() { print_at_cell((i32)Max_Text_Row, 0, "%30s", ""); }

void print_last_row(const char *format, ...) {
  if (On_Timer_Thread) return;
  char text[TEXT_BUFFER_SIZE];
  FORMAT_ARGS_INTO(text, format);
  blank_last_row();
  print_text_at_cell((i32)Max_Text_Row, 0, text);
  // Updates regardless of Update_After_Print, so the message shows at once.
  update_screen();
}

void clear_last_row() {
  print_text_at_cell((i32)Max_Text_Row, 0, "                             ");
  update_screen();
}
