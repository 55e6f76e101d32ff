// kvtool pilot FILE: reads a pilot file as the game's loader does and prints
// one line per field in file order, "OFFSET NAME VALUE...", an array on one
// line and an array of arrays one line per first index; then "accepted", or
// one "refused NAME VALUE" per value out of its load range ("short N" for a
// file of N bytes too few to read) and exit status 1.
#include <cstdio>
#include <string>

#include "kvtool.h"
#include "ui/pilot_file.h"

namespace {

void print_name(const Pilot_Record &p) {
  std::string out = "\"";
  for (i32 i = 0; i < PILOT_NAME_SIZE && p.Name[i]; i++) {
    unsigned char c = static_cast<unsigned char>(p.Name[i]);
    char hex[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  printf("%s\"", out.c_str());
}

void print_field(const Pilot_Record &p, const Pilot_Field &f) {
  // A line per first index of an array of arrays.
  i32 lines = f.dims[1] * f.dims[2] > 1 ? f.dims[0] : 1;
  i32 per_line = f.count() / lines;
  for (i32 l = 0; l < lines; l++) {
    if (lines > 1)
      printf("%d %s[%d]", static_cast<int>(f.offset + l * per_line * f.value_size()), f.name, static_cast<int>(l));
    else
      printf("%d %s", static_cast<int>(f.offset), f.name);
    if (f.member == offsetof(Pilot_Record, Name)) {
      printf(" ");
      print_name(p);
    } else {
      for (i32 i = 0; i < per_line; i++) printf(" %lld", static_cast<long long>(pilot_value(p, f, l * per_line + i)));
    }
    printf("\n");
  }
}

struct Refusal {
  std::string lines;
};

void note_refusal(const Pilot_Field &f, i32 i, i64 v, void *context) {
  char name[64], line[128];
  pilot_value_name(f, i, name, sizeof name);
  snprintf(line, sizeof line, "refused %s %lld\n", name, static_cast<long long>(v));
  static_cast<Refusal *>(context)->lines += line;
}

int pilot_main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kvtool pilot FILE\n");
    return 2;
  }
  static Pilot_Record p;
  i32 bytes = 0;
  Refusal refusal;
  Pilot_Read_Result r = read_pilot_file(argv[1], &p, &bytes, note_refusal, &refusal);
  if (r == PILOT_MISSING) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  if (r == PILOT_SHORT) {
    printf("short %d\n", static_cast<int>(bytes));
    return 1;
  }
  for (i32 k = 0; k < Nof_Pilot_Fields; k++) print_field(p, Pilot_Fields[k]);
  if (r == PILOT_ACCEPTED) {
    printf("accepted\n");
    return 0;
  }
  printf("%s", refusal.lines.c_str());
  return 1;
}

KvtoolCommand Pilot_Command("pilot", "FILE", pilot_main);

}  // namespace
