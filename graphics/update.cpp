/*
 * Shows the finished picture with a help-text box, mouse pointer and text caret laid over it, then
 * takes these off again so that callers draw on a picture without overlays. update_screen drives
 * this: a draw routine saves the pixels it is about to cover, present shows the page, and the
 * restore routines put saved pixels back. Most overlay state is held in pairs indexed by
 * Current_Page, because in buffering mode 0 two pages take turns. A saved width and height of 0
 * mean that there is nothing to restore. The rest derives the projection scale and draws picture
 * files.
 */
#include "graphics/update.h"

#include <cstring>

#include "core/bmp.h"
#include "graphics/dispatch.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/mouse.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"

i32 Current_Page = 0;

u32 Caret_On[2];
i32 Caret_Style = 3;
i32 Caret_X[2];
i32 Caret_Y[2];
// 256 pixels hold one 16x16 character cell; draw_text_caret draws nothing for a larger one.
u16 Caret_Saved_Pixels[2][256];
i32 Caret_Phase = 1;
u32 Caret_Phase_Time = 0;
// What draw_text_caret saved on each page, so the restore puts back exactly
// those pixels even when the caret or the font changed in between.
static i32 Caret_Saved_X[2], Caret_Saved_Y[2], Caret_Saved_W[2], Caret_Saved_H[2];

i32 Mouse_Img = 0;
// Which point of the image lies on the mouse position: 0 top left, 1 centre, 2 middle of the right
// edge, 3 middle of the bottom edge.
i32 Pointer_Hotspot_Mode = 0;
u8 Pointer_Visible[2];
i32 Pointer_X[2];
i32 Pointer_Y[2];
u16 Pointer_Saved_Pixels[2][1024];
i32 Arrow_Image = 0;
// Only the size is kept here; the restore reads the position from Pointer_X and Pointer_Y, so
// these must not change between a draw and its restore.
static i32 Pointer_Saved_W[2], Pointer_Saved_H[2];

u32 Tooltip_Visible[2];
i32 Tooltip_Font[2];
i32 Tooltip_Text_Mode = 0;
i32 Tooltip_X1[2], Tooltip_Y1[2], Tooltip_X2[2], Tooltip_Y2[2];
char Tooltip_Text[TOOLTIP_TEXT_SIZE];
u16 Tooltip_Saved_Pixels[2][TOOLTIP_PIXELS];
// A separate copy of the drawn box, since set_tooltip may move Tooltip_X1 and Tooltip_Y1 before
// the old pixels are put back.
static i32 Tooltip_Saved_X1[2], Tooltip_Saved_Y1[2], Tooltip_Saved_W[2], Tooltip_Saved_H[2];

i32 Field_Of_View = 512;
i32 Saved_Field_Of_View = 512;
i32 Projection_Scale = 512;
i32 Projection_Scale_9 = 512 << 9;

static i32 Shown_Page = 0;   // the page just flipped to the front

// ---------------------------------------------------------------- update

static void present() {
  // Only mode 0 changes pages: after page 0 is flipped to the front, Shown_Page is 0 and
  // Current_Page is 1. The other modes stay on the same page.
  switch (Screen_Buffering_Mode) {
    case 0:
      flip_screen_buffer_to_screen();
      Shown_Page = Current_Page;
      Current_Page = (Current_Page + 1) & 1;
      break;
    case 2:
      copy_screen_buffer_to_screen();
      flip_screen_buffer_to_screen();
      break;
    default:
      copy_screen_buffer_to_screen();
      break;
  }
}

