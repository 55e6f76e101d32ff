/*
 * Checks unit selection, stored groups, the unit under the pointer, selection by dragging, map
 * zoom and scrolling, and the health bar. The code under test works on shared globals such as
 * Selected_Unit, Mouse_State, the Drag values and the latched scroll keys, so a test sets these,
 * calls one step and reads them back. A drag needs its calls in order: a press, any moves, then a
 * release that ends it before the next press. Camera and view calls are read from a
 * Service_Recorder, which has to exist before the step runs.
 */
#include "fleet/groups.h"

#include <vector>

#include "command_fixture.h"
#include "platform/mouse.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "platform/display.h"
#include "fleet/neighbours.h"
#include "game/camera.h"
#include "ui/dialog.h"
#include "game/neighbours.h"
#include "world/slots.h"

namespace {

class Groups : public CommandTest {};

// Copies just the filled part of the array, in its order, so comparing with it checks the order of
// the units as well as which ones are selected.
std::vector<u32> selection() { return std::vector<u32>(Selected_Unit, Selected_Unit + Nof_Selected_Unit); }

TEST_F(Groups, TheSelectionHoldsTwentyFourDifferentUnits) {
  std::vector<i32> units;
  // One unit more than the selection holds, so that the last one has to be refused.
  for (i32 k = 0; k < 25; k++) units.push_back(fighter());
  select_unit(units[0]);
  select_unit(units[0]);
  EXPECT_EQ(Nof_Selected_Unit, 1) << "a unit already selected is not added again";
  // units[0] is already in and is skipped, units 1 to 23 fill the selection to 24, and units[24]
  // finds no place.
  for (i32 u : units) select_unit(u);
  EXPECT_EQ(Nof_Selected_Unit, 24);
  EXPECT_FALSE(is_unit_selected(units[24])) << "the 25th unit";
  EXPECT_TRUE(is_unit_selected(units[23]));
  // Numbers outside the universe are never taken.
  clear_selection();
  // Nof_Universe_Object itself is refused too: it is one past the last usable number.
  for (i32 bad : {0, 1, -3, (i32)Nof_Universe_Object, 99999}) select_unit(bad);
  EXPECT_EQ(Nof_Selected_Unit, 0);
}

TEST_F(Groups, UnselectingDownToOneUnitRefreshesThePanels) {
  Command_Style_Active = 1;   // the command play style runs: a refresh rebuilds its screen
  i32 a = fighter(), b = fighter(), c = fighter(), d = fighter(), e = fighter();
  select({a, b, c, d, e});
  // The refresh closes the command screen's dialog, which then returns -1.
  Exit_Dialog = 0;
  Current_Field = 0;
  // Both values are zeroed before the units are taken out, so finding 1 and -1 together shows that
  // a refresh has run since then.
  auto closed = [] { return Exit_Dialog == 1 && Current_Field == -1; };
  unselect_unit(c);
  EXPECT_FALSE(closed()) << "four are left";
  EXPECT_EQ(selection(), (std::vector<u32>{(u32)a, (u32)b, (u32)d, (u32)e})) << "later units move up";
  unselect_unit(a);
  unselect_unit(b);
  EXPECT_FALSE(closed());
  // Going from two units to one is the step that refreshes; going from five to four, three and two
  // does not.
  unselect_unit(d);
  EXPECT_TRUE(closed()) << "the last but one left";
  EXPECT_EQ(Command_Menu_Rebuilds, 2);
  // Without this reset the values left by the refresh above would look like a second one.
  Exit_Dialog = 0;
  Current_Field = 0;
  unselect_unit(d);   // not selected any more: nothing
  EXPECT_FALSE(closed());
  Exit_Dialog = 1;
  Current_Field = -1;
}

TEST_F(Groups, StoringAGroupAgainTakesTheOldMembersOut) {
  i32 a = fighter(), b = fighter(), c = fighter();
  select({a, b});
  store_group(3);
  EXPECT_EQ(Object_Group[a], 3);
  EXPECT_EQ(Current_Group, 3u);
  clear_selection();
  select({c});
  // a and b are not selected here, so their marks can only be cleared through the group's old
  // member list.
  store_group(3);
  EXPECT_EQ(Object_Group[a], NO_GROUP);
  EXPECT_EQ(Object_Group[b], NO_GROUP);
  EXPECT_EQ(Object_Group[c], 3);
  // An empty selection stored leaves the members' marks alone.
  clear_selection();
  // Afterwards the count is 0 while c still carries mark 3, so a mark alone does not prove that
  // the unit is in the group's list.
  store_group(3);
  EXPECT_EQ(Object_Group[c], 3);
  EXPECT_EQ(Nof_Group_Unit[3], 0u);
  // Groups outside 0..10 do nothing.
  select({a});
  // 11 and -1 are the first numbers past each end of the range.
  store_group(11);
  store_group(-1);
  EXPECT_EQ(Object_Group[a], NO_GROUP);
}

TEST_F(Groups, RecallAndToggle) {
  i32 a = fighter(), b = fighter(), c = fighter();
  select({a, b});
  store_group(2);
  clear_selection();
  select({c});
  recall_group(5);   // never stored: the selection stays
  EXPECT_EQ(selection(), std::vector<u32>{(u32)c});
  recall_group(2);
  EXPECT_EQ(selection(), (std::vector<u32>{(u32)a, (u32)b}));
  EXPECT_EQ(Current_Group, 2u);
  // Toggling the group in: selected members leave, the others join.
  clear_selection();
  // The group is {a, b}. Of the selection {b, c}, b is a member and leaves, c is no member and
  // stays, and a joins behind it, which gives {c, a}.
  select({b, c});
  toggle_group_in_selection(2);
  EXPECT_EQ(selection(), (std::vector<u32>{(u32)c, (u32)a}));
  // A member that left play stays in its group and is recalled with it.
  Object_Active[a] = 0;
  recall_group(2);
  EXPECT_EQ(selection(), (std::vector<u32>{(u32)a, (u32)b}));
  clear_all_unit_groups();
  EXPECT_EQ(Current_Group, 10u);
  EXPECT_EQ(Group_Used[2], 0u);
}

// On screen at (x, y), drawn at the size.
void show(i32 o, i32 x, i32 y, i32 size = 10) {
  Object_Screen_X[o] = x;
  Object_Screen_Y[o] = y;
  Object_Screen_Size[o] = size;
}

TEST_F(Groups, ThePointerFindsTheNearestPointableUnit) {
  i32 far = fighter(), near = fighter(), hidden = fighter(), enemy = fighter(1);
  show(far, 130, 100);
  show(near, 112, 105);
  // This unit lies exactly under the pointer and would win by distance, so finding the other one
  // shows that size 0 rules it out.
  show(hidden, 100, 100, 0);   // not drawn
  show(enemy, 150, 150);
  Mouse_State.X = 100;
  Mouse_State.Y = 100;
  // near is 12 and 5 away and far is 30 away on x, so near wins. The search also leaves the
  // winner's distance on each axis in Pointer_Dist_X and Pointer_Dist_Y.
  EXPECT_EQ(nearest_unit_to_pointer(), near);
  EXPECT_EQ(Pointer_Dist_X, 12);
  EXPECT_EQ(Pointer_Dist_Y, 5);
  EXPECT_TRUE(pointer_is_near());
  // Beyond the reach of 32 (or the unit's size): none.
  Mouse_State.X = 400;
  EXPECT_EQ(nearest_unit_to_pointer(), 0);
  EXPECT_FALSE(pointer_is_near());
  // A large unit reaches farther; 40 away on one axis is not near.
  show(far, 440, 100, 60);
  EXPECT_EQ(nearest_unit_to_pointer(), far);
  EXPECT_FALSE(pointer_is_near());
}

// Gives the drag tests a full-screen view window, a threshold of 4 pixels and a radar area. The
// drag step reads the mouse from Mouse_State, so press_and_release plays a gesture by changing
// that between calls.
class Drag : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    set_window_corners(5, 0, 0, 0, 639, 479, 0);
    View_Window = 5;
    Drag_Threshold = 4;
    Radar_Area[0] = 500, Radar_Area[1] = 10, Radar_Area[2] = 600, Radar_Area[3] = 90;
  }
  // A press at (x1, y1), one step, a release at (x2, y2); the steps' results.
  static std::vector<i32> press_and_release(i32 x1, i32 y1, i32 x2, i32 y2) {
    // Holds one result for each of the three calls; a complete gesture gives 0, 0, 1, because only
    // the call that sees the button up reports the end.
    std::vector<i32> r;
    Mouse_State.Left = 1;
    // The press point stays fixed for the whole drag while X and Y follow the pointer, so both
    // have to start at the same place.
    Mouse_State.Press_X = Mouse_State.X = x1;
    Mouse_State.Press_Y = Mouse_State.Y = y1;
    r.push_back(selection_drag());
    Mouse_State.X = x2;
    Mouse_State.Y = y2;
    r.push_back(selection_drag());
    Mouse_State.Left = 0;
    Mouse_State.Release_X = x2;
    Mouse_State.Release_Y = y2;
    r.push_back(selection_drag());
    return r;
  }
};

