// The cockpit definition file and the cockpit objects: reading the tables,
// its damaged forms, the model and arrow of the player's race in camera
// space, the windows' texture corners, the lighting limits and the hand-over
// of redrawn pictures to the texture cache.
#include "ui/cockpit_fixture.h"

#include <cstdio>
#include <sstream>

#include "graphics/messages.h"
#include "graphics/update.h"
#include "support/log_file.h"
#include "support/trig_tables.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/texcache.h"

namespace {

// A definition file: the numbers of each part given, the rest made up so
// that each value tells where it came from.
struct Definition {
  // The version the reader accepts. With any part of the text after it intact, "9805" in its place
  // is enough to end the read with both counts at 0.
  std::string version = "9806";
  i32 sets = 4;
  // The second name is in lower case while the image is called PANB, so finding it shows that case
  // is ignored. Each size list holds one pair per resolution set, so a test that changes sets has
  // to replace windows and instruments as well.
  std::string windows = "2\n  PANA 3 " + sizes(16, 8, 4) + "\n  panb 6 " + sizes(32, 16, 4) + "\n";
  std::vector<std::string> instruments = default_instruments(4);

  // Repeats one width and height for each set, as the reader takes a pair per set: sizes(16, 8, 2)
  // gives "16 8 16 8 ".
  static std::string sizes(i32 w, i32 h, i32 sets) {
    std::string s;
    for (i32 r = 0; r < sets; r++) s += std::to_string(w) + " " + std::to_string(h) + " ";
    return s;
  }
  // Each number is 1000 x set + 10 x instrument + its place in the group, so instrument 5 starts
  // at 50 in set 0 and at 3050 in set 3. Rectangle instruments get four numbers per set and point
  // instruments two; a wrong count would shift everything read after it. With 0 sets just the
  // names are left.
  static std::vector<std::string> default_instruments(i32 sets) {
    std::vector<std::string> out;
    for (i32 i = 0; i < NOF_INSTRUMENTS; i++) {
      std::string line = "PANA";
      for (i32 r = 0; r < sets; r++)
        for (i32 k = 0; k < (is_rectangle_instrument(i) ? 4 : 2); k++) line += " " + std::to_string(1000 * r + 10 * i + k);
      out.push_back(line);
    }
    return out;
  }
  // Joins the parts in the order the reader takes them: version, three frames, arrow, resolution
  // sets, windows, instruments. The reader works from number to number, so a part that is too long
  // or too short is felt in the parts behind it.
  std::string text() const {
    std::ostringstream s;
    s << version << "\n-- a test cockpit\n";
    // The digit is appended to the text, so frame 2 gets the position 2, 12, 192. Three triples
    // follow: lower light limit, model colour and upper light limit, starting at 102, 202 and 302
    // for that frame.
    for (i32 f = 0; f < 3; f++) {
      s << "  = " << f << " 1" << f << " 19" << f;   // a list may start with "="
      s << "  " << 100 + f << " 101 102  " << 200 + f << " 201 202  " << 300 + f << " 301 302\n";
    }
    // The arrow's position comes first, then its colour.
    s << "  7 -50 192  256 250 200\n";
    s << sets << "\n";
    // A count outside 1 to 6 writes no resolution lines, which puts the window count directly
    // behind the bad number.
    for (i32 r = 0; r < (sets >= 1 && sets <= 6 ? sets : 0); r++) s << "  640 480 16 " << r << "\n";
    s << windows;
    for (const std::string &i : instruments) s << "  " << i << "\n";
    return s.str();
  }
};

class Cockpit : public Cockpit_Test {
 protected:
  // The two images must exist under their names before a read, because the reader turns names into
  // image numbers. Clearing the definition last gives each test empty tables, so a 0 found after a
  // read means that nothing was stored there.
  void SetUp() override {
    Cockpit_Test::SetUp();
    pana = create_image(16, 8);
    panb = create_image(32, 16);
    snprintf(Image_Table[pana].Name, IMAGE_NAME_SIZE, "PANA");
    snprintf(Image_Table[panb].Name, IMAGE_NAME_SIZE, "PANB   ");   // trailing blanks do not count
    clear_cockpit_definition();
  }

