/*
 * Holds the current drawing surface as a set of globals: address, size, row pitch, limits and a
 * row offset table. Switching to the screen, an image or a memory buffer checks the geometry
 * first, then rebuilds the limits, the rows and the text grid, and last moves the text cursor into
 * the new buffer. Small fixed stacks save and restore outputs, colours, fonts and the update flag
 * around nested drawing. The message half loads the language texts and replaces any whose
 * conversions would not match the values passed with them. init_library must run before the colour
 * and font stacks do anything, because they test Library_Ready.
 */
#include "graphics/library.h"

#include <cstring>

#include "core/datafile.h"
#include "core/objtypes.h"
#include "core/strings.h"
#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "graphics/draw2d.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/video.h"

// These defaults must agree with each other: 640 pixels of two bytes make a row of 1280 bytes, the
// limits are size minus one, and the centre is 639 >> 1 = 319 by 479 >> 1 = 239.
u8 *Graphic_Buffer = (u8 *)Static_Screen_Buffer;
i32 Graphic_Width = 640;
i32 Graphic_Height = 480;
i32 Graphic_Line_Offset = 1280;
i32 Graphic_Buffer_Is_Video = 0;
i32 Graphic_Max_X = 639;
i32 Graphic_Max_Y = 479;
i32 Graphic_Center_X = 319;
i32 Graphic_Center_Y = 239;
// Byte offset of each row from Graphic_Buffer. Entries from Graphic_Height on hold 0, and the one
// extra entry is 0 even for an output of the full 2048 rows.
u32 Row_Offset[MAX_OUTPUT_ROWS + 1];

Graphic_Output Graphic_Output_Stack[GRAPHIC_STACK_DEPTH];
// Index of the next free slot; the newest saved output sits one below it.
i32 Nof_Saved_Graphic_Output = 0;
Color_Stack_Record Color_Stack = {};
Font_Stack_Record Font_Stack = {};
i32 Update_After_Print = 0;
i32 Update_Stack[GRAPHIC_STACK_DEPTH];
i32 Nof_Saved_Update = 0;

i32 Library_Ready = 0;
i32 Screen_Buffering_Mode = 1;
i32 Saved_Screen_Buffering_Mode = 1;

char *Library_Message[NOF_LIBRARY_MESSAGES];
char Library_Message_Text[LIBRARY_MESSAGE_TEXT_SIZE];
char Yes_Letter = 'Y';
u32 Library_Display_Flag = 0;
char No_Letter = 'N';

i32 Size_Threshold_4 = 4;
i32 Size_Threshold_100 = 100;
i32 Min_Object_Screen_Size = 2;
i32 Size_Threshold_32 = 32;
i32 Size_Threshold_320 = 320;

// The row table until the first output is set: the 640 x 480 memory screen.
static bool build_initial_rows() {
  for (i32 r = 0; r <= MAX_OUTPUT_ROWS; r++) Row_Offset[r] = r < 480 ? (u32)(r * 1280) : 0;
  return true;
}
// Filled during static initialisation because set_graphic_output_size returns early when the
// geometry equals the defaults. A first output of 640 x 480 with 1280 bytes a row would otherwise
// leave the table all zero.
static bool Initial_Rows = build_initial_rows();

static const char *builtin_library_message(i32 n);

const char *library_message(i32 n) {
  // Out-of-range numbers give an empty text rather than null, so the result can go straight to a
  // formatting call.
  if (n < 0 || n >= NOF_LIBRARY_MESSAGES) return "";
  // Before the messages are loaded (the tools never load them) a report
  // still says what happened.
  if (!Library_Message[n]) return builtin_library_message(n);
  return Library_Message[n];
}

// ---------------------------------------------------------------- library messages