TEST_F(Drag, ARectangleSelectsOwnUnitsWhicheverWayItIsDrawn) {
  i32 in1 = fighter(), in2 = fighter(), out = fighter(), enemy = fighter(1), edge = fighter();
  show(in1, 100, 100);
  show(in2, 150, 180);
  show(out, 250, 100);
  // Inside each of the rectangles, so only its owner keeps it out of the selection.
  show(enemy, 120, 120);
  show(edge, 200, 200);   // on the corner: bounds are included
  struct {
    const char *what;
    i32 x1, y1, x2, y2;
  } cases[] = {{"left to right", 90, 90, 200, 200}, {"right to left", 200, 200, 90, 90}, {"up and right", 90, 200, 200, 90}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clear_selection();
    // A finished drag leaves this at 1, so it is cleared to make each case prove its own drag.
    Selection_Dragged = 0;
    EXPECT_EQ(press_and_release(c.x1, c.y1, c.x2, c.y2), (std::vector<i32>{0, 0, 1}));
    EXPECT_EQ(Selection_Dragged, 1u);
    EXPECT_EQ(Nof_Selected_Unit, 3);
    for (i32 u : {in1, in2, edge}) EXPECT_TRUE(is_unit_selected(u)) << u;
    EXPECT_FALSE(is_unit_selected(out));
    EXPECT_FALSE(is_unit_selected(enemy));
    // The corners come out sorted: drawn from 200 back to 90, the left edge is still 90 and the
    // bottom edge still 200.
    EXPECT_EQ(Drag_X1, 90);
    EXPECT_EQ(Drag_Y2, 200);
    EXPECT_EQ(Drag_Active, 0u);
  }
}

