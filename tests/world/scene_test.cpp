// Scene files: the keywords that set and link objects, the unit
// conversions, the refusals, and the text the writer produces.
#include <gtest/gtest.h>

#include <string>

#include "objload_fixture.h"
#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "world/scene.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/worldfile.h"

namespace {

using objload_test::ObjectFileTest;
using objload_test::read_text;
using objload_test::write_text;

class SceneTest : public ObjectFileTest {
 protected:
  void SetUp() override {
    ObjectFileTest::SetUp();
    init_definition_reader();   // empties the vocabulary too
    register_definition_keywords();
    write_text("cube.3do", read_text(KV_TEST_DATA_DIR "/../../data/game/cube.3do"));
  }
  // Loads the scene text into the emptied world; its first entry is object 2.
  void load(const std::string &text) {
    write_text("s.3d", text);
    load_scene("s", 1);
  }
};

TEST_F(SceneTest, VersionsAndEntries) {
  load("9310\nOBJECT=cube\nOBJECT=cube TYPE=SUN\n");
  EXPECT_EQ(First_System_Object, 2u);
  EXPECT_EQ(Nof_Universe_Object, 4u);
  EXPECT_STREQ(Object_Name[3], "cube");
  EXPECT_EQ(Object_Nof_Face[3], 6);
  EXPECT_EQ(Object_Type_No[3], 5);
  EXPECT_EQ(Object_Class[3], 2);   // the sun's class in the type table
  EXPECT_EQ(Time_Limit, 20000);

  SetUp();
  load("9805\nOBJECT=cube\n");
  EXPECT_TRUE(logged("can't load old version..."));
  EXPECT_EQ(Nof_Universe_Object, 2u);

  SetUp();
  load_scene("nothere", 1);
  EXPECT_TRUE(logged("file 'nothere.3d' not found..."));
}

TEST_F(SceneTest, LinksBetweenEntries) {
  load("9610\n"
       "OBJECT=cube TRANSLATE=100 0 0\n"            // 2
       "OBJECT=cube TRANSLATE=150 10 0\n"           // 3
       "OBJECT=cube PARENT=-1 TRANSLATE=160 30 5\n" // 4: child of 3
       "OBJECT=cube PARENT=2 TARGET=1 TRANSLATE=90 0 0\n"   // 5: child of 2, aims at the first entry
       "OBJECT=cube PARENT=2 ORBIT=0 0 0 16 TRANSLATE=500 0 0\n"  // 6: orbits 2
       "OBJECT=cube COPIES=3 TRANSLATE=7 8 9\n");   // 7, 8, 9
  ASSERT_EQ(Nof_Universe_Object, 10u);
  EXPECT_EQ(Object_Parent[4], 3);
  EXPECT_EQ(Object_Translate[4][0], 10);
  EXPECT_EQ(Object_Translate[4][1], 20);
  EXPECT_EQ(Object_Translate[4][2], 5);
  EXPECT_EQ(Object_Position[4][0], 0);
  EXPECT_EQ(Object_Nof_Child[3], 1);
  EXPECT_EQ(Object_Child[3][0], 4);
  EXPECT_EQ(Object_Parent[5], 2);
  EXPECT_EQ(Object_Target[5], 2);
  EXPECT_EQ(Object_Strategy[5], STRATEGY_DOGFIGHT);
  EXPECT_EQ(Object_Translate[5][0], -10);
  // The orbit: no parent, centre the former parent, radius of the offset.
  EXPECT_EQ(Object_Parent[6], -32768);
  EXPECT_EQ(Object_Orbit_Center[6], 2);
  EXPECT_EQ(Object_Orbit_Radius[6], approx_length3(400, 0, 0));
  EXPECT_EQ(Object_Translate[6][0], 0);
  EXPECT_EQ(Object_Nof_Child[2], 1);
  for (i32 o = 7; o <= 9; o++) {
    EXPECT_EQ(Object_Copies[o], 1) << o;
    EXPECT_EQ(Object_Position[o][2], 9) << o;
  }
}

TEST_F(SceneTest, AThirteenthChildIsRefused) {
  std::string text = "9610\nOBJECT=cube TRANSLATE=1 1 1\n";
  for (i32 k = 0; k < 13; k++) text += "OBJECT=cube PARENT=2 TRANSLATE=50 50 50\n";
  load(text);
  EXPECT_EQ(Object_Nof_Child[2], 12);
  EXPECT_TRUE(logged("Too many childs for object 'cube'..."));
  EXPECT_EQ(Object_Parent[15], -32768);
  EXPECT_EQ(Object_Position[15][0], 0);
}

TEST_F(SceneTest, ValuesAreConvertedToTheirUnits) {
  load("9610\nTIME_LIMIT=3000\nMISSION_TITLE=\"Ring\"\nFLEET_TITLE=3 \"Blue\"\n"
       "OBJECT=cube\n"
       " GENERATED_DELAY_MIN=1000 GENERATED_DELAY_MAX=-10\n"
       " FIRING_ANGLES=90 90 0 0\n"
       " AMBIENT=0.5 2.0 1\n"
       " MOTOR_TYPE=100 MOTOR_FREQUENCY=100\n"
       " FLEET_NO=16\n"
       " GENERATED_OBJECT_LIST=8 \"cube\"\n"
       "OBJECT=cube\n"
       " GENERATED_OBJECT_LIST=7 \"cube\" \"cube\" \"cube\" \"cube\" \"cube\" \"cube\" \"nothing\"\n");
  EXPECT_EQ(Time_Limit, 3000);
  EXPECT_STREQ(Scene_Mission_Title, "Ring");
  EXPECT_STREQ(Scene_Fleet_Title[3], "Blue");
  EXPECT_EQ(Generated_Delay_Min[2], 91);   // 1000 ms x 91 / 1000
  EXPECT_EQ(Generated_Delay_Max[2], 0);    // -0.91 toward zero
  EXPECT_EQ(Object_Firing_Angles[2][0], 4096);
  EXPECT_EQ(Object_Firing_Angles[2][1], 4096);
  EXPECT_EQ(Object_Ambient[2][0], 256);    // 0.5 x 511 + 0.5
  EXPECT_EQ(Object_Ambient[2][1], 511);
  EXPECT_EQ(Object_Base_Ambient[2][0], 256);
  EXPECT_EQ(Object_Motor_Type[2], 99);
  EXPECT_EQ(Object_Motor_Frequency[2], 2000);
  EXPECT_EQ(Object_Fleet_No[2], 0);
  EXPECT_TRUE(logged("Fleet invalid 16 at line"));
  EXPECT_EQ(Object_Nof_Generated_Object[2], 1);
  EXPECT_EQ(Generated_Object_List[2][0], 2);
  EXPECT_TRUE(logged("too many object in object list 8"));
  EXPECT_EQ(Object_Nof_Generated_Object[3], 7);
  EXPECT_EQ(Generated_Object_List[3][5], 2);
  EXPECT_TRUE(logged("object 'nothing' not found in object list"));
}

TEST_F(SceneTest, BadEntriesAreRefused) {
  init_object_defaults(2);
  const i16 default_ambient = Object_Ambient[2][2];
  load("9610\nOBJECT=cube AMBIENT=1 1 1 TYPE=CUBE TARGET=4000\n"
       "OBJECT=verylongname\n"
       "OBJECT=cube WAYPOINTS=AROUND_OBJECT=9 USE=4 ROTATE=0 0\n");
  EXPECT_EQ(Object_Ambient[2][2], default_ambient);   // integers leave it
  EXPECT_TRUE(logged("Unknown object type 'CUBE' at line 2"));
  EXPECT_EQ(Object_Target[2], 0);
  EXPECT_TRUE(logged("Target of object 'cube' outside the scene..."));
  EXPECT_STREQ(Object_Name[3], "");
  EXPECT_TRUE(logged("too long"));
  EXPECT_EQ(Nof_Waypoint, 0u);
  EXPECT_TRUE(logged("Orbit object 9 outside the scene"));
}

TEST_F(SceneTest, WaypointsAroundAnObject) {
  load("9610\nOBJECT=cube TRANSLATE=1000 0 0\n"
       "OBJECT=cube WAYPOINTS=AROUND_OBJECT=1 USE=4 ROTATE=0 0 SPEED=30\n");
  ASSERT_EQ(Nof_Waypoint, 4u);
  // The centre's model is not read yet: a fresh slot's radius, three times.
  init_object_defaults(4000);
  const i32 r = 3 * Object_Rayon[4000];
  EXPECT_EQ(Waypoint[0].X, 1000 + r);
  EXPECT_EQ(Waypoint[0].Z, 0);
  EXPECT_NEAR(Waypoint[1].Z, r, 1);
  EXPECT_NEAR(Waypoint[2].X, 1000 - r, 1);
  EXPECT_EQ(Object_Position[3][0], Waypoint[0].X);
  EXPECT_EQ(Object_First_Waypoint[3], 0);
  EXPECT_EQ(Object_Last_Waypoint[3], 3);
  EXPECT_EQ(Object_Nof_Waypoint[3], 4);
  EXPECT_EQ(Object_Current_Waypoint[3], 1);
  EXPECT_EQ(Waypoint[3].Speed, 30);
  EXPECT_EQ(Object_Desired_Speed[3], 30);
}

// The WAYPOINTS lines of one entry are one route: first, last, count and
// current describe the run the lines wrote, in the lines' order.
TEST_F(SceneTest, WaypointLinesMakeOneRoute) {
  auto entry = [](int n, int base) {
    std::string s = "OBJECT=cube\n";
    for (int k = 0; k < n; k++)
      s += "   WAYPOINTS=" + std::to_string(base + k) + " " + std::to_string(-k) + " 7 SPEED=" + std::to_string(10 + k) +
           "\n";
    return s;
  };
  // Objects 2, 3 and 4 with routes of 1, 2 and 4 lines, one after the other.
  load("9610\n" + entry(1, 100) + entry(2, 200) + entry(4, 400));
  ASSERT_EQ(Nof_Waypoint, 7u);
  struct Want { i32 object, first, count, current; } wants[] = {
      {2, 0, 1, 0},   // a route of one stays on its only waypoint
      {3, 1, 2, 2},
      {4, 3, 4, 4},
  };
  for (const Want &w : wants) {
    SCOPED_TRACE(w.object);
    EXPECT_EQ(Object_First_Waypoint[w.object], w.first);
    EXPECT_EQ(Object_Nof_Waypoint[w.object], w.count);
    EXPECT_EQ(Object_Last_Waypoint[w.object], w.first + w.count - 1);
    EXPECT_EQ(Object_Current_Waypoint[w.object], w.current);
    EXPECT_EQ(Object_Strategy[w.object], STRATEGY_WAYPOINTS);
    // The first line places the object; the run holds the lines in order.
    EXPECT_EQ(Object_Position[w.object][0], Waypoint[w.first].X);
    for (i32 k = 0; k < w.count; k++) {
      EXPECT_EQ(Waypoint[w.first + k].X, Waypoint[w.first].X + k);
      EXPECT_EQ(Waypoint[w.first + k].Y, -k);
      EXPECT_EQ(Waypoint[w.first + k].Speed, 10 + k);
    }
  }
  EXPECT_EQ(Object_Position[4][0], 400);

  // Written back and read again, each route is the same run.
  save_scene("routes");
  wb_reset_world();
  Nof_Waypoint = 0;
  load_scene("routes", 1);
  ASSERT_EQ(Nof_Waypoint, 7u);
  // Objects 0 and 1 are written as entries too: the three follow them.
  for (const Want &w : wants) {
    i32 o = w.object + 2;
    SCOPED_TRACE(o);
    EXPECT_EQ(Object_First_Waypoint[o], w.first);
    EXPECT_EQ(Object_Nof_Waypoint[o], w.count);
    EXPECT_EQ(Object_Last_Waypoint[o], w.first + w.count - 1);
    EXPECT_EQ(Object_Current_Waypoint[o], w.current);
    for (i32 k = 0; k < w.count; k++) EXPECT_EQ(Waypoint[w.first + k].Speed, 10 + k);
  }
}

// With the table full, a line adds nothing: the route keeps what it had and
// nothing is written past the last record.
TEST_F(SceneTest, AFullWaypointTableAddsNothing) {
  Waypoint[671] = Waypoint_Record{-5, -5, -5, -5, 0, 0, 0, 0};
  // Three orbits around object 2 fill records 0 .. 669.
  load("9610\nOBJECT=cube\n"
       "OBJECT=cube WAYPOINTS=AROUND_OBJECT=1 USE=255 ROTATE=0 0 SPEED=1\n"
       "OBJECT=cube WAYPOINTS=AROUND_OBJECT=1 USE=255 ROTATE=0 0 SPEED=1\n"
       "OBJECT=cube WAYPOINTS=AROUND_OBJECT=1 USE=160 ROTATE=0 0 SPEED=1\n"
       "OBJECT=cube WAYPOINTS=1 2 3 SPEED=4 WAYPOINTS=5 6 7 SPEED=8\n"
       "  WAYPOINTS=AROUND_OBJECT=1 USE=2 ROTATE=0 0 SPEED=1\n");
  EXPECT_EQ(Nof_Waypoint, 671u);
  i32 o = 6;
  EXPECT_EQ(Object_Nof_Waypoint[5], 160);
  EXPECT_EQ(Object_First_Waypoint[o], 670);
  EXPECT_EQ(Object_Nof_Waypoint[o], 1);
  EXPECT_EQ(Object_Last_Waypoint[o], 670);
  EXPECT_EQ(Object_Current_Waypoint[o], 670);
  EXPECT_EQ(Waypoint[670].Speed, 4);   // the refused line's speed is not given to it
  EXPECT_EQ(Waypoint[671].X, -5);
  EXPECT_TRUE(logged("no room for 1 more waypoints"));
  EXPECT_TRUE(logged("no room for 2 more waypoints"));
}

}  // namespace

