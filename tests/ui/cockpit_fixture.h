// The cockpit tests' common set-up: a private folder with our library
// texts and a game text file whose text n is "M<n>" (so a test sees which
// message was chosen), an empty universe, the 640 x 480 mode's numbers, the
// seven instrument pictures and their places as our cockpit files give
// them, and a recorder of what the text routines print.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/objtypes.h"
#include "core/tokens.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "support/random_script.h"
#include "support/scratch_dir.h"
#include "support/world_builder.h"
#include "ui/cockpit.h"
#include "ui/hud.h"
#include "ui/language.h"
#include "ui/services.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/texcache.h"

// One print: the picture it went into (-1 the screen or another buffer),
// where, what and in which colours.
struct Printed {
  // The pixel position in the buffer, both -1 when no text cursor address is set, then the text
  // row and column as they stood at the call.
  i32 image, x, y, row, column;
  std::string text;
  u16 foreground, background;
};

// The cockpit code works on globals, so SetUp saves the ones it changes, such as the palette,
// video mode and print routine, and TearDown puts them back. A derived fixture that overrides
// either must call this one's too.
class Cockpit_Test : public ::testing::Test {
 public:
  // Static because the recorder is a plain function pointer with no fixture object to reach. The
  // list outlives a test, so SetUp clears it.
  static std::vector<Printed> &prints() {
    static std::vector<Printed> p;
    return p;
  }

