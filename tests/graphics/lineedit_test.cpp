// The line editor under scripted keys: editing keys, insert and overwrite,
// modes, terminating keys, numeric fields and the name checks.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/library.h"
#include "graphics/lineedit.h"
#include "graphics/text.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/startup.h"
#include "platform/video.h"

namespace {

// Runs the line editor on scripted keys and compares the text, number or pixels it leaves. The
// keys are queued before the editing call, which then takes them from the ring until a terminating
// key ends it, so a script has to finish with one. The fixture selects the headless backend,
// empties the ring, turns insert mode on and sets the exit keys. edit() runs a script on a text
// and returns the result, while the drawing tests build a reference picture with direct printing
// and compare whole buffers.
struct LineEdit : ::testing::Test {
  std::vector<u16> pixels;
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    Quit_Flag = 0;
    Window_Ready = 1;
    App_Active = 1;
    // Keys left over from an earlier test would otherwise be read ahead of this test's script.
    reset_key_ring();
    // The editor presents the screen after every key: give it a 320 x 200 one.
    Current_Video_Mode.Buffer = Static_Screen_Buffer;
    Current_Video_Mode.Width = 320;
    Current_Video_Mode.Height = 200;
    Current_Video_Mode.Line_Offset = 640;
    pixels.assign(320 * 200, 0);
    set_graphic_output((u8 *)pixels.data(), 320, 200, 640);
    set_font(2);
    set_insert_mode(1);
    set_stay_in_field(1);
    // The 0 ends the list of exit keys.
    set_exit_keys(27, 13, 0);
  }
  void TearDown() override { Window_Ready = 0; }
  // At most eight keys fit the key ring; the script must end the editing.
  static void keys(std::initializer_list<i32> list) {
    ASSERT_LE(list.size(), 8u);
    for (i32 k : list) push_key(k);
  }
  static std::string edit(const char *start, i32 n, i32 mode, std::initializer_list<i32> list) {
    char buffer[64];
    memset(buffer, 0, sizeof buffer);
    strcpy(buffer, start);
    keys(list);
    // Margins 0 and 39 are the outermost of the 40 eight-pixel columns in the 320-pixel output.
    edit_string(8, 8, buffer, n, mode, 0, 39);
    return buffer;
  }
};

const i32 HOME = EDIT_KEY_HOME, END = EDIT_KEY_END, LEFT = EDIT_KEY_LEFT, RIGHT = EDIT_KEY_RIGHT,
          DEL = EDIT_KEY_DELETE, BS = EDIT_KEY_BACKSPACE, RET = EDIT_KEY_RETURN, INS = EDIT_KEY_INSERT;

TEST_F(LineEdit, EditingKeys) {
  // The cursor starts on the first character, so in a field of 4 'X' lands at index 0 of "abcd",
  // shifts the rest right and pushes 'd' out: "Xabc". After END on the full field it stands at
  // index 3, so 'e' goes in there and again 'd' is lost: "abce".
  struct Case { const char *start; i32 n; std::vector<i32> keys; const char *want; const char *what; } cases[] = {
    {"abcd", 4, {'X', RET}, "Xabc", "insert into a full field drops the last character"},
    {"ac", 4, {RIGHT, 'b', RET}, "abc", "right then insert"},
    {"abc", 4, {HOME, DEL, RET}, "bc", "delete at the start"},
    {"abc", 4, {END, BS, RET}, "ab", "end stands after the last character"},
    {"ab", 4, {BS, RET}, "ab", "backspace at the first character does nothing"},
    {"ab", 6, {LEFT, LEFT, END, 'c', RET}, "abc", "left at the start stays"},
    {"    ", 4, {END, 'x', RET}, "x", "end on blanks stays at index 0"},
    {"abcd", 4, {END, 'e', RET}, "abce", "end on a full field stays on the last character"},
    {"hi", 4, {'!', EDIT_KEY_UP}, "!hi", "up ends like return"},
    {"hi", 4, {'!', EDIT_KEY_ESCAPE}, "!hi", "escape keeps the text too"},
  };
  for (const Case &c : cases) {
    char buffer[64] = {};
    strcpy(buffer, c.start);
    // keys() takes an initializer list, so the vector is pushed here; the longest script has five
    // keys, within the ring's eight.
    for (i32 k : c.keys) push_key(k);
    edit_string(8, 8, buffer, c.n, EDIT_AS_TYPED, 0, 39);
    EXPECT_STREQ(buffer, c.want) << c.what;
  }
}