// The values each library message number is shown with, in order: L a long
// (%ld), S a text (%s), C a character (%c). A loaded text may use the
// first of them, in that order, and no other conversion; anything else is
// refused and the built-in text below is used instead.
struct Library_Message_Use {
  i32 Number;
  const char *Values;
  const char *Builtin;
};
// Numbers may be missing here: a missing one has no built-in text and may carry no conversions.
// The letters in Values must match the arguments at the place that shows the message, so change
// both together.
static const Library_Message_Use Library_Message_Uses[] = {
    {3, "LLS", "String too long in line %ld at position %ld: %s"},
    {4, "LLS", "Name too long in line %ld at position %ld: %s"},
    {6, "LL", "Control character %ld at position %ld"},
    {7, "CLL", "Unexpected character '%c' (%ld) at position %ld"},
    {9, "L", "Cannot go back to position %ld in the file"},
    {10, "", "Definition file too long"},
    {11, "", "No"},
    {12, "", "Yes"},
    {13, "", "OK"},
    {14, "", "Cancel"},
    {15, "S", "Could not load the file '%s'"},
    {16, "S", "Check that the game's data files are all there."},
    {17, "S", "Could not write the file '%s'"},
    {18, "S", "Could not open the file '%s'"},
    {19, "S", "Could not read the file '%s'"},
    {26, "L", "A number field cannot hold %ld bytes"},
    {50, "", "The display could not be started."},
    {51, "SL", "No sound: %s (%ld)"},
    {53, "", "The screen could not be locked."},
    {55, "", "The screen could not be restored."},
    {56, "L", "The screen could not be locked (%ld)"},
    {57, "L", "The screen could not be released (%ld)"},
    {59, "", "The sound buffer could not be restored."},
    {60, "", "The sound buffer could not be restored."},
    {62, "", "The sound buffer does not play."},
    {63, "", "The sound buffer does not stop."},
    {64, "", "No sound device was found."},
    {65, "", "The sound device is in use."},
    {66, "", "The sound buffer could not be made."},
    {67, "", "The sound format is not supported."},
    {68, "L", "The display mode could not be set (%ld)"},
};

static const char *builtin_library_message(i32 n) {
  // A linear search is enough for this short table; an unlisted number yields "".
  for (const Library_Message_Use &u : Library_Message_Uses)
    if (u.Number == n) return u.Builtin;
  return "";
}

i32 message_conversions_fit(const char *text, const char *values) {
  // Compares each conversion with the value letter at the same position, because variable
  // arguments are fetched strictly in order. With values "SL" the text "%s (%ld)" fits and "%s"
  // alone fits, but "%ld: %s" is refused since its first conversion is not a text.
  size_t next = 0, nof_values = strlen(values);
  for (const char *p = text; *p; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') p++;
    // A message is at most 255 characters: a wider field or precision only
    // makes the formatting pad for a long time.
    i32 width = 0;
    while (*p >= '0' && *p <= '9' && width <= 255) width = width * 10 + (*p++ - '0');
    // The digit loop stops as soon as the width passes 255, so a long run of digits cannot
    // overflow: "%99999ld" is read as 9, 99, 999 and refused here.
    if (width > 255) return 0;
    if (*p == '.') {
      p++;
      i32 precision = 0;
      while (*p >= '0' && *p <= '9' && precision <= 255) precision = precision * 10 + (*p++ - '0');
      if (precision > 255) return 0;
    }
    char kind;
    // The integer values are passed as long, so the 'l' is required and a plain %d is refused.
    // Reading p[1] is within the text because p[0] is not its zero byte.
    if (p[0] == 'l' && (p[1] == 'd' || p[1] == 'i' || p[1] == 'u' || p[1] == 'x' || p[1] == 'X')) {
      kind = 'L';
      // Steps from the 'l' to the conversion letter; the loop's own increment then passes that
      // letter.
      p++;
    } else if (*p == 's') {
      kind = 'S';
    } else if (*p == 'c') {
      kind = 'C';
    } else {
      return 0;   // '*', %n, other sizes and kinds, or a text ending in '%'
    }
    // Fails when the text asks for more values than are passed, or for another kind at this place.
    // Unused values at the end are harmless, so a smaller count is accepted.
    if (next >= nof_values || values[next] != kind) return 0;
    next++;
  }
  return 1;
}