  // File names count races from 1 while Player_Race counts from 0: race 2 is written to
  // rac3cp1.def.
  void write(const Definition &d, i32 race = 0) {
    write_text("rac" + std::to_string(race + 1) + "cp1.def", d.text());
  }
  // A model object of four corners whose one face shows image (or none).
  i32 model(const std::string &name, i32 image = -1) {
    i32 o = wb_add_object(4, 1, 133);
    // Names are cut to eight characters, which a full model name such as CPR2U0F1 just fills.
    snprintf(Object_Name[o], OBJECT_NAME_SIZE, "%.8s", name.c_str());
    Face &f = Universe_Face[Object_First_Face[o]];
    f.Nof_Sides = 4;
    // A face refers to its corners by their index in the table shared by all objects, so the
    // object's first coordinate has to be added.
    for (i32 k = 0; k < 4; k++) f.Coord[k] = static_cast<u32>(Object_First_Coord[o] + k);
    if (image >= 0) {
      // Both types are set: the one the face was made with and the one in use, which may change
      // with the texture detail.
      f.Type = f.Type_In_Use = FACE_IMAGE;
      f.Image = f.First_Image = static_cast<i16>(image);
      // Starts as 2 so that the window mapping, which is expected to set it to 1, leaves a visible
      // change.
      f.Image_Kind = 2;
    }
    return o;
  }
  i32 pana = -1, panb = -1;
};

TEST_F(Cockpit, TheFileOfThePlayersRaceFillsTheTables) {
  Player_Race = 2;
  write(Definition(), 2);
  read_cockpit_definition();
  EXPECT_EQ(Nof_Cockpit_Resolution, 4);
  EXPECT_EQ(Nof_Cockpit_Window, 2);
  for (i32 f = 0; f < 3; f++) {
    EXPECT_EQ(std::vector<i32>(Cockpit_Model_Position[f], Cockpit_Model_Position[f] + 3),
              (std::vector<i32>{f, 10 + f, 190 + f}));
    EXPECT_EQ(Cockpit_Light_Min[f][0], 100 + f);
    EXPECT_EQ(Cockpit_Model_Color[f][2], 202);
    EXPECT_EQ(Cockpit_Light_Max[f][0], 300 + f);
  }
  EXPECT_EQ(std::vector<i32>(Arrow_Position, Arrow_Position + 3), (std::vector<i32>{7, -50, 192}));
  EXPECT_EQ(Arrow_Color[1], 250);
  EXPECT_EQ(Resolution_Definition[3][3], 3);
  EXPECT_EQ(Window_Image[0], pana);
  EXPECT_EQ(Window_Image[1], panb) << "names match whatever their case";
  EXPECT_EQ(Window_Orientation[1], 6);
  // Mind the index order: window sizes go by window, then set, while instrument rectangles go by
  // set, then instrument.
  EXPECT_EQ(Window_Size[1][3][0], 32);
  for (i32 i = 0; i < NOF_INSTRUMENTS; i++) {
    EXPECT_EQ(Instrument_Image[i], pana);
    EXPECT_EQ(Instrument_Rect[3][i][0], 3000 + 10 * i) << i;
    EXPECT_EQ(Instrument_Rect[3][i][1], 3000 + 10 * i + 1) << i;
    if (is_rectangle_instrument(i)) {
      EXPECT_EQ(Instrument_Rect[3][i][3], 3000 + 10 * i + 3) << i;
    }
  }
  // Instrument 3 has two numbers per set in the file, so its third cell still holds the 0 from the
  // clearing in SetUp.
  EXPECT_EQ(Instrument_Rect[3][3][2], 0) << "a point instrument leaves the rest alone";
}

TEST_F(Cockpit, AWrongVersionStopsTheRead) {
  Definition d;
  d.version = "9805";
  write(d);
  // A face that shows PANA exists, so a search for window faces would have something to find.
  i32 face_model = model("M", pana);
  // A marker no read would produce here; it survives only if the face table is left alone.
  Window_Face[0] = 77;
  // The report counter runs on from test to test, so the checks compare against its value at the
  // start.
  const u32 reports = Nof_Error_Reports;
  read_cockpit_definition();
  EXPECT_EQ(Nof_Cockpit_Resolution, 0);
  EXPECT_EQ(Nof_Cockpit_Window, 0);
  EXPECT_EQ(Window_Face[0], 77) << "no face is searched";
  EXPECT_EQ(Cockpit_Model_Position[1][1], 0);
  EXPECT_NE(read_log_file().find("Wrong version for cockpit 'rac1cp1.def'..."), std::string::npos);
  EXPECT_EQ(Nof_Error_Reports, reports + 1) << "a mission's first read reports it";
  // The rereads of the view changes only log it.
  read_cockpit_definition();
  EXPECT_EQ(Nof_Error_Reports, reports + 1);
  // Starts a new mission as far as reporting goes: the same faulty file is reported again and the
  // count rises from 1 to 2 above the start.
  reset_cockpit_definition_reads();
  read_cockpit_definition();
  EXPECT_EQ(Nof_Error_Reports, reports + 2);
  (void)face_model;
}

TEST_F(Cockpit, ABadResolutionCountReadsOnFromTheNextNumber) {
  // Seven sets is too many: no group is read, and the window count is the
  // very next number of the file.
  Definition d;
  d.sets = 7;
  d.windows = "1\n  PANA 2\n";
  // Zero sets leaves bare names. With no resolution group accepted the reader takes no rectangles,
  // and numbers here would be met where a name is due.
  d.instruments = Definition::default_instruments(0);
  write(d);
  read_cockpit_definition();
  EXPECT_NE(read_log_file().find("Invalid resolution definition 7 "), std::string::npos);
  EXPECT_EQ(Nof_Cockpit_Resolution, 0);
  EXPECT_EQ(Nof_Cockpit_Window, 1);
  EXPECT_EQ(Window_Orientation[0], 2);
  // Instrument 19 is the last entry, so finding its image shows the read kept in step up to the
  // end.
  EXPECT_EQ(Instrument_Image[19], pana);
}

TEST_F(Cockpit, AFileCutShortKeepsWhatItHeldAndSaysSoOnce) {
  const u32 reports = Nof_Error_Reports;
  write(Definition());
  read_cockpit_definition();
  EXPECT_EQ(Nof_Error_Reports, reports) << "a whole file";

  // Cut inside instrument 12's rectangles.
  Definition d;
  // Leaves instruments 0 to 12; the last of them is then replaced by a line that ends after two
  // numbers of set 0.
  d.instruments.resize(13);
  d.instruments[12] = "PANA 1 2";
  write(d);
  // A marker: had the reader gone on past the end of the file, this entry would have been
  // overwritten.
  Instrument_Image[15] = 9;
  reset_cockpit_definition_reads();
  read_cockpit_definition();
  EXPECT_EQ(Nof_Error_Reports, reports + 1);
  EXPECT_NE(read_log_file().find("'rac1cp1.def' is cut short"), std::string::npos);
  EXPECT_EQ(Instrument_Image[12], pana);
  EXPECT_EQ(Instrument_Rect[0][12][1], 2);
  EXPECT_EQ(Instrument_Image[15], 9) << "past the end nothing is read";

  // A file that reported its fault on the way says nothing more.
  Definition v;
  v.sets = 7;
  v.windows = "1\n  PANA 2\n";
  // Two names where twenty are due make this file short as well. The bad count 7 has already been
  // reported by then, so the total grows by one and not by two.
  v.instruments = {"PANA", "PANA"};
  write(v);
  reset_cockpit_definition_reads();
  read_cockpit_definition();
  EXPECT_EQ(Nof_Error_Reports, reports + 2);
}

TEST_F(Cockpit, OneResolutionSetLeavesSetThreeAsItWas) {
  Definition d;
  d.sets = 1;
  d.windows = "1\n  PANA 0 " + Definition::sizes(16, 8, 1) + "\n";
  d.instruments = Definition::default_instruments(1);
  write(d);
  // A marker in set 3, which a file with a single set has no numbers for.
  Instrument_Rect[3][5][0] = 4242;
  read_cockpit_definition();
  EXPECT_EQ(Nof_Cockpit_Resolution, 1);
  // 1000 x 0 + 10 x 5 + 0 = 50, the first number of instrument 5 in set 0.
  EXPECT_EQ(Instrument_Rect[0][5][0], 50);
  EXPECT_EQ(Instrument_Rect[3][5][0], 4242);
  EXPECT_EQ(Window_Size[0][3][0], 0);
}

TEST_F(Cockpit, ABadWindowCountStillReadsTwentyInstruments) {
  Definition d;
  // No window lines follow the bad count, so the instruments are the next thing in the file and
  // must still be read with all four sets.
  d.windows = "21\n";
  write(d);
  read_cockpit_definition();
  EXPECT_NE(read_log_file().find("Invalid qty of cockpit window 21 "), std::string::npos);
  EXPECT_EQ(Nof_Cockpit_Window, 0);
  EXPECT_EQ(Instrument_Rect[3][19][1], 3000 + 190 + 1);
}

TEST_F(Cockpit, ImageNamesFoundMissingOrNotNames) {
  Definition d;
  d.windows = "3\n  NOSUCH 0 " + Definition::sizes(1, 1, 4) + "\n  55 1 " + Definition::sizes(2, 2, 4) + "\n  PANB 1 " +
              Definition::sizes(3, 3, 4) + "\n";
  // The quotes make the token something other than a name. Instrument 4 is a point with two
  // numbers per set, so 7 and 8 belong to set 3.
  d.instruments[4] = "\"PANB\" 1 2 3 4 5 6 7 8";
  write(d);
  // Markers for the two entries whose token is no name. A name that is well formed but unknown
  // behaves differently: it stores -1.
  Window_Image[1] = 9;
  Instrument_Image[4] = 8;
  read_cockpit_definition();
  const std::string log = read_log_file();
  EXPECT_EQ(Window_Image[0], -1);
  EXPECT_NE(log.find("'NOSUCH' not found..."), std::string::npos);
  // A token that is no name keeps the earlier value, and the numbers after
  // it are read all the same.
  EXPECT_EQ(Window_Image[1], 9);
  EXPECT_EQ(Window_Size[1][3][0], 2);
  EXPECT_NE(log.find("Window image name not found at line..."), std::string::npos);
  EXPECT_EQ(Instrument_Image[4], 8);
  EXPECT_EQ(Instrument_Rect[3][4][0], 7);
  // The leading line break matters: without it the search would also match the end of the window's
  // message, "Window image name not found at line...".
  EXPECT_NE(log.find("\nimage name not found at line..."), std::string::npos);
  EXPECT_EQ(Window_Image[2], panb);
}

TEST_F(Cockpit, TheLastFaceCarryingAWindowsImageIsItsFace) {
  // Its face carries the same image as the next model's but comes earlier in the table, so it must
  // lose. The models have to be made before the read, which is when the faces are searched.
  model("A", panb);
  i32 second = model("B", panb);
  i32 third = model("C", pana);
  // A plain face after it: its image field means nothing.
  Universe_Face[Object_First_Face[third] + 1].Image = static_cast<i16>(pana);
  write(Definition());
  read_cockpit_definition();
  EXPECT_EQ(Window_Face[1], Object_First_Face[second]);
  EXPECT_EQ(Window_Face[0], Object_First_Face[third]);
}

TEST_F(Cockpit, AMissingFileKeepsTheTablesButNotTheCounts) {
  write(Definition());
  read_cockpit_definition();
  // Asks for rac4cp1.def, which this test does not write.
  Player_Race = 3;
  read_cockpit_definition();
  EXPECT_EQ(Nof_Cockpit_Resolution, 0);
  EXPECT_EQ(Nof_Cockpit_Window, 0);
  // The value is still that of the first file: "19" followed by the frame number 2.
  EXPECT_EQ(Cockpit_Model_Position[2][2], 192);
  EXPECT_EQ(Instrument_Rect[3][0][0], 3000);
}

TEST_F(Cockpit, DamagedFilesGiveSafeValues) {
  // Short files, huge numbers, words where numbers go: the reader stops or
  // reads on, and every place it leaves is held inside its picture.
  const std::string full = Definition().text();
  // The cut at 5 leaves the version line alone. The cut at 60 falls inside a number of frame 0, so
  // 202 arrives as 20; the other two lie further on in the file.
  for (size_t cut : {size_t(5), size_t(60), full.size() / 2, full.size() - 20}) {
    write_text("rac1cp1.def", full.substr(0, cut));
    read_cockpit_definition();
    EXPECT_GE(Nof_Cockpit_Resolution, 0);
    EXPECT_LE(Nof_Cockpit_Resolution, 6);
  }
  Definition d;
  // The last four numbers are set 3, the one instrument_rect uses here. In PANA, x runs from 0 to
  // 15 and y from 0 to 7: the huge x1 becomes 15, y1 becomes 0, x2 = 5 is raised to x1 = 15, and
  // y2 = -7 becomes 0.
  d.instruments[1] = "PANA 1 2 3 4  1 2 3 4  1 2 3 4  99999999999 -99999999999 5 -7";
  // In PANB, -5 becomes 0, 900 becomes 15 and 40 becomes 31. The last value, -3, ends at 15 and
  // not at 0, because the second corner may not lie before the first.
  d.instruments[2] = "PANB 30 12 2 4  1 2 3 4  1 2 3 4  -5 900 40 -3";
  d.windows = "2\n  PANA 99 0 0 0 0 0 0 0 0\n  PANB 5 " + Definition::sizes(99, -4, 4) + "\n";
  write(d);
  read_cockpit_definition();
  i32 x1, y1, x2, y2;
  ASSERT_TRUE(instrument_rect(1, &x1, &y1, &x2, &y2));
  EXPECT_EQ(std::vector<i32>({x1, y1, x2, y2}), (std::vector<i32>{15, 0, 15, 0})) << "held in PANA, 16 x 8";
  ASSERT_TRUE(instrument_rect(2, &x1, &y1, &x2, &y2));
  EXPECT_EQ(std::vector<i32>({x1, y1, x2, y2}), (std::vector<i32>{0, 15, 31, 15})) << "held in PANB, 32 x 16";
  // The file gives 3030 and 3031 for this point in set 3, so both are held at the far edge of
  // PANA.
  ASSERT_TRUE(instrument_point(3, &x1, &y1));
  EXPECT_EQ(x1, 15);
  EXPECT_EQ(y1, 7);
  i32 w, h;
  window_size(0, &w, &h);
  EXPECT_EQ(w, 16) << "a size of 0 is the picture's";
  window_size(1, &w, &h);
  EXPECT_EQ(w, 32) << "a size beyond the picture is the picture's";
  EXPECT_EQ(h, 16);
  // A number that belongs to no image: there is no picture to hold the point in, so the call has
  // to return false.
  Instrument_Image[6] = 5000;
  EXPECT_FALSE(instrument_point(6, &x1, &y1));
}

// ---------------------------------------------------------------- the objects

class Cockpit_Objects : public Cockpit {
 protected:
  // Saves the globals these tests change before anything sets them. The real trig tables are
  // needed for the arrow's turn.
  void SetUp() override {
    Cockpit::SetUp();
    saved_fov = Field_Of_View;
    saved_width = Graphic_Width;
    saved_lighting = Lighting_Mode;
    build_real_trig_tables();
    set_graphic_output_to_screen();
  }
  // The globals outlive the test, so they are put back here, before the base class clears up its
  // own part.
  void TearDown() override {
    Field_Of_View = saved_fov;
    Graphic_Width = saved_width;
    Lighting_Mode = saved_lighting;
    Cockpit::TearDown();
  }
  i32 saved_fov = 0, saved_width = 0, saved_lighting = 0;
};

TEST_F(Cockpit_Objects, OnlyThePlayersRaceModelOfTheFrameIsShown) {
  // Four races with three frames each, every model with one linked part. Parts are stored in the
  // order race x 3 + frame, so the part of race 2, frame 1 is number 7.
  i32 models[4][3];
  std::vector<i32> parts;
  for (i32 r = 0; r < 4; r++)
    for (i32 f = 0; f < 3; f++) {
      char name[16];
      snprintf(name, sizeof name, "CPR%dU0F%d", r, f);
      models[r][f] = model(name);
      Object_Active[models[r][f]] = 1;
      i32 part = wb_add_object(3, 1, 133);
      Object_Active[part] = 1;
      // The link is what makes the part follow its model when the choice switches models on and
      // off.
      wb_link(models[r][f], part);
      parts.push_back(part);
    }
  Player_Race = 2;
  for (i32 k = 0; k < 3; k++) Cockpit_Model_Position[1][k] = 10 * (k + 1);
  // Replaces the 30 from the loop, so that the depth works out to a round 300.
  Cockpit_Model_Position[1][2] = 192;
  Cockpit_Model_Color[1][0] = 180, Cockpit_Model_Color[1][1] = 200, Cockpit_Model_Color[1][2] = 250;
  Field_Of_View = 300;
  Graphic_Width = 640;
  select_cockpit_model(1, 1, 0);
  EXPECT_EQ(Cockpit_Object, models[2][1]);
  EXPECT_EQ(Cockpit_Frame, 1);
  for (i32 r = 0; r < 4; r++)
    for (i32 f = 0; f < 3; f++) EXPECT_EQ(Object_Active[models[r][f]], r == 2 && f == 1 ? 1 : 0) << r << f;
  for (size_t k = 0; k < parts.size(); k++) EXPECT_EQ(Object_Active[parts[k]], k == 2 * 3 + 1 ? 1 : 0) << k;
  const i32 o = models[2][1];
  // 192 at a field of view of 300 on a 640-wide output: 192 x 300 / 192.
  EXPECT_EQ(std::vector<i32>(Object_Position[o], Object_Position[o] + 3), (std::vector<i32>{10, 20, 300}));
  EXPECT_EQ(Object_Ambient[o][2], 250);
  EXPECT_EQ(Object_Base_Ambient[o][0], 180);
  EXPECT_EQ(Object_Max_Turn_Angle[o], 1);
  EXPECT_NE(read_log_file().find("Cockpit CPR2U0F1 = 1 (1, 1, 0)"), std::string::npos);
  // Shown switched off: the model is chosen but not drawn.
  select_cockpit_model(0, 1, 0);
  EXPECT_EQ(Cockpit_Object, o);
  EXPECT_EQ(Object_Active[o], 0);
  // No model of the race and frame: none.
  Player_Race = 5;
  select_cockpit_model(1, 0, 0);
  EXPECT_EQ(Cockpit_Object, 0);
}

TEST_F(Cockpit_Objects, TheDepthKeepsTheModelsSizeOnScreen) {
  i32 arrow = model("FLECHE");
  Arrow_Position[0] = 3, Arrow_Position[1] = -50, Arrow_Position[2] = 192;
  Arrow_Color[0] = 256, Arrow_Color[1] = 256, Arrow_Color[2] = 192;
  // At 640 wide a depth of 192 becomes the field of view itself. Half the width doubles it: 192 x
  // 400 / 192 x 640 / 320 = 800. A width of 0 cannot be divided by, and the depth stays 192.
  struct {
    i32 fov, width, z;
  } cases[] = {{300, 640, 300}, {192, 640, 192}, {832, 640, 832}, {400, 320, 800}, {300, 0, 192}};
  for (const auto &c : cases) {
    Field_Of_View = c.fov;
    Graphic_Width = c.width;
    create_direction_arrow(1);
    EXPECT_EQ(Arrow_Object, arrow);
    EXPECT_EQ(Object_Position[arrow][2], c.z) << c.fov << " " << c.width;
    EXPECT_EQ(Object_Position[arrow][1], -50);
  }
  EXPECT_EQ(Object_Active[arrow], 1);
  EXPECT_EQ(Object_Ambient[arrow][2], 192);
  create_direction_arrow(0);
  EXPECT_EQ(Object_Active[arrow], 0);
}

TEST_F(Cockpit_Objects, TheArrowTurnsTowardTheTarget) {
  i32 arrow = model("FLECHE");
  Object_Active[arrow] = 1;
  i32 target = wb_add_object(3, 1, 151);
  Object_Target[ship] = target;
  // With an identity matrix the ship's axes are the world's, so a target along world +x lies to
  // its right.
  std::copy(Identity_Matrix, Identity_Matrix + 9, Object_Steer_Matrix[ship]);
  create_direction_arrow(1);
  // A target to the right: the arrow's +z, along which it points, turns to
  // +x; straight ahead it stays.
  struct {
    i32 x, z;
    i32 forward[3];
  } cases[] = {{0, 10000, {0, 0, 1 << 30}}, {10000, 0, {1 << 30, 0, 0}}};
  for (const auto &c : cases) {
    Write_Position[target][0] = c.x, Write_Position[target][2] = c.z;
    update_direction_arrow();
    // Elements 2, 5 and 8 form the column of the arrow's z axis. 1 << 30 stands for 1.0, so the
    // tolerance of 1 << 20 is about a thousandth.
    for (i32 k = 0; k < 3; k++) EXPECT_NEAR(Object_Matrix[arrow][k * 3 + 2], c.forward[k], 1 << 20) << c.x << " " << k;
    EXPECT_EQ(Object_Transformed[arrow], 0);
  }
  // Without an arrow object nothing is turned.
  Object_Name[arrow][0] = 0;
  create_direction_arrow(1);
  EXPECT_EQ(Arrow_Object, 0);
  // There is nothing to compare; the call just has to return with no arrow chosen.
  update_direction_arrow();
}

TEST_F(Cockpit_Objects, WindowTexturesFollowTheOrientationCode) {
  // Image corners: 0 (1, 1), 1 (W x 4096 - 1, 1), 2 (W x 4096 - 1,
  // H x 4096 - 1), 3 (1, H x 4096 - 1); codes 0..3 walk forward from corner
  // code, 4..7 backward from code - 4.
  const i32 W = 32 * 4096 - 1, H = 16 * 4096 - 1;
  const i32 corner[4][2] = {{1, 1}, {W, 1}, {W, H}, {1, H}};
  // Code 6 walks backward from corner 6 - 4 = 2, giving 2, 1, 0, 3. Code 9 is outside 0 to 7 and
  // is treated like 0.
  struct {
    i32 code;
    i32 walk[4];
  } cases[] = {{0, {0, 1, 2, 3}}, {3, {3, 0, 1, 2}}, {6, {2, 1, 0, 3}}, {4, {0, 3, 2, 1}}, {9, {0, 1, 2, 3}}};
  i32 o = model("W", panb);
  Object_Active[o] = 1;
  // Shows the same picture and comes later in the face table, so it would be taken as the window's
  // face if switched-off models were not passed over.
  i32 off = model("OFF", panb);
  Object_Active[off] = 0;
  Nof_Cockpit_Window = 1;
  Window_Image[0] = panb;
  for (const auto &c : cases) {
    Window_Orientation[0] = c.code;
    map_cockpit_window_textures();
    const Face &f = Universe_Face[Object_First_Face[o]];
    for (i32 k = 0; k < 4; k++) {
      EXPECT_EQ(f.UV[k][0].Texel, corner[c.walk[k]][0]) << "code " << c.code << " corner " << k;
      EXPECT_EQ(f.UV[k][1].Texel, corner[c.walk[k]][1]) << "code " << c.code << " corner " << k;
    }
    EXPECT_EQ(Window_Face[0], Object_First_Face[o]) << "the face of an active model";
    EXPECT_EQ(f.Image_Kind, 1) << "drawn from the picture itself";
  }
  // A size from the file within the picture counts.
  Window_Size[0][3][0] = 8, Window_Size[0][3][1] = 4;
  Window_Orientation[0] = 0;
  map_cockpit_window_textures();
  // Corner 2 is the far one, so it carries both sizes: 8 x 4096 - 1 = 32767 across and 4 x 4096 -
  // 1 = 16383 down.
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].UV[2][0].Texel, 8 * 4096 - 1);
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].UV[2][1].Texel, 4 * 4096 - 1);
}