namespace {

// The writer's text for one object whose every written property is set
// here; objects 0 and 1 are written too.
TEST_F(SceneTest, WriterText) {
  wb_reset_world();
  i32 a = wb_add_object(3, 1);
  i32 b = wb_add_object(3, 1);
  ASSERT_EQ(b, 3);
  Time_Limit = 1500;
  snprintf(Object_Name[a], 9, "BASE");
  snprintf(Object_Name[b], 9, "SHIP");
  Object_Copies[b] = 2;
  Object_Type_No[b] = 5;
  Object_Ambient[b][0] = Object_Ambient[b][1] = Object_Ambient[b][2] = 256;
  Object_Parent[b] = (i16)a;
  Object_Shading[b] = 1;
  Object_Render[b] = 0;
  Object_Light_Rendering[b] = 3;
  Object_Nof_Waypoint[b] = 1;
  Object_First_Waypoint[b] = 0;
  Waypoint[0] = Waypoint_Record{10, 20, 30, 40, 0, 0, 0, 0};
  Object_Translate[b][0] = 5;
  Object_Translate[b][1] = 6;
  Object_Translate[b][2] = 7;
  Object_Scale[b][0] = Object_Scale[b][1] = Object_Scale[b][2] = 100;
  Object_Target[b] = 2;
  Object_Desired_Speed[b] = 0;
  Object_Pitch[b] = 1;
  Object_Yaw[b] = 2;
  Object_Roll[b] = 3;
  Object_Thrust_Pitch[b] = Object_Thrust_Yaw[b] = Object_Thrust_Roll[b] = 0;
  Object_Firing_Angles[b][0] = 4096;
  Object_Firing_Angles[b][1] = Object_Firing_Angles[b][2] = Object_Firing_Angles[b][3] = 0;
  Object_Min_Y[b] = 0;
  Object_Unit_No[b] = 255;
  Object_Unit_Type[b] = 255;
  Object_Fleet_No[b] = 1;
  Object_Fleet_Post_No[b] = 0;
  Object_Race_Pole_No[b] = 0;
  Object_To_Save[b] = 1;
  Object_Scale_Vary[b] = 0;
  Object_Generate[b] = 1;
  Generated_Delay_Min[b] = 91;   // one second
  Generated_Delay_Max[b] = 182;
  Generated_Qty_Min[b] = 1;
  Generated_Qty_Max[b] = 2;
  Generated_At_Once[b] = 3;
  Object_Nof_Generated_Object[b] = 1;
  Generated_Object_List[b][0] = (i16)a;
  Generated_Life_Time_Min[b] = 0x3FFFFFFF;
  Generated_Life_Time_Max[b] = 455;   // five seconds
  Generated_Coord_Scale_X_Min[b] = Generated_Coord_Scale_Y_Min[b] = 0;
  Generated_Coord_Scale_X_Max[b] = Generated_Coord_Scale_Y_Max[b] = 0;
  for (i32 k = 0; k < 3; k++) {
    Generated_Coord_Min[b][k] = -1;
    Generated_Coord_Max[b][k] = 1;
    Generated_Life_Zone_Min[b][k] = Generated_Life_Zone_Max[b][k] = 0;
    Generated_Matrix_Angle_Min[b][k] = Generated_Matrix_Angle_Max[b][k] = 0;
    Generated_Thrust_Angle_Min[b][k] = Generated_Thrust_Angle_Max[b][k] = 0;
    Generated_Scale_Min[b][k] = Generated_Scale_Max[b][k] = 100;
  }
  Generated_Life_Zone_Relative_To_Camera[b] = 0;
  Object_Strategy[b] = STRATEGY_ORBIT;
  Object_Orbit[b][0] = 0;
  Object_Orbit[b][1] = 8;
  Object_Orbit[b][2] = 0;
  Object_Orbit_Step[b] = 16;

  save_scene("out.txt");
  const std::string text = read_text("out.3d");
  const std::string sun = Keyword_Table[object_type_to_keyword(5)];
  const std::string expected_head = "9610\nTIME_LIMIT=1500\n\nOBJECT=";
  EXPECT_EQ(text.substr(0, expected_head.size()), expected_head);
  const std::string ship =
      "OBJECT=SHIP     COPIES=2\n"
      "   TYPE=" + sun + "\n"
      "   AMBIENT=0.500978 0.500978 0.500978\n"
      "   PARENT=-1\n"
      "   SHADING=1\n"
      "   RENDER=0\n"
      "   WAYPOINTS=10 20 30 SPEED=40\n"
      "   TRANSLATE=5 6 7 \n"
      "   SCALE=100 100 100 \n"
      "   TARGET=2\n"
      "   ROTATE=1 2 3\n"
      "   THRUST=0 0 0\n"
      "   FIRING_ANGLES=4096 0 0 0\n"
      "   MIN_Y=0\n"
      "   FLEET_NO=1\n"
      "   FLEET_POST_NO=0\n"
      "   RACE_POLE_NO=0\n"
      "   TO_SAVE\n"
      "   GENERATE_TEMPORARY_OBJECT=1\n"
      "   GENERATED_DELAY_MIN=1000\n"
      "   GENERATED_DELAY_MAX=2000\n"
      "   GENERATED_QTY_MIN=1\n"
      "   GENERATED_QTY_MAX=2\n"
      "   GENERATED_AT_ONCE=3\n"
      "   GENERATED_OBJECT_LIST=1 \"BASE\"\n"
      "   GENERATED_LIFE_TIME_MAX=5000\n"
      "   GENERATED_COORD_SCALE_X_MIN=0\n"
      "   GENERATED_COORD_SCALE_Y_MIN=0\n"
      "   GENERATED_COORD_SCALE_X_MAX=0\n"
      "   GENERATED_COORD_SCALE_Y_MAX=0\n"
      "   GENERATED_COORD_MIN=-1 -1 -1\n"
      "   GENERATED_COORD_MAX=1 1 1\n"
      "   GENERATED_LIFE_ZONE_MIN=0 0 0\n"
      "   GENERATED_LIFE_ZONE_MAX=0 0 0\n"
      "   GENERATED_MATRIX_ANGLE_MIN=0 0 0\n"
      "   GENERATED_MATRIX_ANGLE_MAX=0 0 0\n"
      "   GENERATED_THRUST_ANGLE_MIN=0 0 0\n"
      "   GENERATED_THRUST_ANGLE_MAX=0 0 0\n"
      "   GENERATED_SCALE_MIN=100 100 100\n"
      "   GENERATED_SCALE_MAX=100 100 100\n"
      "   ORBIT 0 8 0   16\n"
      "\n"
      "\n---------------------------------------------------\n\n";
  ASSERT_GE(text.size(), ship.size());
  EXPECT_EQ(text.substr(text.size() - ship.size()), ship);
  size_t objects = 0;
  for (size_t at = 0; (at = text.find("\nOBJECT=", at)) != std::string::npos; at++) objects++;
  EXPECT_EQ(objects, 4u);

  // Read back: names, types, parents and positions come back; the writer's
  // internal units and left-out properties are the expected differences
  // (a child's TRANSLATE is relative, TARGET an object number).
  write_text("BASE.3do", read_text("cube.3do"));
  write_text("SHIP.3do", read_text("cube.3do"));
  write_text("two.3d", "9610\nOBJECT=BASE TRANSLATE=10 0 0\nOBJECT=SHIP PARENT=-1 TRANSLATE=15 6 7\n");
  load_scene("two", 1);
  save_scene("again");
  wb_reset_world();
  load_scene("again", 1);
  // Objects 0 and 1 were written as entries too, so the scene's two follow them.
  ASSERT_EQ(Nof_Universe_Object, 6u);
  EXPECT_STREQ(Object_Name[4], "BASE");
  EXPECT_STREQ(Object_Name[5], "SHIP");
  EXPECT_EQ(Object_Parent[5], 4);
  EXPECT_EQ(Object_Translate[5][0], 5 - 10);   // relative TRANSLATE read as a world position
}

}  // namespace