// Messages whose numbers have no documented use are never shown with
// values: they are refused when they hold any conversion.
static void check_library_messages() {
  for (i32 n = 0; n < NOF_LIBRARY_MESSAGES; n++) {
    const Library_Message_Use *use = nullptr;
    for (const Library_Message_Use &u : Library_Message_Uses)
      if (u.Number == n) use = &u;
    // An empty value list lets only plain text and "%%" through, which is the rule for numbers
    // that are not in the table.
    const char *values = use ? use->Values : "";
    if (message_conversions_fit(Library_Message[n], values)) continue;
    debug_log("Library message %ld refused: its conversions do not fit its values", (long)n);
    // The cast only drops const. The entry may now point at a string literal, so nothing may write
    // through Library_Message.
    Library_Message[n] = (char *)(use ? use->Builtin : "");
  }
}

// A message file cut short passes the reader: its last text without its
// zero byte, or fewer texts than the highest message the program shows.
static bool library_file_whole() {
  char name[32];
  snprintf(name, sizeof name, "lib%d.BIN", (int)Language);
  FILE *f = open_data_file(name, "rb");
  if (!f) return true;   // the reader has reported it
  i32 highest = 0, texts = 0;
  // The highest number in the use table sets the minimum length. With 68 as the highest, the file
  // needs at least 69 zero-ended texts, since numbering starts at 0.
  for (const Library_Message_Use &u : Library_Message_Uses) highest = u.Number > highest ? u.Number : highest;
  // c is an int so that EOF stays distinct from a data byte of 255. last starts at 0, but an empty
  // file still fails because it has no texts.
  int c, last = 0;
  while ((c = fgetc(f)) != EOF) {
    texts += c == 0;
    last = c;
  }
  fclose(f);
  // Both tests are needed: a cut inside a text leaves a last byte that is not zero, while a cut
  // exactly between texts shows only in the count.
  if (last == 0 && texts > highest) return true;
  status_error_message("Error reading language file '%s'", name);
  return false;
}

void load_library_messages() {
  // Remembered so that a quit already requested before the load is not recorded as a message file
  // failure.
  i32 quit_before = Quit_Flag;
  load_language_messages("lib", Library_Message, NOF_LIBRARY_MESSAGES, Library_Message_Text,
                         LIBRARY_MESSAGE_TEXT_SIZE);
  // The file is examined only when no quit is pending, so one failure does not produce a second
  // report.
  if (Quit_Flag != 1 && !library_file_whole()) Quit_Flag = 1;
  if (Quit_Flag == 1 && quit_before != 1) set_startup_failure(EXIT_NO_LIBRARY_MESSAGES);
  // Must follow the load, since it tests the texts just read and swaps the unfit ones before they
  // are used as format strings.
  check_library_messages();
  Yes_Letter = Language == 1 ? 'O' : 'Y';
  No_Letter = 'N';
}

i32 init_library() {
  App_Active = 1;
  Reactivated = 0;
  // Messages come before the other subsystems, so that a report from a later step can already use
  // the loaded texts.
  load_library_messages();
  reset_input();
  reset_mouse_state();
  init_definition_reader();
  init_string_buffers();
  reset_timer();
  init_text();
  init_message_history();
  init_windows();
  // The log is emptied once at program entry, so the start-up trace lines
  // written before this point stay.
  Library_Ready = 1;
  return 0;
}

void init_text() {
  // pop_auto_update reads slot 0 when the stack is empty, so filling the slots with 1 makes a pop
  // without any earlier push switch the update flag on.
  for (i32 i = 0; i < GRAPHIC_STACK_DEPTH; i++) Update_Stack[i] = 1;
  Nof_Saved_Update = 0;
  Update_After_Print = 0;
  Background_Color = 0;
  Foreground_Color = Palette_Pixel[14];
  Text_Cursor_Address = Graphic_Buffer;
  Text_Row = 0;
  Text_Column = 0;
  Max_Text_Row = 24;
  Max_Text_Column = 39;
  Current_Font = 0;
  load_font_8x8();
  set_font(2);
  load_font_5x7();
  load_font_8x10();
  load_font_8x12();
  load_font_16x16();
  load_font_10x12();
  load_font_10x14();
  for (i32 p = 0; p < 2; p++) Caret_X[p] = Caret_Y[p] = 0;
  Caret_Style = 3;
  set_text_caret(0);
  init_color_cycles();
  Foreground_Color = Palette_Pixel[14];
  Background_Color = 0;
  set_font_solid(6);
  // Binds the text state to the real screen, or to the memory screen when no video mode has been
  // set yet.
  set_graphic_output_to_screen();
  set_auto_update(0);
}

