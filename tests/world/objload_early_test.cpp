// Reading the early object files 9404, 4000 and 3000: lines, dropped
// records, orientation codes, images and sequences, and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/images.h"
#include "objload_fixture.h"
#include "world/objects.h"
#include "world/objfile.h"
#include "world/objfile_old.h"

namespace {

using objload_test::ObjectFileTest;
using objload_test::pixel;
using objload_test::read_text;
using objload_test::write_picture;
using objload_test::write_text;

// Adds fixture copying to the shared set-up, since these early formats are tested partly from
// stored sample files and partly from text written inside the test.
class LoadEarly : public ObjectFileTest {
 protected:
  // Reads the sample from the test data tree and writes it under the same bare name in the test's
  // own directory, so that read_object_file finds it by name and nothing a test does can alter the
  // stored sample.
  static void copy_fixture(const char *name) {
    write_text(name, read_text(std::string(KV_TEST_DATA_DIR "/world/") + name));
  }
};

TEST_F(LoadEarly, Version3000LinesFirstThenFaces) {
  copy_fixture("v3000.3do");
  // SetUp gives entry 14 the value pixel(31, 31, 31). A different colour here proves that the line
  // face takes its colour from this entry at load time.
  Palette_Pixel[14] = pixel(1, 2, 3);
  ASSERT_EQ(read_object_file(2, "v3000"), 1);
  // Last coordinate 7 and last line 0: 8 coordinates and one line.
  EXPECT_EQ(Object_Nof_Coord[2], 8);
  // Coordinates 6 and 7 are the last two of the eight, so a reader that took the header's 7 as a
  // count would miss the second one.
  EXPECT_EQ(coord(2, 6)[0], 10);
  EXPECT_EQ(coord(2, 7)[2], 10);
  ASSERT_EQ(Object_Nof_Face[2], 3);   // the line and two of three records
  const Face &line = face(2, 0);
  EXPECT_EQ(line.Nof_Sides, 2);
  EXPECT_EQ(line.Coord[0], (u32)Object_First_Coord[2]);
  // Corners are stored as indices into the whole universe: the file's coordinate 6 becomes the
  // object's first coordinate plus 6.
  EXPECT_EQ(line.Coord[1], (u32)Object_First_Coord[2] + 6);
  EXPECT_EQ(line.Color, pixel(1, 2, 3));
  EXPECT_EQ(line.Visible_Sides, 1);

  const Face &first = face(2, 1);
  EXPECT_EQ(first.Nof_Sides, 4);
  EXPECT_EQ(first.Coord[3], (u32)Object_First_Coord[2] + 3);
  // Colours of this format are taken as they are.
  EXPECT_EQ(first.Color, 31);
  EXPECT_EQ(first.Visible_Sides, 1);
  const Face &second = face(2, 2);
  EXPECT_EQ(second.Color, 65531);     // -5 as a 16-bit pixel
  EXPECT_EQ(second.Orientation, 0);   // 12 is no orientation
  EXPECT_EQ(second.Visible_Sides, 0);
  EXPECT_EQ(second.Brightness, 256);
  EXPECT_STREQ(Object_Name[2], "v3000");
  EXPECT_EQ(Coordinate_Light[Object_First_Coord[2]][0], 256);
}

TEST_F(LoadEarly, Version4000DeletedFaceAndImage) {
  copy_fixture("v4000.3do");
  // The picture has to be on disk before the read, because the image is loaded along with the face
  // that names it.
  write_picture("panel.bmp", 64, 64, pixel(20, 10, 5));
  // The name is given with its extension here and without it in the other tests; both forms must
  // open the file.
  ASSERT_EQ(read_object_file(2, "v4000.3do"), 1);
  EXPECT_EQ(Object_Nof_Coord[2], 4);
  ASSERT_EQ(Object_Nof_Face[2], 3);   // two lines and the image face
  // Line faces come before the polygon records, so index 1 is the second line, and it starts at
  // file coordinate 2.
  EXPECT_EQ(face(2, 1).Coord[0], (u32)Object_First_Coord[2] + 2);
  const Face &f = face(2, 2);
  EXPECT_EQ(f.Type, FACE_TRANSPARENT_IMAGE);
  EXPECT_EQ(f.Orientation, 1);
  EXPECT_EQ(f.Visible_Sides, 0);
  EXPECT_EQ(f.Image_Kind, 2);     // 64 x 64: a reduced copy follows it
  // SetUp empties the image table, so the count is the picture plus its half-size copy. The
  // assertion also guards the reads of entry 1 below.
  ASSERT_EQ(Nof_Img, 2);
  EXPECT_EQ(Image_Table[1].Is_Copy, 1);
  EXPECT_EQ(Image_Table[1].Width, 32);
  EXPECT_EQ(f.Color, pixel(20, 10, 5));
}

TEST_F(LoadEarly, Version9404Sequence) {
  copy_fixture("v9404.3do");
  // Two numbered pictures make up the sequence, and Nof_Frames must come out as 2.
  write_picture("FLAME01.BMP", 16, 16, pixel(31, 0, 0));
  write_picture("FLAME02.BMP", 16, 16, pixel(0, 31, 0));
  ASSERT_EQ(read_object_file(2, "v9404"), 1);
  ASSERT_EQ(Object_Nof_Face[2], 2);
  const Face &f = face(2, 0);
  EXPECT_EQ(f.Type, FACE_IMAGE_SEQUENCE);
  EXPECT_EQ(f.Nof_Frames, 2);
  EXPECT_EQ(f.Sequence_State, 1);
  EXPECT_EQ(Object_Has_Sequence[2], 1);
  EXPECT_EQ(face(2, 1).Color, 1023);
  EXPECT_EQ(face(2, 1).Orientation, 3);
}

TEST_F(LoadEarly, DamagedFilesAreRefused) {
  // Pairs of file text and the message it must log. In the first, coordinates 0 to 2 exist and the
  // line asks for 9. In 9404 the header holds counts, so corner 7 of 3 coordinates fails too. The
  // files with 49000 coordinates or 40999 as last line stop after the header: the limit has to be
  // checked before the data is read, or the message would be about a missing number. Negative
  // counts share the messages of counts that are too large.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3000\n2 0 1\n0 0 0 1 0 0 0 1 0\n0 9\n", "Invalid coord pointer"},
      {"9404\n3 1\n0 0 0 1 0 0 0 1 0\n0 1 7 0 0 0 0 0 0 0 3 5 2 0 0 0\n", "Invalid coord pointer"},
      {"9404\n3 1\n0 0 0 1 0 0 0 1 0\n0 1 2 0 0\n", "Numeric not found"},
      {"9404\n3 1\n0 0 0 1 0\n", "Numeric not found"},
      {"9404\n-3 1\n", "Too many coordinates for object 'bad'..."},
      {"9404\n49000 1\n", "Too many coordinates for object 'bad'..."},
      {"3000\n2 40999 1\n", "Too many polygones for object 'bad'..."},
      {"4000\n0 2 0 -7\n", "Too many polygones for object 'bad'..."},
  };
  for (const auto &c : cases) {
    // World and log are emptied for every case, so a message left by the previous one cannot
    // satisfy the check.
    wb_reset_world();
    empty_log_file();
    strcpy(Object_Name[2], "old");
    write_text("bad.3do", c.first);
    // Taken after the reset. A refused file must leave this counter and the slot's old name as
    // they were.
    u32 coords_before = Nof_Universe_Coordinate;
    EXPECT_EQ(read_object_file(2, "bad"), 0) << c.first;
    EXPECT_TRUE(logged(c.second)) << c.first << "\n-- log:\n" << log();
    EXPECT_STREQ(Object_Name[2], "old");
    EXPECT_EQ(Nof_Universe_Coordinate, coords_before);
  }
  // A record with 0 or 5 sides is dropped; the next takes its place.
  write_text("drop.3do",
             "9404\n3 3\n0 0 0 1 0 0 0 1 0\n"
             "0 1 2 0 0 0 0 0 0 0 0 5 2 0 0 0\n"
             "0 1 2 0 0 0 0 0 0 0 3 6 2 0 0 0\n"
             "0 1 2 0 0 0 0 0 0 0 5 7 2 0 0 0\n");
  ASSERT_EQ(read_object_file(2, "drop"), 1);
  ASSERT_EQ(Object_Nof_Face[2], 1);
  // The three records carry colours 5, 6 and 7 and have 0, 3 and 5 sides, so colour 6 identifies
  // the one that was kept.
  EXPECT_EQ(face(2, 0).Color, 6);
}

TEST_F(LoadEarly, NameWords) {
  write_text("words.txt", "  ++ FLAME.SEQ,next");
  FILE *f = fopen("words.txt", "rb");
  ASSERT_NE(f, nullptr);
  char word[256];
  // Leading blanks and plus signs are skipped, and the result is the word's length: 9 for
  // FLAME.SEQ. The comma ends that word without becoming part of the next.
  EXPECT_EQ(read_name_word(f, word), 9);
  EXPECT_STREQ(word, "FLAME.SEQ");
  EXPECT_EQ(read_name_word(f, word), 4);
  EXPECT_STREQ(word, "next");
  // At the end of the file the length is 0, which a caller can use to stop.
  EXPECT_EQ(read_name_word(f, word), 0);
  fclose(f);
  EXPECT_EQ(is_dotted_name_char('_'), 1);
  EXPECT_EQ(is_dotted_name_char('-'), 0);
}

}  // namespace