 protected:
  // The order is shared with the sizes and names tables in SetUp.
  enum { TGT, TXT, PAN, WPN, RAD, MSG, LIT, NOF_PICTURES };
  i32 picture[NOF_PICTURES] = {};

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kvcockpit"));
    std::filesystem::copy_file(std::string(KV_BUILD_DATA_DIR) + "/lib0.BIN", "lib0.BIN");
    std::string texts;
    // Each text ends in its own zero byte, added as a char; the literal "\0" would add nothing.
    // The file starts M0, zero, M1, zero.
    for (i32 n = 0; n < 1700; n++) texts += "M" + std::to_string(n) + '\0';
    write_text("l0.BIN", texts);
    Language = 0;
    Init_language();
    init_definition_reader();
    if (Nof_Language_Definition == 0) register_definition_keywords();
    wb_reset_world();
    saved_palette.assign(Palette_Pixel, Palette_Pixel + PALETTE_ENTRIES);
    // A different value for each entry lets a pixel tell its palette index: entry 5 is 1005.
    for (i32 k = 0; k < PALETTE_ENTRIES; k++) Palette_Pixel[k] = static_cast<u16>(1000 + k);
    saved_mode = Video_Mode_No;
    saved_log = Debug_Log_On;
    Debug_Log_On = 1;
    Video_Mode_No = 2;
    Red_Shift = 10, Green_Shift = 5, Blue_Shift = 0;
    build_color_tables();
    init_texture_size_table();
    set_rendering_library(0);
    // The marks TearDown rolls the image table and the pixel pool back to.
    first_image = Nof_Img;
    first_pool = Pixel_Pool_Used;
    const i32 sizes[NOF_PICTURES][2] = {{256, 256}, {128, 64}, {128, 64}, {256, 64}, {128, 128}, {256, 16}, {32, 32}};
    const char *names[NOF_PICTURES] = {"HUDTGT", "HUDTXT", "HUDPAN", "HUDWPN", "HUDRAD", "HUDMSG", "HUDLIT"};
    for (i32 k = 0; k < NOF_PICTURES; k++) {
      picture[k] = create_image(sizes[k][0], sizes[k][1]);
      ASSERT_GE(picture[k], 0);
      snprintf(Image_Table[picture[k]].Name, IMAGE_NAME_SIZE, "%s", names[k]);
    }
    clear_cockpit_definition();
    init_hud();
    // Copies the handles in picture, so it must follow the loop that creates them.
    place_instruments();
    saved_print = Graphic_Function.Print_String;
    Graphic_Function.Print_String = record_print;
    prints().clear();
    saved_time = Game_Time.load();
    Game_Time = 100000;
    clear_random_script();
    ship = wb_add_object(3, 1, 151);
    Object_Active[ship] = 1;
    Object_Class[ship] = 6;
    Object_Max_Energy[ship] = Object_Energy[ship] = 1000;
    Object_Max_Speed[ship] = 200;
    Player_Object = static_cast<u32>(ship);
    Player_Fleet = 0;
    Player_Race = 0;
  }

  void TearDown() override {
    Graphic_Function.Print_String = saved_print;
    set_graphic_output_to_screen();
    // Nof_Img still gives the end of the range here, so the release comes before the count is
    // reset. Images a test added itself go too.
    if (Nof_Img > first_image) release_texture_range(first_image, Nof_Img - 1);
    Nof_Img = first_image;
    Pixel_Pool_Used = first_pool;
    std::copy(saved_palette.begin(), saved_palette.end(), Palette_Pixel);
    Video_Mode_No = saved_mode;
    Debug_Log_On = saved_log;
    clear_cockpit_definition();
    init_hud();
    Hud_Message = HUD_IDLE_MESSAGE;
    Player_Object = 0;
    Current_View = 10;
    clear_random_script();
    Game_Time = saved_time;
    wb_reset_world();
    dir.leave();
  }

  // Our cockpit files' set 3.
  void place_instruments() {
    // Indexed by instrument number. Numbers left out are zero: {4, 18} is stored as 4, 18, 0, 0.
    struct {
      i32 picture, r[4];
    } places[NOF_INSTRUMENTS] = {
        {TGT, {28, 28, 227, 227}}, {RAD, {2, 2, 125, 125}}, {PAN, {4, 4, 15, 59}}, {TXT, {4, 4}},
        {TXT, {4, 18}},            {TXT, {4, 32}},          {TXT, {4, 46}},        {PAN, {80, 4}},
        {PAN, {0, 0, 0, 0}},       {PAN, {22, 4}},          {PAN, {22, 24, 121, 35}}, {PAN, {0, 0}},
        {WPN, {4, 4}},             {WPN, {52, 30}},         {WPN, {4, 16, 43, 55}}, {MSG, {4, 4}},
        {LIT, {0, 0}},             {PAN, {0, 0}},           {PAN, {0, 0}},         {PAN, {0, 0}},
    };
    for (i32 i = 0; i < NOF_INSTRUMENTS; i++) {
      Instrument_Image[i] = picture[places[i].picture];
      for (i32 k = 0; k < 4; k++) Instrument_Rect[Cockpit_Resolution][i][k] = places[i].r[k];
    }
  }

  // The prints that went into one picture.
  static std::vector<Printed> prints_in(i32 image) {
    std::vector<Printed> out;
    for (const Printed &p : prints())
      if (p.image == image) out.push_back(p);
    return out;
  }
  // Unchecked: x and y must lie inside the picture.
  static u16 pixel(i32 image, i32 x, i32 y) { return Image_Table[image].Bmp[y * Image_Table[image].Width + x]; }
  static void fill_picture(i32 image, u16 color) {
    std::fill(Image_Table[image].Bmp, Image_Table[image].Bmp + Image_Table[image].Width * Image_Table[image].Height,
              color);
  }
  // Five bits a channel, matching the shifts set in SetUp. Nothing is masked, so keep each value
  // in 0..31; rgb(1, 2, 3) is 1024 + 64 + 3 = 1091.
  static u16 rgb(i32 r, i32 g, i32 b) { return static_cast<u16>(r << 10 | g << 5 | b); }

  ScratchDir dir;
  i32 ship = 0;

 private:
  static void record_print(const char *text) {
    // A picture is recognised by its pixels starting exactly at the output buffer; otherwise -1
    // stays.
    i32 image = -1;
    for (i32 n = 0; n < Nof_Img; n++)
      if (reinterpret_cast<u8 *>(Image_Table[n].Bmp) == Graphic_Buffer) image = n;
    i32 x = -1, y = -1;
    // The line offset is in bytes and a pixel takes two. With 256 bytes a line, a cursor 1032
    // bytes in gives y = 4 and a remainder of 8, so x = 4. The test also keeps the division from a
    // zero line offset.
    if (Graphic_Buffer && Text_Cursor_Address && Graphic_Line_Offset > 0) {
      i64 offset = Text_Cursor_Address - Graphic_Buffer;
      y = static_cast<i32>(offset / Graphic_Line_Offset);
      x = static_cast<i32>(offset % Graphic_Line_Offset / 2);
    }
    // Recorded before the real print, which may move the cursor.
    prints().push_back({image, x, y, static_cast<i32>(Text_Row), static_cast<i32>(Text_Column), text,
                        Foreground_Color, Background_Color});
    // The text is still drawn, so tests can check pixels as well as the record.
    print_string(text);
  }

  std::vector<u16> saved_palette;
  i32 saved_mode = -1, first_image = 0, first_pool = 0;
  u32 saved_time = 0;
  i32 saved_log = 0;
  Print_String_Fn saved_print = nullptr;
};
