/*
 * Lets the player try rendering devices and blend modes on a spinning model and a see-through
 * picture, and stores the chosen device in the pilot's settings. test_display_screen builds the
 * dialog anew on each round and runs it with test_display_idle, which draws the test window. A
 * device button leads to select_rendering_device, while a changed blend field goes through
 * blend_changed, which copies the field values into the three lists and has apply_blend_options
 * put them in force. find_test_objects may add a model to the universe, so end_test_objects must
 * follow it before the universe is used again.
 */
#include "ui/display_test.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/strings.h"
#include "game/frame.h"
#include "game/gameloop.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "ui/dialog.h"
#include "ui/menus.h"
#include "ui/options.h"
#include "ui/presentation.h"
#include "world/d3ddraw.h"
#include "world/objbutton.h"
#include "world/viewer.h"
#include "graphics/images.h"
#include "graphics/pixfmt.h"
#include "platform/display.h"
#include "ui/pilot.h"
#include "ui/services.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/menu3d.h"
#include "world/objfile.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/renderstate.h"
#include "world/slots.h"

Blend_Choices Texture_Blend_Choices, Source_Blend_Choices, Destination_Blend_Choices;
// 0 means not set yet; the first build of the lists then takes the transparent texture blend in
// force.
u32 Texture_Map_Blend = 0;
i32 Alpha_Format_Choice = 0;
u32 Blend_Option_Switch = 0;
// No model is 0, since the search for objects starts at 2, but no image is -1, because image 0 is
// a real one.
i32 Test_Object = 0, Test_Image = -1, Test_Spin_Time = 0;

namespace {
// What the universe held before the display test loaded its model.
struct Test_Load_Mark {
  // The counts below mean something only while this is true.
  bool loaded;
  u32 objects, coordinates, faces;
  i32 images;
} Test_Mark = {};

// Ignores case and trailing spaces in the stored name, so "Test3d  " equals "TEST3D". The name to
// compare with must already be in capitals.
bool named(const char *stored, size_t size, const char *name) {
  char upper[64];
  // The stored name may fill its array without a terminator, so the length is bounded by the
  // array's size and by 63 characters, which leaves room for the terminator.
  size_t n = strnlen(stored, size < sizeof upper ? size : sizeof upper - 1);
  memcpy(upper, stored, n);
  upper[n] = 0;
  while (n > 0 && upper[n - 1] == ' ') upper[--n] = 0;
  str_upper(upper);
  return strcmp(upper, name) == 0;
}

i32 find_named_object(const char *name) {
  // The count is capped at the table's size, so the search stays inside Object_Name.
  u32 last = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = 2; o < last; o++)
    if (named(Object_Name[o], sizeof Object_Name[o], name)) return static_cast<i32>(o);
  return 0;
}

// Mask 18 has bits 1 and 4 set, so modes 2 and 5 are listed, and with mode 5 in force Chosen
// becomes 1, its place in the list. A mode in force that is not offered leaves Chosen at the first
// entry. The arrays limit last to 12.
void fill_choices(Blend_Choices *c, u32 mask, i32 last, i32 first_message, u32 in_force) {
  c->Count = 0;
  c->Chosen = 0;
  for (i32 v = 1; v <= last; v++) {
    if (!(mask & (1u << (v - 1)))) continue;
    if (static_cast<u32>(v) == in_force) c->Chosen = c->Count;
    c->Value[c->Count] = static_cast<u32>(v);
    c->Message[c->Count] = first_message + v;
    c->Count++;
  }
}

// An empty list or an index outside it keeps the mode already in force.
u32 chosen(const Blend_Choices &c, u32 otherwise) {
  return c.Chosen >= 0 && c.Chosen < c.Count ? c.Value[c.Chosen] : otherwise;
}
}  // namespace

void device_button_label(const char *device_name, char *out, size_t size) {
  char label[160];
  snprintf(label, sizeof label, "Direct 3D [%s]", device_name ? device_name : "");
  // The text is cut to 28 characters and four more follow, 32 in all; the fifth byte copied is the
  // terminator.
  if (strlen(label) > 32) memcpy(label + 28, "...]", 5);
  snprintf(out, size, "%s", label);
}

