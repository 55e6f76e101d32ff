// Dialog fields and the dialog loop: the fields' rules, and screens of
// fields run under timed keys and clicks.
#include <algorithm>
#include <cstring>
#include <string>

#include "dialog_fixture.h"
#include "graphics/colors.h"
#include "support/recorder.h"
#include "ui/neighbours.h"

using namespace dialog_test;

namespace {

// ---------------------------------------------------------------- fields

TEST_F(DialogTest, FieldRules) {
  // The pace of a held "+": 91 ticks over the range, 91 for an empty or
  // reversed one.
  struct {
    i32 min, max;
    u32 delay;
  } paces[] = {{0, 9, 10}, {0, 0, 91}, {5, 2, 91}, {-45, 46, 1}, {0, 1, 91}, {INT32_MIN, INT32_MAX, 0}};
  for (const auto &p : paces) {
    clear_fields();
    i32 v = p.min;
    i32 n = create_numeric_field(10, 10, nullptr, &v, 4, p.min, p.max, nullptr, 2, nullptr, 0);
    EXPECT_EQ(Field[n].Delay_Between_Changes, p.delay) << p.min << ".." << p.max;
  }
  // The width of a typed number: the widest bound and one more.
  struct {
    i32 min, max, width;
  } widths[] = {{0, 9, 2}, {0, 99, 3}, {0, 100, 3}, {-50, 50, 3}, {-1, 0, 2}, {0, 99999, 6}};
  for (const auto &w : widths) EXPECT_EQ(decimal_field_width(w.min, w.max), w.width) << w.min << ".." << w.max;

  clear_fields();
  i32 toggle = 0, level = 0;
  i32 t = create_choice_field(10, 30, "ON", &toggle, 4, nullptr, 1);
  i32 m = create_numeric_field(10, 50, nullptr, &level, 4, 0, 3, nullptr, 2, nullptr, 0);
  increment_field(t);
  EXPECT_EQ(toggle, 1);
  increment_field(t);
  EXPECT_EQ(toggle, 0) << "a toggle wraps to its first value";
  set_field_value(t, 5);
  EXPECT_EQ(toggle, 0);
  set_field_value(t, -1);
  EXPECT_EQ(toggle, 1);
  set_field_value(m, 7);
  EXPECT_EQ(level, 3) << "other types stop at their ends";
  set_field_value(m, -7);
  EXPECT_EQ(level, 0);

  // A value out of its range is brought in when the field is made.
  i32 far = 50;
  create_numeric_field(10, 70, nullptr, &far, 4, 0, 9, nullptr, 2, nullptr, 0);
  EXPECT_EQ(far, 9);

  // Descriptions of 40 characters or more are dropped, not cut.
  std::string d39(39, 'a'), d40(40, 'b');
  i32 a = create_area_field(0, 0, 10, 10, 1, d39.c_str(), nullptr, nullptr, 1, 2, 0);
  i32 b = create_area_field(0, 0, 10, 10, 1, d40.c_str(), nullptr, nullptr, 1, 2, 0);
  EXPECT_EQ(std::string(Field[a].Description), d39);
  EXPECT_STREQ(Field[b].Description, "");
}

TEST_F(DialogTest, TheFourHundredthFieldIsTheInertSpare) {
  for (i32 k = 0; k < 399; k++) EXPECT_EQ(create_area_field(0, 0, 5, 5, k, nullptr, nullptr, nullptr, 1, 1, 0), k);
  EXPECT_EQ(create_area_field(100, 100, 200, 200, 7, nullptr, nullptr, nullptr, 1, 1, 0), 399);
  EXPECT_EQ(create_area_field(100, 100, 200, 200, 8, nullptr, nullptr, nullptr, 1, 1, 0), 399);
  EXPECT_EQ(Nof_Field, 399);
  EXPECT_EQ(is_live_field(399), 0);
}

TEST_F(DialogTest, AByteVariableIsReadAndWrittenAsOneByte) {
  u8 bytes[4] = {3, 0xAA, 0xBB, 0xCC};
  i32 n = create_numeric_field(10, 10, nullptr, &bytes[0], 1, 0, 200, nullptr, 2, nullptr, 0);
  save_field_values();
  set_field_value(n, 199);
  increment_field(n);
  EXPECT_EQ(bytes[0], 200);
  restore_field_values();
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[1], 0xAA);
  EXPECT_EQ(bytes[2], 0xBB);
  i16 word[2] = {-5, 0x1234};
  i32 w = create_decimal_field(10, 30, nullptr, &word[0], 2, -100, 100, nullptr, 0);
  EXPECT_EQ(get_field_value(w), -5);
  set_field_value(w, 77);
  EXPECT_EQ(word[0], 77);
  EXPECT_EQ(word[1], 0x1234);
}

