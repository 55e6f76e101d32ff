/*
 * Feeds short texts to the tokenizer and checks the tokens it delivers, its log messages, its
 * keyword table and its character classes. The tokenizer leaves its result in globals such as
 * Token_Type and Token_Text, so tokens_of copies them into a Tok after each next_token, and
 * expect_tokens compares that list with one built by the helpers K, I, F, Id and S. Tests about
 * the reading position, the line or the searches call open_text and step by hand. A bad character
 * delivers no token and leaves the globals as they were, and many expected lists repeat a token
 * for that reason.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/iolib.h"
#include "core/tokens.h"
#include "iolib_fixture.h"

namespace {

// One token as a loader sees it: kind, and the value that goes with it.
struct Tok {
  u32 kind;
  std::string text;   // identifier or string characters; the number's text
  // Compared only when the expected kind is TOKEN_INTEGER, as value is only for TOKEN_FLOAT; the
  // helpers put 0 where it does not matter.
  i32 integer;
  f32 value;
};

Tok K(u32 kind) { return {kind, "", 0, 0}; }
// Without a text the number's own decimal form is expected, so I(5) stands for "5". A source
// spelled differently needs the text too: "+7" has the value 7 but keeps its sign in Token_Text.
Tok I(i32 v, const char *text = nullptr) { return {TOKEN_INTEGER, text ? text : std::to_string(v), v, 0}; }
Tok F(f32 v, const char *text) { return {TOKEN_FLOAT, text, 0, v}; }
Tok Id(const char *text) { return {TOKEN_IDENTIFIER, text, 0, 0}; }
Tok S(const std::string &text) { return {TOKEN_STRING, text, 0, 0}; }

// The log is not emptied between the expect_tokens calls of one test, so log_count gives a running
// total there.
class TokensTest : public corea_test::ReaderTest {
 protected:
  // Every token up to and including the end of the file.
  bool vocabulary_ = true;
  // The limit bounds the loop should the end of the file not come; the list then lacks its closing
  // end token.
  std::vector<Tok> tokens_of(const std::string &text, size_t limit = 100000) {
    // A fresh start: a bad first character leaves the previous kind.
    reset_iolib();
    // Must follow reset_iolib, which empties the definition table, and come before the first
    // next_token, which matches words against it.
    if (vocabulary_) register_definition_keywords();
    open_text(text);
    std::vector<Tok> out;
    while (out.size() < limit) {
      next_token();
      // Both number globals are copied whatever the kind. For a sign without digits this shows the
      // value left over from the number before.
      Tok t{Token_Type, "", Token_Integer, Token_Float};
      if (Token_Type == TOKEN_IDENTIFIER || Token_Type == TOKEN_INTEGER || Token_Type == TOKEN_FLOAT)
        t.text = Token_Text;
      if (Token_Type == TOKEN_STRING) t.text = Token_String;
      out.push_back(t);
      // Tested after the push, so the end token is part of the list; expect_tokens adds the same
      // one to what it expects.
      if (Token_Type == TOKEN_END_OF_FILE) break;
    }
    return out;
  }
  void expect_tokens(const std::string &text, std::vector<Tok> expected) {
    expected.push_back(K(TOKEN_END_OF_FILE));
    std::vector<Tok> got = tokens_of(text);
    // The loop below indexes both lists by one counter, so unequal sizes must stop here. ASSERT
    // leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(got.size(), expected.size()) << "'" << text << "'";
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].kind, expected[i].kind) << "'" << text << "' #" << i;
      if (expected[i].kind == TOKEN_IDENTIFIER || expected[i].kind == TOKEN_STRING ||
          expected[i].kind == TOKEN_INTEGER || expected[i].kind == TOKEN_FLOAT) {
        EXPECT_EQ(got[i].text, expected[i].text) << "'" << text << "' #" << i;
      }
      if (expected[i].kind == TOKEN_INTEGER) {
        EXPECT_EQ(got[i].integer, expected[i].integer) << "'" << text << "' #" << i;
      }
      if (expected[i].kind == TOKEN_FLOAT) {
        EXPECT_FLOAT_EQ(got[i].value, expected[i].value) << "'" << text << "' #" << i;
      }
    }
  }
};

TEST_F(TokensTest, TheVocabularyHasItsRows) {
  struct Row { int row; const char *word; };
  const Row rows[] = {
    {0, "="}, {1, "\""}, {2, "{"}, {3, "}"}, {4, ""}, {7, ""},
    {8, "MISSION_TITLE"}, {92, "MISSILE_1_WEAPON"}, {93, "MISSILE_1"}, {146, "OBJECT"},
    {151, "SCALE"}, {201, "PLANETS"}, {241, "PLANET"}, {286, "FIGHTER"}, {305, "LIGHT"},
    {364, "UNIT_LIGHT"}, {371, "MAP_GRID"},
  };
  for (const Row &r : rows) EXPECT_STREQ(Keyword_Table[r.row], r.word) << r.row;
  size_t longest = 0;
  // Starts at 8 because rows 4 and 7 are empty words. The inner loop compares each pair once: a
  // word in two rows would have two kinds.
  for (int r = 8; r < NOF_KEYWORD; r++) {
    EXPECT_GT(strlen(Keyword_Table[r]), 0u) << r;
    longest = std::max(longest, strlen(Keyword_Table[r]));
    for (int q = 8; q < r; q++) EXPECT_STRNE(Keyword_Table[q], Keyword_Table[r]) << q << " " << r;
  }
  // A registered name is cut at 39 characters (see RegistrationLimits), so a longest word of 38
  // still fits whole.
  EXPECT_EQ(longest, 38u);
  // Rows 0, 1 and 8..371 are registered, with the kinds and flags the
  // tokenizer matches by.
  ASSERT_EQ(Nof_Language_Definition, 366);
  EXPECT_STREQ(Language_Definition[0].Name, "=");
  EXPECT_EQ(Language_Definition[0].Flag, 0);
  EXPECT_EQ(Language_Definition[1].Kind, 1u);
  EXPECT_EQ(Language_Definition[1].Value, 5u);
  EXPECT_EQ(Language_Definition[1].Flag, 0);
  // Two signs come first and rows 2 to 7 are left out, so definition i is row i + 6: 2 is row 8
  // and 365 is row 371. Words carry flag 1 and the signs 0: "=5" matches with a digit right behind
  // it, while PLANETX is not PLANET.
  for (int i = 2; i < 366; i++) {
    EXPECT_EQ(Language_Definition[i].Kind, (u32)(i + 6));
    EXPECT_STREQ(Language_Definition[i].Name, Keyword_Table[i + 6]);
    EXPECT_EQ(Language_Definition[i].Flag, 1);
  }
}

TEST_F(TokensTest, KindsAndSeparators) {
  expect_tokens("=5", {K(0), I(5)});
  expect_tokens("X=5", {Id("X"), K(0), I(5)});
  expect_tokens("MISSILE_1_WEAPON", {K(92)});
  // The third 93 comes from the comma, an unexpected character that leaves the previous kind
  // standing.
  expect_tokens("MISSILE_1 MISSILE_1,", {K(93), K(93), K(93)});
  expect_tokens("PLANETS PLANETX planet Planet_2", {K(201), Id("PLANETX"), K(241), K(242)});
  expect_tokens("fighter(FIGHTER)", {K(286), K(286), K(286), K(286)});   // '(' and ')' are not tokens: 286 stays
  expect_tokens("OBJECT = \"x\" SCALE 1.5 -- a comment\nNEXT",
                {K(146), K(0), S("x"), K(151), F(1.5f, "1.5"), Id("NEXT")});
  expect_tokens("  -- only a comment\n\t-- and another\n  7 --8\n--\n9", {I(7), I(9)});
  // Two minus signs open a comment even directly after a digit, so the 3 is lost. A single one
  // stays in the number's text, as "5-3" in the Numbers test shows.
  expect_tokens("5--3", {I(5)});
  expect_tokens("", {});
  expect_tokens(" \r\n\t ", {});
}

TEST_F(TokensTest, Numbers) {
  expect_tokens("0 -12 +7 1.25 -0.5 -.5", {I(0), I(-12), I(7, "+7"), F(1.25f, "1.25"), F(-0.5f, "-0.5"), F(-0.5f, "-.5")});
  // The token takes in the whole run of digits, signs and dots, but conversion stops where the
  // text ceases to be a number: "5-3" gives 5 and "1.5.2" gives 1.5.
  expect_tokens("5-3 12-3 1.5.2", {I(5, "5-3"), I(12, "12-3"), F(1.5f, "1.5.2")});
  // Exponents are not read: the letter ends the number and starts an identifier.
  expect_tokens("1e5 2.5e3", {I(1), Id("e5"), F(2.5f, "2.5"), Id("e3")});
  // Beyond 32 bits the value saturates.
  expect_tokens("2147483647 2147483648 -2147483648 -2147483649 99999999999999999999999",
                {I(2147483647), I(2147483647, "2147483648"), I(-2147483647 - 1, "-2147483648"),
                 I(-2147483647 - 1, "-2147483649"), I(2147483647, "99999999999999999999999")});
  // A run of 75 digits: 69 make the first number, the rest the next one.
  std::string digits(75, '1');
  expect_tokens(digits, {I(2147483647, std::string(69, '1').c_str()), I(111111)});
}

TEST_F(TokensTest, ATextThatDoesNotConvertKeepsThePreviousValue) {
  // A lone sign is a number token with its own text but no new value, hence 7 with "-". A lone dot
  // is no token at all, so even the text "+" stays from the one before.
  expect_tokens("7 - 8 + .", {I(7), I(7, "-"), I(8), I(8, "+"), I(8, "+")});
  std::vector<Tok> got = tokens_of("1.5 . 2");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].kind, (u32)TOKEN_FLOAT);
  EXPECT_FLOAT_EQ(got[1].value, 1.5f);
}

TEST_F(TokensTest, Identifiers) {
  // After a name the tokenizer looks past white space, line ends and comments for a dot, and after
  // the dot for the rest of the name; what lies between is dropped. Without a dot, as in "A B",
  // the names stay apart.
  expect_tokens("A . B", {Id("A.B")});
  expect_tokens("A.B", {Id("A.B")});
  expect_tokens("A.\nB", {Id("A.B")});
  expect_tokens("A\n.B", {Id("A.B")});
  expect_tokens("A. -- comment\n -- more\n B", {Id("A.B")});
  expect_tokens("A B", {Id("A"), Id("B")});
  expect_tokens("ship_1.3do", {Id("ship_1.3do")});
  expect_tokens("_x9 FIGHTER_2", {Id("_x9"), Id("FIGHTER_2")});
  expect_tokens("\xe9t\xe9", {K(0), Id("t"), Id("t")});   // bytes above 127 are not tokens
}

TEST_F(TokensTest, TwoDotsEndAnIdentifierBeforeTheFirst) {
  open_text("A..B");
  next_token();
  EXPECT_EQ(Token_Type, (u32)TOKEN_IDENTIFIER);
  EXPECT_STREQ(Token_Text, "A");
  EXPECT_EQ(Definition_File.Raw_Char, '.');
  // Two bytes are consumed, A and the first dot, and that dot is the waiting character. Both dots
  // are therefore still to be reported.
  EXPECT_EQ(io_ftell(nullptr), 2);
  // Each dot is then an unexpected character, and B follows.
  next_token();
  next_token();
  EXPECT_EQ(log_count("at position"), 2);
  next_token();
  EXPECT_STREQ(Token_Text, "B");
}

TEST_F(TokensTest, Strings) {
  // Inside quotes a double minus opens no comment and a line end is kept as a character.
  expect_tokens("\"a -- b\" \"\" \"line 1\nline 2\"", {S("a -- b"), S(""), S("line 1\nline 2")});
  expect_tokens("\"unclosed", {S("unclosed")});
  expect_tokens("\"x\"5", {S("x"), I(5)});
  // A quote as the file's last byte is an empty string, and the end follows.
  expect_tokens("7 \"", {I(7), S("")});
  open_text("\"");
  next_token();
  EXPECT_EQ(Token_Type, (u32)TOKEN_STRING);
  next_token();
  EXPECT_EQ(Token_Type, (u32)TOKEN_END_OF_FILE);
  open_text("\"abc\"");
  next_token();
  // The string is a pointer into Token_Text, not a buffer of its own, so the two share their
  // storage.
  EXPECT_EQ(Token_String, Token_Text + 1);
  EXPECT_STREQ(Token_String, "abc");
}

TEST_F(TokensTest, OverLongStringsAreCutAt254) {
  std::string s253(253, 's');
  expect_tokens("\"" + s253 + "\" 1", {S(s253), I(1)});
  EXPECT_EQ(log_count("String too long") + log_count("string too long"), 0);
  std::string s300(300, 'L');
  // The 46 characters beyond the cut are read and dropped up to the closing quote; otherwise they
  // would turn up as a token before the 2.
  expect_tokens("\"" + s300 + "\" 2", {S(std::string(254, 'L')), I(2)});
  EXPECT_EQ(log_count("too long"), 1);
}

TEST_F(TokensTest, OverLongIdentifiersAreCutAt70) {
  std::string i69(69, 'i');
  expect_tokens(i69 + " 1", {Id(i69.c_str()), I(1)});
  EXPECT_EQ(log_count("too long"), 0);
  std::string i70(70, 'j');
  // A name of exactly 70 characters is kept whole and still reported, while 69 passes silently.
  // Letters beyond 70 are dropped, unlike surplus digits, which start a new number.
  expect_tokens(i70 + " 2", {Id(i70.c_str()), I(2)});
  EXPECT_EQ(log_count("too long"), 1);
  // A line of 100,000 letters is one identifier.
  expect_tokens(std::string(100000, 'k') + "\n3", {Id(std::string(70, 'k').c_str()), I(3)});
  EXPECT_EQ(log_count("too long"), 2);
}

TEST_F(TokensTest, ABadCharacterIsReportedAndTheGoodTokensAfterItRead) {
  // No token is delivered for a bad character: the previous one stays.
  expect_tokens("5 \x01 6", {I(5), I(5), I(6)});
  EXPECT_EQ(log_count("1 at position 2"), 1);     // the code and the position
  // Braces have rows in Keyword_Table but are not registered, so they count as bad characters. The
  // first 0 is the kind after the reset, which is also the kind of "=".
  expect_tokens("{ 7 } \x80 OBJECT", {K(0) /* nothing read yet */, I(7), I(7), I(7), K(146)});
  EXPECT_EQ(log_count("'{' (123) at position 0"), 1);
  EXPECT_EQ(log_count("(125) at position 4"), 1);
  EXPECT_EQ(log_count("(128) at position 6"), 1);
  // PLANET. : the separator lets the keyword match, the dot is then unexpected.
  expect_tokens("PLANET.\n", {K(241), K(241)});
  EXPECT_EQ(log_count("'.' (46) at position 6"), 1);
}