TEST_F(Cockpit_Objects, TheLightingIsHeldBetweenTheFramesLimits) {
  i32 o = model("CPR0U0F1");
  i32 window = model("WIN", pana);
  Object_Active[o] = Object_Active[window] = 1;
  Cockpit_Object = o;
  Cockpit_Frame = 1;
  for (i32 k = 0; k < 3; k++) {
    Cockpit_Light_Min[1][k] = 200, Cockpit_Light_Max[1][k] = 300;
    // Equal limits leave a single possible value, so whatever a window corner held before, it
    // comes out as 256.
    Cockpit_Light_Min[0][k] = 256, Cockpit_Light_Max[0][k] = 256;
    Cockpit_Model_Color[0][k] = 256;
  }
  Cockpit_Light_Min[1][1] = 100;
  // Per face: the first component of each limit.
  Lighting_Mode = 2;
  Face &f = Universe_Face[Object_First_Face[o]];
  // 0xFFF0 is -16 when read as signed, so it is raised to the lower limit 200. Compared as
  // unsigned it would have ended at 300.
  for (auto [before, after] : {std::pair<u16, u16>{150, 200}, {511, 300}, {250, 250}, {0xFFF0, 200}}) {
    f.Brightness = before;
    clamp_cockpit_lighting();
    EXPECT_EQ(f.Brightness, after) << before;
  }
  // Per vertex: each component, then the window's corners take frame 0's
  // colour and limits.
  Lighting_Mode = 4;
  const i32 c0 = Object_First_Coord[o];
  // With lower limits 200, 100, 200 and an upper limit of 300, the first component rises to 200,
  // the second stays at 150 and the third drops to 300.
  Coordinate_Shade[c0][0] = 150, Coordinate_Shade[c0][1] = 150, Coordinate_Shade[c0][2] = 400;
  Nof_Cockpit_Window = 1;
  Window_Face[0] = Object_First_Face[window];
  const i32 w0 = Object_First_Coord[window];
  // The last corner is used, so a loop that stopped short of the face's four corners would show.
  Coordinate_Shade[w0 + 3][1] = 90;
  Coordinate_Light[w0 + 3][1] = 7;
  clamp_cockpit_lighting();
  EXPECT_EQ(std::vector<u16>(Coordinate_Shade[c0], Coordinate_Shade[c0] + 3), (std::vector<u16>{200, 150, 300}));
  EXPECT_EQ(Coordinate_Shade[w0 + 3][1], 256);
  EXPECT_EQ(Coordinate_Light[w0 + 3][1], 256);
  // The binocular frame leaves the windows alone.
  Cockpit_Frame = 2;
  Coordinate_Shade[w0][0] = 90;
  clamp_cockpit_lighting();
  EXPECT_EQ(Coordinate_Shade[w0][0], 90);
  // Other modes change nothing.
  Lighting_Mode = 0;
  Coordinate_Shade[c0][0] = 5;
  clamp_cockpit_lighting();
  EXPECT_EQ(Coordinate_Shade[c0][0], 5);
}

