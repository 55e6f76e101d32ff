#include "core/iolib.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "core/format.h"
#include "core/tokens.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/keys.h"
#include "platform/startup.h"

Definition_File_State Definition_File;
i16 Token_End_Of_File = 0;

i16 Echo_Input = 0;
i16 Output_Echo = 0;
i16 Show_Line_Column = 0;
i16 Show_Line = 0;
i16 Trace_Seek = 0;

static Definition_File_State &F = Definition_File;

// Whether each history entry was a tab, so that a step back onto one keeps
// the tab stop of the character after it.
static u8 History_Tab[DEFINITION_HISTORY_SIZE];
// The last read found no byte: further reads at the end count no new line.
static i16 Read_Past_End = 0;
// Library message 10 is shown once per file, not at every line past the
// line table (a file of many short lines would otherwise wait for a key
// hundreds of thousands of times).
static i16 Long_File_Reported = 0;

static const u32 Last_Stored_Line = NOF_LINE_START - 1;
static const i32 History_Keep = 64;
static const u32 Long_File_Line = 31999;

// A library message text, or our own wording while the message file is
// not loaded; both take the same arguments.
static const char *message_format(i32 n, const char *fallback) {
  const char *text = library_message(n);
  return (text && text[0]) ? text : fallback;
}

static void set_cursor(i32 row, i32 column) { set_text_cursor(row, column); }
i32 cursor_row() { return 1; }
i32 cursor_column() { return 1; }

// ---------------------------------------------------------------- reset and open

static void restart_reading() {
  F.Max_Line = 1;
  F.Line = 1;
  F.Column = 0;
  F.Line_Start[1] = 0;
  F.History_Start = 0;
  F.History_Count = 0;
  // Nothing of the previous file may carry over: a line feed last read
  // would make the first character start line 2, a pending tab would
  // deliver blanks that are not in this file.
  F.Raw_Char = 0;
  F.Previous_Char = 0;
  F.Tab_Pending = 0;
  F.Tab_Seen = 0;
  Read_Past_End = 0;
  Long_File_Reported = 0;
}

void reset_iolib() {
  memset(&Definition_File, 0, sizeof Definition_File);
  for (Language_Definition_Row &row : Language_Definition) {
    row.Name[0] = 0;
    row.Kind = 0;
    row.Value = 0;
    row.Flag = 1;
  }
  Nof_Language_Definition = 0;
  Token_Type = 0;
  Token_Text[0] = 0;
  Token_String = Token_Text;
  Token_Integer = 0;
  Token_Float = 0;
  Token_Line = 0;

  F.Line = 1;
  F.Column = 1;
  F.Max_Line = 1;
  F.Expand_Tabs = 1;
  Token_End_Of_File = 0;
  F.History_Count = DEFINITION_HISTORY_SIZE;
  for (i32 i = 0; i < DEFINITION_HISTORY_SIZE; i++) {
    F.History_Char[i] = ' ';
    F.History_Line[i] = 1;
    F.History_Column[i] = 1;
    History_Tab[i] = 0;
  }
  F.Tab_Pending = 0;
  Echo_Input = Output_Echo = Show_Line_Column = Show_Line = Trace_Seek = 0;
  F.Output_Pointer = F.Output_Buffer;
  F.Current_Char = ' ';
  Read_Past_End = 0;
  Long_File_Reported = 0;
}

void open_definition_file(FILE *stream) {
  if (Nof_Language_Definition == 0) report_no_language();
  F.File = stream;
  restart_reading();
  io_load_file();
  // An empty file reads as its end at once; what it lacks is its reader's
  // to say.
  if (F.Size > 0) io_fseek(F.File, 0, 0);
  else F.Position = 0;
  next_char();
}

// As at opening, without loading the file again. The first character goes
// through next_char like any other, so that the history starts with it and
// a step back lands where it should.
void rewind_definition_file() {
  F.Output_Pointer = F.Output_Buffer;
  restart_reading();
  F.Position = 0;
  Token_End_Of_File = 0;
  next_char();
}

void end_definition_reader() {}

// ---------------------------------------------------------------- stream access

i32 io_fseek(FILE *, i32 offset, i32 origin) {
  if (origin != 0) {
    status_error_message("io_fseek %ld not supported ", (long)origin);
    return -1;
  }
  if (offset < 0 || offset >= F.Size) {
    status_error_message("io_fseek to %ld of %ld ", (long)offset, (long)F.Size);
    return -1;
  }
  F.Position = offset;
  return 0;
}