void build_blend_option_lists() {
  // The modes come from the emulation's capabilities unless Video_Textures is 1.
  const D3D_Primitive_Caps &caps = (Video_Textures == 1 ? D3D_Hardware_Caps : D3D_Emulation_Caps).dpcTriCaps;
  if (Texture_Map_Blend == 0) Texture_Map_Blend = static_cast<u32>(Transparent_Texture_Blend);
  fill_choices(&Texture_Blend_Choices, caps.dwTextureBlendCaps, 8, 1658, Texture_Map_Blend);
  fill_choices(&Source_Blend_Choices, caps.dwSrcBlendCaps, 12, 1642, static_cast<u32>(Blend_Source));
  fill_choices(&Destination_Blend_Choices, caps.dwDestBlendCaps, 12, 1642, static_cast<u32>(Blend_Destination));
}

void apply_blend_options() {
  Alpha_Blend_Format = Alpha_Format_Choice;
  Texture_Map_Blend = chosen(Texture_Blend_Choices, Texture_Map_Blend);
  Blend_Source = static_cast<i32>(chosen(Source_Blend_Choices, static_cast<u32>(Blend_Source)));
  Blend_Destination = static_cast<i32>(chosen(Destination_Blend_Choices, static_cast<u32>(Blend_Destination)));
  // Every face type takes the one texture blend; the switch is the dither.
  Opaque_Texture_Blend = Transparent_Texture_Blend = static_cast<i32>(Texture_Map_Blend);
  Dither_Enable = static_cast<i32>(Blend_Option_Switch);
  // The tables and the images come last, after the new modes and the alpha format have been set.
  init_render_state_tables();
  convert_image_alpha_format(0, Nof_Img - 1);
}

i32 find_test_objects() {
  Test_Mark.loaded = false;
  Test_Object = find_named_object("TEST3D");
  if (Test_Object == 0) {
    // Loaded after the universe's last object, where no mission's object
    // moves, and below any menu scene, which is closed first.
    end_menu3d();
    i32 slot = static_cast<i32>(Nof_Universe_Object);
    if (slot >= 2 && slot < MAX_OBJECTS - 1) {
      // The counts are noted before the file is read, so that whatever a failed read has already
      // added is cut back as well.
      Test_Mark = {true, Nof_Universe_Object, Nof_Universe_Coordinate, Nof_Universe_Face, Nof_Img};
      init_object_defaults(slot);
      if (read_object_file(slot, "TEST3D") == 1) {
        setup_object_geometry(slot, "TEST3D");
        // The universe grows by the model only after a successful read; until then its slot lies
        // beyond the last object.
        Nof_Universe_Object = static_cast<u32>(slot) + 1;
        Test_Object = slot;
      }
    }
  }
  if (Test_Object != 0) {
    Object_Active[Test_Object] = 1;
    apply_object_ambient(Test_Object);
  }
  Test_Image = -1;
  for (i32 i = 0; i < Nof_Img && Test_Image < 0; i++)
    if (Image_Table[i].Has_Alpha == 1 && named(Image_Table[i].Name, sizeof Image_Table[i].Name, "ALPHATST"))
      Test_Image = i;
  return Test_Mark.loaded ? 1 : 0;
}

void end_test_objects() {
  if (Test_Object != 0) Object_Active[Test_Object] = 0;
  if (Test_Mark.loaded) {
    // Menu objects stand above the test model, so their scene is closed before the counts
    // underneath are set back.
    end_menu3d();
    Nof_Universe_Object = Test_Mark.objects;
    Nof_Universe_Coordinate = Test_Mark.coordinates;
    Nof_Universe_Face = Test_Mark.faces;
    // With 40 images before the load, numbers 0 to 39 stay and those after 39 are freed.
    if (Nof_Img > Test_Mark.images) free_images_after(Test_Mark.images - 1);
    Test_Mark.loaded = false;
  }
  Test_Object = 0;
  Test_Image = -1;
}