// ---------------------------------------------------------------- outputs

void get_graphic_output(Graphic_Output *record) {
  // Only the five basic values are saved. The maxima, the centre and the row table are derived
  // again when the record is set.
  record->Address = Graphic_Buffer;
  record->Width = Graphic_Width;
  record->Height = Graphic_Height;
  record->Line_Offset = Graphic_Line_Offset;
  record->Buffer_Is_Video = Graphic_Buffer_Is_Video;
}

void push_graphic_output() {
  // Nesting must stay within GRAPHIC_STACK_DEPTH: a push on a full stack saves nothing, yet its
  // matching pop still takes an entry.
  if (Nof_Saved_Graphic_Output >= GRAPHIC_STACK_DEPTH) return;
  get_graphic_output(&Graphic_Output_Stack[Nof_Saved_Graphic_Output]);
  Nof_Saved_Graphic_Output++;
}

void pop_graphic_output() {
  // An empty stack falls back to the screen, so the caller always gets a defined output.
  if (Nof_Saved_Graphic_Output < 1) {
    set_graphic_output_to_screen();
    return;
  }
  Nof_Saved_Graphic_Output--;
  set_saved_graphic_output(&Graphic_Output_Stack[Nof_Saved_Graphic_Output]);
}

void set_saved_graphic_output(const Graphic_Output *record) {
  // The saved address is ignored for the screen. Going through set_graphic_output_to_screen takes
  // the buffer and size of the present video mode, which may have changed since the push.
  if (record->Buffer_Is_Video == 1) {
    set_graphic_output_to_screen();
    return;
  }
  if (record->Width >= 1 && record->Height >= 1 && record->Line_Offset >= 1 && record->Address) {
    set_graphic_output(record->Address, record->Width, record->Height, record->Line_Offset);
    return;
  }
  debug_log("set_saved_graphic_output() %ld %ld %ld %ld ", (long)(uintptr_t)record->Address,
            (long)record->Width, (long)record->Height, (long)record->Line_Offset);
  set_graphic_output_to_screen();
}

// Outputs of zero or negative size, without pixels, or taller than the row
// table would let the unsigned coordinate tests pass for points outside
// any buffer; they are refused.
static bool output_acceptable(const u8 *address, i32 width, i32 height, i32 line_offset) {
  // Pixels take two bytes, so a row must span at least width * 2 bytes: width 640 needs 1280. The
  // product is formed in 64 bits so that a huge width cannot wrap round and pass.
  return address && width >= 1 && height >= 1 && height <= MAX_OUTPUT_ROWS && line_offset >= 1 &&
         (i64)line_offset >= (i64)width * 2;
}

void set_graphic_output(u8 *address, i32 width, i32 height, i32 line_offset) {
  if (!output_acceptable(address, width, height, line_offset)) {
    debug_log("set_graphic_output %ld %ld %ld refused", (long)width, (long)height, (long)line_offset);
    // A refused output leaves the previous one in place, with all its derived values.
    return;
  }
  // The size goes before the address because set_graphic_address uses the new width and height to
  // decide whether the cursor offset still lies inside the buffer.
  set_graphic_output_size(width, height, line_offset);
  set_graphic_address(address);
  Graphic_Buffer_Is_Video = 0;
  // Memory outputs use rendering library 0, while the screen uses Screen_Rendering_Library.
  set_rendering_library(0);
}

