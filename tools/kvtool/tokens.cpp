// kvtool tokens FILE: the tokens of a definition file, one a line, as
// "LINE KIND TEXT", up to and including the end of the file.
#include "kvtool.h"

#include <cstdio>

#include "core/datafile.h"
#include "core/iolib.h"
#include "core/tokens.h"
#include "graphics/messages.h"

static int tokens_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool tokens FILE\n");
    return 2;
  }
  // A tool run leaves no packaging script and no log behind, and may name
  // a file anywhere.
  Packaging_First_Open = 0;
  Debug_Log_On = 0;
  Data_File_Allow_Outside = 1;
  FILE *f = open_data_file(argv[1], "rb");
  if (!f) {
    fprintf(stderr, "kvtool tokens: cannot open %s\n", argv[1]);
    return 1;
  }
  reset_iolib();
  register_definition_keywords();
  open_definition_file(f);
  while (true) {
    next_token();
    printf("%u %u ", (unsigned)Token_Line, (unsigned)Token_Type);
    if (Token_Type == TOKEN_EQUAL) printf("=");
    else if (Token_Type == TOKEN_END_OF_FILE) printf("EOF");
    else if (Token_Type == TOKEN_INTEGER) printf("%ld", (long)Token_Integer);
    else if (Token_Type == TOKEN_FLOAT) printf("%g", (double)Token_Float);
    else if (Token_Type == TOKEN_IDENTIFIER) printf("%s", Token_Text);
    else if (Token_Type == TOKEN_STRING) printf("%s", Token_String);
    else if (Token_Type >= TOKEN_FIRST_KEYWORD && Token_Type < NOF_KEYWORD) printf("%s", Keyword_Table[Token_Type]);
    printf("\n");
    if (Token_Type == TOKEN_END_OF_FILE) break;
  }
  fclose(f);
  return 0;
}

static KvtoolCommand cmd("tokens", "FILE", tokens_main);
