// Reading 9805 object files: counts, coordinates, lights, faces, the info
// section and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "objload_fixture.h"
#include "world/objfile.h"

namespace {

using objload_test::ObjectFileTest;
using objload_test::pixel;
using objload_test::write_text;

// Three coordinates, their lights and one red two-sided triangle.
const char *kTriangle =
    "9805\n3\n1\n"
    "-1.0 0.0 1.0\n0.3 0.3 0.3\n0.0 0.0 0.0\n"
    "0 0 0\n100 0 0\n100 -50 7\n"
    "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 STANDARD 31744 2\n";

class Load9805 : public ObjectFileTest {};

TEST_F(Load9805, TriangleInBothPixelLayouts) {
  struct Layout {
    i32 r, g, b;
  };
  // The three numbers are bit shifts. With red at 10 the stored colour equals the file's 31744;
  // with red at 11 the same colour must become 31 << 11 = 63488, so the reader has to convert and
  // not just copy.
  for (Layout layout : {Layout{10, 5, 0}, Layout{11, 5, 0}}) {
    set_layout(layout.r, layout.g, layout.b);
    // The second pass loads into slot 2 again, so the world is reset to keep results of the first
    // layout out of the checks.
    wb_reset_world();
    write_text("tri.3do", kTriangle);
    u32 coords_before = Nof_Universe_Coordinate, faces_before = Nof_Universe_Face;
    // The extension passed in is replaced: "tri.xyz" opens tri.3do, and the object is named "tri".
    ASSERT_EQ(read_object_file(2, "tri.xyz"), 1);
    // The readers only place the runs; the set-up commits them.
    EXPECT_EQ(Nof_Universe_Coordinate, coords_before);
    EXPECT_EQ(Nof_Universe_Face, faces_before);
    EXPECT_EQ(Object_First_Coord[2], (i32)coords_before);
    EXPECT_EQ(Object_First_Face[2], (i32)faces_before);
    EXPECT_EQ(Object_Nof_Coord[2], 3);
    EXPECT_EQ(Object_Nof_Face[2], 1);
    EXPECT_STREQ(Object_Name[2], "tri");
    EXPECT_EQ(coord(2, 2)[0], 100);
    EXPECT_EQ(coord(2, 2)[1], -50);
    EXPECT_EQ(coord(2, 2)[2], 7);

    const Face &f = face(2, 0);
    EXPECT_EQ(f.Nof_Sides, 3);
    // Corner numbers in the file count from the object's own first coordinate. The reader adds the
    // start of the run, so the face holds indices into the shared pool.
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(f.Coord[k], coords_before + k);
    EXPECT_FLOAT_EQ(f.UV[1][0].Value, 1.0f);
    EXPECT_FLOAT_EQ(f.UV[2][1].Value, 1.0f);
    EXPECT_EQ(f.Type, FACE_STANDARD);
    EXPECT_EQ(f.Type_In_Use, FACE_STANDARD);
    // The file's 2 is stored as 1. The values 1, 0 and 3 in the later tests all end up as 0,
    // one-sided.
    EXPECT_EQ(f.Visible_Sides, 1);
    EXPECT_EQ(f.Brightness, 256);
    EXPECT_EQ(f.Owner, 2);
    // 31744 is red 31, green 0, blue 0 in the file layout.
    u16 red = (u16)(31u << layout.r);
    EXPECT_EQ(f.Color, red);
    EXPECT_EQ(f.Base_Color, red);

    // (f + 1) x 256 + 0.5, whole part.
    u16 *light0 = Coordinate_Light[Object_First_Coord[2]];
    EXPECT_EQ(light0[0], 0);
    EXPECT_EQ(light0[1], 256);
    EXPECT_EQ(light0[2], 512);
    // The light 0.3 gives 1.3 x 256 + 0.5 = 333.3, stored as 333.
    EXPECT_EQ(Coordinate_Light[Object_First_Coord[2] + 1][0], (u16)(1.3 * 256 + 0.5));
  }
}

TEST_F(Load9805, TextureCoordinatesAreHeldToTheUnitRange) {
  write_text("uv.3do",
             "9805 3 1\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0 0 0 1 0 0 0 1 0\n"
             "0 1.05 -0.05 1 0.5 0.5 2 0.0 1.1 0 0.0 0.0 3 STANDARD 0 0\n");
  // Small overshoots are clamped and the object still loads: 1.05 and 1.1 become 1.0, -0.05
  // becomes 0.0. A value of 1.2 is too far out and refuses the object, as the fatal cases show.
  ASSERT_EQ(read_object_file(2, "uv"), 1);
  EXPECT_FLOAT_EQ(face(2, 0).UV[0][0].Value, 1.0f);
  EXPECT_FLOAT_EQ(face(2, 0).UV[0][1].Value, 0.0f);
  EXPECT_FLOAT_EQ(face(2, 0).UV[2][1].Value, 1.0f);
  EXPECT_EQ(face(2, 0).Visible_Sides, 0);
}

// Every fatal error refuses the object: no name, counters unchanged.
TEST_F(Load9805, FatalErrorsRefuseTheObject) {
  struct Case {
    const char *text;
    const char *message;
  };
  const std::string lights = "0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n";
  const std::string coords = "0 0 0\n1 0 0\n0 1 0\n";
  const std::string good_face = "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 STANDARD 1 2\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"9806 3 1\n" + lights + coords + good_face, "Wrong version for object 'bad'..."},
      {"SHIP 3 1\n", "Wrong version for object 'bad'..."},
      // 48,999 coordinates pass the file's limit but not the room left behind the first ones
      {"9805 48999 1\n", "Too many coordinates for object 'bad'..."},
      {"9805 49000 1\n", "Too many coordinates for object 'bad'..."},
      {"9805 -1 1\n", "Too many coordinates for object 'bad'..."},
      {"9805 3 41000\n", "Too many polygones for object 'bad'..."},
      {"9805 3 -4\n", "Too many polygones for object 'bad'..."},
      {"9805 3 1\n0.0 0.0 1\n", "Float not found at line 2, object 'bad'..."},
      {"9805 3 1\n" + lights + "0 0 0\n10.0 0 0\n", "Numeric not found at line 6, object 'bad'..."},
      {"9805 3 1\n" + lights + coords + "0 0.0 0.0 3 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 STANDARD 1 2\n",
       "Invalid coord pointer at line 8, object 'bad'..."},
      {"9805 3 1\n" + lights + coords + "-1 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 STANDARD 1 2\n",
       "Invalid coord pointer"},
      {"9805 3 1\n" + lights + coords + "0 0.0 1.2 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 STANDARD 1 2\n",
       "Invalid UV map at line 8, object 'bad'..."},
      {"9805 3 1\n" + lights + coords + "0 0.0 0.0 1 1 0.0 2 1.0 1.0 0 0.0 0.0 3 STANDARD 1 2\n", "Invalid UV map"},
      {"9805 3 1\n" + lights + coords + "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 5 STANDARD 1 2\n",
       "Invalid polygone # of sides at line 8, object 'bad'..."},
      {"9805 3 1\n" + lights + coords + "0 0.0 0.0 1 1.0 0.0 2", "Invalid UV map"},   // cut short
      {"9805 3 2\n" + lights + coords + good_face, "Invalid coord pointer"},        // a face missing
  };
  for (const auto &c : cases) {
    wb_reset_world();
    // All cases use the name 'bad' and several share a message, so a line left from an earlier
    // round could satisfy the check below.
    empty_log_file();
    strcpy(Object_Name[2], "old");
    write_text("bad.3do", c.first);
    u32 coords_before = Nof_Universe_Coordinate, faces_before = Nof_Universe_Face;
    EXPECT_EQ(read_object_file(2, "bad"), 0) << c.first;
    EXPECT_TRUE(logged(c.second)) << c.first << "\n-- log:\n" << log();
    // The name set before the read must survive, which shows that a refused load does not rename
    // the slot.
    EXPECT_STREQ(Object_Name[2], "old");
    EXPECT_EQ(Nof_Universe_Coordinate, coords_before);
    EXPECT_EQ(Nof_Universe_Face, faces_before);
  }
}