// Before the first mode set the screen description is empty: the memory
// screen stands in for it.
void set_graphic_output_to_screen() {
  u8 *address = (u8 *)Current_Video_Mode.Buffer;
  i32 width = (i32)Current_Video_Mode.Width, height = (i32)Current_Video_Mode.Height;
  i32 line_offset = (i32)Current_Video_Mode.Line_Offset;
  if (!output_acceptable(address, width, height, line_offset)) {
    address = (u8 *)Static_Screen_Buffer;
    width = STATIC_SCREEN_WIDTH;
    height = STATIC_SCREEN_HEIGHT;
    line_offset = STATIC_SCREEN_WIDTH * 2;
  }
  set_graphic_output_size(width, height, line_offset);
  set_graphic_address(address);
  // Set to 1 even when the memory screen stands in, so a saved record is later restored through
  // the screen path and picks up a video mode set in the meantime.
  Graphic_Buffer_Is_Video = 1;
  set_rendering_library(Screen_Rendering_Library);
}

void set_graphic_output_to_image(i32 image_no) {
  // Valid numbers run from 0 to Nof_Img - 1; with no images loaded every number is refused and
  // drawing goes to the screen.
  if (image_no < 0 || image_no >= Nof_Img) {
    status_error_message("set_output_to(Image_No = %ld) range %ld - %ld ", (long)image_no, 0L,
                         (long)(Nof_Img - 1));
    set_graphic_output_to_screen();
    return;
  }
  Image *img = &Image_Table[image_no];
  if (img->Width < 1 || img->Height < 1 || !img->Bmp) {
    debug_log("set_graphic_output_to_image (%ld) %ld %ld %ld ", (long)image_no, (long)img->Width,
              (long)img->Height, (long)(uintptr_t)img->Bmp);
    set_graphic_output_to_screen();
    return;
  }
  // Image rows have no gaps, so the row pitch is exactly two bytes a pixel: an image 64 wide has
  // 128 bytes a row.
  set_graphic_output((u8 *)img->Bmp, img->Width, img->Height, img->Width * 2);
}

void set_graphic_output_size(i32 width, i32 height, i32 line_offset) {
  // With unchanged geometry the row table, text grid and cursor are left alone, so switching
  // between two buffers of the same shape keeps the cursor position.
  if (width == Graphic_Width && height == Graphic_Height && line_offset == Graphic_Line_Offset)
    return;
  if (!output_acceptable(Graphic_Buffer, width, height, line_offset)) {
    debug_log("set_graphic_output_size %ld %ld %ld refused", (long)width, (long)height,
              (long)line_offset);
    return;
  }
  Graphic_Max_X = width - 1;
  // Half of the largest coordinate, rounded down: width 640 gives 639 >> 1 = 319, and width 1
  // gives 0.
  Graphic_Center_X = Graphic_Max_X >> 1;
  Graphic_Width = width;
  Graphic_Max_Y = height - 1;
  Graphic_Center_Y = Graphic_Max_Y >> 1;
  Graphic_Height = height;
  // Needs Graphic_Height to be set already, because it decides which rows get an offset. The text
  // grid and cursor follow once the new size is complete.
  build_row_offsets(line_offset);
  update_text_grid();
  Graphic_Function.Set_Cursor(0, 0);
}

void set_graphic_address(u8 *address) {
  // Keeps the cursor at the same distance from the buffer start: 2560 bytes into the old buffer
  // becomes 2560 bytes into the new one. An offset below 0 or beyond the pixel count times two is
  // dropped and the cursor goes to the start.
  i64 offset = (i64)((intptr_t)Text_Cursor_Address - (intptr_t)Graphic_Buffer);
  i64 size = (i64)Graphic_Width * Graphic_Height * 2;
  Graphic_Buffer = address;
  if (address && offset >= 0 && offset <= size)
    Text_Cursor_Address = address + offset;
  else
    Text_Cursor_Address = address;
}

void build_row_offsets(i32 line_offset) {
  Graphic_Line_Offset = line_offset;
  // Rows below the output map to offset 0, so a lookup there stays in the buffer. For 480 rows of
  // 1280 bytes, row 479 gets 613120 and row 480 gets 0.
  for (i32 r = 0; r <= MAX_OUTPUT_ROWS; r++)
    Row_Offset[r] = r < Graphic_Height ? (u32)((i64)r * line_offset) : 0;
}

