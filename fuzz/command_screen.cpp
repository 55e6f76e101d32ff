// The command screen's arithmetic over arbitrary bytes: the bytes become a
// layout record, the player fleet's slots, counts, limits, credits and
// upgrade tables, the pilot's colour and race, the selection and the
// camera, then mouse and key events; up to 200 frames of the screen's
// parts run on a small world (the unit buttons, the upgrade rows and bars,
// the player table, the readouts of every page, the frames over the units,
// the pointer and the plane under it).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/groups.h"
#include "fleet/map_layout.h"
#include "fleet/neighbours.h"
#include "fleet/pointers.h"
#include "fleet/units.h"
#include "fuzz/fuzz_world.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "ui/dialog.h"
#include "world/objects.h"
#include "world/trees.h"

namespace {

constexpr i32 W = 640, H = 480;
// One u16 per pixel, so a row is W * 2 = 1280 bytes, the pitch handed to set_graphic_output.
std::vector<u16> Screen(static_cast<size_t>(W) * H);

// Sequential reader over the input. Past the end it yields zeros instead of failing, so a short
// input still fills every field of the set-up; only the frame loop asks more().
struct Bytes {
  const uint8_t *p;
  size_t n, at = 0;
  // The first byte ends up highest: 01 02 03 04 gives 0x01020304, and an input that stops after 01
  // 02 gives 0x01020000.
  u32 u32v() {
    u32 v = 0;
    for (i32 k = 0; k < 4; k++) v = (v << 8) | (at < n ? p[at++] : 0);
    return v;
  }
  i32 i32v() { return static_cast<i32>(u32v()); }
  u8 byte() { return at < n ? p[at++] : 0; }
  bool more() const { return at < n; }
};

i32 First_Unit = 0;

// Runs once per process. The twelve units take objects 2 to 13 and leave Nof_Universe_Object at
// 14; each input then overwrites their fleet, type, screen and destination fields, while what is
// set here stays.
void build_world() {
  fuzz_world_init();
  Nof_Universe_Object = 2;
  First_Unit = 2;
  for (i32 k = 0; k < 12; k++) {
    const i32 o = static_cast<i32>(Nof_Universe_Object++);
    init_object_defaults(o);
    Object_Type_No[o] = 151;
    Object_Class[o] = 6;
    Object_Active[o] = 1;
    Object_Parent[o] = -32768;
    Object_Max_Energy[o] = 1000;
  }
  First_System_Object = 2;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  host_select_backend(HOST_BACKEND_HEADLESS);
  build_world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Bytes b{data, size};
  set_graphic_output(reinterpret_cast<u8 *>(Screen.data()), W, H, W * 2);
  // The layout record, number by number.
  i32 *layout = reinterpret_cast<i32 *>(&Map_Layout);
  // Fills the record as a flat run of i32, which holds only while Map_Layout consists of nothing
  // but such numbers; a pointer or narrower field would receive raw input bytes.
  for (size_t k = 0; k < sizeof Map_Layout / sizeof(i32); k++) layout[k] = b.i32v();
  set_window_corners(10, 0, 204, 50, 635, 455, 0);
  View_Window = 10;
  // An odd byte makes the current view equal View_Window, an even one makes them differ.
  Current_View = b.byte() & 1 ? 10 : 2;
  // The player's fleet and the pilot, whatever they hold.
  Player_Fleet = b.byte() % 20;   // beyond the table too
  Player_Race = b.byte();
  Pilot_Fleet_Color = b.u32v();
  Pilot_Level = b.byte() % 12;
  Pilot_Unlim = b.byte() & 1;
  for (i32 f = 0; f < NOF_FLEETS; f++) {
    Fleet_Record &r = Fleet[f];
    r.Active = b.byte() & 1;
    r.Race = b.byte();
    r.Cdt_Left = b.i32v();
    r.Color_No = static_cast<i8>(b.byte());
    for (i32 s = 0; s < NOF_FLEET_SLOTS; s++) {
      r.Build_Limit[s] = b.byte() % 12;
      // Gives 0 to 39 although the built world ends at object 13, so a slot can name an object
      // beyond the count.
      r.Unit_Object_No[s] = b.u32v() % 40;
      r.Production_Count[s] = b.byte();
      r.Production_Max[s] = b.byte();
    }
    // Every byte comes from the input, so the name may lack a terminating zero.
    for (i32 k = 0; k < FLEET_NAME_SIZE; k++) r.Name[k] = static_cast<char>(b.byte());
    // Stock and capacity are drawn independently: stock can exceed capacity, and capacity can be
    // zero.
    r.Storage[0] = b.u32v(), r.Storage_Capacity[0] = b.u32v();
  }
  Upgrade_Definition_Table &u = Upgrade_Definition;
  for (i32 k = 0; k < NOF_UPGRADES; k++) {
    u.Nof_Upgrade[k] = b.u32v();
    u.Upgrade_Prereq[k] = b.byte() & 1;
    for (i32 i = 0; i < 8; i++) {
      u.Upgrade_Delay[k][i] = b.u32v();
      u.Upgrade_Ameliora[k][i] = b.u32v();
    }
  }
  for (i32 o = First_Unit; o < static_cast<i32>(Nof_Universe_Object); o++) {
    Object_Fleet_No[o] = b.byte() % 20;
    Object_Unit_No[o] = b.byte();
    Object_Unit_Type[o] = b.byte();
    Object_Screen_X[o] = b.i32v();
    Object_Screen_Y[o] = b.i32v();
    Object_Screen_Size[o] = b.i32v();
    Object_Strategy[o] = b.byte() & 1 ? 29 : 0;
    for (i32 a = 0; a < 3; a++) Object_Destination[o][a] = b.i32v();
  }
  clear_selection();
  // Up to 29 picks among objects 2 to 15, so repeats occur and 14 and 15 lie just past the last
  // unit.
  for (i32 k = b.byte() % 30; k > 0; k--) select_unit(First_Unit + b.byte() % 14);
  Camera_X = b.i32v(), Camera_Y = b.i32v(), Camera_Z = b.i32v();
  for (i32 &m : Camera_Inverse_Matrix) m = b.i32v();
  Horizontal_Stretch_Shift = b.i32v();
  Projection_Scale = b.i32v();
  Playground_Size = b.i32v();
  Playground_Radius = b.i32v();
  Command_Panel_Page = b.byte() % 7;
  Command_Mode = b.byte() % 10;

  // Events and frames.
  for (i32 frame = 0; frame < 200 && b.more(); frame++) {
    // The low 16 bits are taken as signed, so 0xFFFF becomes -1 and the pointer can lie off any
    // edge of the screen.
    Mouse_State.X = static_cast<i16>(b.u32v() & 0xFFFF);
    Mouse_State.Y = static_cast<i16>(b.u32v() & 0xFFFF);
    // One byte packs the buttons, press, two keys and action. For example, 0x95 holds Left, sets
    // Press_Button to 1, holds control without shift, and its top bits, 2, choose the page change.
    const u8 e = b.byte();
    Mouse_State.Left = e & 1, Mouse_State.Right = (e >> 1) & 1;
    Mouse_State.Press_Button = (e >> 2) & 3;
    host_headless_key(HOST_VK_CONTROL, (e >> 4) & 1);
    host_headless_key(HOST_VK_SHIFT, (e >> 5) & 1);
    Game_Time += b.byte();
    switch (e >> 6) {
      // Ranges from -1 to 10, so the call also sees a negative button number.
      case 0: press_unit_button(b.byte() % 12 - 1, Mouse_State.Press_Button); break;
      case 1: upgrade_button_click(b.i32v()); break;
      case 2: set_command_panel_page(b.byte() % 6); break;
      default: break;
    }
    clear_fields();
    const i32 *rows = Map_Layout.Upgrade_Rows;
    for (i32 k = 0; k < 3; k++) {
      // Ranges from -1 to 21, drawn afresh for each of the three rows, which all share the same
      // five layout numbers.
      const i32 up = b.byte() % 23 - 1;
      create_upgrade_buttons(up, rows[0], rows[1], rows[2], rows[3], rows[4], 0);
      draw_upgrade_progress(up, rows[0], rows[1], rows[2], rows[3], rows[4], 0);
    }
    build_player_table_panel(1);
    clear_fields();
    // The pointed unit and the plane point are refreshed from this frame's mouse position before
    // the pointer is chosen and the frames drawn.
    Pointed_Unit = nearest_unit_to_pointer();
    locate_pointer_on_plane(Pointer_Plane_Point);
    choose_command_pointer();
    draw_unit_frames();
    draw_player_status_line();
    draw_command_panels();
    summarize_selection();
  }
  // Key states, selection and fields outlive the call; clearing them keeps a held key or an old
  // selection from leaking into the next input.
  host_headless_key(HOST_VK_CONTROL, 0);
  host_headless_key(HOST_VK_SHIFT, 0);
  clear_selection();
  clear_fields();
  return 0;
}
