// What several kvtool subcommands share: the game's loaders resolve names
// and log in the working folder, so a subcommand runs them in a scratch
// folder that links the input's folder.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// False after "TAG: 'PATH' is not a KIND (EXT)" on stderr when the path's
// name does not end with the extension (any case): a loader would look for
// another file than the one given.
bool input_has_extension(const char *path, const char *tag, const char *extension, const char *kind);
// Opens one of the user's input files for reading; on failure (missing, a
// folder, unreadable) says so on stderr as "TAG: ..." and gives null.
FILE *open_source(const char *path, const char *tag);
// Reads a whole input file of at most limit bytes into out; false after a
// message on stderr when it cannot be read or is longer (endless input).
bool read_source(const char *path, const char *tag, size_t limit, std::string *out);

// Makes the output folder (and the folders above it) when missing; false
// after "TAG: cannot make the folder 'DIR'" on stderr when it cannot be.
bool make_output_folder(const std::string &dir, const char *tag);

// Installs the game's turn tables, the values "kvtool trig" writes, so no
// table file has to lie beside the input (scene angles and camera turns).
void build_turn_tables();
// Copies "error.out" of dir to stderr (the loaders' messages); a scratch
// folder that link_input made is shown as the input's own folder.
void print_log(const std::string &dir);
// The length of the working folder's "error.out" now; print_log_since
// copies what was logged there after it to stderr.
long log_mark();
void print_log_since(long mark);
// Reads a map layout file into Map_Layout as the game does, its messages
// copied to stderr; true when it was read whole (nothing reported).
bool load_map_layout_whole(const char *path);
// The game's loaders take a data-file name and cut it at its first dot, so a
// path given on the command line is handed to them as a link without dots:
// /tmp/kv-XXXXXX/NAME links the file and every file of its folder
// with the same name before the extension (a world's archive beside it).
struct Input_Link {
  std::string dir;      // the scratch folder
  std::string name;     // the file's name in it
  std::string stem;     // dir + "/" + the name without its extension
  std::vector<std::string> links;
};
// False after a message on stderr when path cannot be opened for reading.
bool link_input(const char *path, const char *tag, Input_Link *link);
void remove_input_link(const Input_Link &link);
// Links every file of from into to under its own name (not a log or
// packaging script); returns the names linked.
std::vector<std::string> link_directory(const std::string &from, const std::string &to);
// A scratch folder in /tmp linking every file of an input's folder.
struct Scratch_Folder {
  std::string folder, base;      // the input's folder and its name in it
  std::string dir;               // the scratch folder
  std::vector<std::string> links;
};
// Splits the absolute path into folder and name and makes the scratch
// folder /tmp/kvtool-TAG-XXXXXX linking the working folder's files and then
// the input folder's (which win where both hold a name); false when it
// cannot be made.
bool make_scratch_folder(const std::string &path, const char *tag, Scratch_Folder *s);
// Removes the scratch folder dir: the names linked or copied into it, the
// log and packaging script the loaders left there, then the folder.
void remove_scratch_folder(const std::string &dir, const std::vector<std::string> &names);
// An empty universe with objects 0 and 1 reserved, and no images.
void empty_world();
// What a tool run of the game's definition readers needs: no packaging
// script, names anywhere, the log on, 5-5-5 pixels, the keywords, an empty
// world, no quit pending.
void setup_reader_tool();

// Writes a 24-bit BMP of width x height pixels from rgb, three bytes a
// pixel (red, green, blue), top row first; 0 when the file was not written.
bool write_rgb_bmp(const std::string &path, int width, int height, const unsigned char *rgb);
