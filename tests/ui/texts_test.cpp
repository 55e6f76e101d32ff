// The game's own language files: every text the program shows exists in
// both languages within the room it is shown in, and a text is a format
// only when its conversions fit the values its number is shown with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/neighbours.h"
#include "graphics/library.h"
#include "platform/startup.h"
#include "support/scratch_dir.h"
#include "ui/language.h"
#include "ui/neighbours.h"

namespace {

// The numbers the program shows.
std::vector<i32> shown_numbers() {
  const i32 ranges[][2] = {
      {0, 4},       {12, 12},     {14, 17},     {19, 23},     {45, 91},     {110, 110},   {265, 290},
      {305, 313},   {328, 353},   {356, 373},   {382, 393},   {408, 408},   {446, 452},   {454, 481},
      {492, 492},   {499, 502},   {506, 508},   {537, 556},   {558, 575},   {578, 582},   {584, 592},
      {594, 596},   {599, 599},   {618, 619},   {629, 630},   {632, 698},   {1108, 1175}, {1180, 1197},
      {1216, 1234}, {1248, 1255}, {1262, 1262}, {1265, 1266}, {1334, 1336}, {1345, 1370}, {1372, 1518},
      {1520, 1521}, {1548, 1580}, {1584, 1601}, {1605, 1611}, {1614, 1641}, {1643, 1654}, {1656, 1657},
      {1659, 1671}, {1675, 1678}, {1680, 1690}};
  std::vector<i32> out;
  for (const auto &r : ranges)
    for (i32 n = r[0]; n <= r[1]; n++) out.push_back(n);
  return out;
}

class Texts : public ::testing::TestWithParam<i32> {
 protected:
  ScratchDir dir;
  i32 saved_language = 0;
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(dir.enter("kv_texts_"));
    for (const char *f : {"lib0.BIN", "lib1.BIN", "l0.BIN", "l1.BIN"})
      write_text(f, read_text(std::string(KV_BUILD_DATA_DIR) + "/" + f));
    saved_language = Language;
    Language = GetParam();
    Quit_Flag = 0;
    Init_language();
    ASSERT_EQ(Quit_Flag, 0);
  }
  void TearDown() override {
    Language = saved_language;
    Init_language();
    Quit_Flag = 0;
    dir.leave();
  }
  static size_t len(i32 n) { return strlen(Game_Message(n)); }
};

TEST_P(Texts, EveryShownNumberHasAText) {
  for (i32 n : shown_numbers()) EXPECT_GT(len(n), 0u) << n;
  EXPECT_STREQ(Game_Message(1677), "English");
  EXPECT_EQ(std::string(Game_Message(1678)), std::string("Fran\x87" "ais")) << "in the fonts' code page";
  // Past the file's end a number shows message 0's text.
  EXPECT_STREQ(Game_Message(1749), Game_Message(0));
}

TEST_P(Texts, EveryTextFitsWhereItIsShown) {
  struct Limit {
    i32 first, last;
    size_t most;
  } limits[] = {{271, 287, 9},   {1593, 1595, 9},  {288, 290, 18},  {1588, 1592, 18}, {269, 270, 7},
                {306, 309, len(305)},             {1248, 1255, 6}, {1574, 1579, 11}, {1611, 1611, 16},
                {0, 3, 7},       {1158, 1175, 8},  {1108, 1157, 31}, {1548, 1548, 31}, {633, 698, 60},
                {1345, 1367, 61}, {1180, 1197, 59}, {478, 481, 59},  {1680, 1690, 64}};
  // The help pages print from column 1 of a box 61 columns wide: 60 fit.
  for (const Limit &l : limits)
    for (i32 n = l.first; n <= l.last; n++) EXPECT_LE(len(n), l.most) << n << " \"" << Game_Message(n) << "\"";
  // The timed lines.
  for (i32 n : {110, 265, 266, 267, 618, 619, 632, 1520, 1521, 1573, 1580, 1669, 1671})
    EXPECT_LE(len(n), 64u) << n;
  // The combat caption and each mode together.
  for (i32 m = 1606; m <= 1610; m++) EXPECT_LE(len(1605) + len(m), 20u) << m;
}

// Every text shown with values takes exactly the values of its number;
// every other text takes none.
TEST_P(Texts, TheFormatsFitTheirValues) {
  for (i32 n : shown_numbers()) {
    EXPECT_EQ(message_conversions_fit(Game_Message(n), game_message_values(n)), 1) << n << " " << Game_Message(n);
    EXPECT_STREQ(game_message_format(n), Game_Message(n)) << n;
  }
  EXPECT_STREQ(game_message_values(364), "LL");
  EXPECT_STREQ(game_message_values(618), "L");
  EXPECT_STREQ(game_message_values(478), "S");
  EXPECT_STREQ(game_message_values(19), "");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Texts, ::testing::Values(0, 1));

// A text whose conversions do not fit its number is shown as written.
TEST(TextFormats, ATextThatDoesNotFitIsShownPlain) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kv_formats_"));
  write_text("lib0.BIN", read_text(std::string(KV_BUILD_DATA_DIR) + "/lib0.BIN"));
  i32 saved = Language;
  std::string file;
  for (i32 n = 0; n < 1200; n++) {
    const char *text = n == 618 ? "Level %s now" : n == 619 ? "Level %ld" : n == 1182 ? "%n%s joins" : n == 12 ? "100%" : "t";
    file += text;
    file += '\0';
  }
  write_text("l0.BIN", file);
  Language = 0;
  Quit_Flag = 0;
  Init_language();
  char out[64];
  snprintf(out, sizeof out, game_message_format(618), 7L);
  EXPECT_STREQ(out, "Level %s now");
  snprintf(out, sizeof out, game_message_format(619), 7L);
  EXPECT_STREQ(out, "Level 7");
  snprintf(out, sizeof out, game_message_format(1182), "Ann");
  EXPECT_STREQ(out, "%n%s joins");
  snprintf(out, sizeof out, "%s", game_message_format(12));
  EXPECT_STREQ(out, "100%%") << "as a format it prints 100%";
  dir.leave();
  Language = saved;
  Init_language();
  Quit_Flag = 0;
}

// A file of nothing but '%' fills its whole buffer: every plain copy still
// has its room.
TEST(TextFormats, AFileOfPercentSignsIsShownPlain) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kv_percent_"));
  write_text("lib0.BIN", read_text(std::string(KV_BUILD_DATA_DIR) + "/lib0.BIN"));
  i32 saved = Language;
  std::string file;
  for (i32 n = 0; n < 1700; n++) file += std::string(43, '%') + '\0';
  ASSERT_LE(file.size(), 74998u);
  write_text("l0.BIN", file);
  Language = 0;
  Quit_Flag = 0;
  Init_language();
  EXPECT_EQ(Quit_Flag, 0);
  for (i32 n : {0, 500, 1699}) EXPECT_EQ(std::string(game_message_format(n)), std::string(86, '%')) << n;
  // One long text: every number past the end shows it, through one copy.
  write_text("l0.BIN", std::string(30001, '%'));
  Init_language();
  EXPECT_EQ(Quit_Flag, 0);
  for (i32 n : {0, 1, 1749}) EXPECT_EQ(strlen(game_message_format(n)), 60002u) << n;
  dir.leave();
  Language = saved;
  Init_language();
  Quit_Flag = 0;
}

}  // namespace