TEST_F(TokensTest, TheEndOfTheFile) {
  open_text("ABC");
  next_token();
  EXPECT_EQ(Token_Type, (u32)TOKEN_IDENTIFIER);
  // A loop that stops on this flag instead of on the kind would lose the last token.
  EXPECT_EQ(Token_End_Of_File, 1);   // the last token comes with the flag set
  for (int i = 0; i < 3; i++) {
    next_token();
    EXPECT_EQ(Token_Type, (u32)TOKEN_END_OF_FILE);
  }
  expect_tokens("FIGHTER", {K(286)});
  expect_tokens("42", {I(42)});
  expect_tokens("=", {K(0)});
  expect_tokens("1 2\x1a 3 4", {I(1), I(2)});   // a byte 26 ends the file
}

TEST_F(TokensTest, TokenLineIsTheLineOfTheReadingPositionAfterTheToken) {
  open_text("FIGHTER\n\n5 NAME\n\n\nX");
  next_token();
  EXPECT_EQ(Token_Line, 1u);
  next_token();
  EXPECT_EQ(Token_Line, 3u);
  next_token();                  // an identifier reads on over white space
  EXPECT_EQ(Token_Line, 6u);
}

TEST_F(TokensTest, WithoutAVocabularyEveryWordIsAnIdentifier) {
  vocabulary_ = false;
  // Without definitions "=" is an unexpected character too, so FIGHTER appears twice. The missing
  // table is logged once, not per token.
  expect_tokens("FIGHTER = 5", {Id("FIGHTER"), Id("FIGHTER"), I(5)});
  EXPECT_EQ(log_count("No language definitions..."), 1);
}

