/*
 * Takes the program from its command line to its exit code. WinMain opens the window,
 * start_up_program brings up the library, timer, display, sound and settings in that order, and
 * the main loop then alternates process_windows with background_loop until Quit_Flag is 1. Steps
 * report trouble through shared globals: Quit_Flag ends the run, and Startup_Failure, where set,
 * takes the place of Exit_Code. A negative result from start_up_program is returned at once,
 * without close_program. A fatal signal leaves by a separate path that writes one line to a file
 * and ends the process.
 */
#include "platform/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/iolib.h"
#include "core/strings.h"
#include "core/tokens.h"
#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/joystick.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/neighbours.h"
#include "platform/pump.h"
#include "platform/timer.h"
#include "platform/video.h"

i32 Quit_Flag = 0;
i32 Exit_Code = 0;
i32 Window_Ready = 0;
i32 Startup_Failure = 0;
char *Command_Line_Words[MAX_COMMAND_LINE_WORDS + 1];
char Command_Line_Buffer[COMMAND_LINE_SIZE];
i32 Setup[NOF_SETUP_VALUES];
i32 Setup_Reread_Pending = 0;

i32 Color_5_To_8[32];
f32 Half_Pixel_To_Float[2048];
f32 Pixel_To_Float[1024];

i32 Color_Cycle_Period = 0;
i32 Color_Cycle_Off_From = 0;
i32 Color_Cycle_Off_To = 0;

i32 Main_Window = 0;
void *Instance = nullptr;

static const char Setup_File_Name[] = "SETUP.CFG";

// Keeps the first code reported, so the exit code names the earliest failure. Setting Quit_Flag is
// left to the caller.
void set_startup_failure(i32 code) {
  if (Startup_Failure == 0) Startup_Failure = code;
}

i32 return_true() { return 1; }

// ---------------------------------------------------------------- command line

void split_command_line(const char *command_line) {
  memset(Command_Line_Buffer, 0, sizeof Command_Line_Buffer);
  strcpy(Command_Line_Buffer, "EXEC.EXE ");
  // A null command line leaves just the program word, so Command_Line_Words[0] is EXEC.EXE in
  // either case.
  if (command_line) {
    size_t used = strlen(Command_Line_Buffer);
    // strncat adds its own terminator beyond the count, hence the 1 held back; longer text is cut
    // to fit.
    strncat(Command_Line_Buffer, command_line, sizeof Command_Line_Buffer - 1 - used);
  }
  char *p = Command_Line_Buffer;
  i32 n = 0;
  while (*p == ' ') p++;
  while (*p != 0 && n < MAX_COMMAND_LINE_WORDS) {
    // Words point into Command_Line_Buffer, not at copies, and the blank after a word becomes its
    // terminator. The text "-a  b" gives EXEC.EXE, -a and b, then a null entry. Words past the
    // ninth are dropped.
    Command_Line_Words[n++] = p;
    while (*p != 0 && *p != ' ') p++;
    if (*p == ' ') {
      *p++ = 0;
      while (*p == ' ') p++;
    }
  }
  Command_Line_Words[n] = nullptr;
}

// ---------------------------------------------------------------- window

i32 create_main_window(void *instance, i32 show_command) {
  (void)show_command;
  if (!host_create_window("Korvane", 640, 480, main_window_proc)) return 0;
  Main_Window = 1;
  Instance = instance;
  return 1;
}

// ---------------------------------------------------------------- tables

void build_float_tables() {
  for (i32 i = 0; i < 2048; i++) {
    // Index 3 gives 2.0 and index 2045 gives 1023.0; the last two entries would be 1023.5 and
    // 1024.0 and are held at 1023.
    f32 v = (f32)i / 2.0f + 0.5f;
    Half_Pixel_To_Float[i] = v > 1023.0f ? 1023.0f : v;
  }
  for (i32 i = 0; i < 1024; i++) Pixel_To_Float[i] = (f32)i;
}