i32 io_fread(void *buffer, i32 size, i32 count, FILE *) {
  if (size != 1 || count != 1) {
    status_error_message("io_fread %ld %ld not supported ", (long)size, (long)count);
    return 0;
  }
  if (F.Position < 0 || F.Position >= F.Size) return 0;
  *(u8 *)buffer = F.Buffer[F.Position++];
  return 1;
}

i32 io_ftell(FILE *) { return F.Position; }

void io_load_file() {
  i32 count = 0;
  // A quit that comes while the file loads stops it; one already asked (a
  // file refused before this one) does not: this file is read as it is.
  const i32 quitting = Quit_Flag;
  if (F.File) {
    while (count < DEFINITION_BUFFER_SIZE && (Quit_Flag != 1 || quitting == 1)) {
      size_t want = DEFINITION_BUFFER_SIZE - count;
      if (want > 4096) want = 4096;
      size_t got = fread(F.Buffer + count, 1, want, F.File);
      count += (i32)got;
      if (got < want) break;
    }
  }
  if (count >= DEFINITION_BUFFER_SIZE) status_error_message("File too large...");
  F.Position = 0;
  F.Size = count;
}

// ---------------------------------------------------------------- reading

void next_char() {
  F.Previous_Char = F.Raw_Char;
  i32 is_tab = 0;
  if (F.Tab_Pending != 0) {
    F.Tab_Pending--;
  } else {
    u8 byte = 0;
    // A byte 26 ends the file: nothing after it is read.
    int got = 0;
    if (!(F.Position > 0 && F.Position <= F.Size && F.Buffer[F.Position - 1] == 26))
      got = io_fread(&byte, 1, 1, F.File);
    if (!got) {
      // The end of the file: Raw_Char stays; a line feed last read still
      // opens one more line, once.
      Token_End_Of_File = 1;
      if (!Read_Past_End && F.Previous_Char == 10) {
        F.Column = 0;
        F.Line++;
        if (F.Line > F.Max_Line) F.Max_Line = F.Line;
        if (F.Line <= Last_Stored_Line) F.Line_Start[F.Line] = (u32)F.Position;
      }
      Read_Past_End = 1;
      return;
    }
    Read_Past_End = 0;
    Token_End_Of_File = byte == 26 ? 1 : 0;
    if (F.Previous_Char == 10) {
      F.Column = 0;
      F.Line++;
      if (F.Line > F.Max_Line) F.Max_Line = F.Line;
      if (F.Line <= Last_Stored_Line) F.Line_Start[F.Line] = (u32)(F.Position - 1);
      if (F.Line >= Long_File_Line && !Long_File_Reported) {
        Long_File_Reported = 1;
        status_error_message("%s", message_format(10, "Too many lines in the file"));
      }
    } else if (F.Tab_Seen && F.Expand_Tabs == 0) {
      F.Column = (F.Column == 0 ? 0 : (F.Column - 1) / 8 + 1) * 8;
    }
    F.Tab_Seen = 0;
    if (byte == 9) {
      is_tab = 1;
      F.Tab_Seen = 1;
      if (F.Expand_Tabs == 1) F.Tab_Pending = (i16)(7 - F.Column % 8);
      byte = ' ';
    }
    if (F.History_Count + 1 > DEFINITION_HISTORY_SIZE) {
      // The history starts again, keeping its last characters when they
      // run up to this one: a step back of up to History_Keep characters
      // (the tokenizer's is at most 41) never has to read a line again,
      // which on a very long line would cost its whole length each time.
      i32 drop = F.History_Count - History_Keep;
      if (drop > 0 && (i64)F.History_Start + F.History_Count == (i64)F.Position - 1) {
        memmove(F.History_Char, F.History_Char + drop, History_Keep);
        memmove(F.History_Line, F.History_Line + drop, History_Keep * sizeof F.History_Line[0]);
        memmove(F.History_Column, F.History_Column + drop, History_Keep * sizeof F.History_Column[0]);
        memmove(History_Tab, History_Tab + drop, History_Keep);
        F.History_Start += drop;
        F.History_Count = History_Keep;
      } else {
        F.History_Count = 0;
        F.History_Start = F.Position - 1;
      }
    }
    F.History_Char[F.History_Count] = byte;
    F.History_Line[F.History_Count] = F.Line;
    F.History_Column[F.History_Count] = (byte == 13 || byte == 10) ? F.Column : F.Column + 1;
    History_Tab[F.History_Count] = (u8)is_tab;
    F.History_Count++;
    F.Raw_Char = byte;
  }
  if (F.Raw_Char != 13 && F.Raw_Char != 10) F.Column++;
  print_line_column();
  if (Echo_Input) echo_current_char();
  F.Current_Char = (u8)upper_char(F.Raw_Char);
}