TEST_F(TokensTest, RegistrationLimits) {
  reset_iolib();
  std::string long_word(45, 'W');
  add_language_definition(long_word.c_str(), 8, 0, 1);
  EXPECT_EQ(log_count("language definitions too long..."), 1);
  EXPECT_EQ(strlen(Language_Definition[0].Name), 39u);
  // With the long word this makes 380 calls; five are refused with a message each, so the table
  // holds 375. Repeated names are accepted.
  for (int i = 1; i < 380; i++) add_language_definition("X", 9, 0, 1);
  EXPECT_EQ(Nof_Language_Definition, MAX_LANGUAGE_DEFINITION);
  EXPECT_EQ(log_count("Too many language definitions..."), 5);
}

TEST_F(TokensTest, TokenSearches) {
  const std::string text = "1 OBJECT alpha beta 2 \"s\" gamma";
  open_text(text);
  EXPECT_EQ(find_next_identifier(), 1);
  EXPECT_STREQ(Token_Text, "alpha");
  // Passes over beta and stops on the 2. The searches only move forward, which is why the text is
  // opened again further down.
  EXPECT_EQ(skip_identifiers(), 1);
  EXPECT_EQ(Token_Type, (u32)TOKEN_INTEGER);
  EXPECT_EQ(find_token_kind(TOKEN_STRING), 1);
  EXPECT_EQ(find_identifier("GAMMA"), 1);   // the very last token
  EXPECT_EQ(find_identifier("delta"), 0);
  open_text(text);
  EXPECT_EQ(find_token_kind(146), 1);
  EXPECT_EQ(find_token_kind(147), 0);
}