// ---------------------------------------------------------------- stacks

static bool stacks_usable() { return Library_Ready == 1 && Screen_Locked == 1; }

void push_colors() {
  // Does nothing unless the library is ready and the screen is locked. A push and its pop must
  // therefore run under the same lock state, or the depth drifts.
  if (!stacks_usable() || Color_Stack.Depth >= GRAPHIC_STACK_DEPTH) return;
  Color_Stack.Foreground[Color_Stack.Depth] = Foreground_Color;
  Color_Stack.Background[Color_Stack.Depth] = Background_Color;
  Color_Stack.Depth++;
}

void pop_colors() {
  if (!stacks_usable()) return;
  // On an empty stack the depth stays 0 and slot 0 is read again, giving whatever was last saved
  // there, or zeros if nothing ever was.
  if (Color_Stack.Depth > 0) Color_Stack.Depth--;
  Foreground_Color = Color_Stack.Foreground[Color_Stack.Depth];
  Background_Color = Color_Stack.Background[Color_Stack.Depth];
}

void push_font() {
  if (!stacks_usable() || Font_Stack.Depth >= GRAPHIC_STACK_DEPTH) return;
  Font_Stack.Font[Font_Stack.Depth] = Current_Font;
  Font_Stack.Mode[Font_Stack.Depth] = Text_Mode;
  Font_Stack.Depth++;
}

void pop_font() {
  if (!stacks_usable()) return;
  if (Font_Stack.Depth > 0) Font_Stack.Depth--;
  // Restored through the setters rather than by assigning Current_Font and Text_Mode directly. An
  // empty stack that was never used selects font 0 and mode 0.
  set_font(Font_Stack.Font[Font_Stack.Depth]);
  set_text_mode(Font_Stack.Mode[Font_Stack.Depth]);
}

void push_text_state() {
  // Fonts and colours have separate stacks and depths, so the two pops need not mirror the order
  // of the pushes.
  push_font();
  push_colors();
}

void pop_text_state() {
  pop_font();
  pop_colors();
}

void set_auto_update(i32 flag) { Update_After_Print = flag; }

void push_auto_update() {
  // Unlike the colour and font stacks, this one works without a locked screen.
  if (Nof_Saved_Update >= GRAPHIC_STACK_DEPTH) return;
  Update_Stack[Nof_Saved_Update++] = Update_After_Print;
}

void pop_auto_update() {
  if (Nof_Saved_Update > 0) Nof_Saved_Update--;
  Update_After_Print = Update_Stack[Nof_Saved_Update];
}

// ---------------------------------------------------------------- modes and sizes

void set_screen_buffering(i32 mode) {
  if (mode >= 0 && mode <= 2) {
    Screen_Buffering_Mode = mode;
    return;
  }
  // An unknown mode is reported and replaced by 1, the same mode the program starts with.
  error_message("Unknown screen buffering mode %ld ", (long)mode);
  Screen_Buffering_Mode = 1;
}

// One slot, not a stack: a second save overwrites the first, so saves cannot be nested.
void save_screen_buffering() { Saved_Screen_Buffering_Mode = Screen_Buffering_Mode; }

void restore_screen_buffering() { set_screen_buffering(Saved_Screen_Buffering_Mode); }

void scale_sizes_to_width() {
  // Sizes are defined for a width of 640 and scaled from the live output, so the right output must
  // be set first. At width 1024 they become 6, 160, 3, 51 and 320 * 1024 / 640 = 512, rounded
  // down.
  i64 w = Graphic_Width;
  Size_Threshold_4 = (i32)(w * 4 / 640);
  Size_Threshold_100 = (i32)(w * 100 / 640);
  Min_Object_Screen_Size = (i32)(w * 2 / 640);
  // Narrow outputs would scale this below its floor: width 320 gives 1, which is raised to 2.
  if (Min_Object_Screen_Size < 2) Min_Object_Screen_Size = 2;
  Size_Threshold_32 = (i32)(w * 32 / 640);
  Size_Threshold_320 = (i32)(w * 320 / 640);
}
