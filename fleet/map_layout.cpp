/*
 * Holds the one map layout record and gives access to its parts by number, so that code can walk
 * the entries in a loop instead of naming each field.
 */
#include "fleet/map_layout.h"

Map_Layout_Record Map_Layout = {};
i32 Nof_Map_Layout = 0;

// Values points into Map_Layout itself, so writing through it changes the live layout. Stored has
// to match the field's array length: ten entries of 4, eight of 6 and one of 9.
Map_Layout_Entry map_layout_entry(i32 k) {
  Map_Layout_Record &m = Map_Layout;
  switch (k) {
    case 0: return {"Radar_Area", 4, m.Radar_Area};
    case 1: return {"View_Area", 4, m.View_Area};
    case 2: return {"Spare_3", 4, m.Spare_3};
    case 3: return {"Panel_Area", 4, m.Panel_Area};
    case 4: return {"Bottom_Buttons", 4, m.Bottom_Buttons};
    case 5: return {"Fov_Slider", 4, m.Fov_Slider};
    case 6: return {"Zoom_Slider", 4, m.Zoom_Slider};
    case 7: return {"Spare_8", 4, m.Spare_8};
    case 8: return {"Spare_9", 4, m.Spare_9};
    case 9: return {"Spare_10", 4, m.Spare_10};
    case 10: return {"Icon_Row", 6, m.Icon_Row};
    case 11: return {"Page_Buttons", 6, m.Page_Buttons};
    case 12: return {"Upgrade_Page_Buttons", 6, m.Upgrade_Page_Buttons};
    case 13: return {"Upgrade_Rows", 6, m.Upgrade_Rows};
    case 14: return {"Order_Buttons", 6, m.Order_Buttons};
    case 15: return {"Weapon_Stock", 6, m.Weapon_Stock};
    case 16: return {"Combat_Mode_Slider", 6, m.Combat_Mode_Slider};
    case 17: return {"Damage_Slider", 6, m.Damage_Slider};
    case 18: return {"Unit_Grid", 9, m.Unit_Grid};
    // A number outside 0..18 gives a null pointer with a count of 0.
    default: return {"", 0, nullptr};
  }
}
