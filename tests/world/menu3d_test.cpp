// The menu scene: opened over a world, filled with lights and menu objects,
// and dropped whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/images.h"
#include "graphics/raster.h"
#include "menu3d_fixture.h"
#include "support/world_builder.h"
#include "world/objbutton.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/trees.h"

namespace {

using menu3d_test::MenuSceneTest;
using objload_test::write_text;

// A plate whose only face is a plain quadrilateral.
const char *kPlate =
    "9805 4 1\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n"
    "50 25 0\n-50 25 0\n-50 -25 0\n50 -25 0\n"
    "0 1.0 0.0  1 0.0 0.0  2 0.0 1.0  3 1.0 1.0  4 STANDARD 31 2\n";

// Everything of the world below the pool counters, byte for byte.
struct World_Snapshot {
  u32 objects = 0, coordinates = 0, faces = 0;
  i32 images = 0;
  std::vector<u8> records, face_bytes, coordinate_bytes, type_lists, image_records;

  template <class T>
  static void append(std::vector<u8> &out, const T *p, size_t n) {
    const u8 *b = reinterpret_cast<const u8 *>(p);
    out.insert(out.end(), b, b + n * sizeof(T));
  }
  static World_Snapshot take() {
    World_Snapshot s;
    s.objects = Nof_Universe_Object;
    s.coordinates = Nof_Universe_Coordinate;
    s.faces = Nof_Universe_Face;
    s.images = Nof_Img;
    s.records.resize((size_t)s.objects * OBJECT_RECORD_SIZE);
    for (u32 o = 0; o < s.objects; ++o) pack_object_record((i32)o, &s.records[(size_t)o * OBJECT_RECORD_SIZE]);
    append(s.face_bytes, Universe_Face, s.faces);
    append(s.coordinate_bytes, Local_Coordinate, s.coordinates);
    append(s.coordinate_bytes, Universe_Coordinate, s.coordinates);
    append(s.coordinate_bytes, Coordinate_Light, s.coordinates);
    append(s.coordinate_bytes, Coordinate_Lit_Color, s.coordinates);
    append(s.coordinate_bytes, Coordinate_Shade, s.coordinates);
    append(s.type_lists, Type_Object_List, NOF_OBJECT_TYPES);
    append(s.image_records, Image_Table, (size_t)s.images);
    return s;
  }
  void expect_same(const World_Snapshot &now) const {
    EXPECT_EQ(now.objects, objects);
    EXPECT_EQ(now.coordinates, coordinates);
    EXPECT_EQ(now.faces, faces);
    EXPECT_EQ(now.images, images);
    EXPECT_TRUE(now.records == records) << "object properties changed";
    EXPECT_TRUE(now.face_bytes == face_bytes) << "faces changed";
    EXPECT_TRUE(now.coordinate_bytes == coordinate_bytes) << "coordinates changed";
    EXPECT_TRUE(now.type_lists == type_lists) << "type lists changed";
    EXPECT_TRUE(now.image_records == image_records) << "images changed";
  }
};

class MenuScene : public MenuSceneTest {
 protected:
  // A world of objects 2..count-1, the one before last named after a model
  // file, and one image.
  void build_world(i32 count) {
    while ((i32)Nof_Universe_Object < count) {
      i32 o = wb_add_object(4, 2);
      for (i32 k = 0; k < 4; ++k) wb_set_coord(o, k, 10 * o + k, -k, 3 * k);
      Coordinate_Light[Object_First_Coord[o]][0] = (u16)(100 + o);
    }
    strcpy(Object_Name[count - 2], "plate");
    build_type_object_lists();
    ASSERT_GE(create_image(8, 8), 0);
  }
};

TEST_F(MenuScene, OpensOverTheWorldWithFiveLightsAndDropsEverythingItAdded) {
  build_world(100);
  Lighting_Mode = 2;
  Object_Textures = 0;
  set_field_of_view(512);
  const World_Snapshot before = World_Snapshot::take();

  begin_menu3d();
  EXPECT_EQ(Menu3d_Active, 1u);
  EXPECT_EQ(Menu3d_First_Object, 100);
  EXPECT_EQ(Menu3d_First_Light, 100);
  EXPECT_EQ(Menu3d_Last_Object, 104);
  EXPECT_EQ(Nof_Universe_Object, 105u);
  for (i32 o = 100; o <= 104; ++o) {
    EXPECT_EQ(Object_Type_No[o], 134) << o;
    EXPECT_EQ(Object_Light_Rendering[o], 2) << o;
    EXPECT_EQ(Object_Light_Radius[o], 20000) << o;
    EXPECT_EQ(Object_Light_Color[o][0], 31);
    EXPECT_EQ(Object_Light_Color[o][1], 28);
    EXPECT_EQ(Object_Light_Color[o][2], 25);
  }
  // The menu settings: software faces lit per vertex with images, the
  // widest field of view, the eye at the origin looking along z.
  EXPECT_EQ(Current_Rendering_Library, 0);
  EXPECT_EQ(Lighting_Mode, 4);
  EXPECT_EQ(Object_Textures, 1);
  EXPECT_EQ(Field_Of_View, 832);
  EXPECT_EQ(Camera_X, 0);
  EXPECT_EQ(Camera_Y, 0);
  EXPECT_EQ(Camera_Z, 0);
  for (i32 k = 0; k < 9; ++k) EXPECT_EQ(Camera_Matrix[k], k % 4 == 0 ? 0x40000000 : 0);

  // Menu objects: one read from its file and reshaped into a button, one
  // copied from the world's object of the same name and reshaped as well.
  write_text("button.3do", kPlate);
  EXPECT_GE(create_object_image("button", 5, 0, 100, 100, 300, 200, Object_View_Parameters), 0);
  EXPECT_EQ(create_object_image("plate", 5, 1, 10, 300, 630, 470, Object_View_Parameters), -1);
  EXPECT_EQ(Nof_Universe_Object, 107u);
  EXPECT_GT(Nof_Img, before.images);

  end_menu3d();
  EXPECT_EQ(Menu3d_Active, 0u);
  before.expect_same(World_Snapshot::take());
  EXPECT_EQ(Lighting_Mode, 2);
  EXPECT_EQ(Object_Textures, 0);
  EXPECT_EQ(Field_Of_View, 512);
}

TEST_F(MenuScene, ImagesMadeWhileOpenAreReleasedAndEarlierOnesStay) {
  build_world(4);
  i32 kept = create_image(16, 4);
  ASSERT_GE(kept, 0);
  begin_menu3d();
  write_text("button.3do", kPlate);
  i32 made = create_object_image("button", 0, 0, 0, 0, 200, 100, Object_View_Parameters);
  ASSERT_GT(made, kept);
  end_menu3d();
  EXPECT_EQ(Nof_Img, kept + 1);
  EXPECT_EQ(Image_Table[kept].Width, 16);
  EXPECT_EQ(Image_Table[kept].Height, 4);
}

TEST_F(MenuScene, ClosingRestoresTheLibraryOnlyWhileTheSceneStillDrawsInSoftware) {
  Direct3D_Available = 1;
  struct Case {
    i32 before;             // library when the scene opens
    bool changed_meanwhile; // something chose the 3D device while it was open
    i32 after;
    bool device_slots;      // the polygon slot is the 3D device's
  };
  const Case cases[] = {
      {1, false, 1, true},   // saved library put back, with its routines
      {0, false, 0, false},
      {0, true, 1, false},   // left alone: not set again, slots untouched
  };
  for (const Case &c : cases) {
    set_rendering_library(c.before);
    begin_menu3d();
    EXPECT_EQ(Current_Rendering_Library, 0);
    EXPECT_EQ(Graphic_Function.Polygon, &draw_polygon);
    if (c.changed_meanwhile) Current_Rendering_Library = 1;
    end_menu3d();
    EXPECT_EQ(Current_Rendering_Library, c.after) << c.before << c.changed_meanwhile;
    EXPECT_EQ(Graphic_Function.Polygon == &D3D_fill_polygone, c.device_slots) << c.before << c.changed_meanwhile;
  }
  set_rendering_library(0);
}

TEST_F(MenuScene, ObjectsThatCannotBeLoadedLeaveTheSceneAsItWas) {
  build_world(10);
  begin_menu3d();
  const u32 objects = Nof_Universe_Object, coordinates = Nof_Universe_Coordinate, faces = Nof_Universe_Face;
  for (const char *name : {(const char *)nullptr, ""}) {
    EXPECT_EQ(load_menu3d_object(name), 0);
    EXPECT_EQ(Menu3d_Last_Object, 14);
  }
  EXPECT_FALSE(logged("not found in 3d menu"));
  EXPECT_EQ(load_menu3d_object("nowhere"), 0);
  EXPECT_TRUE(logged("File 'nowhere' not found in 3d menu..."));
  EXPECT_EQ(Menu3d_Last_Object, 14);
  EXPECT_EQ(Nof_Universe_Object, objects);
  EXPECT_EQ(Nof_Universe_Coordinate, coordinates);
  EXPECT_EQ(Nof_Universe_Face, faces);
  // A model that loads becomes the scene's last object.
  write_text("button.3do", kPlate);
  EXPECT_EQ(load_menu3d_object("button"), 1);
  EXPECT_EQ(Menu3d_Last_Object, 15);
  EXPECT_EQ(Nof_Universe_Object, 16u);
}

TEST_F(MenuScene, MissingLightModelGivesASceneWithoutLights) {
  build_world(20);
  ASSERT_EQ(unlink("MENULIT2.3do"), 0);
  Object_Type_No[20] = 0;
  begin_menu3d();
  EXPECT_TRUE(logged("File 'MENULIT2' not found in 3d menu..."));
  EXPECT_EQ(Nof_Universe_Object, 20u);
  EXPECT_EQ(Menu3d_Last_Object, 20);
  // No light was set up in slots that hold no object.
  EXPECT_NE(Object_Type_No[20], 134);
  end_menu3d();
  EXPECT_EQ(Nof_Universe_Object, 20u);
}

TEST_F(MenuScene, OpeningTwiceOrClosingAClosedSceneChangesNothing) {
  build_world(30);
  const World_Snapshot before = World_Snapshot::take();
  end_menu3d();
  before.expect_same(World_Snapshot::take());
  begin_menu3d();
  begin_menu3d();
  EXPECT_EQ(Menu3d_First_Object, 30);
  EXPECT_EQ(Nof_Universe_Object, 35u);
  end_menu3d();
  before.expect_same(World_Snapshot::take());
}

TEST_F(MenuScene, SceneNextToAFullUniverseLoadsNothingPastTheArrays) {
  Nof_Universe_Object = MAX_OBJECTS - 1;
  u8 last[OBJECT_RECORD_SIZE] = {}, after[OBJECT_RECORD_SIZE] = {};
  pack_object_record(MAX_OBJECTS - 1, last);
  begin_menu3d();
  EXPECT_EQ(Nof_Universe_Object, (u32)MAX_OBJECTS - 1);
  EXPECT_EQ(Menu3d_Last_Object, MAX_OBJECTS - 1);
  pack_object_record(MAX_OBJECTS - 1, after);
  EXPECT_EQ(memcmp(last, after, sizeof last), 0);
  end_menu3d();
  EXPECT_EQ(Nof_Universe_Object, (u32)MAX_OBJECTS - 1);
}

}  // namespace