TEST_F(Drag, APressWithinTheThresholdIsAClickOnAnOwnUnitNearby) {
  i32 own = fighter(), enemy = fighter(1), far = fighter();
  show(own, 300, 300);
  show(enemy, 100, 100);
  // With a size of 40 this unit can be found from 35 pixels away, yet a click also needs the
  // pointer to be near, and 35 is too far for that.
  show(far, 500, 400, 40);
  struct {
    const char *what;
    i32 x, y, dx, dy;
    i32 selected;
  } cases[] = {
      {"on the own unit, moved 4 both ways", 302, 298, 4, 4, own},
      {"on the enemy", 100, 100, 0, 0, 0},
      {"35 from a large own unit: found but not near", 535, 400, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clear_selection();
    Selection_Dragged = 0;
    // A move equal to the threshold, 4 on both axes, still counts as a click; the drag case below
    // moves 5 on one axis only.
    press_and_release(c.x, c.y, c.x + c.dx, c.y + c.dy);
    EXPECT_EQ(Selection_Dragged, 0u);
    ASSERT_EQ(Nof_Selected_Unit, c.selected ? 1 : 0);
    if (c.selected) {
      EXPECT_EQ(Selected_Unit[0], (u32)c.selected);
    }
  }
  // Five pixels is a drag (over nothing).
  clear_selection();
  press_and_release(50, 50, 55, 50);
  EXPECT_EQ(Selection_Dragged, 1u);
}

// The area is decided at the press and kept until the release. Each part therefore ends with a
// release, or the next press would continue the old drag.
TEST_F(Drag, ThePointerStaysInTheAreaWhereThePressBegan) {
  set_window_corners(10, 0, 100, 50, 400, 300, 0);
  View_Window = 10;
  Mouse_State.Left = 1;
  Mouse_State.Press_X = 200, Mouse_State.Press_Y = 100;
  selection_drag();
  EXPECT_EQ(Drag_Area, 1u);
  const Window &w = Window_Table[10];
  Mouse_State.X = 700, Mouse_State.Y = 5;
  selection_drag();
  // The pointer went beyond the right and top edges, so the drag corner is held one pixel inside
  // each of them.
  EXPECT_EQ(Drag_X2, w.Right - 1);
  EXPECT_EQ(Drag_Y2, w.Top + 1);
  Mouse_State.Left = 0;
  Mouse_State.Release_X = 0, Mouse_State.Release_Y = 479;
  selection_drag();
  // A press in the radar area is held inside it.
  Mouse_State.Left = 1;
  Mouse_State.Press_X = 550, Mouse_State.Press_Y = 20;
  selection_drag();
  EXPECT_EQ(Drag_Area, 2u);
  Mouse_State.X = 0, Mouse_State.Y = 200;
  selection_drag();
  // The area runs from 500 to 600 and from 10 to 90, so the pointer at (0, 200) is held at 501 and
  // 89.
  EXPECT_EQ(Drag_X2, 501);
  EXPECT_EQ(Drag_Y2, 89);
  Mouse_State.Left = 0;
  selection_drag();
  // Outside both: no drag at all.
  Mouse_State.Left = 1;
  Mouse_State.Press_X = 20, Mouse_State.Press_Y = 400;
  // With no drag begun the result still follows the button: 0 while it is down and 1 once it is
  // up.
  EXPECT_EQ(selection_drag(), 0);
  EXPECT_EQ(Drag_Active, 0u);
  Mouse_State.Left = 0;
  EXPECT_EQ(selection_drag(), 1);
}

TEST_F(Groups, CommandableUnits) {
  struct {
    const char *what;
    i32 type;
    u8 shift;
    bool commandable;
  } cases[] = {
      {"fighter", 151, 0, true},         {"fighter in shift", 151, 6, false}, {"fighter shifting in", 151, 5, false},
      {"fighter after shift", 151, 1, true}, {"sniper cannon", 139, 0, true},  {"teleport stealer", 148, 0, true},
      {"space cannon", 154, 0, true},    {"mothership", 149, 0, false},       {"destroyer", 150, 0, false},
      {"cruiser", 155, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    i32 o = add(c.type, 0);
    // The shift state is kept in entry 3 of the unit's effect states. 0 and 1 leave a fighter
    // commandable, 5 and 6 do not.
    Effect_State[o][3] = c.shift;
    EXPECT_EQ(is_commandable_unit(o) == 1, c.commandable);
  }
}

TEST_F(Groups, ZoomSteps) {
  Overview_Camera_On = 1;
  Map_Zoom_Index = 500;
  Service_Recorder rec;
  step_map_zoom(1);
  EXPECT_EQ(Map_Zoom_Index, 500) << "the first step only switches the overview off";
  ASSERT_EQ(rec.count("set_overview_camera"), 1);
  EXPECT_EQ(rec.calls_of("set_overview_camera")[0].args[0], 0);
  EXPECT_EQ(rec.count("change_view_coord"), 0);
  // Cleared by hand, or the next step would again be spent on the overview instead of the zoom.
  Overview_Camera_On = 0;
  step_map_zoom(1);
  EXPECT_EQ(Map_Zoom_Index, 501);
  EXPECT_EQ(rec.count("change_view_coord"), 1);
  // 501 + 1000 is held at 998, the highest index, and the large step back below is held at 0.
  step_map_zoom(1000);
  EXPECT_EQ(Map_Zoom_Index, 998);
  step_map_zoom(-5000);
  EXPECT_EQ(Map_Zoom_Index, 0);
}

TEST_F(Groups, BinocularScrollAngle) {
  Graphic_Width = 640;   // r = fov x 5 / 832
  struct {
    // The angle is 7371 / (9 x r) with r held in 1..5. A fov of 100 gives r = 0, raised to 1, so
    // 819; 340 gives r = 2, so 409; 5000 gives r = 30, lowered to 5, so 163.
    i32 fov, angle;
  } cases[] = {{100, 819}, {300, 7371 / 9}, {340, 7371 / 18}, {832, 7371 / 45}, {5000, 163}};
  Mouse_State.Left = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fov);
    Full_View_Fov = c.fov;
    // Key 336 turns the camera by the negative angle and key 337 moves the split by -50. They are
    // set again for each case, so no case depends on what the step before did to them.
    Scroll_Key_Vertical = 336;
    Scroll_Key_Horizontal = 0;
    Scroll_Key_Zoom = 337;
    Service_Recorder rec;
    binocular_scroll_step();
    ASSERT_EQ(rec.count("rotate_map_camera"), 1);
    EXPECT_EQ(rec.calls_of("rotate_map_camera")[0].args, (std::vector<i32>{-c.angle, 0}));
    EXPECT_EQ(rec.calls_of("move_view_split")[0].args, std::vector<i32>{-50});
  }
  Scroll_Key_Vertical = Scroll_Key_Zoom = 0;
}