void init_display_tables() {
  // Spreads 0 to 31 over 0 to 255 with both ends exact: 16 gives 4080 / 31 = 131, and 31 gives
  // 255.
  for (i32 v = 0; v < 32; v++) Color_5_To_8[v] = v * 255 / 31;
  build_float_tables();
  // The texture records start empty as static data; nothing is held yet.
  memset(&Current_Video_Mode, 0, sizeof Current_Video_Mode);
  for (i32 i = 0; i < MAX_DIRECT_DRAW_DEVICES; i++) Direct_Draw_Device_Name[i][0] = 0;
  Nof_Direct_Draw_Devices = 0;
  // The first display mode converts whatever images are loaded, whatever
  // the start-up before this one chose.
  First_Format_Change = 1;
}

// ---------------------------------------------------------------- SETUP.CFG

// The reread after Alt+V may come while a loader that pumps messages has its
// own definition file open; the reader state is kept aside meanwhile.
static Definition_File_State Saved_Definition_File;
static char Saved_Token_Text[TOKEN_TEXT_SIZE];

// Works on a copy of Setup and writes it back whole, so entries after a cut keep their current
// values. If the file can't be opened, Setup is left alone, but restore_map_zoom still runs.
void read_setup_cfg() {
  FILE *f = open_data_file(Setup_File_Name, "rb");
  if (!f) {
    report_open_error(Setup_File_Name);
  } else {
    Saved_Definition_File = Definition_File;
    u32 saved_type = Token_Type;
    i32 saved_integer = Token_Integer;
    f32 saved_float = Token_Float;
    char *saved_string = Token_String;
    u32 saved_line = Token_Line;
    i16 saved_eof = Token_End_Of_File;
    // The text later goes back to the same address, so a saved Token_String that points into it
    // stays valid.
    memcpy(Saved_Token_Text, Token_Text, sizeof Saved_Token_Text);

    i32 values[NOF_SETUP_VALUES];
    memcpy(values, Setup, sizeof values);
    open_definition_file(f);
    rewind_definition_file();
    // One entry at a time, so that a cut file or a word in place of a
    // number is said (the entry keeps its value).
    i32 read = 0, not_number = -1;
    for (i32 i = 0; i < NOF_SETUP_VALUES; i++) {
      read_numeric_list(&values[i], 1, 4);
      if (Token_Type == TOKEN_END_OF_FILE) break;
      // Just the first such entry is remembered. It still counts as read, and a file that is also
      // cut short is reported as cut instead.
      if (Token_Type != TOKEN_INTEGER && not_number < 0) not_number = i;
      read++;
    }
    fclose(f);
    memcpy(Setup, values, sizeof values);
    if (read < NOF_SETUP_VALUES)
      status_error_message("'%s' holds %ld of its %ld numbers", Setup_File_Name, (long)read, (long)NOF_SETUP_VALUES);
    else if (not_number >= 0)
      status_error_message("'%s': entry %ld is not a number", Setup_File_Name, (long)not_number);

    Definition_File = Saved_Definition_File;
    Token_Type = saved_type;
    Token_Integer = saved_integer;
    Token_Float = saved_float;
    Token_String = saved_string;
    Token_Line = saved_line;
    Token_End_Of_File = saved_eof;
    memcpy(Token_Text, Saved_Token_Text, sizeof Saved_Token_Text);
  }
  restore_map_zoom();
}

// ---------------------------------------------------------------- module sequences

void init_game_systems() {
  // Mode 2 asks for 640 by 480, the size of the host window. init_display itself calls init_text
  // and init_mouse, so both run again below and have to bear it.
  init_display(2);
  init_clip_module();
  reset_universe();
  init_images();
  init_text();
  init_object_file_module();
  init_dialog_system();
  reset_joysticks();
  init_sound();
  set_large_font();
  clear_screen();
  init_mouse();
  load_default_mouse_pointer();
  reset_midi_output();
  init_joysticks();
  Color_Cycle_Period = 8000;
  Color_Cycle_Off_From = 2000;
  Color_Cycle_Off_To = 7000;
  advance_color_cycling(1);
  stop_color_cycling();
  register_definition_keywords();
}

