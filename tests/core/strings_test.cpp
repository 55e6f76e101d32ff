/*
 * These tests fix the exact results of the string helpers, including odd ones that callers may
 * rely on. Some helpers edit the caller's buffer in place or within a given size; others return a
 * pointer into a ring of ten shared scratch buffers, so a result lasts only until the ring comes
 * round again. The fixture resets that ring before each test. The last test shows that the same
 * set-up call also restores the exit keys of both line editors.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/strings.h"
#include "graphics/lineedit.h"

namespace {

class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override { init_string_buffers(); }
};

TEST_F(StringsTest, ScratchBuffersRotateThroughTen) {
  // The pointers are kept, not the texts, so that the reuse shows: the call for 10 overwrites the
  // " 0" that results[0] pointed to.
  char *results[11];
  for (int i = 0; i < 11; i++) results[i] = int_to_text(i, 2);
  EXPECT_EQ(results[10], results[0]);     // the eleventh reuses the first buffer
  EXPECT_STREQ(results[0], "10");
  EXPECT_STREQ(results[9], " 9");         // the tenth is still intact
  EXPECT_STREQ(results[1], " 1");
  for (int i = 1; i < 10; i++) EXPECT_NE(results[i], results[0]);
}

TEST_F(StringsTest, FileNameSurgery) {
  char name[32];
  strcpy(name, "C:\\GAME\\MAPS\\TRAIN01.WOR");
  strip_path(name);
  EXPECT_STREQ(name, "TRAIN01.WOR");
  strcpy(name, "NOPATH.X");
  strip_path(name);
  EXPECT_STREQ(name, "NOPATH.X");

  strcpy(name, "A.B.C");
  // The cut is made at the first dot, not the last, so "A.B.C" loses both parts.
  cut_extension(name);
  EXPECT_STREQ(name, "A");

  // Trailing blanks go before the extension is added, and a missing dot is supplied. In the next
  // case the old extension is replaced and the dot passed in is not doubled.
  strcpy(name, "NAME  ");
  set_extension(name, sizeof name, "bmp");
  EXPECT_STREQ(name, "NAME.bmp");
  strcpy(name, "NAME.TXT");
  set_extension(name, sizeof name, ".BMP");
  EXPECT_STREQ(name, "NAME.BMP");

  // The buffer's size bounds the result.
  char small[8];
  // Eight bytes hold the six letters, the dot and the terminator, so nothing of "bmp" fits.
  strcpy(small, "ABCDEF");
  set_extension(small, sizeof small, "bmp");
  EXPECT_STREQ(small, "ABCDEF.");
}

TEST_F(StringsTest, Trimming) {
  char s[16];
  // str_trim_right leaves one blank of an all-blank string, whereas str_trim below empties it.
  strcpy(s, "   ");
  str_trim_right(s);
  EXPECT_STREQ(s, " ");
  strcpy(s, "ab  ");
  str_trim_right(s);
  EXPECT_STREQ(s, "ab");
  strcpy(s, "   ");
  char *end = str_trim(s);
  EXPECT_STREQ(s, "");
  EXPECT_EQ(end, s);
  strcpy(s, "  ab c  ");
  // The returned pointer marks the terminator of the trimmed text: "ab c" has four characters,
  // hence s + 4.
  end = str_trim(s);
  EXPECT_STREQ(s, "ab c");
  EXPECT_EQ(end, s + 4);
  EXPECT_STREQ(str_trim_copy("  x  "), "x");
  EXPECT_STREQ(str_trim_copy("    "), "");
}

TEST_F(StringsTest, CaseChangesOnlyAsciiLetters) {
  char s[16];
  // The byte e9 lies outside ASCII and must pass through both changes untouched, whatever letter a
  // code page gives it.
  strcpy(s, "aZ9_\xe9");
  str_upper(s);
  EXPECT_STREQ(s, "AZ9_\xe9");
  str_lower(s);
  EXPECT_STREQ(s, "az9_\xe9");
  EXPECT_STREQ(str_upper_copy("abc"), "ABC");
  EXPECT_STREQ(str_lower_copy("ABC"), "abc");
  EXPECT_EQ(char_upper('q'), 'Q');
  EXPECT_EQ(char_upper('['), '[');
  EXPECT_EQ(char_lower('Q'), 'q');
  EXPECT_EQ(char_lower(200), 200);
}

TEST_F(StringsTest, Substrings) {
  EXPECT_STREQ(str_left("abcdef", 3), "abc");
  EXPECT_STREQ(str_left("ab", 5), "ab");
  EXPECT_STREQ(str_right("abcdef", 2), "ef");
  // str_right pads on the left up to the width asked for, while str_left returns a short text as
  // it is.
  EXPECT_STREQ(str_right("ab", 5), "   ab");
  EXPECT_STREQ(str_right("", 3), "   ");
  EXPECT_STREQ(str_mid("abcdef", 2, 3), "cde");
  EXPECT_STREQ(str_mid("abcdef", 4, 10), "ef");
  EXPECT_STREQ(str_mid("abcdef", 6, 2), "ab");    // start not below the length: from 0
  EXPECT_STREQ(str_mid("abcdef", -3, 2), "ab");
  EXPECT_STREQ(str_repeat_char(3, 'x'), "xxx");
  EXPECT_STREQ(str_repeat_char(0, 'x'), "");
  EXPECT_STREQ(str_spaces(2), "  ");
}

TEST_F(StringsTest, LongResultsAreCutToTheBuffer) {
  // A scratch result stops at 255 characters however long the input is; the excess is dropped
  // without an error.
  EXPECT_EQ(strlen(str_repeat_char(1000, 'x')), 255u);
  EXPECT_EQ(strlen(str_right("abc", 400)), 255u);
  std::string big(600, 'y');
  EXPECT_EQ(strlen(str_printf("%s", big.c_str())), 255u);
  EXPECT_EQ(strlen(str_concat(big.c_str(), big.c_str(), nullptr)), 255u);
  char small[6];
  // Six bytes leave room for five characters and the terminator, so the second text is cut in its
  // middle.
  concat_into(small, sizeof small, "abc", "def", nullptr);
  EXPECT_STREQ(small, "abcde");
}

TEST_F(StringsTest, ConcatenationAndFormatting) {
  // The nullptr ends the argument list. An empty string adds nothing but does not stop the
  // joining, so "d" still arrives.
  EXPECT_STREQ(str_concat("a", "bc", "", "d", nullptr), "abcd");
  char out[32];
  concat_into(out, sizeof out, "x", "y", nullptr);
  EXPECT_STREQ(out, "xy");
  EXPECT_STREQ(str_printf("%d-%s", 7, "z"), "7-z");
}

TEST_F(StringsTest, FixedWidthNumbers) {
  struct Case { int value, digits; const char *text; };
  const Case cases[] = {
    {42, 5, "   42"},
    {0, 5, "    0"},
    {0, 3, "  0"},
    {105, 3, "105"},
    {7, 1, "7"},
    {-5, 3, "  0"},          // a negative value never reaches a power of ten
    {1234, 3, "<34"},        // 12 hundreds: the first character is '0' + 12
  };
  for (const Case &c : cases) EXPECT_STREQ(int_to_text(c.value, c.digits), c.text) << c.value;
  char out[8];
  int_to_text_into(out, sizeof out, 123, 4);
  EXPECT_STREQ(out, " 123");
  // The size counts the terminator, so four bytes leave three characters of the six asked for.
  int_to_text_into(out, 4, 123456, 6);       // cut to the buffer
  EXPECT_EQ(strlen(out), 3u);
}

TEST_F(StringsTest, Comparisons) {
  EXPECT_TRUE(str_equal_trimmed("abc", "abc   "));
  EXPECT_TRUE(str_equal_trimmed("abc  ", "abc"));
  EXPECT_FALSE(str_equal_trimmed("abc", "abd"));
  EXPECT_FALSE(str_equal_trimmed("ab", "abc"));
  EXPECT_TRUE(str_equal_trimmed("", "  "));

  // The shorter text decides, whichever side it is on. An empty text is the exception and matches
  // only another empty one.
  EXPECT_TRUE(str_prefix_match("ab", "abc"));
  EXPECT_TRUE(str_prefix_match("abc", "ab"));
  EXPECT_FALSE(str_prefix_match("abd", "abc"));
  EXPECT_FALSE(str_prefix_match("", "abc"));
  EXPECT_TRUE(str_prefix_match("", ""));

  EXPECT_TRUE(str_is_blank(""));
  EXPECT_TRUE(str_is_blank("   "));
  EXPECT_FALSE(str_is_blank(" x "));
}

// The two searches differ on purpose: after a failed partial match,
// str_contains starts again with the next character, str_find tries the
// failing character again as a new start.
TEST_F(StringsTest, TheTwoSearches) {
  // Take "ab" in "aab": the second 'a' fails against 'b'. str_contains has used it up and goes on
  // with the last 'b', so it finds nothing; str_find takes that 'a' as a new start and succeeds.
  struct Case { const char *pattern, *text; int contains, find; };
  const Case cases[] = {
    {"ab", "aab", 0, 1},
    {"ab", "xab", 1, 1},
    {"ab", "ab", 1, 1},
    {"ab", "ba", 0, 0},
    {"aab", "aaab", 0, 0},   // earlier characters of a failed match are not tried again
    {"abc", "ababc", 0, 1},
    {"", "x", 1, 1},
    {"x", "", 0, 0},
  };
  for (const Case &c : cases) {
    // The two functions take their arguments in opposite order: the pattern comes first here, the
    // text first in str_find.
    EXPECT_EQ(str_contains(c.pattern, c.text), c.contains) << c.pattern << " in " << c.text;
    EXPECT_EQ(str_find(c.text, c.pattern), c.find) << c.pattern << " in " << c.text;
  }
}

TEST_F(StringsTest, CharacterPositionsAndPowers) {
  // char_position counts from 1 and gives 0 for a miss. char_index counts from 0 and gives the
  // text's length, here 3, so its result must be compared with the length before use.
  EXPECT_EQ(char_position('c', "abcabc"), 3);
  EXPECT_EQ(char_position('z', "abc"), 0);
  EXPECT_EQ(char_index('c', "abcabc"), 2);
  EXPECT_EQ(char_index('z', "abc"), 3);
  EXPECT_EQ(int_power(3, 4), 81);
  EXPECT_EQ(int_power(5, 0), 1);
  // An exponent of zero or below gives 1, never a fraction.
  EXPECT_EQ(int_power(5, -2), 1);
  EXPECT_EQ(int_power(2, 31), (i32)0x80000000u);   // 32-bit arithmetic
  EXPECT_EQ(int_power(2, 32), 0);
}

TEST_F(StringsTest, SetUpGivesBothLineEditorsEscapeAndReturn) {
  // Other keys are set first, so that the 27 and 13 found below can only come from the second
  // set-up. The 0 after them ends the list; without it the 7 set here would remain as a third exit
  // key.
  set_exit_keys(5, 6, 7, 0);
  set_second_exit_keys(9, 0);
  init_string_buffers();
  EXPECT_EQ(Exit_Keys[0], 27);
  EXPECT_EQ(Exit_Keys[1], 13);
  EXPECT_EQ(Exit_Keys[2], 0);
  EXPECT_EQ(Second_Exit_Keys[0], 27);
  EXPECT_EQ(Second_Exit_Keys[1], 13);
  EXPECT_EQ(Second_Exit_Keys[2], 0);
  // A fresh buffer holds one blank rather than an empty string, and the rotation begins again at
  // the first buffer.
  for (int i = 0; i < NOF_STRING_BUFFER; i++) EXPECT_STREQ(String_Buffer[i], " ");
  EXPECT_EQ(next_string_buffer(), String_Buffer[0]);
}

}  // namespace