TEST_F(Groups, MapScrollMovesTheCameraByTheZoomAndTheRightButton) {
  // An identity matrix, with 0x40000000 standing for one: the heading turns nothing, so a key
  // moves the camera along x or z alone.
  for (i32 k = 0; k < 9; k++) Heading_Matrix[k] = k % 4 == 0 ? 0x40000000 : 0;
  Scene_Camera_Position[0] = 1000;
  Scene_Camera_Position[2] = 2000;
  Pilot_Map_Scroll_Speed_X = 3;
  Pilot_Map_Scroll_Speed_Y = 2;
  Map_Zoom_Index = 10;
  struct {
    const char *what;
    i32 distance, right;
    i32 key;
    i32 x, z;
  } cases[] = {
      // s = distance x 15 / 150,000, held in 1..15, 8 times with the right button.
      {"near: s = 1", 5000, 0, 328, 1000, 2000 + 1 * 2},
      {"s = 6 down", 60000, 0, 336, 1000, 2000 - 6 * 2},
      {"far: s = 15 left", 900000, 0, 331, 1000 - 15 * 3, 2000},
      {"right button: s = 48 right", 60000, 1, 333, 1000 + 48 * 3, 2000},
  };
  Mouse_State.Left = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Scene_Camera_Position[0] = 1000;   // each move starts from the same place
    Scene_Camera_Position[2] = 2000;
    // The distance is looked up by Map_Zoom_Index, which is 10 here. 60000 x 15 / 150,000 gives 6,
    // while 5000 gives 0 and is raised to 1.
    Distance_Table[10] = c.distance;
    Mouse_State.Right = c.right;
    // A latched key stays until another of its pair replaces it, so without this an earlier case's
    // vertical key would act together with a horizontal one.
    Scroll_Key_Vertical = Scroll_Key_Horizontal = Scroll_Key_Zoom = 0;
    latch_scroll_key(c.key);
    Service_Recorder rec;
    map_scroll_step();
    ASSERT_EQ(rec.count("change_view_coord"), 1);
    EXPECT_EQ(rec.calls_of("change_view_coord")[0].args, (std::vector<i32>{1, c.x, c.z}));
  }
  // While the left button is down nothing moves.
  Mouse_State.Left = 1;
  Service_Recorder rec;
  map_scroll_step();
  EXPECT_EQ(rec.count("change_view_coord"), 0);
  Mouse_State.Left = Mouse_State.Right = 0;
  Scroll_Key_Vertical = Scroll_Key_Horizontal = Scroll_Key_Zoom = 0;
}

