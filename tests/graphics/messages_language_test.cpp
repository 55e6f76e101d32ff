// Loading language message files and refusing library texts whose
// conversions do not fit their values.
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/library.h"
#include "graphics/messages.h"
#include "platform/startup.h"
#include "ui/language.h"

namespace {

using gfx_test::read_log;

void write_file(const char *name, const std::string &bytes) {
  FILE *f = fopen(name, "wb");
  ASSERT_TRUE(f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

struct LanguageFile : ::testing::Test {
  gfx_test::TestDir here_;
  char *table[6];
  char buffer[32];
  void SetUp() override {
    empty_log_file();
    Quit_Flag = 0;
    Language = 0;
  }
  void TearDown() override {
    remove("tst0.BIN");
    remove("tst1.BIN");
    Quit_Flag = 0;
    Language = 0;
  }
};

TEST_F(LanguageFile, StringsInOrderAndLaterEntriesAtTheStart) {
  write_file("tst0.BIN", std::string("one\0two\0\0four", 13));
  load_language_messages("tst", table, 6, buffer, 32);
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_STREQ(table[0], "one");
  EXPECT_STREQ(table[1], "two");
  EXPECT_STREQ(table[2], "");
  EXPECT_STREQ(table[3], "four");   // the last message needs no zero byte
  EXPECT_EQ(table[4], buffer);
  EXPECT_EQ(table[5], buffer);
}

TEST_F(LanguageFile, LimitsAndMissingFile) {
  struct Case { std::string bytes; i32 language; const char *message; };
  const Case cases[] = {
      // six entries hold at most four zero-ended messages (one more slot follows)
      {std::string("a\0b\0c\0d\0e\0", 10), 0, "Too many Messages... "},
      {std::string("a\0b\0c\0d\0", 8), 0, nullptr},
      // a 32-byte buffer takes at most 30 bytes of file when it ends in zero
      {std::string(31, 'x'), 0, "Total Messages Len too big... "},
      {std::string(29, 'x') + std::string(1, '\0'), 0, nullptr},
      {"", 1, "Error reading language file 'tst1.BIN'"},   // no French file
      {std::string("x\0", 2), 7, nullptr},                // 7 is taken as English
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message ? c.message : "accepted");
    empty_log_file();
    Quit_Flag = 0;
    write_file("tst0.BIN", c.bytes);
    Language = c.language;
    load_language_messages("tst", table, 6, buffer, 32);
    if (c.message) {
      EXPECT_EQ(Quit_Flag, 1);
      EXPECT_NE(read_log().find(c.message), std::string::npos) << read_log();
    } else {
      EXPECT_EQ(Quit_Flag, 0);
    }
    EXPECT_EQ(buffer[31], 0);
    for (char *entry : table) {
      EXPECT_GE(entry, buffer);
      EXPECT_LT(entry, buffer + 32);
    }
  }
  EXPECT_EQ(Language, 0);
}

TEST(LibraryMessageConversions, FitTheirValues) {
  struct Case { const char *text, *values; i32 fits; };
  const Case cases[] = {
      {"plain", "", 1},
      {"100%% sure", "", 1},
      {"file '%s'", "S", 1},
      {"no value used", "S", 1},
      {"%ld %ld %s", "LLS", 1},
      {"%-8ld|%5.2s", "LS", 1},
      {"%ld %s", "LLS", 0},      // wrong kind in second place
      {"%s %s", "S", 0},         // one value too many
      {"%d", "L", 0},            // int conversion for a long
      {"%n", "", 0},
      {"%*ld", "LL", 0},
      {"%x", "", 0},
      {"%lld", "L", 0},
      {"ends in %", "", 0},
      {"%c (%ld)", "CL", 1},
      {"%255ld|%.255s", "LS", 1},
      {"%256ld", "L", 0},        // wider than any message
      {"%.999999999s", "S", 0},
      {"%2147483648ld", "L", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(message_conversions_fit(c.text, c.values), c.fits) << c.text;
}

TEST(LibraryMessages, ADamagedTextIsReplacedWhenLoaded) {
  gfx_test::TestDir here;
  // Message 15 takes one text; message 20 takes nothing.
  std::string bytes;
  for (int i = 0; i < 15; i++) bytes.push_back('\0');
  bytes += std::string("bad %ld %s") + '\0';
  for (int i = 16; i < 20; i++) bytes += std::string("m") + '\0';
  bytes += std::string("%s") + '\0';
  bytes += std::string("fine") + '\0';
  for (int i = 22; i <= 68; i++) bytes.push_back('\0');   // up to the highest message shown
  write_file("lib0.BIN", bytes);
  empty_log_file();
  Quit_Flag = 0;
  Language = 0;
  load_library_messages();
  EXPECT_EQ(Quit_Flag, 0);
  EXPECT_TRUE(message_conversions_fit(library_message(15), "S"));
  EXPECT_STRNE(library_message(15), "bad %ld %s");
  EXPECT_STREQ(library_message(20), "");
  EXPECT_STREQ(library_message(21), "fine");
  EXPECT_STREQ(library_message(16), "m");
  EXPECT_EQ(Yes_Letter, 'Y');
  EXPECT_NE(read_log().find("Library message 15 refused"), std::string::npos);
  remove("lib0.BIN");
}

// A message file cut short reads without a fault of its own: its last text
// without the zero byte, or too few texts for the messages the program
// shows. Either is damage: the message, the quit and exit code -8.
TEST(LibraryMessages, AFileCutShortIsDamage) {
  gfx_test::TestDir here;
  std::ifstream in(std::string(KV_BUILD_DATA_DIR) + "/lib0.BIN", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string whole = s.str();
  ASSERT_EQ(whole.back(), '\0');
  for (int percent : {1, 10, 50, 90, 99}) {
    size_t keep = whole.size() * percent / 100;
    // Cut where a text ends too, so that only the count tells.
    size_t at_text_end = whole.rfind('\0', keep);
    for (size_t cut : {keep, at_text_end + 1}) {
      write_file("lib0.BIN", whole.substr(0, cut));
      empty_log_file();
      Quit_Flag = 0;
      Startup_Failure = 0;
      Language = 0;
      load_library_messages();
      EXPECT_EQ(Quit_Flag, 1) << percent << "% cut at " << cut;
      EXPECT_EQ(Startup_Failure, EXIT_NO_LIBRARY_MESSAGES) << cut;
      EXPECT_NE(read_log().find("Error reading language file 'lib0.BIN'"), std::string::npos) << read_log();
    }
  }
  remove("lib0.BIN");
  Quit_Flag = 0;
  Startup_Failure = 0;
}

// The files we ship pass the load-time check for every number.
TEST(LibraryMessages, ShippedFilesAreAccepted) {
  gfx_test::TestDir here;
  for (int language = 0; language < 2; language++) {
    std::string name = std::string(KV_BUILD_DATA_DIR) + "/lib" + std::to_string(language) + ".BIN";
    std::ifstream in(name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream s;
    s << in.rdbuf();
    write_file(("lib" + std::to_string(language) + ".BIN").c_str(), s.str());
    empty_log_file();
    Quit_Flag = 0;
    Language = language;
    load_library_messages();
    EXPECT_EQ(Quit_Flag, 0);
    EXPECT_EQ(read_log().find("refused"), std::string::npos) << read_log();
    EXPECT_EQ(Yes_Letter, language == 1 ? 'O' : 'Y');
    EXPECT_EQ(No_Letter, 'N');
    EXPECT_STRNE(library_message(15), "");
    EXPECT_STREQ(library_message(13), "OK");
    remove(("lib" + std::to_string(language) + ".BIN").c_str());
  }
  Language = 0;
}

}  // namespace

namespace {

// The file reports take their wording from the library messages of
// data/text/lib_en.txt, with the file name as their one value.
TEST(FileReports, UseTheLibraryTexts) {
  gfx_test::TestDir here;
  gfx_test::copy_data_file("lib0.BIN");
  Language = 0;
  Quit_Flag = 0;
  load_library_messages();
  ASSERT_EQ(Quit_Flag, 0);
  empty_log_file();
  report_load_error("a%sb.fon");
  report_open_error("arrow");
  report_write_error("SCORES.DAT");
  EXPECT_EQ(read_log(),
            "Could not load the file 'a%sb.fon'\n"
            "Check that the game's data files are all there.\n"
            "Could not open the file 'arrow'\n"
            "Check that the game's data files are all there.\n"
            "Could not write the file 'SCORES.DAT'\n");
}

}  // namespace