TEST_F(LineEdit, OverwriteStopsAtTheLastPosition) {
  set_insert_mode(0);
  // W, X, Y and Z fill indexes 0 to 3; the cursor then stays at 3, so V replaces Z.
  EXPECT_EQ(edit("abcd", 4, EDIT_AS_TYPED, {'W', 'X', 'Y', 'Z', 'V', RET}), "WXYV");
  EXPECT_EQ(edit("abcd", 4, EDIT_AS_TYPED, {INS, 'Q', RET}), "Qabc");   // insert toggled back on
  // The Insert key changes the global mode, which outlasts the editing call.
  EXPECT_EQ(Edit_Insert_Mode, 1);
}

TEST_F(LineEdit, ModesChangeOrFilterTypedCharacters) {
  EXPECT_EQ(edit("", 6, EDIT_UPPER, {'a', 'b', '1', RET}), "AB1");
  // Only the first letter is raised; 'b' stays small.
  EXPECT_EQ(edit("", 6, EDIT_CAPITAL, {'a', 'b', RET}), "Ab");
  EXPECT_EQ(edit("", 6, EDIT_LOWER, {'A', 'b', 'C', RET}), "abc");
  EXPECT_EQ(edit("", 6, EDIT_NUMERIC, {'1', 'a', '-', '.', '5', RET}), "1.5");
  // Of these codes only 130 (0x82) is taken; 126, 127 and 255 are ignored.
  EXPECT_EQ(edit("", 6, EDIT_AS_TYPED, {130, 126, 127, 255, RET}), "\x82");
}

TEST_F(LineEdit, LeadingBlanksKeepTheWholeText) {
  EXPECT_EQ(edit("  ab", 4, EDIT_AS_TYPED, {RET}), "  ab");
  EXPECT_EQ(edit("  ab", 6, EDIT_AS_TYPED, {END, 'c', RET}), "  abc");
  // Trailing blanks are cut from the result, leading ones belong to the text.
  EXPECT_EQ(edit(" x  ", 4, EDIT_AS_TYPED, {RET}), " x");
}

TEST_F(LineEdit, ExitKeysAndQuitEndTheEditing) {
  set_exit_keys('#', 0);
  // '#' ends the editing without entering the text; 'b' went in ahead of 'a'.
  EXPECT_EQ(edit("a", 4, EDIT_AS_TYPED, {'b', '#'}), "ba");
  EXPECT_TRUE(is_exit_key('#'));
  EXPECT_FALSE(is_exit_key(13));   // replaced list
  set_exit_keys(27, 13, 0);
  EXPECT_TRUE(is_second_exit_key(27));

  // No keys are queued, so only the quit flag can end this call, and the editor must leave the
  // flag set.
  Quit_Flag = 1;
  char buffer[8] = "abc";
  edit_string(0, 0, buffer, 4, EDIT_AS_TYPED, 0, 39);   // returns at once
  EXPECT_EQ(Quit_Flag, 1);
  Quit_Flag = 0;
}

TEST_F(LineEdit, NumberFieldsAreLimitedAndWrittenInTheirOwnSize) {
  u8 small = 0;
  // The typed 300 is limited to 100 before it is stored; cut to one byte it would have become 44.
  keys({DEL, '3', '0', '0', RET});
  edit_number(0, 0, &small, 3, 1, 0, 100);
  EXPECT_EQ(small, 100);

  i32 big = 7;
  keys({DEL, '4', '2', RET});
  edit_number(0, 0, &big, 6, 4, 0, 1000);
  EXPECT_EQ(big, 42);

  // Low byte first, this is 0x1234 = 4660: four digits, hence four deletes. The third byte is a
  // guard that a write wider than two bytes would change.
  u8 two[3] = {0x34, 0x12, 0xEE};
  keys({HOME, DEL, DEL, DEL, DEL, '9', RET});
  edit_number(0, 0, two, 5, 2, 0, 60000);
  EXPECT_EQ(two[0] | two[1] << 8, 9);
  EXPECT_EQ(two[2], 0xEE);

  u8 odd[3] = {1, 2, 3};
  edit_number(0, 0, odd, 3, 3, 0, 100);   // refused: the message, nothing changes
  EXPECT_EQ(odd[0], 1);
  EXPECT_EQ(odd[1], 2);
  EXPECT_EQ(odd[2], 3);
}