void update_screen() {
  if (Screen_Buffering_Mode == 1 || Screen_Buffering_Mode == 2) Current_Page = 0;
  push_graphic_output();
  set_graphic_output_to_screen();
  // The drawing order matters: the pointer saves pixels that may already show the tooltip, and the
  // caret may save parts of both.
  i32 p = Current_Page;
  if (Tooltip_Visible[p]) draw_tooltip();
  if (Pointer_Visible[p]) draw_mouse_pointer();
  if (Caret_On[p]) draw_text_caret();
  present();
  // In mode 0 this is now the other page, which still carries the overlays from its own last turn.
  // In the other modes it is the page just drawn.
  p = Current_Page;
  // Restoring runs in the reverse of the drawing order, otherwise overlapping overlays would leave
  // pieces of each other behind.
  if (Caret_On[p]) restore_under_caret();
  if (Pointer_Visible[p]) restore_under_mouse_pointer();
  if (Tooltip_Visible[p]) restore_under_tooltip();
  // The new page takes over the shown page's settings only after its restores, because its old
  // flags tell whether it still has overlays to remove. Copying first would leave a pointer that
  // was just hidden standing on this page.
  if (Screen_Buffering_Mode == 0) {
    i32 old = Shown_Page;
    Caret_On[p] = Caret_On[old];
    Pointer_Visible[p] = Pointer_Visible[old];
    if (Tooltip_Visible[p] || Tooltip_Visible[p] != Tooltip_Visible[old]) {
      Tooltip_Visible[p] = Tooltip_Visible[old];
      Tooltip_Font[p] = Tooltip_Font[old];
      Tooltip_X1[p] = Tooltip_X1[old];
      Tooltip_Y1[p] = Tooltip_Y1[old];
      Tooltip_X2[p] = Tooltip_X2[old];
      Tooltip_Y2[p] = Tooltip_Y2[old];
    }
  }
  pop_graphic_output();
}

// ---------------------------------------------------------------- caret

void set_text_caret(i32 v) {
  u8 b = (u8)v;
  if (b == 0 || b == 1)
    Caret_On[Current_Page] = b;
  else
    Caret_Style = b;
}

i32 text_caret_is_on() { return Caret_On[Current_Page] == 1; }

// Both pages get the position because update_screen hands over the caret's switch but not its
// place. The text cursor moves along with it.
void place_text_caret_at_pixel(i32 x, i32 y) {
  Graphic_Function.Set_Cursor_Pixel(x, y);
  Caret_X[0] = Caret_X[1] = x;
  Caret_Y[0] = Caret_Y[1] = y;
}

void place_text_caret(i32 row, i32 column) {
  place_text_caret_at_pixel(column * Char_Width, row * Char_Height);
}

void move_text_caret(i32 row, i32 column) { place_text_caret(row, column); }

void draw_text_caret() {
  i32 p = Current_Page;
  Caret_Saved_W[p] = Caret_Saved_H[p] = 0;
  // Keeps the whole cell on the screen: at width 640 with 8-pixel characters, x is at most 631.
  if (Caret_X[p] > Graphic_Width - Char_Width - 1) Caret_X[p] = Graphic_Width - Char_Width - 1;
  if (Caret_Y[p] > Graphic_Height - Char_Height - 1) Caret_Y[p] = Graphic_Height - Char_Height - 1;
  i32 x = Caret_X[p], y = Caret_Y[p], w = Char_Width, h = Char_Height;
  if (w < 1 || h < 1 || w * h > 256) return;
  i32 k = 0;
  // Pixels are saved column by column; restore_under_caret must walk them in the same order.
  for (i32 c = 0; c < w; c++)
    for (i32 r = 0; r < h; r++) Caret_Saved_Pixels[p][k++] = Graphic_Function.Get_Pixel(x + c, y + r);
  Caret_Saved_X[p] = x;
  Caret_Saved_Y[p] = y;
  Caret_Saved_W[p] = w;
  Caret_Saved_H[p] = h;
  u32 now = (u32)Game_Time;
  // The caret blinks by Game_Time: it is drawn until more than 27 ticks have passed, then left out
  // until more than 9 have. The unsigned difference stays right when the counter wraps. A phase
  // change takes effect at the next draw.
  if (Caret_Phase == 1) {
    if (now - Caret_Phase_Time > 27) {
      Caret_Phase = 0;
      Caret_Phase_Time = now;
    }
    // Style 3 fills the whole cell; other styles draw a line along its bottom row.
    if (Caret_Style == 3) {
      for (i32 r = 0; r < h; r++) Graphic_Function.Line(Foreground_Color, x, y + r, x + w - 1, y + r);
    } else {
      Graphic_Function.Line(Foreground_Color, x, y + h - 1, x + w - 1, y + h - 1);
    }
  } else if (now - Caret_Phase_Time > 9) {
    Caret_Phase = 1;
    Caret_Phase_Time = now;
  }
}