TEST_F(Load9805, MissingFileAndOverlongNames) {
  EXPECT_EQ(read_object_file(2, "nothing.3do"), 0);
  EXPECT_TRUE(logged("file 'nothing.3do' not found"));
  // 28 characters before the dot leave no room for ".3do" in the buffer.
  std::string name(28, 'a');
  write_text(name + ".3do", kTriangle);
  EXPECT_EQ(read_object_file(2, name.c_str()), 0);
  // 27 characters, the 4 of ".3do" and the terminator make 32 bytes; the 28-character name above
  // would need 33.
  std::string fits(27, 'a');
  write_text(fits + ".3do", kTriangle);
  strcpy(Object_Name[2], "old");
  EXPECT_EQ(read_object_file(2, fits.c_str()), 1);
  // Loaded, but too long to become the object's name.
  EXPECT_STREQ(Object_Name[2], "old");
  // The limit for an object name is eight characters. Nine still load and return 1, but the slot
  // keeps its previous name; eight are stored in full.
  write_text("ninechars.3do", kTriangle);
  EXPECT_EQ(read_object_file(2, "ninechars"), 1);
  EXPECT_STREQ(Object_Name[2], "old");
  write_text("eightchr.3do", kTriangle);
  EXPECT_EQ(read_object_file(2, "eightchr"), 1);
  EXPECT_STREQ(Object_Name[2], "eightchr");
}