TEST_F(TokensTest, NextWordIs) {
  open_text("   Name_1 rest\n   \nx");
  // The comparison ignores case, while Token_Text keeps the spelling of the file.
  EXPECT_EQ(next_word_is("NAME_1"), 1);
  EXPECT_STREQ(Token_Text, "Name_1");
  skip_line();
  EXPECT_EQ(next_word_is("x"), 0);   // the line ends first
  EXPECT_STREQ(Token_Text, "");
}

TEST_F(TokensTest, CharacterClasses) {
  for (int c = 0; c < 256; c++) {
    bool eol = c == 13 || c == 10 || c == 26;
    bool digit = c >= '0' && c <= '9';
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The tab is missing here: it is white space but not a separator.
    bool sep = eol || (c != 0 && std::string(" ,.();+-*/=&\"#<>:'").find((char)c) != std::string::npos);
    EXPECT_EQ(is_end_of_line(c), eol) << c;
    EXPECT_EQ(is_number_start(c), digit || c == '+' || c == '-') << c;
    EXPECT_EQ(is_separator(c), sep) << c;
    EXPECT_EQ(is_identifier_char(c), digit || letter || c == '_') << c;
    EXPECT_EQ(is_name_char(c), is_identifier_char(c)) << c;
    EXPECT_EQ(is_white_space(c), eol || c == ' ' || c == 9) << c;
    EXPECT_EQ(is_token_char(c), !(eol || c == ' ' || c == 9)) << c;
    EXPECT_EQ(is_printable_char(c), c >= 32 && c <= 239) << c;
    EXPECT_EQ(upper_char(c), (c >= 'a' && c <= 'z') ? c - 32 : c) << c;
  }
  EXPECT_EQ(std::string(" ,.();+-*/=&\"#<>:'").size(), 18u);
  EXPECT_EQ(has_extension("ship.3DO", "3do"), 1);
  EXPECT_EQ(has_extension("ship.", "3do"), 0);
  EXPECT_EQ(has_extension("ship", "3do"), 0);
  // The text compared is "b.3do", not the last part of the name.
  EXPECT_EQ(has_extension("a.b.3do", "3do"), 0);   // after the first dot
  char s[] = "Mixed_case9";
  upper_string(s);
  EXPECT_STREQ(s, "MIXED_CASE9");
}

}  // namespace