// Button 0 stands for rendering library 0, and button n for device n - 1 with library 1. A number
// outside the list is treated as 0.
i32 select_rendering_device(i32 n) {
  if (n > 0 && n <= Nof_Direct_Draw_Devices) {
    select_direct_draw_device(n - 1);
    set_3d_rendering_library(1);
    // Without a locked screen the device is not usable here, so the choice falls back to button 0.
    if (Screen_Locked != 1) n = 0;
  } else {
    n = 0;
  }
  if (n == 0) {
    select_direct_draw_device(0);
    set_3d_rendering_library(0);
  }
  Pilot.Settings[2] = static_cast<u32>(Face_Rendering_Library);
  // Holds the button number after any fallback, and test_display_screen reads it back to mark the
  // button in force.
  Pilot.Settings[1] = static_cast<u32>(n);
  return Face_Rendering_Library;
}

// ---------------------------------------------------------------- the screen

void set_choice_colors(i32 is_chosen) {
  if (is_chosen == 1) {
    set_foreground_color(0);
    set_background_color(Palette_Pixel[50]);
  } else {
    set_foreground_color(Palette_Pixel[50]);
    set_background_color(0);
  }
}

namespace {

// The fields edit these through their addresses, so they must last as long as the dialog.
// blend_changed copies them into the lists.
i32 Texture_Choice = 0, Source_Choice = 0, Destination_Choice = 0;
// One row for each list, with room for the 12 entries a list can hold. The fields are given
// pointers into it, so two lists must not share a row.
const char *Choice_Names[3][12];

// Any of the blend fields may have changed, so all three are copied whichever one called.
void blend_changed(i32) {
  Texture_Blend_Choices.Chosen = Texture_Choice;
  Source_Blend_Choices.Chosen = Source_Choice;
  Destination_Blend_Choices.Chosen = Destination_Choice;
  apply_blend_options();
}

const char *const *names_of(const Blend_Choices &c, i32 list) {
  for (i32 k = 0; k < c.Count; k++) Choice_Names[list][k] = Game_Message(c.Message[k]);
  return Choice_Names[list];
}

// The field is one character wider than the longest name, and never narrower than 2.
i32 longest(const Blend_Choices &c) {
  i32 n = 1;
  for (i32 k = 0; k < c.Count; k++) n = std::max(n, static_cast<i32>(strlen(Game_Message(c.Message[k]))));
  return n + 1;
}

void device_chosen(i32 n) { select_rendering_device(n); }

}  // namespace

void show_blend_options() {
  build_blend_option_lists();
  const Blend_Choices &t = Texture_Blend_Choices, &s = Source_Blend_Choices, &d = Destination_Blend_Choices;
  // A list without entries would give its field the range 0 to -1, so the panel is left out unless
  // all three have a mode.
  if (t.Count < 1 || s.Count < 1 || d.Count < 1) return;
  set_font(4);
  log_message("Before alpha blend options...");
  if (open_object_image("button1", 5, 0, 0, 350, 639, 479, Object_View_Parameters) == -1) return;
  Texture_Choice = t.Chosen;
  Source_Choice = s.Chosen;
  Destination_Choice = d.Chosen;
  static const char *Alpha_Names[3];
  for (i32 k = 0; k < 3; k++) Alpha_Names[k] = Game_Message(1638 + k);
  create_numeric_field_at_cell(1, 1, Game_Message(1667), &Texture_Choice, 4, 0, t.Count - 1, names_of(t, 0),
                               longest(t), blend_changed, 1);
  create_numeric_field_at_cell(3, 1, Game_Message(1641), &Alpha_Format_Choice, 4, 0, 2, Alpha_Names, 12,
                               blend_changed, 1);
  create_numeric_field_at_cell(5, 1, Game_Message(1656), &Source_Choice, 4, 0, s.Count - 1, names_of(s, 1),
                               longest(s), blend_changed, 1);
  create_numeric_field_at_cell(7, 1, Game_Message(1657), &Destination_Choice, 4, 0, d.Count - 1, names_of(d, 2),
                               longest(d), blend_changed, 1);
  create_switch_field_at_cell(1, 41, Game_Message(1668), &Blend_Option_Switch, 4, blend_changed, 1);
  pop_graphic_output();
}