TEST_F(Load9805, FullPoolIsRefusedBeforeAnythingIsWritten) {
  write_text("tri.3do", kTriangle);
  // Room for the three coordinates but not for the colour-average one.
  Nof_Universe_Coordinate = MAX_COORDINATES - 3;
  // Marks the first entry the load would write. The triangle needs 3 + 1 entries and only 3 are
  // free, so the marker and the slot's first-coordinate index must both be unchanged afterwards.
  Universe_Coordinate[MAX_COORDINATES - 3][0] = 4321;
  Object_First_Coord[2] = 77;
  EXPECT_EQ(read_object_file(2, "tri"), 0);
  EXPECT_TRUE(logged("Too many coordinates for object 'tri'..."));
  EXPECT_EQ(Universe_Coordinate[MAX_COORDINATES - 3][0], 4321);
  EXPECT_EQ(Object_First_Coord[2], 77);

  wb_reset_world();
  empty_log_file();
  // One free face is not enough for a one-face object, because a load also takes an extra face
  // entry behind the object's own.
  Nof_Universe_Face = MAX_FACES - 1;
  Universe_Face[MAX_FACES - 1].Color = 99;
  EXPECT_EQ(read_object_file(2, "tri"), 0);
  EXPECT_TRUE(logged("Too many polygones for object 'tri'..."));
  EXPECT_EQ(Universe_Face[MAX_FACES - 1].Color, 99);
}

TEST_F(Load9805, FaceValuesThatAreNotFatal) {
  write_text("odd.3do",
             "9805 3 5\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0 0 0\n1 0 0\n0 1 0\n"
             // a gradient: its token is skipped
             "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 GRADIENT 5 2\n"
             // a colour out of range keeps mid grey
             "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 GLASS 40000 2\n"
             // not a type keyword: STANDARD, and the next token is its value
             "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 ENERGY 1023 1\n"
             // visible sides out of range: one-sided
             "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 FILTER 32767 3\n"
             // an image type without a name
             "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 IMAGE 12 2\n");
  ASSERT_EQ(read_object_file(2, "odd"), 1);
  ASSERT_EQ(Object_Nof_Face[2], 5);
  u16 grey = pixel(15, 15, 15);
  EXPECT_EQ(face(2, 0).Type, FACE_GRADIENT);
  // A gradient takes no colour from its token, so the 5 is dropped and the starting grey stays.
  EXPECT_EQ(face(2, 0).Color, grey);
  EXPECT_TRUE(logged("Unknown polygone type at line 8"));
  EXPECT_EQ(face(2, 1).Type, FACE_GLASS);
  EXPECT_EQ(face(2, 1).Color, grey);
  EXPECT_TRUE(logged("Invalid polygone color at line 9, object 'odd'..."));
  EXPECT_EQ(face(2, 2).Type, FACE_STANDARD);
  // 1023 is 31 x 32 + 31 in the file's five-bit fields: red 0, green 31, blue 31. It also shows
  // that the token after the unknown keyword was read as a colour.
  EXPECT_EQ(face(2, 2).Color, pixel(0, 31, 31));
  EXPECT_TRUE(logged("Unknown polygone type 172 at line 10"));
  EXPECT_EQ(face(2, 2).Visible_Sides, 0);
  // 32767 sets all fifteen colour bits, giving 31 in each channel, and is still accepted.
  EXPECT_EQ(face(2, 3).Color, pixel(31, 31, 31));
  EXPECT_EQ(face(2, 3).Visible_Sides, 0);
  EXPECT_TRUE(logged("Invalid polygone visible sides at line 11, object 'odd'..."));
  EXPECT_EQ(face(2, 4).Image, 0);
  EXPECT_TRUE(logged("Invalid polygone image name at line 12, object 'odd'..."));
}