TEST_F(LineEdit, NumberToFieldPadsOnTheRight) {
  char field[16];
  number_to_field(-42, 5, field);
  EXPECT_STREQ(field, "-42  ");
  // Text that is too long keeps its leftmost characters, with no sign that digits are lost.
  number_to_field(123456, 3, field);
  EXPECT_STREQ(field, "123");
  number_to_field(0, 1, field);
  EXPECT_STREQ(field, "0");
}

TEST_F(LineEdit, ShowNumberFieldShowsStarsWhenTheValueDoesNotFit) {
  // What "***" looks like, drawn directly.
  std::vector<u16> want(320 * 200, 0);
  set_graphic_output((u8 *)want.data(), 320, 200, 640);
  set_font(2);
  Foreground_Color = 0x7FFF;
  Background_Color = 0x0011;
  print_text_at_pixel(16, 8, "***");
  set_graphic_output((u8 *)pixels.data(), 320, 200, 640);
  // Font and colours are set again so that both drawings start from the same state.
  set_font(2);
  Foreground_Color = 0x7FFF;
  Background_Color = 0x0011;
  // 1000 needs four places and the field has three.
  show_number_field(16, 8, 1000, 3);
  EXPECT_EQ(pixels, want);
}

TEST_F(LineEdit, AFieldPastTheRightMarginWrapsToTheLeftMargin) {
  // Field at x 24 of six characters, margins at columns 1 and 4 (x 8 and 32):
  // "ab" at x 24 and 32, then "cdef" from x 8 one row lower.
  std::vector<u16> want(320 * 200, 0);
  set_graphic_output((u8 *)want.data(), 320, 200, 640);
  set_font(2);
  Foreground_Color = 0x7FFF;
  Background_Color = 0x0011;
  print_text_at_pixel(24, 16, "ab");
  print_text_at_pixel(8, 24, "cdef");
  set_graphic_output((u8 *)pixels.data(), 320, 200, 640);
  set_font(2);
  Foreground_Color = 0x7FFF;
  Background_Color = 0x0011;
  // The right margin column still takes a character, so two fit on the first row and the other
  // four fill columns 1 to 4 exactly.
  draw_edit_field(24, 16, "abcdef", 6, 0, 1, 4);
  EXPECT_EQ(pixels, want);
}

TEST(FileNames, Checks) {
  // Outer blanks are ignored and inner ones refused; a name needs something before the dot, but
  // nothing after it.
  struct Case { const char *name; i32 valid; } cases[] = {
    {"SHOT1.BMP", 1}, {"  shot_2  ", 1}, {"a", 1}, {"", 0}, {"   ", 0}, {".bmp", 0},
    {"a b", 0}, {"a/b", 0}, {"x.", 1},
  };
  for (const Case &c : cases) EXPECT_EQ(is_valid_file_name(c.name), c.valid) << c.name;
  EXPECT_EQ(is_file_name_char('_'), 1);
  EXPECT_EQ(is_file_name_char('-'), 0);
  // The second argument is the picture: 'X' refuses a small letter that 'A' accepts, and '9' takes
  // blanks as well as digits.
  EXPECT_EQ(picture_char_accepts('a', 'X'), 0);
  EXPECT_EQ(picture_char_accepts('5', '9'), 1);
  EXPECT_EQ(picture_char_accepts(' ', '9'), 1);
  EXPECT_EQ(picture_char_accepts('a', '9'), 0);
  EXPECT_EQ(picture_char_accepts('a', 'A'), 1);
}

}  // namespace