void reset_current_char() { F.Current_Char = (u8)upper_char(F.Raw_Char); }

void unread_char() { move_definition_position(-1); }

void move_definition_position(i32 delta) {
  if (delta == 0) return;
  if (Trace_Seek) print_at_cursor("\ncurrent position(%ld), delta = %d", (long)io_ftell(F.File), (int)delta);
  seek_definition_position((i32)((i64)io_ftell(F.File) - 1 + delta));
}

void seek_definition_position(i32 target) {
  F.Tab_Pending = 0;
  Read_Past_End = 0;
  if (target >= F.History_Start && (i64)target < (i64)F.History_Start + F.History_Count) {
    i32 k = target - F.History_Start;
    F.Position = target + 1;
    F.History_Count = (i16)k;
    F.Line = F.History_Line[k];
    F.Column = F.History_Column[k];
    F.Raw_Char = F.History_Char[k];
    F.Tab_Seen = History_Tab[k];
    F.Current_Char = (u8)upper_char(F.Raw_Char);
    F.History_Count++;
    Token_End_Of_File = F.Raw_Char == 26 ? 1 : 0;
  } else {
    // Read the line again from its start, found through the line table
    // (lines past the table start from the last line it holds).
    u32 last = F.Max_Line < Last_Stored_Line ? F.Max_Line : Last_Stored_Line;
    // The line starts are stored in reading order, so they ascend: the
    // first line starting at or after the target, by halving.
    u32 k = (u32)(std::lower_bound(F.Line_Start + 1, F.Line_Start + last + 1, target,
                                   [](u32 start, i32 t) { return (i64)start < (i64)t; }) -
                  F.Line_Start);
    u32 line;
    if (k > last) {
      line = last;
    } else if (k == 1 || (i64)F.Line_Start[k] == (i64)target) {
      line = k;
    } else {
      line = k - 1;
    }
    F.Line = line;
    F.Position = (i32)F.Line_Start[line];
    F.History_Count = 0;
    F.History_Start = F.Position;
    F.Column = 0;
    F.Raw_Char = 0;
    F.Tab_Seen = 0;
    Token_End_Of_File = 0;
    do {
      next_char();
    } while (F.Position <= target && !Token_End_Of_File);
    if (F.Position <= target) iolib_error(message_format(9, "Position %ld is past the end of the file"), (long)target);
  }
  if (Trace_Seek) print_at_cursor("\nresulting position(%ld)\n", (long)io_ftell(F.File));
}

void skip_line() {
  while (F.Current_Char != 10 && !Token_End_Of_File) next_char();
  next_char();
}

i32 skip_blanks() {
  while (!Token_End_Of_File && (F.Current_Char == ' ' || F.Current_Char == 9)) next_char();
  if (Token_End_Of_File) return 0;
  return is_end_of_line(F.Current_Char) ? 0 : 1;
}

i32 skip_white_space() {
  while (!Token_End_Of_File && is_white_space(F.Current_Char)) next_char();
  return Token_End_Of_File ? 0 : 1;
}

i32 at_comment() {
  if (F.Current_Char != '-' || Token_End_Of_File) return 0;
  next_char();
  if (Read_Past_End) {
    // The '-' was the last byte: it stays current.
    Token_End_Of_File = 0;
    Read_Past_End = 0;
    return 0;
  }
  if (F.Current_Char == '-') return 1;
  move_definition_position(-1);
  return 0;
}

i32 at_comment_or_cr() {
  if (F.Current_Char == 13) return 1;
  return at_comment();
}

// ---------------------------------------------------------------- write side

void set_output_file(FILE *stream) {
  F.Output_File = stream;
  F.Output_Pointer = F.Output_Buffer;
}

void put_output_char(u8 c) {
  if (F.Output_Pointer < F.Output_Buffer || F.Output_Pointer >= F.Output_Buffer + OUTPUT_BUFFER_SIZE)
    F.Output_Pointer = F.Output_Buffer;
  *F.Output_Pointer++ = c;
  if (Output_Echo) {
    if (c >= 32) print_at_cursor("%c", c);
    else if (c == 10) print_at_cursor("\n");
    else if (c != 13) print_at_cursor(" (%3d) ", (int)c);
  }
  if (F.Output_Pointer == F.Output_Buffer + OUTPUT_BUFFER_SIZE) {
    if (!F.Output_File || fwrite(F.Output_Buffer, OUTPUT_BUFFER_SIZE, 1, F.Output_File) != 1)
      report_write_error("iolib2");
    // Start again whether or not the write worked, so the buffer is never
    // overrun.
    F.Output_Pointer = F.Output_Buffer;
  }
}

