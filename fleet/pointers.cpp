/*
 * Holds the current order pointer and draws its animated image, and arms units with weapons picked
 * by kind, by slot or from the command panel's icons. set_pointer only stores a checked number;
 * update_pointer_image turns it into a picture later, stepping one frame counter that the pointers
 * share against Game_Time. The weapon functions write Object_Weapon_Slot and Object_Weapon as a
 * pair and then call load_ship_weapon, so the loaded values follow the chosen slot.
 */
#include "fleet/pointers.h"

#include "fleet/groups.h"
#include "fleet/icons.h"
#include "fleet/neighbours.h"
#include "fleet/team_orders.h"
#include "fleet/units.h"
#include "game/gameloop.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "platform/timer.h"
#include "world/objects.h"

i32 Pointer_No = ARROW_POINTER;
const i32 Pointer_Hotspot[18] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3, 0, 2, 0};
i32 Pointer_Frame = 0;
u32 Pointer_Frame_Time = 0;

namespace {
constexpr i32 FRAME_TICKS = 4;

void show_arrow() { set_mouse_image(Arrow_Image, 0); }

// A unit whose unit type and the weapon slot lie inside the tables.
bool armable(i32 object, i32 slot) {
  return object >= 0 && object < MAX_OBJECTS && Object_Unit_Type[object] < NOF_UNIT_TYPES && slot >= 0 &&
         slot < MAX_UNIT_WEAPONS;
}
}  // namespace

void set_pointer(i32 n) {
  if (n < 0 || n >= NOF_POINTERS) {
    log_message("Invalid Pointer %ld max %ld ", (long)n, (long)(NOF_POINTERS - 1));
    return;
  }
  Pointer_No = n;
}

void update_pointer_image() {
  if (Pointer_No < 0 || Pointer_No >= NOF_POINTERS) {
    log_message("Unknown pointer %ld ", (long)Pointer_No);
    show_arrow();
    return;
  }
  if (Pointer_No == ARROW_POINTER) {
    show_arrow();
    return;
  }
  u32 now = Game_Time.load(std::memory_order_relaxed);
  // Signed 64-bit values keep a clock that lies behind the stored time negative, so the frame
  // holds instead of jumping. With FRAME_TICKS at 4 a step needs at least 5 ticks.
  if ((i64)now - (i64)Pointer_Frame_Time > FRAME_TICKS) {
    Pointer_Frame_Time = now;
    Pointer_Frame++;
    if (Pointer_Frame >= NOF_POINTER_FRAMES || Pointer_Image[Pointer_No][Pointer_Frame] == -1) Pointer_Frame = 0;
  }
  if (Pointer_Frame < 0 || Pointer_Frame >= NOF_POINTER_FRAMES) Pointer_Frame = 0;
  i32 image = Pointer_Image[Pointer_No][Pointer_Frame];
  if (image >= 0 && image < Nof_Img)
    set_mouse_image(image, Pointer_Hotspot[Pointer_No]);
  else
    show_arrow();
}

void select_ship_weapon(i32 object, i32 kind) {
  // Slot 0 passes the slot test, so this checks only the object and its unit type.
  if (!armable(object, 0)) return;
  const i32 *list = Unit_Definition.Weapon_List[Object_Unit_Type[object]];
  for (i32 s = 0; s < MAX_UNIT_WEAPONS; s++)
    if (list[s] == kind) {
      Object_Weapon_Slot[object] = (u8)s;
      Object_Weapon[object] = (u8)kind;
      break;
    }
  load_ship_weapon(object);
}

void set_weapon_slot(i32 object, i32 slot) {
  if (!armable(object, slot)) return;
  i32 kind = Unit_Definition.Weapon_List[Object_Unit_Type[object]][slot];
  // Tested before either write, so a slot without a usable weapon leaves the unit armed as it was.
  if (kind < 0 || kind >= NOF_WEAPON_KINDS) return;
  Object_Weapon_Slot[object] = (u8)slot;
  Object_Weapon[object] = (u8)kind;
  load_ship_weapon(object);
}

void set_weapon_slot_of_type(i32 fleet, i32 unit_type, i32 slot, i32 all) {
  if (unit_type < 0 || unit_type >= NOF_UNIT_TYPES || slot < 0 || slot >= MAX_UNIT_WEAPONS) return;
  i32 kind = Unit_Definition.Weapon_List[unit_type][slot];
  if (kind < 0 || kind >= NOF_WEAPON_KINDS) return;
  auto fits = [fleet, unit_type](i32 o) {
    return is_valid_object(o) && Object_Fleet_No[o] == fleet && Object_Unit_Type[o] == unit_type;
  };
  if (all == 1) {
    for (i32 o = 2; o < (i32)Nof_Universe_Object && o < MAX_OBJECTS; o++)
      if (fits(o)) set_weapon_slot(o, slot);
  } else {
    for (i32 i = 0; i < Nof_Selected_Unit; i++)
      if (fits((i32)Selected_Unit[i])) set_weapon_slot((i32)Selected_Unit[i], slot);
  }
}

void weapon_icon_click(i32 value) {
  if (value < 0) return;
  // With four weapon slots to a unit, value 7 is unit slot 1, weapon slot 3; for race 2 that is
  // unit type 21. The final 0 limits the change to selected units.
  set_weapon_slot_of_type((i32)Player_Fleet, (i32)Player_Race * 10 + value / 4, value % 4, 0);
  refresh_command_panels();
}

void effect_icon_click(i32 slot) {
  order_team_effect(slot);
  refresh_command_panels();
}