TEST_F(Load9805, ImageAndSequenceFaces) {
  // The pictures must be on disk before the object is read, since the reader loads them while it
  // parses the faces. FLAME.SEQ is found through its numbered files FLAME01 and FLAME02, which
  // gives the two frames checked below.
  objload_test::write_picture("hull.bmp", 64, 64, pixel(3, 6, 9));
  objload_test::write_picture("FLAME01.BMP", 16, 16, pixel(1, 0, 0));
  objload_test::write_picture("FLAME02.BMP", 16, 16, pixel(2, 0, 0));
  const std::string corners = "0 0.0 0.0 1 1.0 0.0 2 1.0 1.0 0 0.0 0.0 3 ";
  write_text("img.3do", "9805 3 3\n0.0 0.0 0.0\n0.0 0.0 0.0\n0.0 0.0 0.0\n0 0 0\n1 0 0\n0 1 0\n" + corners +
                            "TRANSPARENT_IMAGE hull.bmp 2\n" + corners + "IMAGE_SEQUENCE FLAME.SEQ 2\n" + corners +
                            "GLASS_IMAGE_SEQUENCE FIRE.SEQ 2\n");
  // The third face has no usable sequence name, but this is not fatal: the object loads and that
  // face keeps zero frames.
  ASSERT_EQ(read_object_file(2, "img"), 1);
  const Face &image = face(2, 0);
  EXPECT_EQ(image.Type, FACE_TRANSPARENT_IMAGE);
  EXPECT_EQ(image.Image_Kind, 2);
  // An image face has no colour in the file; it takes one from its picture.
  EXPECT_EQ(image.Color, pixel(3, 6, 9));
  // The type was known before the picture was loaded.
  EXPECT_EQ(Image_Table[image.Image].Has_Alpha, 1);
  EXPECT_EQ(Image_Table[image.Image + 1].Has_Alpha, 1);
  const Face &sequence = face(2, 1);
  EXPECT_EQ(sequence.Type, FACE_IMAGE_SEQUENCE);
  EXPECT_EQ(sequence.Nof_Frames, 2);
  EXPECT_EQ(Object_Has_Sequence[2], 1);
  // FIRE is a keyword and '.' ends it: no sequence name, and the rest of the
  // name spoils the following items.
  EXPECT_TRUE(logged("Invalid polygone sequence name at line 10, object 'img'..."));
  EXPECT_EQ(face(2, 2).Nof_Frames, 0);
  EXPECT_TRUE(logged("Invalid polygone visible sides at line 10"));
}

