#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/iolib.h"
#include "core/tokens.h"
#include "iolib_fixture.h"
#include "host/host.h"
#include "platform/keys.h"
#include "platform/startup.h"
#include "graphics/messages.h"

namespace {

using corea_test::read_file;
using corea_test::write_file;

struct Read { int c; unsigned line, column; };

class IolibTest : public corea_test::ReaderTest {
 protected:
  // The current character and every one after it, up to the end of the file.
  static std::vector<Read> read_to_end(size_t limit = 1000000) {
    std::vector<Read> out;
    while (!Token_End_Of_File && out.size() < limit) {
      out.push_back({Definition_File.Raw_Char, Definition_File.Line, Definition_File.Column});
      next_char();
    }
    return out;
  }
};

TEST_F(IolibTest, LinesEndAtALineFeed) {
  struct Case { const char *text; std::vector<Read> reads; unsigned line_at_end; };
  const Case cases[] = {
    {"ab", {{'a', 1, 1}, {'b', 1, 2}}, 1},
    {"ab\n", {{'a', 1, 1}, {'b', 1, 2}, {10, 1, 2}}, 2},
    // A 13 before the line feed is white space of the old line.
    {"a\r\nb", {{'a', 1, 1}, {13, 1, 1}, {10, 1, 1}, {'b', 2, 1}}, 2},
    {"\n\nx", {{10, 1, 0}, {10, 2, 0}, {'x', 3, 1}}, 3},
  };
  for (const Case &c : cases) {
    open_text(c.text);
    std::vector<Read> reads = read_to_end();
    ASSERT_EQ(reads.size(), c.reads.size()) << c.text;
    for (size_t i = 0; i < reads.size(); i++) {
      EXPECT_EQ(reads[i].c, c.reads[i].c) << c.text << " #" << i;
      EXPECT_EQ(reads[i].line, c.reads[i].line) << c.text << " #" << i;
      EXPECT_EQ(reads[i].column, c.reads[i].column) << c.text << " #" << i;
    }
    EXPECT_EQ(Definition_File.Line, c.line_at_end) << c.text;
    // Reading on at the end changes nothing.
    next_char();
    next_char();
    EXPECT_EQ(Definition_File.Line, c.line_at_end) << c.text;
    EXPECT_EQ(Token_End_Of_File, 1);
  }
}

TEST_F(IolibTest, TabsReachTheNextStop) {
  // Outside the tokenizer a tab is delivered as blanks up to the next stop,
  // without moving through the file for the extra ones.
  open_text("\tx");
  std::vector<Read> reads = read_to_end();
  ASSERT_EQ(reads.size(), 9u);
  for (unsigned i = 0; i < 8; i++) {
    EXPECT_EQ(reads[i].c, ' ');
    EXPECT_EQ(reads[i].column, i + 1);
  }
  EXPECT_EQ(reads[8].c, 'x');
  EXPECT_EQ(reads[8].column, 9u);

  open_text("ab\tc");
  reads = read_to_end();
  ASSERT_EQ(reads.size(), 9u);
  EXPECT_EQ(reads[8].c, 'c');
  EXPECT_EQ(reads[8].column, 9u);

  // Inside the tokenizer a tab is one blank and only the column jumps.
  open_text("\tx\t\ty");
  Definition_File.Expand_Tabs = 0;
  rewind_definition_file();
  Definition_File.Expand_Tabs = 0;
  reads = read_to_end();
  ASSERT_EQ(reads.size(), 5u);
  EXPECT_EQ(reads[0].c, ' ');
  EXPECT_EQ(reads[1].c, 'x');
  EXPECT_EQ(reads[1].column, 9u);
  EXPECT_EQ(reads[2].column, 10u);
  EXPECT_EQ(reads[3].column, 17u);
  EXPECT_EQ(reads[4].column, 25u);
}

TEST_F(IolibTest, AByte26EndsTheFile) {
  open_text("ab\x1a" "cd");
  std::vector<Read> reads = read_to_end();
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(Token_End_Of_File, 1);
  EXPECT_EQ(Definition_File.Raw_Char, 26);   // still the current character
  for (int i = 0; i < 3; i++) next_char();
  EXPECT_EQ(Definition_File.Raw_Char, 26);
  EXPECT_EQ(Token_End_Of_File, 1);
}

TEST_F(IolibTest, CommentsAndSingleMinus) {
  open_text("-5");
  EXPECT_EQ(at_comment(), 0);
  EXPECT_EQ(Definition_File.Current_Char, '-');
  EXPECT_EQ(io_ftell(nullptr), 1);
  next_char();
  EXPECT_EQ(Definition_File.Current_Char, '5');

  open_text("--x");
  EXPECT_EQ(at_comment(), 1);
  EXPECT_EQ(io_ftell(nullptr), 2);   // on the second '-'

  open_text("-");
  EXPECT_EQ(at_comment(), 0);
  EXPECT_EQ(Definition_File.Current_Char, '-');
  EXPECT_EQ(Token_End_Of_File, 0);

  open_text("\rx");
  EXPECT_EQ(at_comment_or_cr(), 1);
}

TEST_F(IolibTest, SkippingBlanksWhiteSpaceAndLines) {
  open_text("   \t x\n  \r\n\n y -- c\nz");
  EXPECT_EQ(skip_blanks(), 1);
  EXPECT_EQ(Definition_File.Current_Char, 'X');
  next_char();
  EXPECT_EQ(skip_blanks(), 0);               // stops at the line end
  EXPECT_EQ(skip_white_space(), 1);
  EXPECT_EQ(Definition_File.Current_Char, 'Y');
  EXPECT_EQ(Definition_File.Line, 4u);
  skip_line();
  EXPECT_EQ(Definition_File.Current_Char, 'Z');
  EXPECT_EQ(Definition_File.Line, 5u);
  next_char();
  EXPECT_EQ(skip_white_space(), 0);          // the end of the file
}

TEST_F(IolibTest, SteppingBackGivesTheFirstReadingAgain) {
  // Lines with tabs, long enough that the history restarts several times.
  std::string text;
  for (int i = 0; i < 40; i++) text += "ab\tcd" + std::string(i % 7, 'e') + "\t--f\r\n";
  open_text(text);
  Definition_File.Expand_Tabs = 0;
  rewind_definition_file();
  std::vector<Read> first;
  std::vector<int> positions;
  while (!Token_End_Of_File) {
    first.push_back({Definition_File.Raw_Char, Definition_File.Line, Definition_File.Column});
    positions.push_back(io_ftell(nullptr) - 1);
    next_char();
  }
  ASSERT_EQ(first.size(), text.size());
  for (size_t k = 0; k < text.size(); k++) ASSERT_EQ(positions[k], (int)k);
  // Every position, from the end backwards (through the history, then
  // through the line table), and some jumps forwards.
  for (int target = (int)text.size() - 1; target >= 0; target -= 13) {
    seek_definition_position(target);
    EXPECT_EQ(Definition_File.Raw_Char, first[target].c) << target;
    EXPECT_EQ(Definition_File.Line, first[target].line) << target;
    EXPECT_EQ(Definition_File.Column, first[target].column) << target;
    EXPECT_EQ(io_ftell(nullptr), target + 1);
  }
  seek_definition_position(300);
  for (int k = 300; k < 360; k++) {
    ASSERT_EQ(Definition_File.Line, first[k].line) << k;
    ASSERT_EQ(Definition_File.Column, first[k].column) << k;
    next_char();
  }
}

TEST_F(IolibTest, AStepBackRightAfterTheHistoryRestarted) {
  std::string text;
  for (int i = 0; i < 30; i++) text += "0123456789\t\n";
  open_text(text);
  Definition_File.Expand_Tabs = 0;
  rewind_definition_file();
  std::vector<Read> first;
  for (int i = 0; i < 257; i++) {   // the 257th character restarts the history
    first.push_back({Definition_File.Raw_Char, Definition_File.Line, Definition_File.Column});
    next_char();
  }
  // The current character is number 257; 41 back gives the first reading.
  move_definition_position(-41);
  EXPECT_EQ(io_ftell(nullptr), 257 - 41 + 1);
  EXPECT_EQ(Definition_File.Raw_Char, first[257 - 41].c);
  EXPECT_EQ(Definition_File.Line, first[257 - 41].line);
  EXPECT_EQ(Definition_File.Column, first[257 - 41].column);
  for (int back = 42; back <= 257; back += 43) {
    seek_definition_position(257 - back);
    EXPECT_EQ(Definition_File.Raw_Char, first[257 - back].c) << back;
    EXPECT_EQ(Definition_File.Line, first[257 - back].line) << back;
    EXPECT_EQ(Definition_File.Column, first[257 - back].column) << back;
  }
}

TEST_F(IolibTest, ALongLineOfShortTokensIsReadInOnePass) {
  // 300,000 characters on one line: were each step back after the history
  // restarted to read the line again, this would take minutes.
  std::string text;
  for (int i = 0; i < 100000; i++) text += "-1 ";
  open_text(text);
  int n = 0;
  i64 sum = 0;
  while (true) {
    next_token();
    if (Token_Type == TOKEN_END_OF_FILE) break;
    n++;
    sum += Token_Integer;
  }
  EXPECT_EQ(n, 100000);
  EXPECT_EQ(sum, -100000);
  EXPECT_EQ(Definition_File.Line, 1u);
}

TEST_F(IolibTest, SeekingPastTheEndIsReported) {
  open_text("abc\ndef");
  read_to_end();
  seek_definition_position(5000);
  EXPECT_NE(log().find("5000"), std::string::npos);
  EXPECT_EQ(Token_End_Of_File, 1);
}

TEST_F(IolibTest, TheLineTableIsNeverOverrun) {
  std::string text;
  for (int i = 0; i < 33000; i++) text += "x\n";
  open_text(text);
  std::vector<Read> reads = read_to_end();
  ASSERT_EQ(reads.size(), 66000u);
  EXPECT_EQ(Definition_File.Line, 33001u);
  EXPECT_EQ(Definition_File.Max_Line, 33001u);
  // Past line 31,998 the file is reported, once.
  std::string all = log();
  int reports = 0;
  for (size_t at = all.find('\n'); at != std::string::npos; at = all.find('\n', at + 1)) reports++;
  EXPECT_EQ(reports, 1) << all;
  // A position on a line past the table is still found with its line.
  seek_definition_position(2 * 32500);
  EXPECT_EQ(Definition_File.Raw_Char, 'x');
  EXPECT_EQ(Definition_File.Line, 32501u);
  seek_definition_position(10);
  EXPECT_EQ(Definition_File.Line, 6u);
}

TEST_F(IolibTest, FileSizeLimit) {
  struct Case { size_t size; bool reported; i32 loaded; };
  const Case cases[] = {{449999, false, 449999}, {450000, true, 450000}, {450001, true, 450000}};
  for (const Case &c : cases) {
    empty_log_file();
    open_text(std::string(c.size, 'a'));
    EXPECT_EQ(Definition_File.Size, c.loaded) << c.size;
    EXPECT_EQ(log().find("File too large...") != std::string::npos, c.reported) << c.size;
  }
}

TEST_F(IolibTest, StreamAccessorsRefuseWhatTheyDoNotSupport) {
  // An empty text is at its end at once, and says nothing: its reader does.
  open_text("");
  EXPECT_EQ(log().find("io_fseek"), std::string::npos);
  EXPECT_EQ(Token_End_Of_File, 1);
  open_text("abcdef");
  EXPECT_NE(io_fseek(nullptr, 2, 1), 0);
  EXPECT_NE(log().find("io_fseek 1 not supported "), std::string::npos);
  EXPECT_NE(io_fseek(nullptr, 6, 0), 0);
  EXPECT_NE(log().find("io_fseek to 6 of 6 "), std::string::npos);
  EXPECT_EQ(io_ftell(nullptr), 1);
  char buffer[4];
  EXPECT_EQ(io_fread(buffer, 2, 1, nullptr), 0);
  EXPECT_NE(log().find("io_fread 2 1 not supported "), std::string::npos);
  EXPECT_EQ(io_fseek(nullptr, 5, 0), 0);
  EXPECT_EQ(io_fread(buffer, 1, 1, nullptr), 1);
  EXPECT_EQ(buffer[0], 'f');
  EXPECT_EQ(io_fread(buffer, 1, 1, nullptr), 0);
}

TEST_F(IolibTest, ANewFileStartsAtLineOne) {
  open_text("a\n");
  read_to_end();
  next_char();
  open_text("b");
  EXPECT_EQ(Definition_File.Raw_Char, 'b');
  EXPECT_EQ(Definition_File.Line, 1u);
  EXPECT_EQ(Definition_File.Column, 1u);
  // So does a rewound one, and its first steps back land where they should.
  next_char();
  rewind_definition_file();
  EXPECT_EQ(Definition_File.Raw_Char, 'b');
  EXPECT_EQ(Definition_File.Line, 1u);
  EXPECT_EQ(Definition_File.Column, 1u);

  open_text("3000 2000");
  rewind_definition_file();
  next_token();
  EXPECT_EQ(Token_Integer, 3000);
  next_token();
  EXPECT_EQ(Token_Integer, 2000);
}

TEST_F(IolibTest, WriteSideFlushesEvery256BytesAndAtClosing) {
  FILE *out = fopen("out.txt", "wb");
  ASSERT_NE(out, nullptr);
  set_output_file(out);
  std::string expected;
  for (int i = 0; i < 60; i++) {
    std::string line = "line " + std::to_string(i);
    put_output_line(line.c_str());
    expected += line + "\r\n";
  }
  put_output_string("tail");
  put_output_crlf();
  expected += "tail\r\n";
  fflush(out);
  size_t flushed = read_file("out.txt").size();
  EXPECT_EQ(flushed % 256, 0u);
  EXPECT_EQ(flushed, expected.size() / 256 * 256);
  close_output_file(out);
  EXPECT_EQ(read_file("out.txt"), expected);
}

TEST_F(IolibTest, AFailedWriteIsReportedAndTheBufferNeverOverrun) {
  auto reports = [] {
    std::string all = log();
    return (int)std::count(all.begin(), all.end(), '\n');
  };
  write_file("readonly.txt", "");
  FILE *in = fopen("readonly.txt", "rb");
  ASSERT_NE(in, nullptr);
  set_output_file(in);
  for (int i = 0; i < 1000; i++) {
    put_output_char('z');
    ASSERT_GE(Definition_File.Output_Pointer, Definition_File.Output_Buffer);
    ASSERT_LT(Definition_File.Output_Pointer, Definition_File.Output_Buffer + OUTPUT_BUFFER_SIZE);
  }
  EXPECT_EQ(reports(), 1000 / 256);   // one report per full buffer
  close_output_file(in);             // the rest cannot be written either
  EXPECT_EQ(reports(), 1000 / 256 + 1);
}

TEST_F(IolibTest, CharacterSearches) {
  const std::string text = "start -- END in a comment\r\nxx End here\nmore END";
  open_text(text);
  EXPECT_EQ(find_text("end"), 1);
  EXPECT_EQ(Definition_File.Match_Line, 2u);
  EXPECT_EQ(Definition_File.Match_Column, 4u);
  EXPECT_EQ(Definition_File.Current_Char, 'D');   // the match's last character

  open_text(text);
  EXPECT_EQ(find_text_raw("END"), 1);
  EXPECT_EQ(Definition_File.Match_Line, 1u);
  EXPECT_EQ(Definition_File.Match_Column, 10u);

  open_text(text);
  EXPECT_EQ(find_text_before("more", 30), 0);
  open_text(text);
  EXPECT_EQ(find_text_before_raw("in a", 30), 1);

  open_text(text);
  EXPECT_EQ(find_first_of("here", "start"), 0);
  open_text(text);
  EXPECT_EQ(find_first_of("xx", "more"), 1);
  open_text(text);
  EXPECT_EQ(find_text("nowhere"), 0);
  EXPECT_EQ(Token_End_Of_File, 1);

  // A mismatch starts the match again with the next character only.
  open_text("aab");
  EXPECT_EQ(find_text("ab"), 0);
  open_text("xab");
  EXPECT_EQ(find_text("ab"), 1);
}

TEST_F(IolibTest, AnErrorEmptiesTheKeyRingAndWaitsForAKey) {
  // While quitting every wait ends at once with Escape: the key pushed
  // before the error is not the one the error's wait returns.
  host_select_backend(HOST_BACKEND_HEADLESS);
  host_headless_reset();
  Window_Ready = 1;
  Quit_Flag = 1;
  push_key('Z');
  iolib_error("Line %ld: bad value '%s'", 12L, "abc");
  EXPECT_EQ(get_last_key(), 27);
  EXPECT_EQ(key_available(), 0);
  Quit_Flag = 0;
  Window_Ready = 0;
  host_headless_reset();
  EXPECT_NE(log().find("Line 12: bad value 'abc'"), std::string::npos);
}

// A file refused before (the quit it asked for is set) leaves the next file
// to be read whole.
TEST_F(IolibTest, AQuitAskedBeforeTheFileLeavesItWhole) {
  Quit_Flag = 1;
  open_text("abcdef");
  Quit_Flag = 0;
  EXPECT_EQ(Definition_File.Size, 6);
  EXPECT_EQ(log().find("io_fseek"), std::string::npos);
}

}  // namespace