void restore_under_caret() {
  i32 p = Current_Page;
  if (Caret_X[p] > Graphic_Width - Char_Width) Caret_X[p] = Graphic_Width - Char_Width;
  if (Caret_Y[p] > Graphic_Height - Char_Height) Caret_Y[p] = Graphic_Height - Char_Height;
  i32 x = Caret_Saved_X[p], y = Caret_Saved_Y[p], w = Caret_Saved_W[p], h = Caret_Saved_H[p];
  i32 k = 0;
  for (i32 c = 0; c < w; c++)
    for (i32 r = 0; r < h; r++) Graphic_Function.Put_Pixel(Caret_Saved_Pixels[p][k++], x + c, y + r);
  Caret_Saved_W[p] = Caret_Saved_H[p] = 0;
}

// ---------------------------------------------------------------- pointer

void set_mouse_image(i32 image, i32 hotspot_mode) {
  if (image < 0 || image >= Nof_Img) {
    debug_print("Invalid mouse image %ld max %ld ", (long)image, (long)(Nof_Img - 1));
    return;
  }
  Mouse_Img = image;
  Pointer_Hotspot_Mode = hotspot_mode;
}

void show_mouse_pointer(i32 flag) { Pointer_Visible[Current_Page] = (u8)flag; }

void load_default_mouse_pointer() {
  Arrow_Image = load_bmp_image("arrow");
  if (Arrow_Image < 0) {
    // After a failed load the function carries on with image 0, but Quit_Flag and the startup
    // failure code are already set.
    Arrow_Image = 0;
    if (Bmp_Refusal)
      status_error_message("The pointer picture 'arrow' was refused: %s.", Bmp_Refusal);
    else
      report_open_error("arrow");
    Quit_Flag = 1;
    set_startup_failure(EXIT_NO_POINTER_IMAGE);
  }
  set_mouse_image(Arrow_Image, 0);
  Nof_Startup_Img = Nof_Img;
}

// Gives null when there is no usable picture, and then no pointer is drawn. The limit of 1024
// pixels is the size of the save buffer, so 32x32 and 64x16 both fit; the 64-bit product keeps
// huge sizes from overflowing past the test.
static const Image *pointer_image() {
  if (Mouse_Img < 0 || Mouse_Img >= Nof_Img) return nullptr;
  const Image *img = &Image_Table[Mouse_Img];
  if (!img->Bmp || img->Width < 1 || img->Height < 1 || (i64)img->Width * img->Height > 1024)
    return nullptr;
  return img;
}

void draw_mouse_pointer() {
  i32 p = Current_Page;
  Pointer_Saved_W[p] = Pointer_Saved_H[p] = 0;
  const Image *img = pointer_image();
  if (!img) return;
  i32 w = img->Width, h = img->Height;
  i32 x = Mouse_State.X, y = Mouse_State.Y;
  // For a 16x16 image with the mouse at (100, 50), mode 1 gives (92, 42) and mode 3 gives (92,
  // 34). An unknown mode keeps the page's last position.
  switch (Pointer_Hotspot_Mode) {
    case 0: Pointer_X[p] = x; Pointer_Y[p] = y; break;
    case 1: Pointer_X[p] = x - (w >> 1); Pointer_Y[p] = y - (h >> 1); break;
    case 2: Pointer_X[p] = x - w; Pointer_Y[p] = y - (h >> 1); break;
    case 3: Pointer_X[p] = x - (w >> 1); Pointer_Y[p] = y - h; break;
    default: break;
  }
  if (Pointer_X[p] > Graphic_Max_X) Pointer_X[p] = Graphic_Max_X;
  if (Pointer_Y[p] > Graphic_Max_Y) Pointer_Y[p] = Graphic_Max_Y;
  const u16 *src = (const u16 *)img->Bmp;
  i32 k = 0;
  for (i32 r = 0; r < h; r++) {
    for (i32 c = 0; c < w; c++, k++) {
      i32 px = Pointer_X[p] + c, py = Pointer_Y[p] + r;
      // As unsigned numbers, negative coordinates become huge, so one comparison per axis catches
      // both edges. k still advances for skipped pixels, which keeps the image and the save buffer
      // in step.
      if ((u32)px > (u32)Graphic_Max_X || (u32)py > (u32)Graphic_Max_Y) continue;
      Pointer_Saved_Pixels[p][k] = Graphic_Function.Get_Pixel(px, py);
      u16 v = src[k];
      // Colour 0 is transparent, yet the pixel beneath it is saved too, so the restore needs no
      // look at the image.
      if (v) Graphic_Function.Put_Pixel(v, px, py);
    }
  }
  Pointer_Saved_W[p] = w;
  Pointer_Saved_H[p] = h;
}