void put_output_string(const char *text) {
  for (; *text; text++) put_output_char((u8)*text);
}

void put_output_crlf() {
  put_output_char(13);
  put_output_char(10);
}

void put_output_line(const char *text) {
  put_output_string(text);
  put_output_crlf();
}

void close_output_file(FILE *stream) {
  if (stream && stream == F.Output_File) {
    size_t n = (size_t)(F.Output_Pointer - F.Output_Buffer);
    if (n > 0 && n <= OUTPUT_BUFFER_SIZE && fwrite(F.Output_Buffer, n, 1, stream) != 1)
      report_write_error("iolib");
    F.Output_Pointer = F.Output_Buffer;
    F.Output_File = nullptr;
  }
  if (stream) fclose(stream);
}

// ---------------------------------------------------------------- searches

// Follows up to two texts through the file; returns 1 or 2 for the text
// that completes first, 0 at the end of the file or at the limit.
static i32 search_texts(const char *text1, const char *text2, i32 limit) {
  const char *p1 = text1;
  const char *p2 = text2;
  while (!Token_End_Of_File && (limit < 0 || io_ftell(F.File) < limit)) {
    if (!F.Raw_Search && at_comment_or_cr()) {
      skip_line();
      continue;
    }
    const char *texts[2] = {text1, text2};
    const char **ps[2] = {&p1, &p2};
    for (i32 t = 0; t < 2; t++) {
      if (!texts[t]) continue;
      const char *&p = *ps[t];
      if (F.Current_Char == (u8)upper_char((u8)*p)) {
        if (p == texts[t]) {
          F.Match_Line = F.Line;
          F.Match_Column = F.Column;
        }
        p++;
        if (*p == 0) return t + 1;
      } else {
        p = texts[t];
      }
    }
    next_char();
  }
  return 0;
}

i32 find_text(const char *text) {
  if (!text || !*text) return 1;
  return search_texts(text, nullptr, -1) == 1;
}

i32 find_text_before(const char *text, i32 limit) {
  if (!text || !*text) return 1;
  return search_texts(text, nullptr, limit < 0 ? 0 : limit) == 1;
}

i32 find_first_of(const char *text1, const char *text2) {
  if (!text1 || !*text1) return 1;
  if (!text2 || !*text2) return 0;
  return search_texts(text1, text2, -1) == 1;
}

i32 find_text_raw(const char *text) {
  i16 saved = F.Raw_Search;
  F.Raw_Search = 1;
  i32 result = find_text(text);
  F.Raw_Search = saved;
  return result;
}

i32 find_text_before_raw(const char *text, i32 limit) {
  i16 saved = F.Raw_Search;
  F.Raw_Search = 1;
  i32 result = find_text_before(text, limit);
  F.Raw_Search = saved;
  return result;
}

// ---------------------------------------------------------------- messages and traces

void iolib_error(const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  note_error_report(text);
  debug_log("%s", text);
  print_at_cursor("\n%s", text);
  flush_keys();
  const char *saved = Waiting_Message;
  Waiting_Message = text;
  wait_key();
  Waiting_Message = saved;
}

void print_line_column() {
  if (Show_Line_Column == 1) {
    print_at_cell(2, 1, "Line = %5d, Column = %3d  ", (int)F.Line, (int)F.Column);
    set_cursor(cursor_row(), cursor_column());
  } else if (Show_Line == 1) {
    print_at_cell(2, 1, "Line = %5d ", (int)F.Line);
    set_cursor(cursor_row(), cursor_column());
  }
}

void echo_char(u8 c) {
  if (c >= 32) print_at_cursor("%c", c);
  else if (c == 13) print_at_cursor("(CR)");
  else if (c == 10) print_at_cursor("(LF)");
  else print_at_cursor("(%2X)", (unsigned)c);
}

void echo_current_char() {
  echo_char(F.Raw_Char);
  if (F.Raw_Char == 10) print_at_cursor("\n");
}

void print_at(i32 row, i32 column, const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  print_at_cell(row, column, "%s", text);
}

void print_at_and_wait(i32 row, i32 column, const char *format, ...) {
  char text[256];
  FORMAT_ARGS_INTO(text, format);
  print_at_cell(row, column, "%s", text);
  wait_key();
}

void show_position_and_wait(i32 n) {
  print_at_cursor("\nnow at %d\n", (int)n);
  wait_key();
}