static const char Closing_Notice_1[] = "Korvane has ended.";
static const char Closing_Notice_2[] = "Thank you for flying.";

void shutdown_game_systems() {
  end_clip_module();
  end_background_tasks();
  end_images();
  reset_rendering_libraries();
  end_mouse();
  remove_key_hook();
  end_string_buffers();
  end_definition_reader();
  end_timer_hooks();
  end_object_file_module();
  end_dialog_system();
  end_joysticks();
  end_sound();
  printf("%s\n%s\n%s\n%s\n", Closing_Notice_1, Closing_Notice_2, Closing_Notice_1, Closing_Notice_2);
  fflush(stdout);
  stop_timer();
  stop_sound_device();
  release_direct_draw();
  // From here the main loop ends at its next check, and process_windows no longer takes the screen
  // buffer back.
  Quit_Flag = 1;
}

// ---------------------------------------------------------------- exception trap

static char Trap_Line[96];

static char *put_text(char *p, const char *text) {
  while (*text) *p++ = *text++;
  return p;
}

// Upper-case hexadecimal, at least `digits` digits.
static char *put_hex(char *p, unsigned long value, int digits) {
  // Two digits for each byte hold the widest value; the digits argument must not exceed this size.
  char tmp[2 * sizeof(unsigned long)];
  int n = 0;
  // Digits come out lowest first and are turned round at the end. The do-while gives zero its one
  // digit.
  do {
    tmp[n++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n < digits) tmp[n++] = '0';
  while (n > 0) *p++ = tmp[--n];
  return p;
}

// Runs in a signal handler: only stores, write(2) and _exit.
void exception_trap(int signal, uintptr_t address) {
  Debug_Log_On = 1;
  Quit_Flag = 1;
  // Signal 11 at address 0x1234 gives "Exception Code B Address 00001234 ": the code is
  // hexadecimal too.
  char *p = Trap_Line;
  p = put_text(p, "Exception Code ");
  p = put_hex(p, (unsigned long)(unsigned)signal, 1);
  p = put_text(p, " Address ");
  p = put_hex(p, (unsigned long)address, 8);
  p = put_text(p, " \n");
  note_log_repeats_at_crash();
  int fd = open("error.out", O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd >= 0) {
    ssize_t left = p - Trap_Line;
    const char *q = Trap_Line;
    // write may take just part of the line; the loop sends the rest from q until it is done or a
    // call fails.
    while (left > 0) {
      ssize_t n = write(fd, q, (size_t)left);
      if (n <= 0) break;
      q += n;
      left -= n;
    }
    close(fd);
  }
  // _exit skips exit handlers and stdio flushing, which a signal handler must not run.
  _exit(EXIT_EXCEPTION);
}

// ---------------------------------------------------------------- the program

static const struct {
  i32 channels, rate, bits;
} Sound_Formats[4] = {{2, 22050, 16}, {1, 22050, 16}, {1, 22050, 8}, {1, 11025, 8}};

// The returns made once exception_trap is installed pass through here, so the host keeps no
// handler after the program has returned.
static i32 end_of_winmain(i32 code) {
  host_set_fatal_handler(nullptr);
  return code;
}

i32 start_up_program(i32 with_timer) {
  host_set_fatal_handler(exception_trap);

  long ws_min = 0, ws_max = 0;
  if (host_working_set(&ws_min, &ws_max)) debug_log("Working Set Min %ld Max %ld ...", ws_min, ws_max);

  debug_log("Init library...");
  App_Active = 1;
  init_display_tables();
  init_library();
  set_graphic_address((u8 *)Static_Screen_Buffer);
  init_images();
  // Game_Time counts from here on. start_timer doesn't itself enable the handler, so timer_tick
  // runs only once enable_timer_handler has been called.
  if (with_timer) start_timer(timer_tick, TICKS_PER_SECOND);

  if (Quit_Flag == 1) return 0;
  debug_log("Init MIDI...");
  Midi_Available = 0;

  debug_log("Find all Direct Draw devices available...");
  enumerate_direct_draw_devices();
  debug_log("Init Direct Draw...");
  if (init_direct_draw() != 1) {
    error_message("%s", library_message(50));
    release_direct_draw();
    return end_of_winmain(EXIT_NO_DISPLAY);
  }
  clear_screen_buffer();
  flip_screen_buffer_to_screen();

  debug_log("Init Direct Sound...");
  Sound_On = 0;
  // Formats are tried from 22,050 Hz stereo at 16 bits down to 11,025 Hz mono at 8 bits, and the
  // first that opens is kept. If none does, the start-up reports it and goes on with Sound_On at
  // 0.
  for (i32 i = 0; i < 4; i++) {
    if (init_direct_sound(Sound_Formats[i].channels, Sound_Formats[i].rate, Sound_Formats[i].bits) == 1) {
      Sound_On = 1;
      break;
    }
    if (i < 3) stop_sound_device();
  }
  if (Sound_On != 1) status_line_message(library_message(51), Sound_Error_Text, (long)Sound_Error_Code);

  host_show_cursor(0);
  debug_log("After Init Direct Sound...");
  // process_windows and delay_ms return at once until this is 1.
  Window_Ready = 1;
  debug_log("First Lock...");
  lock_screen_buffer();
  debug_log("After first Lock...");

  // Both program steps and the drawing between them run only with the screen buffer locked; a
  // failed lock becomes a quit with its own exit code.
  if (Screen_Locked == 1) {
    debug_log("init_program1()...");
    init_program1();
    debug_log("clear_screen...");
    clear_screen();
    set_font_solid(6);
    set_normal_text_colors();
    debug_log("init_program2()...");
    init_program2();
  } else {
    debug_log("First Lock failed...");
    error_message("%s", library_message(53));
    Quit_Flag = 1;
    set_startup_failure(EXIT_FIRST_LOCK_FAILED);
  }
  debug_log("init_program() done...");

  if (Quit_Flag == 1) return 0;
  debug_log("direct_sound_play()...");
  direct_sound_play();
  debug_log("setup.cfg...");
  read_setup_cfg();
  return 1;
}

i32 WinMain(void *instance, void *previous_instance, const char *command_line, i32 show_command) {
  (void)previous_instance;
  // The log starts empty here, before its first trace line.
  empty_log_file();
  split_command_line(command_line);
  if (!create_main_window(instance, show_command)) return EXIT_NO_WINDOW;
  // A test run must not go on unscripted: it would never end.
  if (host_script_failed()) {
    host_destroy_window();
    Main_Window = 0;
    return EXIT_BAD_SCRIPT;
  }

  i32 started = start_up_program(1);
  if (started < 0) return started;
  if (started == 1) {
    debug_log("init_for_background_loop()...");
    init_for_background_loop();
    debug_log("init_for_background_loop() done...");
    debug_log("background_loop()...");
    host_script_start();
    for (;;) {
      process_windows();
      // Checked between the pump and the game's step, so a quit seen while pumping lets no further
      // step run.
      if (Quit_Flag == 1) break;
      background_loop();
    }
  }

  close_program();
  // Looked at after close_program, so a start-up that failed with a quit is closed down like a
  // normal run.
  if (Startup_Failure != 0) {
    debug_log("Start-up failed, exit code %ld", (long)Startup_Failure);
    return end_of_winmain(Startup_Failure);
  }
  // A message that nobody could answer (an unattended or exhausted script)
  // fails the run, whatever the game did next.
  if (Exit_Code == 0 && Unanswered_Waits > 0) return end_of_winmain(1);
  return end_of_winmain(Exit_Code);
}