TEST_F(Groups, TheHealthBarOfAHugeEnergyIsDrawnToItsShare) {
  // A 640 x 480 picture in memory, 5-5-5 pixels, window 0 the whole of it.
  std::vector<u16> picture(640 * 480, 0);
  push_graphic_output();
  // The last value is the length of a row in bytes: 640 pixels of two bytes each.
  set_graphic_output(reinterpret_cast<u8 *>(picture.data()), 640, 480, 1280);
  Red_Shift = 10, Green_Shift = 5, Blue_Shift = 0;
  set_window_corners(0, 0, 0, 0, 639, 479, 0);
  select_window(0);
  i32 u = fighter();
  show(u, 100, 100, 0);
  const u16 green = 31 << 5, grey = (8 << 10) | (8 << 5) | 8;
  struct {
    i32 energy, max;
    i32 green_to;   // last green x
  } cases[] = {{2000000000, 2000000000, 120}, {1500000000, 2000000000, 110}, {1000, 2000, 100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.energy);
    // Wiped so that green pixels from a longer bar cannot pass for this one's.
    std::fill(picture.begin(), picture.end(), 0);
    Object_Energy[u] = c.energy;
    Object_Max_Energy[u] = c.max;
    draw_unit_health_bar(u, 20);
    // The bar's lines at y - h - 4 and y - h - 3 run from x - h to x + h.
    for (i32 row : {76, 77}) {
      EXPECT_EQ(picture[row * 640 + 80], green);
      EXPECT_EQ(picture[row * 640 + c.green_to], green);
      // A full bar has no grey part, and the pixel after it is outside the bar.
      if (c.green_to < 120) {
        EXPECT_EQ(picture[row * 640 + c.green_to + 1], grey);
      }
    }
  }
  // The output has to leave the picture before the vector holding it is freed at the end of the
  // test.
  pop_graphic_output();
}

TEST_F(Groups, ScrollKeysLatchByPair) {
  Scroll_Key_Vertical = Scroll_Key_Horizontal = Scroll_Key_Zoom = 0;
  // One key for each pair, and 65, which belongs to none and changes nothing.
  for (i32 k : {328, 333, 337, 65}) latch_scroll_key(k);
  EXPECT_EQ(Scroll_Key_Vertical, 328);
  EXPECT_EQ(Scroll_Key_Horizontal, 333);
  EXPECT_EQ(Scroll_Key_Zoom, 337);
  // 336 shares its pair with 328 and takes its place.
  latch_scroll_key(336);
  EXPECT_EQ(Scroll_Key_Vertical, 336);
  Scroll_Key_Vertical = Scroll_Key_Horizontal = Scroll_Key_Zoom = 0;
}

}  // namespace
