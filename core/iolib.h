// The definition-file reader: the whole file is copied into one static
// buffer and delivered a character at a time, upper-cased for matching, with
// line and column, "--" comments, and stepping back to any earlier position.
// One file is read at a time; the caller opens and closes the stream.
#pragma once
#include <cstdio>
#include "core/types.h"

#define DEFINITION_BUFFER_SIZE 450000
#define NOF_LINE_START 32000
#define DEFINITION_HISTORY_SIZE 256
#define OUTPUT_BUFFER_SIZE 256

struct Definition_File_State {
  FILE *File;
  u8 Buffer[DEFINITION_BUFFER_SIZE];
  i32 Size;
  i32 Position;                      // next byte to read
  u8 Raw_Char;                       // last byte read, a tab as a blank
  u8 Current_Char;                   // Raw_Char upper-cased
  i16 Previous_Char;
  u32 Line;
  u32 Column;
  u32 Max_Line;
  u32 Line_Start[NOF_LINE_START];
  u8 History_Char[DEFINITION_HISTORY_SIZE];
  u32 History_Line[DEFINITION_HISTORY_SIZE];
  u32 History_Column[DEFINITION_HISTORY_SIZE];
  i16 History_Count;
  i32 History_Start;
  i16 Tab_Pending;
  i16 Tab_Seen;
  i16 Expand_Tabs;
  u8 Output_Buffer[OUTPUT_BUFFER_SIZE];
  u8 *Output_Pointer;
  FILE *Output_File;
  i16 Raw_Search;
  u32 Match_Line;
  u32 Match_Column;
};

extern Definition_File_State Definition_File;
// The reader's end-of-file flag; every loader reads it (see core/tokens.h).
extern i16 Token_End_Of_File;

// Console trace switches, all 0 after reset_iolib.
extern i16 Echo_Input;
extern i16 Output_Echo;
extern i16 Show_Line_Column;
extern i16 Show_Line;
extern i16 Trace_Seek;

void reset_iolib();
void open_definition_file(FILE *stream);
void rewind_definition_file();
void next_char();
void unread_char();
void move_definition_position(i32 delta);
void seek_definition_position(i32 target);
void skip_line();
i32 skip_blanks();
i32 skip_white_space();
i32 at_comment();
i32 at_comment_or_cr();
void reset_current_char();

// Stream-shaped access to the in-memory copy.
i32 io_fseek(FILE *stream, i32 offset, i32 origin);   // 0 on success
i32 io_fread(void *buffer, i32 size, i32 count, FILE *stream);
i32 io_ftell(FILE *stream);
void io_load_file();

// Write side: a 256-byte buffered writer, lines end in 13 10.
void set_output_file(FILE *stream);
void put_output_char(u8 c);
void put_output_string(const char *text);
void put_output_crlf();
void put_output_line(const char *text);
void close_output_file(FILE *stream);

// Character-level searches from the current character.
i32 find_text(const char *text);
i32 find_text_before(const char *text, i32 limit);
i32 find_first_of(const char *text1, const char *text2);
i32 find_text_raw(const char *text);
i32 find_text_before_raw(const char *text, i32 limit);

// Prints the message at the text cursor and waits for a key.
void iolib_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Console helpers of the traces.
void print_line_column();
void echo_char(u8 c);
void echo_current_char();
void print_at(i32 row, i32 column, const char *format, ...) __attribute__((format(printf, 3, 4)));
void print_at_and_wait(i32 row, i32 column, const char *format, ...) __attribute__((format(printf, 3, 4)));
void show_position_and_wait(i32 n);
i32 cursor_row();
i32 cursor_column();

void end_definition_reader();        // shutdown hook