// A value the table has no text for shows blanks rather than indexing
// past the table.
TEST_F(DialogTest, ATextIsShownOnlyForValuesOfItsRange) {
  static const char *const names[] = {"ALPHA", "BETA"};
  i32 v = 1;
  i32 n = create_numeric_field(0, 0, nullptr, &v, 4, 0, 1, names, 6, nullptr, 0);
  v = 40;   // changed behind the dialog's back
  set_field_text_colors();
  show_field(n);
  // The cells of the text hold the background only.
  u16 bg = Field_Text_Colors.Background;
  for (i32 y = 0; y < 8; y++)
    for (i32 x = 0; x < 5 * 8; x++) {
      if (pixel(x, y) != bg) {
        std::string row;
        for (i32 k = 0; k < 48; k++) row += std::to_string(pixel(k, y)) + " ";
        FAIL() << x << " " << y << ": " << row << " font " << Field[n].Font << " first " << Field[n].First_X;
      }
    }
}

TEST_F(DialogTest, TheSliderHandleStopsTwoPixelsBeforeTheFarEdge) {
  i32 v = 10;
  set_button_text_colors();
  u16 fg = Button_Text_Colors.Foreground;
  i32 n = create_slider_field(100, 100, 199, 109, nullptr, &v, 4, 0, 10, nullptr, nullptr, 1);
  // At the maximum: columns 197, 198 and 199 are the handle (light, face,
  // dark); column 198 is the foreground between its end pixels.
  EXPECT_EQ(pixel(198, 104), fg);
  EXPECT_EQ(pixel(197, 104), scale_color(fg, 120));
  EXPECT_EQ(pixel(199, 104), scale_color(fg, 80));
  v = 0;
  show_field(n);
  EXPECT_EQ(pixel(101, 104), fg) << "at the minimum the handle starts on the first edge";
  EXPECT_EQ(pixel(100, 104), scale_color(fg, 120));
  EXPECT_NE(pixel(198, 104), fg);
}

// ---------------------------------------------------------------- the loop

i32 Hook_Keys[16], Nof_Hook_Keys = 0;
i32 record_key(i32 key) {
  if (Nof_Hook_Keys < 16) Hook_Keys[Nof_Hook_Keys++] = key;
  return 0;
}

std::vector<i32> Focus_Seen;
void note_focus() {
  if (Focus_Seen.empty() || Focus_Seen.back() != Current_Field) Focus_Seen.push_back(Current_Field);
}

TEST_F(DialogTest, NoFieldsEndsAtOnce) {
  EXPECT_EQ(read_dialog(nullptr, 1), 0);
  EXPECT_EQ(Dialog_Running, 0);
}

