// kvtool text OUT.bmp [DATA_DIR]
// Draws a sample screen headlessly (every font in every text mode, boxes,
// frames, windows, a gauge, a bevelled box and the pointer) into a 640 x 480
// memory output and writes it as a 24-bit BMP. Fonts and "arrow" are read
// from DATA_DIR (default: the working directory).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "kvtool.h"
#include "platform/display.h"
#include "tool_support.h"

namespace {

const i32 W = 640, H = 480;

u16 rgb(u32 r, u32 g, u32 b) { return (u16)((r << Red_Shift) | (g << Green_Shift) | (b << Blue_Shift)); }

bool write_bmp24(const char *name, const u16 *pixels) {
  FILE *f = fopen(name, "wb");
  if (!f) return false;
  const u32 row_bytes = W * 3, data = row_bytes * H;
  u8 header[54] = {'B', 'M'};
  auto put32 = [&](int at, u32 v) {
    for (int i = 0; i < 4; i++) header[at + i] = (u8)(v >> (8 * i));
  };
  put32(2, 54 + data);
  put32(10, 54);
  put32(14, 40);
  put32(18, W);
  put32(22, H);
  header[26] = 1;
  header[28] = 24;
  put32(34, data);
  fwrite(header, 1, 54, f);
  std::vector<u8> row(row_bytes);
  for (i32 y = H - 1; y >= 0; y--) {
    for (i32 x = 0; x < W; x++) {
      u16 p = pixels[y * W + x];
      u32 r = (p >> Red_Shift) & 31, g = (p >> Green_Shift) & 31, b = (p >> Blue_Shift) & 31;
      row[x * 3 + 0] = (u8)(b << 3 | b >> 2);
      row[x * 3 + 1] = (u8)(g << 3 | g >> 2);
      row[x * 3 + 2] = (u8)(r << 3 | r >> 2);
    }
    fwrite(row.data(), 1, row_bytes, f);
  }
  return fclose(f) == 0;
}

int text_main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: kvtool text OUT.bmp [DATA_DIR]\n");
    return 2;
  }
  char out[4096];
  if (argv[1][0] == '/')
    snprintf(out, sizeof out, "%s", argv[1]);
  else {
    char cwd[2048];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    snprintf(out, sizeof out, "%s/%s", cwd, argv[1]);
  }
  if (argc == 3 && change_working_folder(argv[2]) != 0) {
    fprintf(stderr, "text: no data directory %s\n", argv[2]);
    return 1;
  }
  // A 5-5-5 picture, drawn in memory: no display is needed.
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  build_brightness_tables(10);
  const long mark = log_mark();
  const u32 reports = Nof_Error_Reports;
  init_text();
  init_windows();
  init_images();
  static u16 screen[W * H];
  set_graphic_output((u8 *)screen, W, H, W * 2);
  Background_Color = rgb(2, 3, 6);
  clear_output();

  // Every font, with the accented letters of the French texts.
  const char *sample = "Korvane AZ az 09 \x82\x83\x85\x87\x88\x89\x8A\x8B\x8C\x93\x96\x97";
  i32 y = 4;
  for (i32 font = 1; font <= 7; font++) {
    set_font_solid(font);
    Foreground_Color = rgb(31, 28, 10);
    Background_Color = rgb(4, 4, 12);
    char label[80];
    snprintf(label, sizeof label, "%d %s", (int)font, sample);
    print_text_at_pixel(4, y, label);
    y += Char_Height + 3;
  }
  // The four text modes over a striped band: solid, mode 1, additive,
  // transparent.
  for (i32 x = 0; x < W; x++)
    for (i32 r = 0; r < 16; r++) screen[(y + r) * W + x] = (x / 8) % 2 ? rgb(10, 0, 0) : rgb(0, 0, 10);
  const char *mode_name[4] = {"solid", "mode 1", "additive", "transparent"};
  for (i32 mode = 0; mode < 4; mode++) {
    set_font(6);
    set_text_mode(mode);
    Foreground_Color = rgb(20, 31, 20);
    Background_Color = rgb(0, 0, 0);
    print_text_at_pixel(4 + mode * 160, y + 1, mode_name[mode]);
  }
  y += 16;
  set_font(2);
  set_text_mode(0);

  // Primitives in the lower part.
  i32 top = y + 8;
  Background_Color = rgb(0, 0, 0);
  fill_rectangle(top, 4, 60, 90, rgb(31, 31, 31));
  draw_line(rgb(31, 0, 0), 110, top, 200, top + 60);
  draw_line(rgb(0, 31, 0), 110, top + 60, 200, top);
  Foreground_Color = rgb(0, 31, 31);
  draw_dotted_line(210, top, 300, top);
  draw_rectangle_unclipped(rgb(31, 31, 0), 210, top + 10, 300, top + 60);
  draw_octagon_frame(rgb(31, 0, 31), 310, top, 400, top + 60);
  fill_box(rgb(8, 16, 31), 410, top, 500, top + 25);
  draw_gauge(rgb(6, 6, 6), rgb(0, 28, 0), 3 << 28, 410, top + 35, 500, top + 60);

  set_window(1, rgb(31, 20, 0), 520, top, 110, 60, 1);
  select_window(1);
  Background_Color = rgb(0, 6, 12);
  clear_window();
  draw_rounded_rectangle(rgb(31, 31, 31), 525, top + 5, 624, top + 30);
  draw_dotted_rounded_rectangle(rgb(31, 8, 8), 525, top + 35, 624, top + 54);
  set_window(0, 0, 0, 0, W, H, 0);
  select_window(0);

  Foreground_Color = rgb(14, 16, 20);
  i32 row = (top + 70) / Char_Height;
  draw_bevelled_text_box(row, 2, row + 2, 30);
  Foreground_Color = rgb(31, 31, 31);
  set_text_mode(3);
  print_text_at_cell(row + 1, 4, "Bevelled box");

  i32 arrow = load_bmp_image("arrow");
  if (arrow >= 0) Graphic_Function.Draw_Image(400, (row + 1) * Char_Height, &Image_Table[arrow], 1, 0);
  // A font or the pointer that did not load leaves the sample incomplete.
  if (Nof_Error_Reports != reports || arrow < 0) {
    print_log_since(mark);
    if (arrow < 0) fprintf(stderr, "text: no pointer image\n");
    fprintf(stderr, "text: the fonts or the pointer did not load; nothing written\n");
    return 1;
  }
  if (!write_bmp24(out, screen)) {
    fprintf(stderr, "text: cannot write %s\n", out);
    return 1;
  }
  printf("written %s\n", argv[1]);
  return 0;
}

KvtoolCommand cmd("text", "OUT.bmp [DATA_DIR]", text_main);

}  // namespace