void restore_under_mouse_pointer() {
  i32 p = Current_Page;
  i32 w = Pointer_Saved_W[p], h = Pointer_Saved_H[p];
  i32 k = 0;
  for (i32 r = 0; r < h; r++) {
    for (i32 c = 0; c < w; c++, k++) {
      i32 px = Pointer_X[p] + c, py = Pointer_Y[p] + r;
      if ((u32)px > (u32)Graphic_Max_X || (u32)py > (u32)Graphic_Max_Y) continue;
      Graphic_Function.Put_Pixel(Pointer_Saved_Pixels[p][k], px, py);
    }
  }
  Pointer_Saved_W[p] = Pointer_Saved_H[p] = 0;
}

// ---------------------------------------------------------------- help-text box

void set_tooltip(i32 x, i32 y, const char *text) {
  i32 p = Current_Page;
  if (!text) text = "";
  // The text is kept in our own buffer, so the caller's may go away.
  snprintf(Tooltip_Text, sizeof Tooltip_Text, "%s", text);
  // The box is one text line high. With 8-pixel characters on a 640-wide screen, ten characters
  // give w = 80, so x is at most 559 and the right edge 638.
  i64 w = (i64)strlen(Tooltip_Text) * Char_Width;
  if (x > Graphic_Width - w - 1) x = (i32)(Graphic_Width - w - 1);
  if (y > Graphic_Height - Char_Height - 1) y = Graphic_Height - Char_Height - 1;
  Tooltip_Font[p] = Current_Font;
  Tooltip_Text_Mode = Text_Mode;
  Tooltip_X1[p] = x;
  Tooltip_Y1[p] = y;
  Tooltip_X2[p] = (i32)(x + w - 1);
  Tooltip_Y2[p] = y + Char_Height - 1;
  Tooltip_Visible[p] = 1;
  // A box too big for the save buffer is not shown. With an 8x12 font 53 characters need 5088
  // pixels and fit, while 54 need 5184 and do not.
  if (w * Char_Height > TOOLTIP_PIXELS) {
    Tooltip_Visible[p] = 0;
    Tooltip_X2[p] = x;
    Tooltip_Y2[p] = y;
  }
}

void show_tooltip(i32 flag) { Tooltip_Visible[Current_Page] = (u32)flag; }

void draw_tooltip() {
  i32 p = Current_Page;
  Tooltip_Saved_W[p] = Tooltip_Saved_H[p] = 0;
  i32 x1 = Tooltip_X1[p], y1 = Tooltip_Y1[p];
  i32 w = Tooltip_X2[p] - x1 + 1, h = Tooltip_Y2[p] - y1 + 1;
  // An empty text gives a width of 0 and ends here, with nothing saved or drawn.
  if (w < 1 || h < 1 || (i64)w * h > TOOLTIP_PIXELS) return;
  i32 k = 0;
  for (i32 c = 0; c < w; c++)
    for (i32 r = 0; r < h; r++) Tooltip_Saved_Pixels[p][k++] = Graphic_Function.Get_Pixel(x1 + c, y1 + r);
  Tooltip_Saved_X1[p] = x1;
  Tooltip_Saved_Y1[p] = y1;
  Tooltip_Saved_W[p] = w;
  Tooltip_Saved_H[p] = h;
  // The font, mode and colours set below are shared by all text routines, so the caller's are put
  // back by pop_text_state at the end.
  push_text_state();
  set_font(Tooltip_Font[p]);
  set_text_mode(Tooltip_Text_Mode);
  // The shifts place the channels for the display's current 16-bit pixel layout.
  Foreground_Color = (u16)((31u << Red_Shift) | (15u << Green_Shift) | (8u << Blue_Shift));
  Background_Color = (u16)((8u << Red_Shift) | (4u << Green_Shift) | (2u << Blue_Shift));
  Graphic_Function.Set_Cursor_Pixel(x1, y1);
  Graphic_Function.Print_String(Tooltip_Text);
  pop_text_state();
}