void test_display_idle() {
  if (Net_Game_State == 3) game_frame();
  process_windows();
  u32 now = Game_Time.load();
  // The model turns at most once in two ticks however often this is called: after a turn at tick
  // 100 the next comes at 102 or later.
  if (now - static_cast<u32>(Test_Spin_Time) >= 2) {
    Test_Spin_Time = static_cast<i32>(now);
    spin_viewer(0);
  }
  menu_idle();
  set_graphic_output_to_screen();
  set_window_corners(11, Palette_Pixel[50], 400, 80, 629, 270, 1);
  select_window(11);
  clear_window();
  if (Test_Object != 0) {
    // The model is drawn with the chosen library, and both settings go back to 0 further down,
    // before the texts are drawn.
    set_draw_primitive_wait(1);
    set_rendering_library(static_cast<i32>(Face_Rendering_Library));
    draw_viewer(0);
  }
  if (Test_Image >= 0) draw_area_with_transparent_image(Test_Image, 420, 100, 540, 200);
  set_draw_primitive_wait(0);
  set_rendering_library(0);
  push_text_state();
  set_font(6);
  set_dim_text_colors();
  print_text_at_pixel(400, 77 - Char_Height, "Test Display");
  print_text_at_pixel(420, 100, "Transparency Test");
  pop_text_state();
}

// Each round sets up the display and the dialog from nothing, because a device button may have
// changed what they depend on. The loop ends on a quit or when the dialog returns -1, as it does
// after Escape.
void test_display_screen() {
  find_test_objects();
  i32 result = 0;
  while (Quit_Flag != 1 && result != -1) {
    init_display(Video_Mode_No);
    begin_dialog(nullptr);
    show_race_emblem();
    push_font();
    if (open_object_image("button1", 5, 0, 105, 5, 295, 49, Object_View_Parameters) != -1) {
      set_font(7);
      set_normal_text_colors();
      print_centered_at_y((Graphic_Height - Char_Height) / 2, Game_Message(1633));
      pop_graphic_output();
    }
    pop_font();
    set_font(6);
    set_dim_text_colors();
    i32 devices = Direct3D_Available == 1 ? Nof_Direct_Draw_Devices : 0;
    // Outside library 1 the first button is marked, whatever device number the settings hold.
    i32 in_force = Face_Rendering_Library == 1 ? static_cast<i32>(Pilot.Settings[1]) : 0;
    for (i32 i = 0; i <= devices; i++) {
      char label[64];
      if (i == 0)
        snprintf(label, sizeof label, "%s", Game_Message(1634));
      else
        device_button_label(Direct_Draw_Device_Name[i - 1], label, sizeof label);
      set_choice_colors(i == in_force ? 1 : 0);
      create_object_button("button1", 5, 0, 10, 80 + 60 * i, 390, 120 + 60 * i, i, label, device_chosen,
                           field_highlight, 0, 1);
    }
    set_label_text_colors();
    // The exit button takes the place after the last device: with 2 devices the buttons start at
    // 80, 140 and 200, and this one at 260.
    i32 y = 80 + 60 * (devices + 1);
    create_object_button("button1", 5, 0, 10, y, 390, y + 40, -1, Game_Message(21), exit_dialog, field_highlight, 0,
                         1);
    if (Face_Rendering_Library == 1) show_blend_options();
    if (Test_Object != 0) set_viewer(0, Test_Object, 183);
    menu_transition();
    result = run_dialog(test_display_idle);
  }
  end_test_objects();
  restore_cockpit_window_faces();
  // The model is already gone from the count, so only the universe's own objects are lit again.
  relight_objects(2, static_cast<i32>(Nof_Universe_Object) - 1);
  apply_options(1);
  save_last_pilot();
}
