/*
 * Exercises the data file opener against real files in a scratch directory: how it resolves names,
 * which names it refuses, and what it logs to the batch script prepkv.dat. The first open of a run
 * writes a 55-line header, and each later accepted open appends one copy line, so tests read
 * lines[55] as the first logged name. Existence tests and name mapping share the lookup rules but
 * leave the script alone. Run state sits in globals, which the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "core/datafile.h"
#include "iolib_fixture.h"
#include "graphics/messages.h"

namespace {

using corea_test::read_file;
using corea_test::read_lines;
using corea_test::write_file;

// Each test starts a fresh run of the opener in its own directory.
class DataFileTest : public corea_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    new_run();
  }
  void TearDown() override {
    end_run();
    // This is a global, so a test that sets it would otherwise let later tests reach outside their
    // directory.
    Data_File_Allow_Outside = 0;
    TempDirTest::TearDown();
  }
  static void end_run() {
    if (Packaging_Script) fclose(Packaging_Script);
    // Cleared after closing because new_run() and TearDown() both come through here; a stale
    // pointer would be closed twice.
    Packaging_Script = nullptr;
  }
  static void new_run() {
    end_run();
    // Makes the next open_data_file() start the script afresh instead of appending to the previous
    // run's lines.
    Packaging_First_Open = 1;
  }
  static void open_and_close(const char *name, const char *mode = "rb") {
    FILE *f = open_data_file(name, mode);
    // A null result is accepted, so tests can also use this for files that don't exist and look
    // only at the script.
    if (f) fclose(f);
  }
  static std::string copy_line(const std::string &name) {
    // For "a.txt" this gives: xcopy a.txt g:\kvdist\a.txt /D /I
    return "xcopy " + name + " g:\\kvdist\\" + name + " /D /I";
  }
};

TEST_F(DataFileTest, ScriptHasTheHeaderThenOneLinePerOpenInOrder) {
  write_file("SETUP.CFG", "1");
  write_file("cos6.bin", "2");
  open_and_close("SETUP.CFG");
  open_and_close("cos6.bin");
  // Nothing here closes the script first, so its lines must have reached the disk by the time each
  // open returns.
  std::vector<std::string> lines = read_lines("prepkv.dat");
  ASSERT_EQ(lines.size(), 57u);
  // A sample of the header, with line numbers counted from 1; hence the h.line - 1 when indexing.
  const struct { int line; const char *text; } header[] = {
    {1, "ECHO ..."},
    {4, "ECHO ..."},
    {5, "ECHO WARNING !!!!!  THIS WILL DESTROY ALL THE GAME DIRECTORIES!!!!..."},
    {10, "ECHO DONT FORGET TO MOVE kvdemo.* TO versions\\kv?????.*"},
    {11, "PAUSE"},
    {13, "ECHO NOW DELETING G:\\KVDIST AND RECREATING IT"},
    {16, "deltree g:\\kvdist"},
    {25, "md g:\\kvdist\\languag4"},
    {28, "ECHO NOW DELETING SCORES.DAT, *.PIL"},
    {32, "del *.pil"},
    {34, "ECHO NOW COPYING EXECS FROM RELEASE\\."},
    {37, "copy release\\kvgame.exe g:\\kvdist\\kvdist.exe"},
    {39, "copy release\\kvgame.map kvdist.map"},
    {40, "ECHO NOW COPYING standard game files"},
    {43, "copy l*.bin g:\\kvdist\\."},
    {46, "copy maps\\*.* g:\\kvdist\\maps\\."},
    {54, "copy music\\*.* g:\\kvdist\\music\\."},
    {55, "PAUSE"},
  };
  for (const auto &h : header) EXPECT_EQ(lines[h.line - 1], h.text) << "line " << h.line;
  EXPECT_EQ(lines[55], copy_line("SETUP.CFG"));
  EXPECT_EQ(lines[56], copy_line("cos6.bin"));
}

TEST_F(DataFileTest, RepeatsMissingFilesAndExistenceTests) {
  write_file("a.txt", "x");
  open_and_close("a.txt");
  open_and_close("a.txt");
  EXPECT_EQ(file_exists("missing.dat"), 0);
  EXPECT_EQ(file_exists("a.txt"), 1);
  EXPECT_EQ(open_data_file("missing.dat", "rb"), nullptr);
  std::vector<std::string> lines = read_lines("prepkv.dat");
  // 55 header lines plus three opens: the repeated name is logged twice, and the two file_exists()
  // calls add nothing.
  ASSERT_EQ(lines.size(), 58u);
  EXPECT_EQ(lines[55], copy_line("a.txt"));
  EXPECT_EQ(lines[56], copy_line("a.txt"));
  EXPECT_EQ(lines[57], copy_line("missing.dat"));   // a failed open still gets its line
}

TEST_F(DataFileTest, ExistenceTestAloneWritesNoScript) {
  write_file("a.txt", "x");
  EXPECT_EQ(file_exists("a.txt"), 1);
  EXPECT_FALSE(std::ifstream("prepkv.dat").good());
}

TEST_F(DataFileTest, ASecondRunReplacesTheScript) {
  // first.dat is never created; the failed open is enough to produce a script for the second run
  // to replace.
  open_and_close("first.dat");
  new_run();
  open_and_close("second.dat");
  std::vector<std::string> lines = read_lines("prepkv.dat");
  // Appending instead of replacing would give 57 lines or more.
  ASSERT_EQ(lines.size(), 56u);
  EXPECT_EQ(lines[0], "ECHO ...");
  EXPECT_EQ(lines[55], copy_line("second.dat"));
}

TEST_F(DataFileTest, NamesWithBackslashesAndOtherCaseAreFound) {
  ASSERT_EQ(mkdir("maps", 0755), 0);
  ASSERT_EQ(mkdir("maps/Sub", 0755), 0);
  write_file("maps/train01.wor", "world");
  write_file("maps/Sub/Deep.Txt", "deep");
  const char *names[] = {"MAPS\\TRAIN01.WOR", "maps/train01.wor", "Maps\\Train01.Wor"};
  for (const char *name : names) {
    FILE *f = open_data_file(name, "rb");
    ASSERT_NE(f, nullptr) << name;
    // Zero-filled and larger than the five bytes read, so the text is terminated for the string
    // comparison.
    char buffer[8] = {};
    EXPECT_EQ(fread(buffer, 1, 5, f), 5u);
    EXPECT_STREQ(buffer, "world");
    fclose(f);
  }
  EXPECT_EQ(file_exists("MAPS\\SUB\\DEEP.TXT"), 1);
  // The script keeps the name exactly as the caller passed it.
  std::vector<std::string> lines = read_lines("prepkv.dat");
  // Three opens after the header; the file_exists() call on the nested name is not logged.
  ASSERT_EQ(lines.size(), 58u);
  EXPECT_EQ(lines[55], copy_line("MAPS\\TRAIN01.WOR"));
}

TEST_F(DataFileTest, TheExactNameComesFirst) {
  write_file("Name.txt", "mixed");
  write_file("NAME.TXT", "upper");
  EXPECT_EQ(file_exists("Name.txt"), 1);
  // Both files match when case is ignored, so only the contents show which one was picked.
  FILE *f = open_data_file("NAME.TXT", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(fread(buffer, 1, 5, f), 5u);
  EXPECT_STREQ(buffer, "upper");
  fclose(f);
}

TEST_F(DataFileTest, WritingUsesExistingFoldersAndTheNameAsGiven) {
  ASSERT_EQ(mkdir("captures", 0755), 0);
  // The folder part is matched to the existing "captures", while the new file keeps the case it
  // was given.
  FILE *f = open_data_file("CAPTURES\\Shot1.bmp", "wb");
  ASSERT_NE(f, nullptr);
  fputs("bm", f);
  fclose(f);
  EXPECT_EQ(read_file("captures/Shot1.bmp"), "bm");
  EXPECT_EQ(read_lines("prepkv.dat").back(), copy_line("CAPTURES\\Shot1.bmp"));
}

TEST_F(DataFileTest, NamesLeavingTheDataDirectoryAreRefused) {
  ASSERT_EQ(mkdir("inner", 0755), 0);
  write_file("outside.txt", "secret");
  // Working from inside "inner" makes ..\outside.txt a real file, so a null result means refusal
  // and not a missing file. The script is also created here, holding just its header.
  ASSERT_EQ(change_working_folder("inner"), 0);
  const char *names[] = {"..\\outside.txt", "../outside.txt", "x/../../outside.txt",
                         "/etc/hostname", "\\etc\\hostname", "C:\\outside.txt", ".."};
  for (const char *name : names) {
    EXPECT_EQ(open_data_file(name, "rb"), nullptr) << name;
    EXPECT_EQ(open_data_file(name, "wb"), nullptr) << name;
    EXPECT_EQ(file_exists(name), 0) << name;
  }
  // None of them reaches the script either.
  EXPECT_EQ(read_lines("prepkv.dat").size(), 55u);
  ASSERT_EQ(change_working_folder(".."), 0);
  // The "wb" attempts would have emptied the file had one got through.
  EXPECT_EQ(read_file("outside.txt"), "secret");
}

TEST_F(DataFileTest, NamesABatchScriptWouldInterpretAreLeftOutOfTheScript) {
  const char *names[] = {"a&b.txt", "a b.txt", "x|y", "%PATH%.txt", "a>b", "q\"t", "n;m", "w*.txt", "caf\xe9.txt"};
  for (const char *name : names) {
    write_file(name, "z");
    FILE *f = open_data_file(name, "rb");
    EXPECT_NE(f, nullptr) << name;   // the file itself opens
    if (f) fclose(f);
  }
  open_and_close("plain_name-1.dat");
  std::vector<std::string> lines = read_lines("prepkv.dat");
  // Of the ten successful opens, just the plain name adds a line to the 55 of the header.
  ASSERT_EQ(lines.size(), 56u);
  EXPECT_EQ(lines[55], copy_line("plain_name-1.dat"));
}

TEST_F(DataFileTest, NamesOfAHundredCharactersOrMoreAreRefused) {
  // 95 letters plus ".txt" make 99 characters, the longest accepted name; one more letter gives
  // the refused 100.
  std::string n99(95, 'a');
  n99 += ".txt";
  ASSERT_EQ(n99.size(), 99u);
  write_file(n99, "ok");
  EXPECT_EQ(file_exists(n99.c_str()), 1);
  std::string n100 = "a" + n99;
  write_file(n100, "long");
  // The file does exist under this name, so the length alone causes the refusal.
  EXPECT_EQ(open_data_file(n100.c_str(), "rb"), nullptr);
  EXPECT_EQ(file_exists(n100.c_str()), 0);
  std::string huge(5000, 'b');
  EXPECT_EQ(open_data_file(huge.c_str(), "rb"), nullptr);
}

TEST_F(DataFileTest, FoldersAreNotDataFiles) {
  ASSERT_EQ(mkdir("maps", 0755), 0);
  EXPECT_EQ(file_exists("maps"), 0);
  // The other case goes through the case-insensitive match, which must reject folders too; on
  // Linux, fopen() can open a directory for reading.
  EXPECT_EQ(open_data_file("MAPS", "rb"), nullptr);
}

TEST_F(DataFileTest, NameMappingForTheSceneFile) {
  ASSERT_EQ(mkdir("scenes", 0755), 0);
  write_file("scenes/intro.3d", "s");
  char path[256];
  ASSERT_EQ(map_data_file_name("SCENES\\INTRO.3D", 1, path, sizeof path), 1);
  EXPECT_STREQ(path, "scenes/intro.3d");
  // With 0 the file need not exist: the folder takes its case from disk and the last part stays as
  // passed.
  ASSERT_EQ(map_data_file_name("SCENES\\NEW.3D", 0, path, sizeof path), 1);
  EXPECT_STREQ(path, "scenes/NEW.3D");
  EXPECT_EQ(map_data_file_name("..\\x.3d", 1, path, sizeof path), 0);
  // "scenes/intro.3d" needs 16 bytes with its terminator, so 8 makes the mapping fail rather than
  // return a shortened path.
  EXPECT_EQ(map_data_file_name("SCENES\\INTRO.3D", 1, path, 8), 0);   // does not fit
  EXPECT_FALSE(std::ifstream("prepkv.dat").good());
}

TEST_F(DataFileTest, ToolsMayOpenFilesOutsideTheDataDirectory) {
  write_file("tool.txt", "t");
  // The upper-case name differs from the file on disk, so the last check also shows that case is
  // ignored outside the data directory.
  std::string absolute = scratch_.path() + "/TOOL.TXT";
  EXPECT_EQ(file_exists(absolute.c_str()), 0);
  Data_File_Allow_Outside = 1;
  EXPECT_EQ(file_exists(absolute.c_str()), 1);
}

}  // namespace
