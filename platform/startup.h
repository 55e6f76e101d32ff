// Program entry, the start-up and shutdown orders, the module sequences the
// game's start-up and close-down call, the display lookup tables and the
// settings file "SETUP.CFG".
#pragma once
#include <cstdint>
#include "core/types.h"

enum {
  MAX_COMMAND_LINE_WORDS = 9,
  COMMAND_LINE_SIZE = 256,
  NOF_SETUP_VALUES = 20,
};

// Exit codes. -2 and -4 are the program's own; the others replace a silent 0
// after a failure, so a caller can tell how the run ended.
enum {
  EXIT_BAD_SCRIPT = 2,   // KORVANE_SCRIPT names a file that cannot be read
  EXIT_NO_WINDOW = -2,
  EXIT_NO_DISPLAY = -4,
  EXIT_EXCEPTION = -5,
  EXIT_FIRST_LOCK_FAILED = -6,
  EXIT_NO_TRIG_TABLES = -7,
  EXIT_NO_LIBRARY_MESSAGES = -8,
  EXIT_NO_IMAGE_ARCHIVE = -9,
  EXIT_NO_POINTER_IMAGE = -10,
  EXIT_NO_SYSTEM_WORLD = -11,
  EXIT_NO_GAME_MESSAGES = -12,
};

extern i32 Quit_Flag;
extern i32 Exit_Code;
extern i32 Window_Ready;
// Set, with Quit_Flag, by a start-up step that finds an essential file
// missing (one of the EXIT_ codes above); WinMain returns it instead of
// Exit_Code. 0 while nothing failed.
extern i32 Startup_Failure;
void set_startup_failure(i32 code);

extern char *Command_Line_Words[MAX_COMMAND_LINE_WORDS + 1];
extern char Command_Line_Buffer[COMMAND_LINE_SIZE];
extern i32 Setup[NOF_SETUP_VALUES];
// What each entry of "SETUP.CFG" sets, by its place in the file. Entries 14
// to 19 are read and kept but not used.
enum Setup_Entry : i32 {
  SETUP_POINTER_LIGHT_RADIUS = 0,     // the menu light over nothing highlighted
  SETUP_HIGHLIGHT_LIGHT_RADIUS = 1,   // the same light while an object is highlighted
  SETUP_HIGHLIGHT_LIGHTS_DEPTH = 2,   // how far before that object its three lights sit
  SETUP_HIGHLIGHT_LIGHTS_RADIUS = 3,  // their radius per 1,000 units of its width
  SETUP_POINTER_LIGHT_SCALE = 4,      // 2.30 scale from pointer offset to light position
  SETUP_MAP_DISTANCE = 5,             // viewing distance of the map camera
  SETUP_SPACE_HEARING_RANGE = 6,      // hearing distance in the space view
  SETUP_MAP_HEARING_RANGE = 7,        // in the other views
  SETUP_SMALL_OBSTACLE_PASS = 8,      // 1: the look-ahead marks small obstacles
  SETUP_LARGE_OBSTACLE_PASS = 9,      // 1: the look-ahead probes for large ones
  SETUP_EXPLOSION_SPRITES = 10,       // 0: one explosion element only
  SETUP_DOT_DEBRIS = 11,              // 0: no debris of that kind
  SETUP_POLYGON_DEBRIS = 12,
  SETUP_MULTI_POLYGON_DEBRIS = 13,
};
// 1 after Alt+V: process_windows rereads "SETUP.CFG" once the pump is done.
extern i32 Setup_Reread_Pending;

extern i32 Color_5_To_8[32];
extern f32 Half_Pixel_To_Float[2048];
extern f32 Pixel_To_Float[1024];

extern i32 Color_Cycle_Period;
extern i32 Color_Cycle_Off_From;
extern i32 Color_Cycle_Off_To;

extern i32 Main_Window;     // 1 while the host window exists
extern void *Instance;

i32 WinMain(void *instance, void *previous_instance, const char *command_line, i32 show_command);
// WinMain's start-up after the window: library, display, sound, the game's
// two start-up steps and "SETUP.CFG"; with_timer 0 leaves the 91 Hz timer
// off. 1 when the main loop may run, 0 when a quit came during the
// start-up, or a negative exit code when the display failed.
i32 start_up_program(i32 with_timer);
// Step 1 of the start-up: "EXEC.EXE " and the command line, split at blanks.
void split_command_line(const char *command_line);
i32 create_main_window(void *instance, i32 show_command);
void init_display_tables();
void build_float_tables();
void init_game_systems();
void shutdown_game_systems();
void read_setup_cfg();
i32 return_true();
// The fatal-signal trap: logs the exception line and ends the process.
void exception_trap(int signal, uintptr_t address);