void restore_under_tooltip() {
  i32 p = Current_Page;
  i32 x1 = Tooltip_Saved_X1[p], y1 = Tooltip_Saved_Y1[p];
  i32 w = Tooltip_Saved_W[p], h = Tooltip_Saved_H[p];
  i32 k = 0;
  for (i32 c = 0; c < w; c++)
    for (i32 r = 0; r < h; r++) Graphic_Function.Put_Pixel(Tooltip_Saved_Pixels[p][k++], x1 + c, y1 + r);
  Tooltip_Saved_W[p] = Tooltip_Saved_H[p] = 0;
}

// ---------------------------------------------------------------- field of view

void set_field_of_view(i32 f) {
  if (f < 192) f = 192;
  if (f > 832) f = 832;
  Field_Of_View = f;
  Projection_Scale = f * Graphic_Width / 640;
  Projection_Scale_9 = (i32)((u32)Projection_Scale << 9);
}

void save_field_of_view() { Saved_Field_Of_View = Field_Of_View; }

// Going through the setter recomputes both scales for the present width.
void restore_field_of_view() { set_field_of_view(Saved_Field_Of_View); }

// ---------------------------------------------------------------- full-screen pictures

void show_background_image(const char *name) {
  i32 n = load_bmp_image(name);
  if (n < 0) return;
  draw_area_with_image(n, 0, 0, Graphic_Max_X, Graphic_Max_Y);
  // The picture is needed only for this one drawing, so its image slot is given up at once.
  free_images_after(n - 1);
}

void show_image_at(const char *name, i32 x, i32 y) {
  i32 n = load_bmp_image(name);
  if (n < 0) return;
  // The corners are inclusive, hence the - 1: a picture 100 wide at x = 20 covers 20..119.
  draw_area_with_image(n, x, y, x + Image_Table[n].Width - 1, y + Image_Table[n].Height - 1);
  free_images_after(n - 1);
}

i32 read_bmp_file_into(const char *name, u16 *buffer, i64 buffer_pixels) {
  return read_bmp_into_buffer(buffer, buffer_pixels, name);
}

void copy_output_to_screen_buffer() {
  u8 *dst = (u8 *)Static_Screen_Buffer;
  size_t limit = sizeof(Static_Screen_Buffer);
  size_t row_bytes = (size_t)Graphic_Width * 2;
  for (i32 r = 0; r < Graphic_Height; r++) {
    size_t off = Row_Offset[r];
    // Stops before a row that would run past the end of the static buffer; the remaining rows keep
    // their old contents.
    if (off + row_bytes > limit) break;
    // memmove allows for the output being the static buffer itself, where source and destination
    // coincide.
    memmove(dst + off, Graphic_Buffer + off, row_bytes);
  }
}

// The output is copied to the static buffer first, because mode 1 makes present copy that buffer
// without a flip. The caller's buffering mode is saved before and restored after the two updates.
void sync_display_pages() {
  u8 visible = Pointer_Visible[Current_Page];
  Pointer_Visible[Current_Page] = 0;
  copy_output_to_screen_buffer();
  save_screen_buffering();
  set_screen_buffering(1);
  update_screen();
  update_screen();
  restore_screen_buffering();
  Pointer_Visible[Current_Page] = visible;
}

void start_game_display_hook() {}