TEST_F(Load9805, InfoSection) {
  write_text("info.3do",
             "9805 0 0\n"
             "UNIT_TYPE 300 ENERGY = 500 MAX_SPEED 40 ACCELERATION 7 MAX_BANK_ANGLE 9\n"
             "FIRING_ANGLES 1 2 3 4 COMPLEX MOTOR_TYPE 100 MOTOR_FREQUENCY 100 MOTOR_FREQ_RANGE 50\n"
             "FLEET_POST_TYPE 3 WIBBLE 5 6 WEAPON 25 FLEET_POST_LEVEL 4\n");
  // These values differ from the expected results, so the checks below show that COMPLEX clears
  // the convex flag and that the refused weapon resets the slot.
  Object_Convex[2] = 1;
  Object_Weapon_Slot[2] = 3;
  strcpy(Object_Name[2], "prev");
  ASSERT_EQ(read_object_file(2, "info"), 1);
  // The unit type is kept in one byte: 300 - 256 = 44.
  EXPECT_EQ(Object_Unit_Type[2], 300 & 0xFF);
  EXPECT_EQ(Object_Max_Energy[2], 500);
  // ENERGY sets both the maximum and the current energy, just as ACCELERATION sets both the value
  // and its limit.
  EXPECT_EQ(Object_Energy[2], 500);
  EXPECT_EQ(Object_Max_Speed[2], 40);
  EXPECT_EQ(Object_Max_Turn_Angle[2], 100);
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(Object_Speed_Step[2][k], 0) << "only the older versions set steps";
  EXPECT_EQ(Object_Acceleration[2], 7);
  EXPECT_EQ(Object_Acceleration_Limit[2], 7);
  EXPECT_EQ(Object_Max_Bank_Angle[2], 9);
  EXPECT_EQ(Object_Firing_Angles[2][3], 4);
  EXPECT_EQ(Object_Convex[2], 0);
  // A motor type of 100 is stored as 99. The loop at the end of this test finds the edge: 7 is
  // kept, while 8 already becomes 99.
  EXPECT_EQ(Object_Motor_Type[2], 99);
  EXPECT_EQ(Object_Motor_Frequency[2], 2000);
  EXPECT_EQ(Object_Motor_Freq_Range[2], 50);
  // Weapon 25 lies just past the top of the range 0 to 24, so weapon and slot both become 0. That
  // it was reached at all shows that the unknown WIBBLE 5 6 before it was skipped.
  EXPECT_EQ(Object_Weapon[2], 0);
  EXPECT_EQ(Object_Weapon_Slot[2], 0);
  // The object still has the name it had when the weapon was read.
  EXPECT_TRUE(logged("ERROR, OBJ 'prev' WEAPON MUST BE BETWEEN 0 and 24"));

  struct Motor {
    const char *value;
    u8 stored;
  };
  for (Motor m : {Motor{"8", 99}, Motor{"7", 7}, Motor{"99", 99}}) {
    // CONVEX follows the motor value so that the check on Object_Convex proves reading went on in
    // step after a replaced value.
    write_text("motor.3do", std::string("9805 0 0 MOTOR_TYPE ") + m.value + " CONVEX\n");
    ASSERT_EQ(read_object_file(3, "motor"), 1);
    EXPECT_EQ(Object_Motor_Type[3], m.stored) << m.value;
    EXPECT_EQ(Object_Convex[3], 1);
  }
}

TEST_F(Load9805, LongRunsOfUnknownTokensEnd) {
  std::string text = "9805 0 0\n";
  // The unknown word, float, quoted text and equal sign repeat 20,000 times. The reader has to
  // pass over all of them and still report success at the end of the file.
  for (int i = 0; i < 20000; ++i) text += "WIBBLE 1.5 \"x\" = ";
  write_text("junk.3do", text);
  EXPECT_EQ(read_object_file(2, "junk"), 1);
}

TEST_F(Load9805, QuittingStopsTheReader) {
  write_text("tri.3do", kTriangle);
  // With the flag set the reader gives up and returns 0 for a file that is otherwise good. Once it
  // is cleared the same file loads into the same slot, so the aborted read does not block a later
  // one.
  Quit_Flag = 1;
  Game_Time = 5000;
  EXPECT_EQ(read_object_file(2, "tri"), 0);
  Quit_Flag = 0;
  EXPECT_EQ(read_object_file(2, "tri"), 1);
}

TEST_F(Load9805, WrittenFaceReadsBack) {
  write_text("tri.3do", kTriangle);
  ASSERT_EQ(read_object_file(2, "tri"), 1);
  FILE *out = fopen("face.txt", "w");
  ASSERT_NE(out, nullptr);
  write_face(out, &face(2, 0));
  // Closing flushes the buffered text; without it the read below could find an empty or partial
  // file.
  fclose(out);
  std::string text = objload_test::read_text("face.txt");
  // The writer undoes the reader's conversions: corner numbers count from the object's first
  // coordinate again, colour returns to the file layout as 31744, and the stored visible-sides
  // value 1 becomes 2.
  EXPECT_EQ(text,
            "0 0.000000 0.000000\n1 1.000000 0.000000\n2 1.000000 1.000000\n0 0.0 0.0\n3\nSTANDARD 31744\n2\n");
  EXPECT_STREQ(type_to_string(FACE_TRANSPARENT_GRADIENT), "TRANSPARENT_GRADIENT");
  // Sequence types have no text form here, so the function logs the type number and falls back to
  // STANDARD.
  EXPECT_STREQ(type_to_string(FACE_IMAGE_SEQUENCE), "STANDARD");
  EXPECT_TRUE(logged("Unknown face type 10 in type_to_string"));
}

}  // namespace