// Escape gives -1 and every variable its value back; OK -2; Cancel -3,
// also after putting the values back.
TEST_F(DialogTest, TheWaysOutOfADialog) {
  struct Case {
    const char *name;
    bool ok_button, cancel_button;
    i32 result, a, b;
  } cases[] = {{"escape", false, false, -1, 2, 5}, {"ok", true, false, -2, 3, 6}, {"cancel", false, true, -3, 2, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    clear_fields();
    i32 a = 2, b = 5;
    i32 na = create_numeric_field(10, 10, nullptr, &a, 4, 0, 9, nullptr, 2, nullptr, 1);
    create_decimal_field(10, 30, nullptr, &b, 4, 0, 99, nullptr, 1);
    i32 ok = create_ok_button(10, 2), cancel = create_cancel_button(10, 20);
    // Page Up (as "+") on field 0, then on field 3 after Tab.
    std::vector<Timed_Message> m = {key(5, HOST_VK_PRIOR), key(6, HOST_VK_PRIOR, false)};
    m.push_back(key(10, HOST_VK_TAB));
    m.push_back(key(11, HOST_VK_TAB, false));
    m.push_back(key(14, HOST_VK_PRIOR));
    m.push_back(key(15, HOST_VK_PRIOR, false));
    const Field_Record &target = Field[c.ok_button ? ok : cancel];
    if (c.ok_button || c.cancel_button)
      click(m, 30, target.First_X + 2, target.First_Y + 2);
    else
      m.push_back(key(30, HOST_VK_ESCAPE));
    fix_positions(m);
    (void)na;
    start_ticker(m);
    EXPECT_EQ(read_dialog(nullptr, 1), c.result);
    stop_ticker();
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(Nof_Field, 0) << "a dialog ends with its fields gone";
    EXPECT_EQ(Dialog_Running, 0);
  }
}

// The focus starts on field 0, moves with Tab and the arrows and wraps at
// both ends, passing over the "-" and "+" buttons.
TEST_F(DialogTest, TheFocusWrapsPastTheButtons) {
  i32 a = 0, b = 0;
  create_numeric_field(10, 10, nullptr, &a, 4, 0, 9, nullptr, 2, nullptr, 1);   // 0, buttons 1 and 2
  create_label_button(10, 40, 3, "GO", nullptr, 1);                               // 3
  create_decimal_field(10, 70, nullptr, &b, 4, 0, 9, nullptr, 1);                 // 4, buttons 5 and 6
  std::vector<Timed_Message> m;
  u32 t = 5;
  for (int vk : {HOST_VK_UP, HOST_VK_TAB, HOST_VK_TAB, HOST_VK_DOWN, HOST_VK_DOWN, HOST_VK_LEFT}) {
    m.push_back(key(t, vk));
    m.push_back(key(t + 1, vk, false));
    t += 10;
  }
  m.push_back(key(t + 10, HOST_VK_ESCAPE));
  Focus_Seen.clear();
  Mouse_Present = 0;   // the pointer would follow the focus
  start_ticker(m);
  EXPECT_EQ(read_dialog(note_focus, 1), -1);
  stop_ticker();
  EXPECT_EQ(Focus_Seen, (std::vector<i32>{0, 4, 0, 3, 4, 0, 4}));
}

std::vector<u32> Change_Ticks;
std::vector<i32> Change_Values;
void note_change(i32 n) {
  Change_Ticks.push_back(Game_Time.load());
  Change_Values.push_back(get_field_value(n));
}

// A held "+" changes the value at once, then, after more than 91 ticks,
// whenever more than the field's pace has passed since the last change.
TEST_F(DialogTest, AHeldPlusRepeatsAtTheFieldsPace) {
  i32 v = 0;
  i32 n = create_numeric_field(10, 10, nullptr, &v, 4, 0, 9, nullptr, 2, note_change, 1);
  const Field_Record &plus = Field[n + 2];
  ASSERT_EQ(plus.FIELD_TYPE_TYPE, (u32)FIELD_BUTTON);
  std::vector<Timed_Message> m = {move(2, plus.First_X + 2, plus.First_Y + 2), left(10, true), left(400, false),
                                  key(420, HOST_VK_ESCAPE)};
  fix_positions(m);
  Change_Ticks.clear();
  Change_Values.clear();
  u32 start = Game_Time.load();
  start_ticker(m);
  read_dialog(nullptr, 1);
  stop_ticker();
  // The press at tick 10, the first repeat after tick 101, then one every
  // 11 ticks or more until the release at 400: at most 1 + 1 + 27.
  ASSERT_GE(Change_Ticks.size(), 10u);
  EXPECT_LE(Change_Ticks.size(), 29u);
  EXPECT_LE(Change_Ticks[0] - start, 14u) << "the press changes it at once";
  EXPECT_GT(Change_Ticks[1] - Change_Ticks[0], 91u);
  // The clock runs on while a change is noted: a tick either way.
  for (size_t k = 2; k < Change_Ticks.size(); k++) {
    EXPECT_GE(Change_Ticks[k] - Change_Ticks[k - 1], 10u) << k;
    EXPECT_LE(Change_Ticks[k] - Change_Ticks[k - 1], 14u) << k;
  }
  for (size_t k = 0; k < Change_Values.size(); k++) EXPECT_EQ(Change_Values[k], std::min<i32>((i32)k + 1, 9)) << k;
  EXPECT_LE(Change_Ticks.back() - start, 404u) << "nothing after the release";
}

// A slider takes Min at its first edge and Max at its far edge, and holds
// the pointer inside while dragged; a toggle changes once per press however
// long it is held.
TEST_F(DialogTest, SlidersAndTogglesUnderThePointer) {
  i32 level = 5, toggle = 0;
  i32 s = create_slider_field(100, 100, 199, 109, nullptr, &level, 4, 0, 10, nullptr, nullptr, 1);
  i32 c = create_choice_field(300, 300, "ON", &toggle, 4, nullptr, 1);
  const Field_Record &tf = Field[c];
  std::vector<Timed_Message> m;
  click(m, 5, 100, 104);
  m.push_back(move(40, 199, 104));
  m.push_back(left(41, true));
  m.push_back(move(45, 400, 104));   // dragged out: held at the edge
  m.push_back(left(60, false));
  m.push_back(move(70, tf.First_X + 3, tf.First_Y + 3));
  m.push_back(left(72, true));
  m.push_back(left(300, false));
  m.push_back(key(320, HOST_VK_ESCAPE));
  fix_positions(m);
  std::vector<i32> levels;
  static std::vector<i32> *seen;
  seen = &levels;
  static i32 *watched;
  watched = &level;
  start_ticker(m);
  read_dialog([] {
    if (seen->empty() || seen->back() != *watched) seen->push_back(*watched);
  }, 1);
  stop_ticker();
  EXPECT_EQ(levels.front(), 5);
  EXPECT_NE(std::find(levels.begin(), levels.end(), 0), levels.end()) << "the first edge gives Min";
  EXPECT_NE(std::find(levels.begin(), levels.end(), 10), levels.end()) << "the far edge gives Max " << ::testing::PrintToString(levels);
  EXPECT_LE(Mouse_State.X, tf.First_X + 3);
  (void)s;
  // Escape put both back; the toggle was 1 before it.
  EXPECT_EQ(level, 5);
  EXPECT_EQ(toggle, 0);
}

i32 Toggle_Value = 0;
std::vector<i32> Toggle_Seen;
void note_toggle() {
  if (Toggle_Seen.empty() || Toggle_Seen.back() != Toggle_Value) Toggle_Seen.push_back(Toggle_Value);
}

TEST_F(DialogTest, AHeldToggleChangesOnce) {
  Toggle_Value = 0;
  i32 c = create_choice_field(300, 300, "ON", &Toggle_Value, 4, nullptr, 1);
  std::vector<Timed_Message> m = {move(2, Field[c].First_X + 3, Field[c].First_Y + 3), left(5, true), left(300, false),
                                  left(320, true), left(330, false), key(360, HOST_VK_RETURN), key(361, HOST_VK_RETURN, false),
                                  key(380, HOST_VK_ESCAPE)};
  fix_positions(m);
  Toggle_Seen.clear();
  start_ticker(m);
  read_dialog(note_toggle, 1);
  stop_ticker();
  EXPECT_EQ(Toggle_Seen, (std::vector<i32>{0, 1, 0, 1})) << "press, press, Enter";
  EXPECT_EQ(Toggle_Value, 0) << "Escape puts it back";
}

i32 Pressed = 0;
void press(i32 value) { Pressed = value; }

// A press recorded 454 ticks ago is still a click; 455 ticks ago it is not.
TEST_F(DialogTest, ARecordedClickLastsUnder455Ticks) {
  for (u32 age : {454u, 455u}) {
    SCOPED_TRACE(age);
    clear_fields();
    Pressed = 0;
    i32 b = create_label_button(200, 200, 9, "GO", press, 0);
    reset_key_ring();
    if (age == 455) push_key(27);
    Mouse_State.Left = 0;
    Mouse_State.Press_Button = 0;
    Mouse_State.Press_Time = (i32)(Game_Time.load() - age);
    Mouse_State.Press_X = Field[b].First_X + 2;
    Mouse_State.Press_Y = Field[b].First_Y + 2;
    Mouse_State.X = Mouse_State.Y = 0;
    Last_Process_Windows_Time = Game_Time.load();   // no pump in the first pass
    i32 r = read_dialog(nullptr, 0);
    EXPECT_EQ(r, age == 454 ? 9 : -1);
    EXPECT_EQ(Pressed, age == 454 ? 9 : 0);
  }
}

// "I" saves a capture under the name typed and reaches neither the key
// hook nor the fields; other keys reach the hook first.
TEST_F(DialogTest, TheCaptureKeyIsEveryDialogsOwn) {
  i32 v = 0;
  create_numeric_field(10, 10, nullptr, &v, 4, 0, 9, nullptr, 2, nullptr, 1);
  Nof_Hook_Keys = 0;
  set_dialog_key_hook(record_key);
  for (i32 k : {(i32)'i', (i32)'p', (i32)'i', (i32)'c', 13, (i32)'+', 27}) push_key(k);
  Mouse_Present = 0;
  EXPECT_EQ(read_dialog(nullptr, 1), -1);
  EXPECT_EQ(Nof_Hook_Keys, 2);
  EXPECT_EQ(Hook_Keys[0], '+');
  EXPECT_EQ(Hook_Keys[1], 27);
  FILE *f = fopen("pic.bmp", "rb");
  EXPECT_NE(f, nullptr) << "the capture under the typed name";
  if (f) fclose(f);
  EXPECT_EQ(Dialog_Key_Hook, record_key) << "the hook stays until the fields are cleared";
  clear_fields();
  EXPECT_EQ(Dialog_Key_Hook, nullptr);
}

void rebuild_and_close(i32) {
  clear_fields();
  Exit_Dialog = 1;
}

// A function that empties the table ends the dialog with no field: -1.
TEST_F(DialogTest, AFocusThatIsNoLongerAFieldGivesMinusOne) {
  create_label_button(10, 10, 4, "GO", rebuild_and_close, 1);
  push_key(13);
  Mouse_Present = 0;
  EXPECT_EQ(read_dialog(nullptr, 1), -1);
  EXPECT_EQ(Dialog_Running, 0);
}

// The field inspector browses the table and leaves on Escape, also
// without any field; without a window no key can come and it leaves at once.
TEST_F(DialogTest, TheFieldInspectorLeavesOnEscape) {
  push_key(27);
  field_inspector();
  EXPECT_EQ(key_available(), 0);
  for (i32 k = 0; k < 3; k++) create_area_field(0, 0, 10, 10, k, nullptr, nullptr, nullptr, 1, 1, 0);
  for (i32 k : {329, 336, 388, 27}) push_key(k);
  field_inspector();
  EXPECT_EQ(key_available(), 0) << "each key was taken";
  Window_Ready = 0;
  field_inspector();
  Window_Ready = 1;
}

TEST_F(DialogTest, AQuitEndsTheDialogAndItsRunningFlag) {
  create_label_button(10, 10, 4, "GO", nullptr, 1);
  Mouse_Present = 0;
  start_ticker({{20, HOST_WM_QUIT, 0, 0}});
  EXPECT_EQ(read_dialog(nullptr, 1), 0);
  stop_ticker();
  EXPECT_EQ(Dialog_Running, 0);
  EXPECT_EQ(is_dialog_running(), 0);
}

}  // namespace