TEST_F(Cockpit_Objects, AWindowKeepsItsPictureWhatEverTheDetail) {
  i32 window = model("WIN", pana), other = model("OTHER", panb);
  Object_Type_No[window] = Object_Type_No[other] = 151;
  Nof_Cockpit_Window = 1;
  Window_Image[0] = pana;
  const i32 kept = Object_Textures;
  // Object textures off: an ordinary image face falls back to the standard type, while the
  // window's face must keep its image.
  Object_Textures = 0;
  restore_cockpit_window_faces();
  EXPECT_EQ(Universe_Face[Object_First_Face[window]].Type_In_Use, FACE_IMAGE);
  EXPECT_EQ(Universe_Face[Object_First_Face[other]].Type_In_Use, FACE_STANDARD);
  Object_Textures = kept;
}

TEST_F(Cockpit_Objects, ARedrawnPictureGivesUpItsTextureOnce) {
  place_instruments();
  // The clock is drawn twice with different minutes before the one refresh that follows.
  Mission_Minutes = 1;
  draw_mission_clock();
  Mission_Minutes = 2;
  draw_mission_clock();
  const i32 n = Instrument_Image[INSTRUMENT_CLOCK];
  Texture_Cache[n].Handle = 5;
  refresh_instrument_textures();
  EXPECT_EQ(Texture_Cache[n].Handle, 0u);
  // A new handle with no drawing in between: the first refresh must have used up the mark, or this
  // one would be dropped too.
  Texture_Cache[n].Handle = 6;
  refresh_instrument_textures();
  EXPECT_EQ(Texture_Cache[n].Handle, 6u) << "not drawn since";
  // The handles are made-up numbers, so none may stay in the cache for later code to use.
  Texture_Cache[n].Handle = 0;
  Mission_Minutes = 0;
}

}  // namespace
